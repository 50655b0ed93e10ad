#include "providers/sync_providers.h"

#include "core/offline/operaciones_pendientes.h"
#include "providers/caja_providers.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"
#include "providers/ventas_providers.h"
#include "services/sync_api_service.h"

const Provider<SyncService> syncServiceProvider(
    "syncServiceProvider",
    [](Ref& ref) {
        auto client = ref.watch(apiClientProvider);
        auto db = ref.watch(appDatabaseProvider);
        return std::make_shared<SyncService>(db, std::make_shared<SyncApiService>(client),
                                             ref.read(secureStorageServiceProvider), client);
    },
    {.lifetime = Lifetime::app});

const Provider<ConnectivityService> connectivityServiceProvider(
    "connectivityServiceProvider", [](Ref&) { return std::make_shared<ConnectivityService>(); },
    {.lifetime = Lifetime::app});

std::shared_ptr<SyncController> crearSyncController(Ref& ref, std::chrono::milliseconds periodo)
{
    // One scheduler per session: the next one starts with a state of its own and a run at once;
    // nobody signed in means no runs.
    const bool hayNegocio = ref.watch(negocioLocalProvider)->has_value();
    std::weak_ptr<ApiClient> weak = ref.read(apiClientProvider);
    // No bearer token: such a run would only collect refusals.
    auto haySesion = [weak, hayNegocio] {
        const auto c = weak.lock();
        return hayNegocio && c && c->hasToken();
    };
    // The register shows what the run changed on the server; one not read yet reads it then anyway.
    auto alTerminar = [container = QPointer<ProviderContainer>(&ref.container())](const QSet<QString>& respondidas,
                                                                                   bool completa) {
        if (!container)
            return;
        if (container->isAlive(cajaControllerProvider))
            container->read(cajaControllerProvider)->trasSincronizar(respondidas, completa);
        // Queued sales the run replayed are in the server's figures now.
        if (completa && respondidas.contains(TipoOperacion::crearVenta))
            ventasCambiaron(*container);
    };
    auto controller = std::make_shared<SyncController>(ref.container(), ref.read(connectivityServiceProvider),
                                                       SyncController::Opciones{periodo, haySesion, alTerminar});
    controller->build(ref);
    return controller;
}

const Provider<SyncController> syncControllerProvider(
    "syncControllerProvider", [](Ref& ref) { return crearSyncController(ref); }, {.lifetime = Lifetime::app});
