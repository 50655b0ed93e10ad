#pragma once

#include "models/articulo_model.h"

// A line the purchase form is preparing: the article, a whole quantity of at least 1 and the
// unit cost in cents. Only the line dialog makes one, after checking both numbers.
struct CompraItemDraft {
    ArticuloModel articulo;
    qint64 cantidad = 1;
    qint64 precioUnitario = 0;

    qint64 importe() const { return cantidad * precioUnitario; }
};
