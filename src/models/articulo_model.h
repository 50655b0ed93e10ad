#pragma once

#include "core/network/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One article of the catalogue as the API returns it. Prices in cents.
struct ArticuloModel {
    QString id;
    QString descripcion;
    std::optional<QString> codigoBarras;
    // Kept so that a scanned or typed code can be matched exactly.
    std::optional<QString> codigoInterno;
    std::optional<QString> marca;
    std::optional<QString> rubro;
    std::optional<QString> imagenUrl;
    qint64 precioCosto = 0;
    qint64 precioVenta = 0;
    std::optional<qint64> precioPromocional;
    std::optional<QDateTime> promocionDesde;
    std::optional<QDateTime> promocionHasta;
    std::optional<qint64> stockActual;
    std::optional<qint64> stockMinimo;
    double alicuotaIva = 21.0;
    // What a sale charges: the promotional price while the promotion is in force.
    qint64 precioVigente = 0;
    bool promocionVigente = false;

    // Throws FormatoError when a member has the wrong type.
    static ArticuloModel fromJson(const Json& j);

    bool operator==(const ArticuloModel&) const = default;
};

// The filter of the article list.
struct ArticuloFilters {
    std::optional<QString> search;

    ArticuloFilters copyWith(const std::optional<QString>& text) const { return ArticuloFilters{text}; }
    bool operator==(const ArticuloFilters&) const = default;
};
