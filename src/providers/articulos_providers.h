/*
 * Declares the article providers: the repository, the filters with the list that depends on them,
 * and two families keyed by article id.
 */
#pragma once

#include "core/network/paginated_response.h"
#include "core/state/provider.h"
#include "providers/filtros_notifier.h"
#include "models/articulo_model.h"
#include "models/movimiento_stock_model.h"
#include "services/articulos_repository.h"

/* Adds nothing to the template; it gives the article filters a type of their own for
   articuloFiltersProvider. */
class ArticuloFiltersNotifier : public FiltrosNotifier<ArticuloFilters> {};

extern const Provider<ArticulosRepository> articulosRepositoryProvider;
extern const Provider<ArticuloFiltersNotifier> articuloFiltersProvider;
extern const FutureProvider<PaginatedResponse<ArticuloModel>> articulosListProvider;
extern const Family<FutureProvider<ArticuloModel>, QString> articuloDetailProvider;
extern const Family<FutureProvider<QList<MovimientoStockModel>>, QString> articuloMovimientosProvider;
