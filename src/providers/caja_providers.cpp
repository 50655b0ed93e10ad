#include "providers/caja_providers.h"

#include "providers/core_providers.h"
#include "providers/offline_providers.h"

const Provider<CajaRepository> cajaRepositoryProvider("cajaRepositoryProvider", [](Ref& ref) {
    auto api = std::make_shared<CajaApiService>(ref.watch(apiClientProvider));
    return std::make_shared<CajaRepository>(api, ref.read(secureStorageServiceProvider), ref.watch(appDatabaseProvider));
});

const Provider<CajaController> cajaControllerProvider(
    "cajaControllerProvider", [](Ref& ref) { return std::make_shared<CajaController>(ref.container()); });
