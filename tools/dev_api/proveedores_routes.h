#pragma once

#include "negocio.h"

class QHttpServer;

// Suppliers with their current accounts, and the purchases made from them: a purchase brings its
// units into the stock and, bought on account, adds to what the shop owes; cancelling undoes both.
void registerProveedoresRoutes(QHttpServer& server, Negocios& negocios);
