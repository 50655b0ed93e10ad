/*
 * Copies a register's totals from JSON as whole numbers, without adding or cross-checking them.
 */
#include "models/caja_resumen_model.h"

CajaResumenModel CajaResumenModel::fromJson(const Json& j)
{
    json::requireObject(j, "resumen");
    CajaResumenModel r;
    r.montoInicial = json::requireInt(j, "monto_inicial");
    r.ventas = json::requireInt(j, "ventas");
    r.ingresos = json::requireInt(j, "ingresos");
    r.retiros = json::requireInt(j, "retiros");
    r.totalEfectivo = json::requireInt(j, "total_efectivo");
    r.totalTarjeta = json::requireInt(j, "total_tarjeta");
    // From here on a missing total counts as 0, whereas a missing one above rejects the summary.
    r.totalTransferencia = json::optionalInt(j, "total_transferencia").value_or(0);
    r.totalMercadoPago = json::optionalInt(j, "total_mercado_pago").value_or(0);
    r.totalCuentaCorriente = json::optionalInt(j, "total_cuenta_corriente").value_or(0);
    return r;
}
