/*
 * Loads the monthly sales report from two choices, grouping and month, each held by its own
 * notifier. When the screen changes either one, the watching report runs again with both current
 * values.
 */
#include "providers/reportes_providers.h"

#include "providers/core_providers.h"

const Provider<ReportesRepository> reportesRepositoryProvider("reportesRepositoryProvider", [](Ref& ref) {
    return std::make_shared<ReportesRepository>(std::make_shared<ReportesApiService>(ref.watch(apiClientProvider)));
});

const Provider<ReporteTipoNotifier> reporteTipoProvider("reporteTipoProvider",
                                                        [](Ref&) { return std::make_shared<ReporteTipoNotifier>(); });

const Provider<ReporteMesNotifier> reporteMesProvider("reporteMesProvider",
                                                      [](Ref&) { return std::make_shared<ReporteMesNotifier>(); });

const FutureProvider<QList<ReporteFilaModel>> reporteDataProvider(
    "reporteDataProvider", [](Ref& ref) -> QCoro::Task<QList<ReporteFilaModel>> {
        // Both choices are watched and copied before the first suspension, so the request works
        // with one consistent pair even if the screen changes them meanwhile.
        const TipoReporte tipo = ref.watch(reporteTipoProvider)->state();
        const QDateTime elegido = ref.watch(reporteMesProvider)->state();
        auto repo = ref.read(reportesRepositoryProvider);
        // Both ends of the range come from the same chosen date, so they cannot belong to
        // different months.
        auto pedido = repo->ventasPor(tipo, mes::desde(elegido), mes::hasta(elegido));
        co_return co_await std::move(pedido);
    });
