/*
 * Sends the quote requests and returns each answer unparsed. Listing and creating use the base
 * path kRuta; the other calls take the address of one quote, or of an action on it, from
 * ApiEndpoints. Actions such as cancelling, sharing, duplicating or converting are POSTs, and only
 * those that need data carry a body.
 */
#include "services/presupuestos_api_service.h"

#include "core/network/api_endpoints.h"

QCoro::Task<ApiResponse> PresupuestosApiService::listar()
{
    // The page is fixed, so later pages cannot be reached through this method.
    const QueryParams query{{QStringLiteral("page"), QStringLiteral("1")}};
    auto pedido = _client->get(QString::fromLatin1(kRuta), query);
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> PresupuestosApiService::ver(QString id)
{
    auto pedido = _client->get(ApiEndpoints::presupuesto(id));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> PresupuestosApiService::crear(Json body)
{
    auto pedido = _client->post(QString::fromLatin1(kRuta), std::move(body));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> PresupuestosApiService::actualizar(QString id, Json body)
{
    auto pedido = _client->put(ApiEndpoints::presupuesto(id), body);
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> PresupuestosApiService::anular(QString id, QString motivo)
{
    Json body{{"motivo", motivo.toStdString()}};
    auto pedido = _client->post(ApiEndpoints::presupuestoAnular(id), std::move(body));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> PresupuestosApiService::enlace(QString id)
{
    auto pedido = _client->post(ApiEndpoints::presupuestoEnlace(id));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> PresupuestosApiService::duplicar(QString id)
{
    auto pedido = _client->post(ApiEndpoints::presupuestoDuplicar(id));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> PresupuestosApiService::convertirAVenta(QString id, QString formaPago, QString deviceId)
{
    // The voucher type is set here and is no parameter, so a caller chooses only the payment
    // method and the device the sale is recorded under.
    Json body{{"tipo_comprobante", "X"}, {"forma_pago", formaPago.toStdString()}, {"device_id", deviceId.toStdString()}};
    auto pedido = _client->post(ApiEndpoints::presupuestoConvertirVenta(id), std::move(body));
    co_return co_await std::move(pedido);
}
