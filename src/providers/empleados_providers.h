#pragma once

#include "core/state/provider.h"
#include "services/empleados_repository.h"

extern const Provider<EmpleadosRepository> empleadosRepositoryProvider;
// The shop's accounts for the whole run; every change invalidates it.
extern const FutureProvider<QList<EmpleadoModel>> empleadosListProvider;
