#pragma once

#include "demo_shop.h"

class QHttpServer;

// The synchronisation requests and the replay of operations queued offline: sales and the cash
// register, kept per business in memory. Replays carry the device's id and are idempotent.
void registerSyncRoutes(QHttpServer& server, DemoShop& shop);
