#include "providers/notificaciones_providers.h"

#include "providers/auth_providers.h"
#include "providers/clientes_providers.h"
#include "providers/core_providers.h"

#include <utility>

namespace {
// Whose notices they are: the signed-in user and the business name; null parts without a user.
// While the session loads or fails, the last known user still counts.
using Dueno = std::pair<std::optional<QString>, std::optional<QString>>;

Dueno duenoDe(const AuthController& auth)
{
    const UserModel* user = usuarioDe(auth.state());
    if (!user)
        return {};
    return {user->id, user->nombreComercio};
}
} // namespace

const Provider<NotificacionesRepository> notificacionesRepositoryProvider(
    "notificacionesRepositoryProvider",
    [](Ref& ref) { return std::make_shared<NotificacionesRepository>(ref.watch(apiClientProvider)); });

const FutureProvider<NotificacionesModel> notificacionesProvider(
    "notificacionesProvider", [](Ref& ref) -> QCoro::Task<NotificacionesModel> {
        // Only a change of owner reloads: the session also changes for a profile refresh or a
        // contract, which say nothing new about the notices.
        const auto auth = ref.read(authControllerProvider);
        ProviderContainer* container = &ref.container();
        std::weak_ptr<AuthController> weak = auth;
        const auto conexion = QObject::connect(auth.get(), &Notifier::changed, container,
                                               [container, weak, dueno = duenoDe(*auth)] {
                                                   const auto ahora = weak.lock();
                                                   if (ahora && duenoDe(*ahora) != dueno)
                                                       container->invalidate(notificacionesProvider);
                                               });
        ref.onDispose([conexion] { QObject::disconnect(conexion); });

        auto repo = ref.read(notificacionesRepositoryProvider);
        auto pedido = repo->listar();
        co_return co_await std::move(pedido);
    },
    // A failure shows as such on the bell and the list; the next tick, resume, sale or pull asks again.
    {.retry = noRetry});

const FutureProvider<FaltantesModel> faltantesProvider(
    "faltantesProvider",
    [](Ref& ref) -> QCoro::Task<FaltantesModel> {
        auto repo = ref.read(notificacionesRepositoryProvider);
        auto pedido = repo->faltantes();
        co_return co_await std::move(pedido);
    },
    {.autoDispose = true});
