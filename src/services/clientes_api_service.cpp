/*
 * Maps the customer operations to HTTP calls on the shared client, taking the paths that contain
 * an id from ApiEndpoints, and returns the answers unparsed. Nothing is stored or caught here:
 * errors pass through, and ClientesRepository turns the bodies into models and handles a lost
 * connection.
 */
#include "services/clientes_api_service.h"

#include "core/network/api_endpoints.h"

QCoro::Task<ApiResponse> ClientesApiService::listar(std::optional<QString> search)
{
    QueryParams query;
    // An empty search is left out of the query altogether. The text is not trimmed, so a search of
    // spaces only is still sent.
    if (search && !search->isEmpty())
        query.append({QStringLiteral("search"), *search});
    auto pedido = _client->get(QStringLiteral("/clientes"), query);
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ClientesApiService::ver(QString id)
{
    auto pedido = _client->get(ApiEndpoints::cliente(id));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ClientesApiService::crear(Json body)
{
    auto pedido = _client->post(QStringLiteral("/clientes"), std::move(body));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ClientesApiService::actualizar(QString id, Json body)
{
    // The id goes only into the path; the body is forwarded without adding it.
    auto pedido = _client->put(ApiEndpoints::cliente(id), body);
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ClientesApiService::cuentaCorriente(QString id)
{
    auto pedido = _client->get(ApiEndpoints::clienteCuentaCorriente(id));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ClientesApiService::estadisticas(QString id)
{
    auto pedido = _client->get(ApiEndpoints::clienteEstadisticas(id));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ClientesApiService::ventas(QString id)
{
    auto pedido = _client->get(ApiEndpoints::clienteVentas(id));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ClientesApiService::registrarPago(QString id, QString deviceId, QString formaPago,
                                                           qint64 monto, std::optional<QString> nota)
{
    Json body = Json::object();
    body["monto"] = monto;
    body["forma_pago"] = json::of(formaPago);
    // Without a note the key is still sent, with null as its value.
    body["nota"] = nota ? json::of(*nota) : Json();
    body["device_id"] = json::of(deviceId);
    auto pedido = _client->post(ApiEndpoints::clientePagos(id), std::move(body));
    co_return co_await std::move(pedido);
}
