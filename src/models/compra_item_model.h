#pragma once

#include "core/network/json.h"

#include <QString>

// One line of a recorded purchase, as the server computed it. Amounts in cents.
struct CompraItemModel {
    QString descripcion;
    qint64 cantidad = 0;
    qint64 precioUnitario = 0;
    qint64 subtotal = 0;

    static CompraItemModel fromJson(const Json& j);
};
