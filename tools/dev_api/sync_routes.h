#pragma once

#include "negocio.h"

#include <QHttpServerResponse>

#include <optional>
#include <variant>

class QHttpServer;
class QHttpServerResponse;

// Makes a sale from a body of POST /ventas: prices it, takes its units out of stock (unless
// `descontarStock` is false: a converted delivery note's units already left), invoices it when
// asked and stores it. Returns the stored sale, or the refusal to answer. With `descuentoDado` (a
// converted quote) the sale keeps the document's own prices: each item's "precio_unitario" and
// that discount in cents, instead of today's catalogue and the customer's percent. Its seller is the
// signed-in account of the request (Negocio::persona): reports and commissions count it for them.
std::variant<const Registro*, QHttpServerResponse> venderYGuardar(Negocio& n, const Json& body, bool descontarStock = true,
                                                                   std::optional<qint64> descuentoDado = std::nullopt);

// The synchronisation requests (pull of what changed since a time, push) and the requests that
// queued offline work is replayed as: sales and the cash register. Replays are idempotent by id.
void registerSyncRoutes(QHttpServer& server, Negocios& negocios);
