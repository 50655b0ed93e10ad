/*
 * Builds a register from the API's answer, handing the nested totals to CajaResumenModel;
 * `offline` keeps its false.
 */
#include "models/caja_model.h"

#include "models/lectura_json.h"

CajaModel CajaModel::fromJson(const Json& j)
{
    json::requireObject(j, "caja");
    CajaModel c;
    c.id = json::requireString(j, "id");
    c.montoInicial = json::requireInt(j, "monto_inicial");
    c.montoFinalDeclarado = json::optionalInt(j, "monto_final_declarado");
    c.montoFinalCalculado = json::optionalInt(j, "monto_final_calculado");
    c.diferencia = json::optionalInt(j, "diferencia");
    c.estado = json::requireString(j, "estado");
    c.cerradaAt = lectura::optionalFechaHora(j, "cerrada_at", lectura::Zona::local);
    c.usuarioNombre = lectura::optionalTextoDe(j, "usuario", "name");
    c.nombreDispositivo = json::optionalString(j, "nombre_dispositivo");
    // An absent or null summary leaves the field empty, but one that is present must be valid, or
    // its error rejects the whole register.
    if (const Json* resumen = json::member(j, "resumen"); resumen && !resumen->is_null())
        c.resumen = CajaResumenModel::fromJson(*resumen);
    return c;
}
