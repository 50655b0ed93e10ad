/*
 * Reads a supplier's balance and movements. The page parser receives the movement reader as a
 * function and uses it for the rows; the page object itself is required.
 */
#include "models/proveedor_cuenta_corriente_model.h"

#include "models/lectura_json.h"

ProveedorCuentaCorrienteModel ProveedorCuentaCorrienteModel::fromJson(const Json& j)
{
    json::requireObject(j, "cuenta corriente");
    ProveedorCuentaCorrienteModel c;
    c.saldo = json::requireInt(j, "saldo");
    c.movimientos = PaginatedResponse<CuentaCorrienteMovimientoModel>::fromJson(
        lectura::requireObjeto(j, "movimientos"), &CuentaCorrienteMovimientoModel::fromJson);
    return c;
}
