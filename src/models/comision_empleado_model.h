#pragma once

#include "core/network/json.h"

#include <QList>
#include <QString>
#include <optional>

// One employee's line of the monthly commissions, as the server computed it; amounts in cents.
struct ComisionEmpleadoModel {
    QString name;
    std::optional<qint64> comisionPorcentaje; // none: no commission configured
    qint64 cantidadVentas = 0;
    qint64 totalVendido = 0;
    qint64 comisionCalculada = 0;

    static ComisionEmpleadoModel fromJson(const Json& j);
    bool operator==(const ComisionEmpleadoModel&) const = default;
};

// The commissions of one range of days; the range itself is checked and dropped.
struct ComisionesReporteModel {
    QList<ComisionEmpleadoModel> empleados;

    static ComisionesReporteModel fromJson(const Json& j);
};
