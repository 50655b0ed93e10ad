#pragma once

#include "negocio.h"

class QHttpServer;

// Reading this device's register ("/caja/actual", with its running totals) and the history of
// the business's registers ("/caja/historial"). Opening, movements and closing live with the
// replayed requests in sync_routes.
// A register as the API answers it: its record with the user and its running totals.
Json cajaConResumen(const Negocio& n, const Registro& caja);

// Closes an open register with the amount counted: the server's expected cash and the difference.
Json cerrarCaja(Negocio& n, Registro& caja, qint64 declarado, const QDateTime& cuando);

void registerCajaRoutes(QHttpServer& server, Negocios& negocios);
