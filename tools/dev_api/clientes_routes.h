#pragma once

#include "negocio.h"

class QHttpServer;

// The business's customers: list, create, read, update, current account with its payments, and
// the statistics and history drawn from the sales really made to each customer.
void registerClientesRoutes(QHttpServer& server, Negocios& negocios);
