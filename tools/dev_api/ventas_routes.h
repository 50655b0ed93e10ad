#pragma once

#include "negocio.h"

class QHttpServer;

// Reading the business's sales: the list (newest first, optionally by state) and one sale.
// The sales themselves are made by POST "/api/ventas" with the synchronisation routes.
void registerVentasRoutes(QHttpServer& server, Negocios& negocios);
