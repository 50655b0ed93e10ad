/*
 * Builds one stock movement from a JSON object. The values go into a local model that is returned
 * only after the last read, so a failed read leaves no half-filled movement.
 */
#include "models/movimiento_stock_model.h"

#include "models/lectura_json.h"

MovimientoStockModel MovimientoStockModel::fromJson(const Json& j)
{
    json::requireObject(j, "movimiento");
    MovimientoStockModel m;
    m.id = json::requireString(j, "id");
    m.cantidad = json::requireInt(j, "cantidad");
    m.motivo = json::requireString(j, "motivo");
    m.nota = json::optionalString(j, "nota");
    m.usuarioNombre = lectura::optionalTextoDe(j, "usuario", "name");
    m.createdAt = lectura::requireFechaHora(j, "created_at", lectura::Zona::local);
    return m;
}
