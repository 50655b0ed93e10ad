/*
 * Serves quotes as a list and one by one, both through a repository that joins the API service
 * with the secure storage. List and detail are separate results, so a changed quote needs both
 * invalidated to show everywhere.
 */
#include "providers/presupuestos_providers.h"

#include "providers/core_providers.h"

const Provider<PresupuestosRepository> presupuestosRepositoryProvider(
    "presupuestosRepositoryProvider", [](Ref& ref) {
        auto api = std::make_shared<PresupuestosApiService>(ref.watch(apiClientProvider));
        return std::make_shared<PresupuestosRepository>(api, ref.read(secureStorageServiceProvider));
    });

const FutureProvider<PaginatedResponse<PresupuestoModel>> presupuestosListProvider(
    "presupuestosListProvider", [](Ref& ref) -> QCoro::Task<PaginatedResponse<PresupuestoModel>> {
        auto repo = ref.read(presupuestosRepositoryProvider);
        auto pedido = repo->listar();
        co_return co_await std::move(pedido);
    });

// One entry per quote id; ver(id) is called before the coroutine first suspends, while the
// referenced id is surely valid.
const Family<FutureProvider<PresupuestoModel>, QString> presupuestoDetailProvider(
    "presupuestoDetailProvider", [](Ref& ref, const QString& id) -> QCoro::Task<PresupuestoModel> {
        auto repo = ref.read(presupuestosRepositoryProvider);
        auto pedido = repo->ver(id);
        co_return co_await std::move(pedido);
    });
