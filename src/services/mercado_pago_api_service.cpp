/*
 * Sends the Mercado Pago requests of the shop's API. Each method builds a path, and where needed a
 * body or query, starts the request on the shared client and awaits its task, so the raw answer or
 * the exception passes straight to the caller. Arguments are taken by value because the coroutine
 * may still need them after it suspends.
 */
#include "services/mercado_pago_api_service.h"

#include "core/network/api_endpoints.h"

QCoro::Task<ApiResponse> MercadoPagoApiService::status()
{
    auto pedido = _client->get(QStringLiteral("/tenant/mercadopago/status"));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> MercadoPagoApiService::connect()
{
    auto pedido = _client->post(QStringLiteral("/tenant/mercadopago/connect"));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> MercadoPagoApiService::disconnect()
{
    auto pedido = _client->post(QStringLiteral("/tenant/mercadopago/disconnect"));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> MercadoPagoApiService::devices()
{
    auto pedido = _client->get(QStringLiteral("/tenant/mercadopago/devices"));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> MercadoPagoApiService::activarModoIntegrado(QString terminalId)
{
    auto pedido = _client->post(ApiEndpoints::mercadoPagoModoIntegrado(terminalId));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> MercadoPagoApiService::crearPaymentIntent(QString terminalId, qint64 monto)
{
    Json body = Json::object();
    body["device_id"] = json::of(terminalId);
    // The amount travels as a JSON integer, with no conversion or range check on the way.
    body["monto"] = monto;
    auto pedido = _client->post(QStringLiteral("/tenant/mercadopago/payment-intent"), std::move(body));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> MercadoPagoApiService::estadoPaymentIntent(QString paymentIntentId)
{
    auto pedido = _client->get(ApiEndpoints::mercadoPagoPaymentIntentStatus(paymentIntentId));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> MercadoPagoApiService::cancelarPaymentIntent(QString paymentIntentId, QString terminalId)
{
    Json body = Json::object();
    body["device_id"] = json::of(terminalId);
    // Cancelling is a DELETE on the same address that estadoPaymentIntent reads; the body adds the
    // terminal that holds the charge.
    auto pedido = _client->del(ApiEndpoints::mercadoPagoPaymentIntentStatus(paymentIntentId), std::move(body));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> MercadoPagoApiService::cobros(std::optional<QString> estado, int page, bool sinVenta)
{
    // The page is always sent, the filters only when set. Page 2 with no estado and sinVenta true
    // gives page=2 and sin_venta=1; with sinVenta false the key is left out, not sent as 0.
    QueryParams query{{QStringLiteral("page"), QString::number(page)}};
    if (estado)
        query.append({QStringLiteral("estado"), *estado});
    if (sinVenta)
        query.append({QStringLiteral("sin_venta"), QStringLiteral("1")});
    auto pedido = _client->get(QStringLiteral("/tenant/mercadopago/cobros"), query);
    co_return co_await std::move(pedido);
}
