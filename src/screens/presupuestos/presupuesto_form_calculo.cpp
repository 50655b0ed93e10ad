/*
 * Turns text typed in the quote form into whole cents and back, and derives from a quote the
 * values an edit starts with and the lines a save sends. The functions keep nothing between calls,
 * so totals can be recomputed on each keystroke. Prices are multiplied and summed as integers;
 * double serves only to parse text and to work with percentages.
 */
#include "screens/presupuestos/presupuesto_form_calculo.h"

#include <QRegularExpression>

#include <cmath>

namespace presupuesto_form {

QString etiquetaDias(int dias)
{
    return dias == 0 ? QStringLiteral("Sin vencimiento") : QStringLiteral("%1 días").arg(dias);
}

std::optional<qint64> centavos(const QString& texto)
{
    QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (t.contains(QLatin1Char(','))) {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    } else {
        // With no comma, dots count as thousands separators only if each group after the first has
        // exactly three digits: "1.500" gives 150000 cents, while "1.5" keeps its dot and gives
        // 150.
        static const QRegularExpression miles(QStringLiteral("^\\d{1,3}(\\.\\d{3})+$"));
        if (miles.match(t).hasMatch())
            t.remove(QLatin1Char('.'));
    }
    // Plain decimal digits only: no sign, exponent or spaces.
    static const QRegularExpression numero(QStringLiteral("^\\d*\\.?\\d*$"));
    if (!numero.match(t).hasMatch() || t == QLatin1String("."))
        return std::nullopt;
    bool ok = false;
    const double valor = t.toDouble(&ok);
    // The upper bound keeps valor * 100 under 9e18, within the qint64 limit of about 9.22e18, so
    // llround cannot overflow.
    if (!ok || !std::isfinite(valor) || valor < 0 || valor >= 9e16)
        return std::nullopt;
    return std::llround(valor * 100.0);
}

QString numero(qint64 c)
{
    const qint64 resto = std::llabs(c % 100);
    if (resto == 0)
        return QString::number(c / 100);
    // The sign is written apart because integer division drops it for small amounts: -50 / 100 is
    // 0, yet the result must read "-0,50".
    return QStringLiteral("%1%2,%3")
        .arg(c < 0 ? QStringLiteral("-") : QString())
        .arg(std::llabs(c / 100))
        .arg(resto, 2, 10, QLatin1Char('0'));
}

double porcentaje(const QString& texto)
{
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double p = t.toDouble(&ok);
    if (!ok || !std::isfinite(p))
        return 0;
    return std::clamp(p, 0.0, 100.0);
}

qint64 subtotal(const QList<Linea>& lineas)
{
    qint64 s = 0;
    for (const Linea& l : lineas)
        s += l.precioUnitario * l.cantidad;
    return s;
}

qint64 montoDescuento(qint64 subtotal, double porcentaje)
{
    // 15% of 1050 cents is 157.5, which becomes 158.
    return std::llround(double(subtotal) * porcentaje / 100.0);
}

int diasIniciales(const PresupuestoModel& p)
{
    if (!p.validoHasta || !p.createdAt)
        return 0;
    const qint64 dias = p.createdAt->date().daysTo(*p.validoHasta);
    for (int d : kDias)
        if (d == dias)
            return d;
    // A span that matches no choice, such as 20 days, starts as 15; a missing date has already
    // returned 0.
    return 15;
}

QString descuentoInicial(const PresupuestoModel& p)
{
    if (!p.subtotal || !p.descuento || *p.subtotal == 0 || *p.descuento == 0)
        return QString();
    const double pct = double(*p.descuento) * 100.0 / double(*p.subtotal);
    if (pct == std::trunc(pct))
        return QString::number(qint64(pct));
    return QString::number(pct, 'f', 1);
}

QList<Linea> lineasIniciales(const PresupuestoModel& p, int* sinArticulo)
{
    QList<Linea> lineas;
    int sueltas = 0;
    for (const PresupuestoItemModel& i : p.items.value_or(QList<PresupuestoItemModel>{})) {
        if (!i.articuloId) {
            ++sueltas;
            continue;
        }
        lineas.append({*i.articuloId, i.articuloDescripcion, i.precioUnitario, i.precioUnitario, i.cantidad});
    }
    if (sinArticulo)
        *sinArticulo = sueltas;
    return lineas;
}

QList<LineaPresupuesto> lineasAEnviar(const QList<Linea>& lineas, bool nuevo)
{
    QList<LineaPresupuesto> salida;
    for (const Linea& l : lineas) {
        // When editing, even an unchanged price is sent, so the quote keeps the price it was saved
        // with.
        const bool conPrecio = !nuevo || l.precioEspecial();
        salida.append({l.articuloId, l.cantidad, conPrecio ? std::optional<qint64>(l.precioUnitario) : std::nullopt});
    }
    return salida;
}

} // namespace presupuesto_form
