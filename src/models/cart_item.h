#pragma once

#include "models/articulo_model.h"

#include <QList>
#include <optional>

// One line of the counter's cart: the article as it was when the line was made, and its units.
struct CartItem {
    ArticuloModel articulo;
    qint64 cantidad = 1;

    // Price in force × units, in cents, held within ±lectura::kMontoMaximo.
    qint64 importe() const;
    // The line amount in pesos, for display.
    double subtotalPesos() const { return double(importe()) / 100.0; }

    bool operator==(const CartItem&) const = default;
};

// The money of a sale never wraps around: an amount past what a shop can hold
// (lectura::kMontoMaximo) stops there, keeping its sign.

// The sum of the lines' amounts, in cents.
qint64 totalDeLineas(const QList<CartItem>& lineas);
// The same sum when every line and the total are amounts a shop can hold; none past the bound.
std::optional<qint64> totalSinTope(const QList<CartItem>& lineas);
// A whole-percent discount of `monto`: monto × porcentaje / 100, halves away from zero.
qint64 descuentoDe(qint64 monto, qint64 porcentaje);
// `monto` less `descuento` (both within the bound), between 0 and `monto` (0 when `monto` is negative).
qint64 netoConDescuento(qint64 monto, qint64 descuento);
