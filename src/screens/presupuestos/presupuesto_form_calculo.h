#pragma once

// The arithmetic of the quote form, apart from its widgets: reading typed prices and the discount,
// the totals, the starting values of an edited quote and the lines sent on save.

#include "models/presupuesto_model.h"
#include "services/presupuestos_repository.h"

#include <QList>
#include <QString>
#include <optional>

namespace presupuesto_form {

// One line of the form: the price it started from and the price of this quote, both in cents.
struct Linea {
    QString articuloId;
    QString descripcion;
    qint64 precioLista = 0;
    qint64 precioUnitario = 0;
    qint64 cantidad = 1;

    bool precioEspecial() const { return precioUnitario != precioLista; }
    bool operator==(const Linea&) const = default;
};

// The validity choices, in order; 0 is "Sin vencimiento".
inline constexpr int kDias[] = {7, 15, 30, 60, 0};
QString etiquetaDias(int dias);

// A typed price in cents. "1.500,50" and "1.500" are Argentine thousands; "1.5" and "1,5" are
// one peso fifty. Nothing for empty, unreadable or negative text.
std::optional<qint64> centavos(const QString& texto);
// The editable form of an amount: "1500", or "1500,50" with cents.
QString numero(qint64 centavos);

// The discount text as a percent: "," read as ".", unreadable as 0, clamped to 0..100.
double porcentaje(const QString& texto);
qint64 subtotal(const QList<Linea>& lineas);
// Rounded to whole cents, halves away from zero.
qint64 montoDescuento(qint64 subtotal, double porcentaje);

// Starting values of an edited quote.
int diasIniciales(const PresupuestoModel& p);
QString descuentoInicial(const PresupuestoModel& p);
// The lines that carry an article; the others cannot be edited and are counted in `sinArticulo`.
QList<Linea> lineasIniciales(const PresupuestoModel& p, int* sinArticulo = nullptr);

// The lines as sent: a new quote leaves list-price lines for the server to price; an edited one
// sends every price.
QList<LineaPresupuesto> lineasAEnviar(const QList<Linea>& lineas, bool nuevo);

} // namespace presupuesto_form
