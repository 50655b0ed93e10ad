#include "providers/ventas_providers.h"

#include "providers/core_providers.h"
#include "providers/offline_providers.h"

const Provider<VentasRepository> ventasRepositoryProvider("ventasRepositoryProvider", [](Ref& ref) {
    auto api = std::make_shared<VentasApiService>(ref.watch(apiClientProvider));
    return std::make_shared<VentasRepository>(api, ref.read(secureStorageServiceProvider), ref.watch(appDatabaseProvider));
});

const Family<FutureProvider<VentaModel>, QString> ventaDetailProvider(
    "ventaDetailProvider", [](Ref& ref, const QString& id) -> QCoro::Task<VentaModel> {
        auto repo = ref.read(ventasRepositoryProvider);
        auto pedido = repo->ver(id);
        co_return co_await std::move(pedido);
    });
