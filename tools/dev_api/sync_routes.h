#pragma once

#include "negocio.h"

class QHttpServer;

// The synchronisation requests (pull of what changed since a time, push) and the requests that
// queued offline work is replayed as: sales and the cash register. Replays are idempotent by id.
void registerSyncRoutes(QHttpServer& server, Negocios& negocios);
