#pragma once

#include "negocio.h"

class QHttpServer;

// The sales section over the sales really made: period figures, the monthly trend, the product
// ranking, cancelling a sale and credit notes. Registered before the routes of one sale by id.
void registerVentasSeccionRoutes(QHttpServer& server, Negocios& negocios);
