/*
 * Sends the purchase requests through the shared client, one request per method, and returns each
 * answer unparsed. Ids go into the path through ApiEndpoints, while other values travel as a query
 * or a JSON body.
 */
#include "services/compras_api_service.h"

#include "core/network/api_endpoints.h"

QCoro::Task<ApiResponse> ComprasApiService::listar()
{
    const QueryParams query{{QStringLiteral("page"), QStringLiteral("1")}};
    auto pedido = _client->get(QStringLiteral("/compras"), query);
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ComprasApiService::ver(QString id)
{
    auto pedido = _client->get(ApiEndpoints::compra(id));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ComprasApiService::crear(Json body)
{
    auto pedido = _client->post(QStringLiteral("/compras"), std::move(body));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ComprasApiService::anular(QString id, QString motivo)
{
    Json body = Json::object();
    // The reason is the body's one field, since the path already names the purchase.
    body["motivo"] = json::of(motivo);
    auto pedido = _client->post(ApiEndpoints::compraAnular(id), std::move(body));
    co_return co_await std::move(pedido);
}
