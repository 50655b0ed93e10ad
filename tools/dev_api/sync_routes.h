#pragma once

#include "negocio.h"

#include <QHttpServerResponse>

#include <variant>

class QHttpServer;

// The synchronisation requests (pull of what changed since a time, push) and the requests that
// queued offline work is replayed as: sales and the cash register. Replays are idempotent by id.
void registerSyncRoutes(QHttpServer& server, Negocios& negocios);

// Makes a sale from a body like the one of POST /ventas and keeps it; the sale, or the refusal.
// `descontarStock` false when its units already left the stock (a converted delivery note).
std::variant<Json, QHttpServerResponse> agregarVenta(Negocio& n, const Json& body, bool descontarStock = true);
