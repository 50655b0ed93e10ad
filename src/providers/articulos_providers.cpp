/*
 * Provides article data from a repository built on the API service and the local database. The
 * list follows the search text held by the filter notifier, while the detail and the stock
 * movements are loaded per article id.
 */
#include "providers/articulos_providers.h"

#include "providers/core_providers.h"
#include "providers/offline_providers.h"

const Provider<ArticulosRepository> articulosRepositoryProvider(
    "articulosRepositoryProvider", [](Ref& ref) {
        auto api = std::make_shared<ArticulosApiService>(ref.watch(apiClientProvider));
        return std::make_shared<ArticulosRepository>(api, ref.watch(appDatabaseProvider));
    });

const Provider<ArticuloFiltersNotifier> articuloFiltersProvider(
    "articuloFiltersProvider", [](Ref&) { return std::make_shared<ArticuloFiltersNotifier>(); });

const FutureProvider<PaginatedResponse<ArticuloModel>> articulosListProvider(
    "articulosListProvider", [](Ref& ref) -> QCoro::Task<PaginatedResponse<ArticuloModel>> {
        // Watching the filters ties the list to them, so a new search text loads it again. The
        // text is copied out before the await, and the load keeps the search it began with. The
        // repository is only read, which creates no such tie.
        const auto search = ref.watch(articuloFiltersProvider)->state().search;
        auto repo = ref.read(articulosRepositoryProvider);
        auto pedido = repo->listar(search);
        co_return co_await std::move(pedido);
    });

const Family<FutureProvider<ArticuloModel>, QString> articuloDetailProvider(
    "articuloDetailProvider", [](Ref& ref, const QString& id) -> QCoro::Task<ArticuloModel> {
        auto repo = ref.read(articulosRepositoryProvider);
        auto pedido = repo->ver(id);
        co_return co_await std::move(pedido);
    });

// Kept apart from the detail, so the movements of an article can be loaded again without its other
// data.
const Family<FutureProvider<QList<MovimientoStockModel>>, QString> articuloMovimientosProvider(
    "articuloMovimientosProvider", [](Ref& ref, const QString& id) -> QCoro::Task<QList<MovimientoStockModel>> {
        auto repo = ref.read(articulosRepositoryProvider);
        auto pedido = repo->movimientos(id);
        co_return co_await std::move(pedido);
    });
