/*
 * Turns the server's JSON for a current account into typed values, failing when a required member
 * is missing or of the wrong type. The account reader takes the balance and limit, then passes the
 * nested page to the paginated reader together with the movement reader as its item converter.
 */
#include "models/cliente_cuenta_corriente_model.h"

#include "models/lectura_json.h"

CuentaCorrienteMovimientoModel CuentaCorrienteMovimientoModel::fromJson(const Json& j)
{
    json::requireObject(j, "movimiento");
    CuentaCorrienteMovimientoModel m;
    m.id = json::requireString(j, "id");
    m.tipo = json::requireString(j, "tipo");
    m.monto = json::requireInt(j, "monto");
    m.createdAt = lectura::requireFechaHora(j, "created_at", lectura::Zona::local);
    // The name sits inside a nested object; when that object is absent or null the field stays
    // empty instead of failing.
    m.usuarioNombre = lectura::optionalTextoDe(j, "usuario", "name");
    m.nota = json::optionalString(j, "nota");
    return m;
}

ClienteCuentaCorrienteModel ClienteCuentaCorrienteModel::fromJson(const Json& j)
{
    json::requireObject(j, "cuenta corriente");
    ClienteCuentaCorrienteModel c;
    c.saldo = json::requireInt(j, "saldo");
    c.limite = json::optionalInt(j, "limite");
    c.movimientos = PaginatedResponse<CuentaCorrienteMovimientoModel>::fromJson(
        lectura::requireObjeto(j, "movimientos"), &CuentaCorrienteMovimientoModel::fromJson);
    return c;
}
