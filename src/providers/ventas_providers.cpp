/*
 * Feeds the sales screens: list, detail, figures, trend and product ranking, all through one
 * repository over the HTTP client and the local database. The list and the ranking also watch a
 * notifier with the user's choice and run again when it changes. After a sale is made or
 * cancelled, ventasCambiaron marks the shared results as stale.
 */
#include "providers/ventas_providers.h"

#include "providers/core_providers.h"
#include "providers/offline_providers.h"

// Watching the database ties the repository to the current business: another session brings a new
// database and so a new repository. The database provider throws when nobody is signed in, so this
// one needs a session.
const Provider<VentasRepository> ventasRepositoryProvider("ventasRepositoryProvider", [](Ref& ref) {
    auto api = std::make_shared<VentasApiService>(ref.watch(apiClientProvider));
    return std::make_shared<VentasRepository>(api, ref.read(secureStorageServiceProvider), ref.watch(appDatabaseProvider));
});

const Family<FutureProvider<VentaModel>, QString> ventaDetailProvider(
    "ventaDetailProvider", [](Ref& ref, const QString& id) -> QCoro::Task<VentaModel> {
        // Read, not watched: a rebuilt repository does not by itself load the sale again.
        auto repo = ref.read(ventasRepositoryProvider);
        auto pedido = repo->ver(id);
        co_return co_await std::move(pedido);
    });

const FutureProvider<VentasEstadisticasModel> ventasEstadisticasProvider(
    "ventasEstadisticasProvider", [](Ref& ref) -> QCoro::Task<VentasEstadisticasModel> {
        auto repo = ref.read(ventasRepositoryProvider);
        auto pedido = repo->estadisticas();
        co_return co_await std::move(pedido);
    });

const FutureProvider<QList<EstadisticaMensualModel>> ventasEstadisticasMensualesProvider(
    "ventasEstadisticasMensualesProvider", [](Ref& ref) -> QCoro::Task<QList<EstadisticaMensualModel>> {
        auto repo = ref.read(ventasRepositoryProvider);
        auto pedido = repo->estadisticasMensuales();
        co_return co_await std::move(pedido);
    });

const Provider<ProductoRankingPeriodoNotifier> productoRankingPeriodoProvider(
    "productoRankingPeriodoProvider", [](Ref&) { return std::make_shared<ProductoRankingPeriodoNotifier>(); });

const FutureProvider<QList<ProductoMasVendidoModel>> productosMasVendidosProvider(
    "productosMasVendidosProvider", [](Ref& ref) -> QCoro::Task<QList<ProductoMasVendidoModel>> {
        // Watched before the request, so going from "mes" to "anio" runs this again with "anio".
        const QString periodo = ref.watch(productoRankingPeriodoProvider)->state();
        auto repo = ref.read(ventasRepositoryProvider);
        auto pedido = repo->productosMasVendidos(periodo);
        co_return co_await std::move(pedido);
    });

const Provider<VentaFiltroEstadoNotifier> ventaFiltroEstadoProvider(
    "ventaFiltroEstadoProvider", [](Ref&) { return std::make_shared<VentaFiltroEstadoNotifier>(); });

const FutureProvider<PaginatedResponse<VentaModel>> ventasListProvider(
    "ventasListProvider", [](Ref& ref) -> QCoro::Task<PaginatedResponse<VentaModel>> {
        // An empty optional means no state filter, so listar then asks for sales in every state.
        const std::optional<QString> estado = ref.watch(ventaFiltroEstadoProvider)->state();
        auto repo = ref.read(ventasRepositoryProvider);
        auto pedido = repo->listar(estado);
        co_return co_await std::move(pedido);
    });

// Leaves the two choice notifiers alone, so with "anulada" and "anio" chosen the list and ranking
// reload under those same choices. Sale details are not covered: an entry of ventaDetailProvider
// has to be invalidated by its id.
void ventasCambiaron(ProviderContainer& container)
{
    container.invalidate(ventasListProvider);
    container.invalidate(ventasEstadisticasProvider);
    container.invalidate(productosMasVendidosProvider);
    container.invalidate(ventasEstadisticasMensualesProvider);
}
