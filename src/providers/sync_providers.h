#pragma once

#include "controllers/sync_controller.h"
#include "core/offline/connectivity_service.h"
#include "core/offline/sync_service.h"
#include "core/state/provider.h"

// The synchronisation engine over the owner's database, rebuilt when the HTTP client or the database is.
extern const Provider<SyncService> syncServiceProvider;
// The platform's reachability, created once (tests override it).
extern const Provider<ConnectivityService> connectivityServiceProvider;
// A scheduler over the container's providers for the owner of the local data, skipping runs
// while nobody is signed in or the HTTP client has no bearer token. Tests build one with a short period.
std::shared_ptr<SyncController> crearSyncController(Ref& ref, std::chrono::milliseconds periodo = std::chrono::seconds(120));
// The scheduler and its state; rebuilt when the owner of the local data changes.
extern const Provider<SyncController> syncControllerProvider;
