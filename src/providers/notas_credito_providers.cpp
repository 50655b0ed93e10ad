/*
 * Reads credit notes in two ways, by sale and as a general list, both through one repository over
 * the shared HTTP client. The two results are held apart, so refreshing one leaves the other as it
 * was.
 */
#include "providers/notas_credito_providers.h"

#include "providers/core_providers.h"

const Provider<NotasCreditoRepository> notasCreditoRepositoryProvider("notasCreditoRepositoryProvider", [](Ref& ref) {
    return std::make_shared<NotasCreditoRepository>(std::make_shared<NotasCreditoApiService>(ref.watch(apiClientProvider)));
});

// Each sale id has an entry of its own. The id arrives by reference and is used before the first
// suspension.
const Family<FutureProvider<QList<NotaCreditoModel>>, QString> notasCreditoPorVentaProvider(
    "notasCreditoPorVentaProvider", [](Ref& ref, const QString& ventaId) -> QCoro::Task<QList<NotaCreditoModel>> {
        auto repo = ref.read(notasCreditoRepositoryProvider);
        auto pedido = repo->porVenta(ventaId);
        co_return co_await std::move(pedido);
    });

const FutureProvider<PaginatedResponse<NotaCreditoModel>> notasCreditoListProvider(
    "notasCreditoListProvider", [](Ref& ref) -> QCoro::Task<PaginatedResponse<NotaCreditoModel>> {
        auto repo = ref.read(notasCreditoRepositoryProvider);
        auto pedido = repo->listar();
        co_return co_await std::move(pedido);
    });
