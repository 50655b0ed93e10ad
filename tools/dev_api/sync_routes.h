#pragma once

#include "negocio.h"

#include <QHttpServerResponse>

#include <variant>

class QHttpServer;
class QHttpServerResponse;

// Makes a sale from a body of POST /ventas: prices it, takes its units out of stock (unless
// `descontarStock` is false: a converted delivery note's units already left), invoices it when
// asked and stores it. Returns the stored sale, or the refusal to answer.
std::variant<const Registro*, QHttpServerResponse> venderYGuardar(Negocio& n, const Json& body, bool descontarStock = true);

// The synchronisation requests (pull of what changed since a time, push) and the requests that
// queued offline work is replayed as: sales and the cash register. Replays are idempotent by id.
void registerSyncRoutes(QHttpServer& server, Negocios& negocios);
