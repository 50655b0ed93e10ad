/*
 * Plain data filled by fromJson; an empty optional means no usable value came.
 */
#pragma once

#include "core/network/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

// The shop's stored electronic-invoicing setup.
struct ArcaConfiguracionModel {
    QString cuit;
    QString razonSocial;
    QString condicionIva;
    qint64 puntoVenta = 0;
    qint64 concepto = 1; // 1 products, 2 services, 3 both
    // Has no default here; fromJson puts "homologacion" when the server sends none.
    QString ambiente;
    bool activo = false;
    bool tieneClave = false;
    bool tieneCertificado = false;
    std::optional<QString> inicioActividades; // yyyy-mm-dd
    std::optional<QString> ingresosBrutos;
    std::optional<QString> domicilio;
    std::optional<QDateTime> certificadoVence; // local time

    static ArcaConfiguracionModel fromJson(const Json& j);
};
