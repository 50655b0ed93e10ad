#pragma once

#include "negocio.h"

class QHttpServer;

// The catalogue and customer requests over a demo catalogue of each business: articles with
// barcodes, promotions and low stock, customers with discounts and current-account movements.
void registerCatalogRoutes(QHttpServer& server, Negocios& negocios);
