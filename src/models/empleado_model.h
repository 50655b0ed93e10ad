#pragma once

#include "core/network/json.h"

#include <QString>
#include <QStringList>
#include <optional>

// One account of the shop: its role, whether it may work and its sales commission.
struct EmpleadoModel {
    QString id;
    QString name;
    QString email;
    QString status; // "active", or "suspended" as this client sets it
    QStringList roles; // role slugs, in the server's order
    std::optional<qint64> comisionPorcentaje; // whole percent; none = no commission

    // Throws FormatoError when a required member is missing or a member has the wrong type.
    static EmpleadoModel fromJson(const Json& j);

    // Anything but "active" counts as suspended.
    bool activo() const { return status == QLatin1String("active"); }
    bool isAdminComercio() const { return roles.contains(QStringLiteral("admin_comercio")); }

    bool operator==(const EmpleadoModel&) const = default;
};

// The role slugs this client writes.
inline const QString kRolAdministrador = QStringLiteral("admin_comercio");
inline const QString kRolEmpleado = QStringLiteral("cajero");

// A commission as typed, trimmed: empty is no commission (none inside); otherwise a whole number
// (an optional sign and digits) from 0 to 100. None when the text is neither.
using Comision = std::optional<qint64>;
std::optional<Comision> leerComision(const QString& texto);
inline const QString kComisionInvalida = QStringLiteral("La comisión tiene que ser un número entero entre 0 y 100.");
