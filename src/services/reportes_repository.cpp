/*
 * Fetches a report and parses its rows, throwing FormatoError unless the answer is an array.
 */
#include "services/reportes_repository.h"

QCoro::Task<QList<ReporteFilaModel>> ReportesRepository::ventasPor(TipoReporte tipo, QDate desde, QDate hasta)
{
    auto pedido = _api->ventasPor(tipo, desde, hasta);
    const ApiResponse r = co_await std::move(pedido);
    if (!r.data.is_array())
        throw FormatoError(QStringLiteral("El reporte no es una lista."));
    // An empty array gives an empty list, not an error.
    QList<ReporteFilaModel> filas;
    for (const Json& f : r.data)
        filas.append(ReporteFilaModel::fromJson(f));
    co_return filas;
}
