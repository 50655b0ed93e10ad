#pragma once

#include "core/network/json.h"

// The running totals of a register, in cents.
struct CajaResumenModel {
    qint64 montoInicial = 0;
    qint64 ventas = 0;
    qint64 ingresos = 0;
    qint64 retiros = 0; // a positive amount
    qint64 totalEfectivo = 0;
    qint64 totalTarjeta = 0;
    qint64 totalTransferencia = 0;
    qint64 totalMercadoPago = 0;
    qint64 totalCuentaCorriente = 0; // not in the drawer

    // Throws FormatoError when a required member is missing or a member has the wrong type.
    static CajaResumenModel fromJson(const Json& j);

    bool operator==(const CajaResumenModel&) const = default;
};
