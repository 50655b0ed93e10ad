/*
 * Names and routes the four groupings of the sales report, reads its rows and does the month
 * arithmetic. The functions in mes pass a month around as midnight of its first day, and de()
 * restores that form after each step.
 */
#include "models/reporte_fila_model.h"

QString etiquetaDe(TipoReporte tipo)
{
    // There is no default branch, so a compiler can warn when a new TipoReporte lacks a case. The
    // return after the switch covers a value outside the enum.
    switch (tipo) {
    case TipoReporte::rubro: return QStringLiteral("Por rubro");
    case TipoReporte::marca: return QStringLiteral("Por marca");
    case TipoReporte::zona: return QStringLiteral("Por zona");
    case TipoReporte::vendedor: return QStringLiteral("Por vendedor");
    }
    return {};
}

QString rutaDe(TipoReporte tipo)
{
    switch (tipo) {
    case TipoReporte::rubro: return QStringLiteral("/reportes/ventas-por-rubro");
    case TipoReporte::marca: return QStringLiteral("/reportes/ventas-por-marca");
    case TipoReporte::zona: return QStringLiteral("/reportes/ventas-por-zona");
    case TipoReporte::vendedor: return QStringLiteral("/reportes/ventas-por-vendedor");
    }
    return {};
}

ReporteFilaModel ReporteFilaModel::fromJson(const Json& j)
{
    json::requireObject(j, "fila del reporte");
    ReporteFilaModel f;
    f.etiqueta = json::requireString(j, "etiqueta");
    f.cantidad = json::requireInt(j, "cantidad");
    f.totalVendido = json::requireInt(j, "total_vendido");
    // An absent profit stays none, which keeps it apart from a profit of zero.
    f.ganancia = json::optionalInt(j, "ganancia");
    // Read for its type only: nothing shows the cost.
    json::optionalInt(j, "costo");
    return f;
}

namespace mes {

QDateTime de(const QDate& dia)
{
    return QDateTime(QDate(dia.year(), dia.month(), 1), QTime(0, 0));
}

QDateTime anterior(const QDateTime& m)
{
    // addMonths() carries across the year: January 2026 gives 2025-12-01 at 00:00.
    return de(m.date().addMonths(-1));
}

QDateTime siguiente(const QDateTime& m)
{
    return de(m.date().addMonths(1));
}

QDate desde(const QDateTime& m)
{
    return QDate(m.date().year(), m.date().month(), 1);
}

QDate hasta(const QDateTime& m)
{
    // Going back one day from the next month's first day handles every month length: for February
    // 2028, March 1 less one day is February 29.
    return desde(m).addMonths(1).addDays(-1);
}

QString consulta(const QDate& dia)
{
    return dia.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace mes
