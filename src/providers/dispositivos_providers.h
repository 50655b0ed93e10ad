#pragma once

#include "core/state/provider.h"
#include "services/dispositivos_repository.h"

extern const Provider<DispositivosRepository> dispositivosRepositoryProvider;
// The shop's devices for the whole run; reloaded by invalidation.
extern const FutureProvider<QList<DispositivoModel>> dispositivosListProvider;
