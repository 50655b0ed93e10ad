/*
 * Loads delivery notes through the repository, as one shared listing and as a detail per id.
 */
#include "controllers/remitos_controller.h"

#include "providers/remitos_providers.h"

const FutureProvider<PaginatedResponse<RemitoModel>> remitosListProvider(
    "remitosListProvider", [](Ref& ref) -> QCoro::Task<PaginatedResponse<RemitoModel>> {
        auto repo = ref.read(remitosRepositoryProvider);
        auto pedido = repo->listar();
        co_return co_await std::move(pedido);
    });

const Family<FutureProvider<RemitoModel>, QString> remitoDetailProvider(
    "remitoDetailProvider", [](Ref& ref, const QString& id) -> QCoro::Task<RemitoModel> {
        auto repo = ref.read(remitosRepositoryProvider);
        // The local repo stays in the coroutine frame until the awaited request ends; an exception
        // from it passes out through the co_await.
        auto pedido = repo->ver(id);
        co_return co_await std::move(pedido);
    });
