#pragma once

#include "core/network/json.h"
#include "core/network/paginated_response.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One movement of a customer's or a supplier's current account. `tipo` "venta", "pago" or
// anything else for an adjustment; `monto` signed cents.
struct CuentaCorrienteMovimientoModel {
    QString id;
    QString tipo;
    qint64 monto = 0;
    QDateTime createdAt; // local time
    std::optional<QString> usuarioNombre;
    std::optional<QString> nota;

    static CuentaCorrienteMovimientoModel fromJson(const Json& j);
};

// A customer's current account: balance (above 0 the customer owes it), limit and the first
// page of movements.
struct ClienteCuentaCorrienteModel {
    qint64 saldo = 0;
    std::optional<qint64> limite;
    PaginatedResponse<CuentaCorrienteMovimientoModel> movimientos;

    static ClienteCuentaCorrienteModel fromJson(const Json& j);
};
