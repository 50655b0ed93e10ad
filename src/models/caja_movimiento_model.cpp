/*
 * Validates the answer to a cash movement and keeps its id; the discarded reads matter because
 * they throw on malformed members.
 */
#include "models/caja_movimiento_model.h"

#include "models/lectura_json.h"

CajaMovimientoModel CajaMovimientoModel::fromJson(const Json& j)
{
    json::requireObject(j, "movimiento");
    CajaMovimientoModel m;
    m.id = json::requireString(j, "id");
    // Checked, not kept.
    json::requireString(j, "tipo");
    json::requireInt(j, "monto");
    json::optionalString(j, "forma_pago");
    json::optionalString(j, "nota");
    lectura::optionalFechaHora(j, "created_at", lectura::Zona::local);
    return m;
}
