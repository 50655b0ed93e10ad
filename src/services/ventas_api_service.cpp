/*
 * Maps each sale operation to one HTTP request and returns the answer unparsed. Paths that contain
 * a sale id come from ApiEndpoints, the others are written here. Failures are not caught, so they
 * reach the awaiting caller, which for a new sale uses them to choose between refusal and offline
 * storage.
 */
#include "services/ventas_api_service.h"

#include "core/network/api_endpoints.h"

QCoro::Task<ApiResponse> VentasApiService::crear(Json body)
{
    auto pedido = _client->post(QStringLiteral("/ventas"), std::move(body));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> VentasApiService::ver(QString id)
{
    auto pedido = _client->get(ApiEndpoints::venta(id));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> VentasApiService::anular(QString id, QString motivo)
{
    Json body = Json::object();
    body["motivo"] = json::of(motivo);
    auto pedido = _client->post(ApiEndpoints::ventaAnular(id), std::move(body));
    co_return co_await std::move(pedido);
}

// Without a state the filter is left out altogether. The page is fixed at 1, so later pages are
// not reachable through this method.
QCoro::Task<ApiResponse> VentasApiService::listar(std::optional<QString> estado)
{
    QueryParams query;
    if (estado)
        query.append({QStringLiteral("estado"), *estado});
    query.append({QStringLiteral("page"), QStringLiteral("1")});
    auto pedido = _client->get(QStringLiteral("/ventas"), query);
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> VentasApiService::estadisticas()
{
    auto pedido = _client->get(QStringLiteral("/ventas/estadisticas"));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> VentasApiService::estadisticasMensuales()
{
    auto pedido = _client->get(QStringLiteral("/ventas/estadisticas-mensuales"));
    co_return co_await std::move(pedido);
}

// The period is sent as given; the accepted values are listed at VentasRepository.
QCoro::Task<ApiResponse> VentasApiService::productosMasVendidos(QString periodo)
{
    const QueryParams query{{QStringLiteral("periodo"), periodo}};
    auto pedido = _client->get(QStringLiteral("/ventas/productos-mas-vendidos"), query);
    co_return co_await std::move(pedido);
}
