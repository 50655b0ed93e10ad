#pragma once

#include "negocio.h"

class QHttpServer;

// The shop's notices and the missing-stock report, computed from the business's catalogue.
// Registered before the catalogue routes: "/api/articulos/stock-bajo" is not an article id.
void registerNotificacionesRoutes(QHttpServer& server, Negocios& negocios);
