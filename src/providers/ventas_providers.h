#pragma once

#include "core/state/provider.h"
#include "models/venta_model.h"
#include "models/ventas_estadisticas_model.h"
#include "providers/filtros_notifier.h"
#include "services/ventas_repository.h"

// The period of the product ranking: "dia", "mes" (at first) or "anio".
class ProductoRankingPeriodoNotifier : public FiltrosNotifier<QString> {
public:
    ProductoRankingPeriodoNotifier() { setState(QStringLiteral("mes")); }
};
// The state filter of the sales list: none (all), "completada" or "anulada".
class VentaFiltroEstadoNotifier : public FiltrosNotifier<std::optional<QString>> {};

extern const Provider<VentasRepository> ventasRepositoryProvider;
// One sale by id; kept until the sale detail invalidates it.
extern const Family<FutureProvider<VentaModel>, QString> ventaDetailProvider;

// The sales section's figures: each read once per run and kept until invalidated.
extern const FutureProvider<VentasEstadisticasModel> ventasEstadisticasProvider;
extern const FutureProvider<QList<EstadisticaMensualModel>> ventasEstadisticasMensualesProvider;
extern const Provider<ProductoRankingPeriodoNotifier> productoRankingPeriodoProvider;
// Reloads whenever the period changes.
extern const FutureProvider<QList<ProductoMasVendidoModel>> productosMasVendidosProvider;
extern const Provider<VentaFiltroEstadoNotifier> ventaFiltroEstadoProvider;
// The first page of sales under the state filter; reloads when the filter changes.
extern const FutureProvider<PaginatedResponse<VentaModel>> ventasListProvider;

// The shop's sales changed (a sale or a cancellation here, queued sales replayed): the list, the
// figures, the ranking and the trend read again wherever they were read before, keeping what they
// showed until the answers come.
void ventasCambiaron(ProviderContainer& container);
