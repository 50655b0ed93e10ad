#pragma once

#include "negocio.h"

class QHttpServer;

// Quotes: list with a state filter, create, update, detail, cancel, duplicate, the customer's link
// and conversion into a real sale. A quote past its validity date is answered as expired.
void registerPresupuestosRoutes(QHttpServer& server, Negocios& negocios);
