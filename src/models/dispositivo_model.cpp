/*
 * Reads one device record, with its open register and that register's totals when they are sent.
 * The open flag and the register object are read independently: the flag is required, while an
 * absent or null object leaves the opening time and totals unset.
 */
#include "models/dispositivo_model.h"

#include "models/lectura_json.h"

DispositivoModel DispositivoModel::fromJson(const Json& j)
{
    json::requireObject(j, "dispositivo");
    DispositivoModel d;
    d.id = json::requireString(j, "id");
    d.nombre = json::optionalString(j, "nombre");
    d.ultimaVezAt = lectura::requireFechaHora(j, "ultima_vez_at", lectura::Zona::local);
    // Checked only: a malformed first-seen date is a malformed record.
    lectura::requireFechaHora(j, "primera_vez_at", lectura::Zona::local);
    // Also drives activo(): a device with no date here counts as active.
    d.desactivadoAt = lectura::optionalFechaHora(j, "desactivado_at", lectura::Zona::local);
    d.tieneCajaAbierta = json::requireBool(j, "tiene_caja_abierta");
    if (const Json* caja = json::member(j, "caja_abierta"); caja && !caja->is_null()) {
        json::requireObject(*caja, "caja_abierta");
        d.abiertaAt = lectura::optionalFechaHora(*caja, "abierta_at", lectura::Zona::local);
        // Absent or null totals are accepted even inside an open register; other values go to the
        // summary reader.
        if (const Json* resumen = json::member(*caja, "resumen"); resumen && !resumen->is_null())
            d.resumen = CajaResumenModel::fromJson(*resumen);
    }
    return d;
}
