/*
 * Loads purchases through the repository, as one shared listing and as a detail per id.
 */
#include "controllers/compras_controller.h"

#include "providers/compras_providers.h"

const FutureProvider<PaginatedResponse<CompraModel>> comprasListProvider(
    "comprasListProvider", [](Ref& ref) -> QCoro::Task<PaginatedResponse<CompraModel>> {
        auto repo = ref.read(comprasRepositoryProvider);
        // The local repo stays in the coroutine frame until the awaited request ends; an exception
        // from it passes out through the co_await.
        auto pedido = repo->listar();
        co_return co_await std::move(pedido);
    });

const Family<FutureProvider<CompraModel>, QString> compraDetailProvider(
    "compraDetailProvider", [](Ref& ref, const QString& id) -> QCoro::Task<CompraModel> {
        auto repo = ref.read(comprasRepositoryProvider);
        auto pedido = repo->ver(id);
        co_return co_await std::move(pedido);
    });
