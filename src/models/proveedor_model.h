#pragma once

#include "core/network/json.h"

#include <QString>
#include <optional>

// One supplier as the server keeps it.
struct ProveedorModel {
    QString id;
    QString nombre;
    std::optional<QString> cuit;
    std::optional<QString> contacto;
    std::optional<QString> direccion;
    std::optional<QString> telefono;
    std::optional<QString> email;
    bool activo = true;

    // Throws FormatoError when a member is missing or has the wrong type.
    static ProveedorModel fromJson(const Json& j);

    bool operator==(const ProveedorModel&) const = default;
};

// The filter of the supplier list.
struct ProveedorFiltros {
    std::optional<QString> search;

    ProveedorFiltros copyWith(const std::optional<QString>& text) const { return ProveedorFiltros{text}; }
    bool operator==(const ProveedorFiltros&) const = default;
};
