#pragma once

#include "negocio.h"

#include <QDateTime>
#include <QList>

#include <functional>

class QHttpServer;

// An approved Point charge that no sale records: its amount and when it was charged.
struct CobroPointSinVenta {
    qint64 monto = 0;
    QDateTime creado;
};
// Those of the request's business.
using CobrosPointSinVenta = std::function<QList<CobroPointSinVenta>(const QHttpServerRequest& request)>;

// The sales section over the sales really made: period figures, the monthly trend, the product
// ranking, cancelling a sale and credit notes. Registered before the routes of one sale by id.
// `sinVenta` is read at each request, so it may be set later.
void registerVentasSeccionRoutes(QHttpServer& server, Negocios& negocios, const CobrosPointSinVenta& sinVenta);
