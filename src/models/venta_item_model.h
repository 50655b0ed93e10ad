#pragma once

#include "core/network/json.h"

#include <QString>

// One line of a sale. Amounts in cents.
struct VentaItemModel {
    QString id;
    QString articuloDescripcion;
    qint64 cantidad = 0;
    qint64 precioUnitario = 0;
    qint64 subtotal = 0;
    double alicuota = 21.0; // the article's VAT rate in percent

    static VentaItemModel fromJson(const Json& j);

    bool operator==(const VentaItemModel&) const = default;
};
