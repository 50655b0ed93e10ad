#pragma once

#include "core/state/provider.h"
#include "models/venta_model.h"
#include "services/ventas_repository.h"

extern const Provider<VentasRepository> ventasRepositoryProvider;
// One sale by id; kept until the sale detail invalidates it.
extern const Family<FutureProvider<VentaModel>, QString> ventaDetailProvider;
