/*
 * Builds the register's repository on the API, the secure storage and the local database, and
 * provides the register controller and the history loaded through that repository.
 */
#include "providers/caja_providers.h"

#include "providers/core_providers.h"
#include "providers/offline_providers.h"

const Provider<CajaRepository> cajaRepositoryProvider("cajaRepositoryProvider", [](Ref& ref) {
    auto api = std::make_shared<CajaApiService>(ref.watch(apiClientProvider));
    // The database is watched, so a new one brings a new repository; the secure storage is only
    // read.
    return std::make_shared<CajaRepository>(api, ref.read(secureStorageServiceProvider), ref.watch(appDatabaseProvider));
});

const Provider<CajaController> cajaControllerProvider(
    "cajaControllerProvider", [](Ref& ref) { return std::make_shared<CajaController>(ref.container()); });

const FutureProvider<PaginatedResponse<CajaModel>> cajaHistorialProvider(
    "cajaHistorialProvider", [](Ref& ref) -> QCoro::Task<PaginatedResponse<CajaModel>> {
        auto repo = ref.read(cajaRepositoryProvider);
        auto pedido = repo->historial();
        co_return co_await std::move(pedido);
    });
