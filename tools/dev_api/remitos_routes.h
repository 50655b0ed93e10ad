#pragma once

#include "negocio.h"

class QHttpServer;

// Delivery notes: the stock leaves when one is made; it is later cancelled (the stock comes back)
// or converted into a real sale of the same lines (the stock stays out).
void registerRemitosRoutes(QHttpServer& server, Negocios& negocios);
