/*
 * Holds the month chosen for the commissions report and loads the report through the employees'
 * repository, again whenever that month changes.
 */
#include "providers/comisiones_providers.h"

#include "providers/empleados_providers.h"

const Provider<ComisionesMesNotifier> comisionesMesProvider("comisionesMesProvider",
                                                            [](Ref&) { return std::make_shared<ComisionesMesNotifier>(); });

const FutureProvider<ComisionesReporteModel> comisionesReporteProvider(
    "comisionesReporteProvider", [](Ref& ref) -> QCoro::Task<ComisionesReporteModel> {
        // Both ends of the requested range come from this one copy, so they belong to the same
        // choice.
        const QDateTime elegido = ref.watch(comisionesMesProvider)->state();
        auto repo = ref.read(empleadosRepositoryProvider);
        auto pedido = repo->comisiones(mes::desde(elegido), mes::hasta(elegido));
        co_return co_await std::move(pedido);
    });
