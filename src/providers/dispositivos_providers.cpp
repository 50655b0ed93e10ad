/*
 * Loads the shop's devices through a repository built on the shared HTTP client.
 */
#include "providers/dispositivos_providers.h"

#include "providers/core_providers.h"

const Provider<DispositivosRepository> dispositivosRepositoryProvider("dispositivosRepositoryProvider", [](Ref& ref) {
    return std::make_shared<DispositivosRepository>(std::make_shared<DispositivosApiService>(ref.watch(apiClientProvider)));
});

const FutureProvider<QList<DispositivoModel>> dispositivosListProvider(
    "dispositivosListProvider", [](Ref& ref) -> QCoro::Task<QList<DispositivoModel>> {
        // Held in the coroutine's frame, so the repository stays alive while the request is
        // suspended, even if its provider lets go of it.
        auto repo = ref.read(dispositivosRepositoryProvider);
        auto pedido = repo->listar();
        co_return co_await std::move(pedido);
    });
