#pragma once

#include "models/articulo_model.h"

#include <optional>

// The answer of a barcode lookup: an article of this shop, or a suggestion for a new one.
struct ProductoLookupResult {
    QString origen;
    std::optional<ArticuloModel> articulo;
    std::optional<QString> descripcion;
    std::optional<QString> marca;
    std::optional<QString> imagenUrl;

    static ProductoLookupResult fromJson(const Json& j);

    bool esArticuloPropio() const { return origen == QLatin1String("comercio") && articulo.has_value(); }
};
