/*
 * Sends the supplier requests and returns the raw answers. Listing and creating share one path,
 * while the calls about a single supplier take theirs from ApiEndpoints with its id.
 */
#include "services/proveedores_api_service.h"

#include "core/network/api_endpoints.h"

QCoro::Task<ApiResponse> ProveedoresApiService::listar(std::optional<QString> search)
{
    QueryParams query;
    // An absent and an empty search are treated alike: no parameter is sent. Text of only spaces
    // is not trimmed and does go out.
    if (search && !search->isEmpty())
        query.append({QStringLiteral("search"), *search});
    auto pedido = _client->get(QStringLiteral("/proveedores"), query);
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ProveedoresApiService::ver(QString id)
{
    auto pedido = _client->get(ApiEndpoints::proveedor(id));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ProveedoresApiService::crear(Json body)
{
    auto pedido = _client->post(QStringLiteral("/proveedores"), std::move(body));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ProveedoresApiService::actualizar(QString id, Json body)
{
    auto pedido = _client->put(ApiEndpoints::proveedor(id), body);
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ProveedoresApiService::cuentaCorriente(QString id)
{
    auto pedido = _client->get(ApiEndpoints::proveedorCuentaCorriente(id));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ProveedoresApiService::compras(QString id)
{
    auto pedido = _client->get(ApiEndpoints::proveedorCompras(id));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ProveedoresApiService::registrarPago(QString id, QString deviceId, QString formaPago, qint64 monto,
                                                              std::optional<QString> nota)
{
    Json body = Json::object();
    body["monto"] = monto;
    body["forma_pago"] = json::of(formaPago);
    // Without a note the key is still sent, as null; a note that is present but empty goes out as
    // an empty text.
    body["nota"] = nota ? json::of(*nota) : Json();
    body["device_id"] = json::of(deviceId);
    auto pedido = _client->post(ApiEndpoints::proveedorPagos(id), std::move(body));
    co_return co_await std::move(pedido);
}
