#pragma once

#include "models/articulo_model.h"

// One line of the counter's cart: the article as it was when the line was made, and its units.
struct CartItem {
    ArticuloModel articulo;
    qint64 cantidad = 1;

    // The line amount in pesos, for display.
    double subtotalPesos() const { return double(articulo.precioVigente * cantidad) / 100.0; }

    bool operator==(const CartItem&) const = default;
};
