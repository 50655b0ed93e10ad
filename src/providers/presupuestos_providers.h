/*
 * Offers the quotes repository and the two reads built on it, a paginated list and a single quote
 * by id.
 */
#pragma once

#include "core/network/paginated_response.h"
#include "core/state/provider.h"
#include "services/presupuestos_repository.h"

extern const Provider<PresupuestosRepository> presupuestosRepositoryProvider;
extern const FutureProvider<PaginatedResponse<PresupuestoModel>> presupuestosListProvider;
extern const Family<FutureProvider<PresupuestoModel>, QString> presupuestoDetailProvider;
