#pragma once

#include "negocio.h"

class DemoShop;
class QHttpServer;

// The business's devices ("/dispositivos"), for its administrators: every device that opened a
// register, deactivating and reactivating one, and closing the register a device left open.
void registerDispositivosRoutes(QHttpServer& server, Negocios& negocios, const DemoShop& shop);
