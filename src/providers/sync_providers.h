#pragma once

#include "controllers/sync_controller.h"
#include "core/offline/connectivity_service.h"
#include "core/offline/sync_service.h"
#include "core/state/provider.h"

// One synchronisation run's engine, rebuilt when the HTTP client or the database is.
extern const Provider<SyncService> syncServiceProvider;
// The platform's reachability, created once (tests override it).
extern const Provider<ConnectivityService> connectivityServiceProvider;
// A scheduler over the container's providers, skipping runs while the HTTP client has no
// bearer token (nobody signed in). Tests build one with a short period.
std::shared_ptr<SyncController> crearSyncController(Ref& ref, std::chrono::milliseconds periodo = std::chrono::seconds(120));
// The scheduler and its state; lives for the whole run once read.
extern const Provider<SyncController> syncControllerProvider;
