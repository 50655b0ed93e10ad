/*
 * Requests one sales report: the type chooses the path, and both dates travel as query parameters
 * formatted by mes::consulta.
 */
#include "services/reportes_api_service.h"

QCoro::Task<ApiResponse> ReportesApiService::ventasPor(TipoReporte tipo, QDate desde, QDate hasta)
{
    const QueryParams query{{QStringLiteral("desde"), mes::consulta(desde)}, {QStringLiteral("hasta"), mes::consulta(hasta)}};
    auto pedido = _client->get(rutaDe(tipo), query);
    co_return co_await std::move(pedido);
}
