/*
 * Fetches the commissions of a span of days. The service turns both dates into query text with
 * mes::consulta and sends one GET; the repository awaits that raw answer and parses its data into
 * the report model.
 */
#include "services/comisiones_repository.h"

#include "models/reporte_fila_model.h"

QCoro::Task<ApiResponse> ComisionesApiService::comisiones(QDate desde, QDate hasta)
{
    const QueryParams query{{QStringLiteral("desde"), mes::consulta(desde)}, {QStringLiteral("hasta"), mes::consulta(hasta)}};
    auto pedido = _client->get(QStringLiteral("/empleados/comisiones"), query);
    co_return co_await std::move(pedido);
}

QCoro::Task<ComisionesReporteModel> ComisionesRepository::comisiones(QDate desde, QDate hasta)
{
    auto pedido = _api->comisiones(desde, hasta);
    const ApiResponse r = co_await std::move(pedido);
    co_return ComisionesReporteModel::fromJson(r.data);
}
