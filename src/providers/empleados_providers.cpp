/*
 * Loads the shop's accounts through a repository built on the shared HTTP client.
 */
#include "providers/empleados_providers.h"

#include "providers/core_providers.h"

const Provider<EmpleadosRepository> empleadosRepositoryProvider("empleadosRepositoryProvider", [](Ref& ref) {
    return std::make_shared<EmpleadosRepository>(std::make_shared<EmpleadosApiService>(ref.watch(apiClientProvider)));
});

const FutureProvider<QList<EmpleadoModel>> empleadosListProvider(
    "empleadosListProvider", [](Ref& ref) -> QCoro::Task<QList<EmpleadoModel>> {
        auto repo = ref.read(empleadosRepositoryProvider);
        auto pedido = repo->listar();
        // An exception from the request is rethrown by co_await and leaves this coroutine, so the
        // failure reaches the provider instead of an empty list.
        co_return co_await std::move(pedido);
    });
