#pragma once

#include "controllers/caja_controller.h"
#include "core/state/provider.h"
#include "services/caja_repository.h"

extern const Provider<CajaRepository> cajaRepositoryProvider;
// This device's register for the whole run; created on first use.
extern const Provider<CajaController> cajaControllerProvider;
// The first page of the shop's registers, for the whole run; reloaded by invalidation (the history
// screen's refresh, a remote close).
extern const FutureProvider<PaginatedResponse<CajaModel>> cajaHistorialProvider;
