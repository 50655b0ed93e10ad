/*
 * Sends the requests about the shop's devices, one per method, and returns each answer unparsed.
 * Deactivating and reactivating post no body, because the id in the path says it all; closing a
 * register adds the counted amount.
 */
#include "services/dispositivos_api_service.h"

#include "core/network/api_endpoints.h"

QCoro::Task<ApiResponse> DispositivosApiService::listar()
{
    auto pedido = _client->get(QStringLiteral("/dispositivos"));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> DispositivosApiService::desactivar(QString id)
{
    auto pedido = _client->post(ApiEndpoints::dispositivoDesactivar(id));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> DispositivosApiService::reactivar(QString id)
{
    auto pedido = _client->post(ApiEndpoints::dispositivoReactivar(id));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> DispositivosApiService::cerrarCaja(QString id, qint64 montoFinalDeclarado)
{
    Json body = Json::object();
    // Sent as the whole number received, without scaling or rounding.
    body["monto_final_declarado"] = montoFinalDeclarado;
    auto pedido = _client->post(ApiEndpoints::dispositivoCerrarCaja(id), std::move(body));
    co_return co_await std::move(pedido);
}
