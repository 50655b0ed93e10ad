#include "providers/sync_providers.h"

#include "providers/caja_providers.h"
#include "providers/cifras_del_dia.h"
#include "providers/core_providers.h"
#include "providers/notificaciones_providers.h"
#include "providers/offline_providers.h"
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
    // The last run did not reach the server (error or no connection): the notices read meanwhile
    // came back empty, so the first run that reaches it reads them again.
    auto fallaba = std::make_shared<bool>(false);
    // The register shows what the run changed on the server; one not read yet reads it then anyway.
    auto alTerminar = [container = QPointer<ProviderContainer>(&ref.container()), fallaba](const QSet<QString>& respondidas,
                                                                                            bool completa) {
        if (!container)
            return;
        if (container->isAlive(cajaControllerProvider))
            container->read(cajaControllerProvider)->trasSincronizar(respondidas, completa);
        if (!completa)
            return;
        const bool volvio = std::exchange(*fallaba, false);
        // Queued sales and register operations the run replayed are in the server's figures now.
        if (muevenElDia(respondidas))
            cifrasDelDiaCambiaron(*container);
        else if (volvio)
            container->invalidate(notificacionesProvider);
    };
    auto controller = std::make_shared<SyncController>(ref.container(), ref.read(connectivityServiceProvider),
                                                       SyncController::Opciones{periodo, haySesion, alTerminar});
    QObject::connect(controller.get(), &Notifier::changed, controller.get(), [c = controller.get(), fallaba] {
        if (c->state().estado == SyncEstado::error || c->state().estado == SyncEstado::sinConexion)
            *fallaba = true;
    });
    controller->build(ref);
    return controller;
}

const Provider<SyncController> syncControllerProvider(
    "syncControllerProvider", [](Ref& ref) { return crearSyncController(ref); }, {.lifetime = Lifetime::app});
