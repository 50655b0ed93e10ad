#pragma once

#include "core/network/json.h"

#include <QString>
#include <optional>

// Whether electronic invoicing is on for the shop, in which environment, and the issuer's data.
struct ArcaEstado {
    bool activo = false;
    std::optional<QString> ambiente;
    std::optional<QString> condicionIva;
    std::optional<QString> razonSocial;
    std::optional<QString> cuit;
    std::optional<QString> domicilio;
    std::optional<QString> ingresosBrutos;
    std::optional<QString> inicioActividades;

    static ArcaEstado fromJson(const Json& j);
    // What the state provider gives on any failure: switched off, nothing known.
    static const ArcaEstado inactivo;

    bool esPrueba() const { return ambiente != QStringLiteral("produccion"); }
    bool operator==(const ArcaEstado&) const = default;
};
