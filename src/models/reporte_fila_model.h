#pragma once

#include "core/network/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>
#include <optional>

// How the monthly report groups the sales; the order is the segments' order.
enum class TipoReporte { rubro, marca, zona, vendedor };

inline constexpr std::array<TipoReporte, 4> kTiposDeReporte{TipoReporte::rubro, TipoReporte::marca, TipoReporte::zona,
                                                             TipoReporte::vendedor};

// "Por rubro", "Por marca", "Por zona", "Por vendedor".
QString etiquetaDe(TipoReporte tipo);
// "/reportes/ventas-por-rubro" and so on.
QString rutaDe(TipoReporte tipo);

// One group of a monthly report, as the server computed it; amounts in cents.
struct ReporteFilaModel {
    QString etiqueta;
    qint64 cantidad = 0; // sales in the group
    qint64 totalVendido = 0;
    std::optional<qint64> ganancia; // may be negative; none when the server cannot tell

    static ReporteFilaModel fromJson(const Json& j);
    bool operator==(const ReporteFilaModel&) const = default;
};

// The month of the reports and commissions: the local date-time at 00:00 of its first day.
namespace mes {
QDateTime de(const QDate& dia);
QDateTime anterior(const QDateTime& mes);
QDateTime siguiente(const QDateTime& mes);
// Day 1 and the last day of the month (28 to 31).
QDate desde(const QDateTime& mes);
QDate hasta(const QDateTime& mes);
// "2026-03-01", as the query parameters carry a day.
QString consulta(const QDate& dia);
} // namespace mes
