/*
 * Turns each account operation into one request on the shared client and returns the answer as it
 * came; the JSON is not read here, so its shape is for the caller to check.
 */
#include "services/empleados_api_service.h"

#include "core/network/api_endpoints.h"
#include "models/reporte_fila_model.h"

QCoro::Task<ApiResponse> EmpleadosApiService::listar()
{
    auto pedido = _client->get(QStringLiteral("/empleados"));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> EmpleadosApiService::crear(Json body)
{
    auto pedido = _client->post(QStringLiteral("/empleados"), std::move(body));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> EmpleadosApiService::actualizar(QString id, Json body)
{
    auto pedido = _client->put(ApiEndpoints::empleado(id), body);
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> EmpleadosApiService::comisiones(QDate desde, QDate hasta)
{
    // The range travels in the query string, with both days written by the same function.
    const QueryParams query{{QStringLiteral("desde"), mes::consulta(desde)}, {QStringLiteral("hasta"), mes::consulta(hasta)}};
    auto pedido = _client->get(QStringLiteral("/empleados/comisiones"), query);
    co_return co_await std::move(pedido);
}
