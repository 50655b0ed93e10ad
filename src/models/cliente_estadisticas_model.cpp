/*
 * Builds the three period summaries by handing each required nested object to one shared reader,
 * so a single missing or null period fails the whole reading.
 */
#include "models/cliente_estadisticas_model.h"

#include "models/lectura_json.h"

ClienteResumenPeriodo ClienteResumenPeriodo::fromJson(const Json& j)
{
    // Filled by position: the order must follow the struct's members, and a swap would still
    // compile.
    return {json::requireInt(j, "total"), json::requireInt(j, "cantidad")};
}

ClienteEstadisticasModel ClienteEstadisticasModel::fromJson(const Json& j)
{
    json::requireObject(j, "estadísticas");
    return {ClienteResumenPeriodo::fromJson(lectura::requireObjeto(j, "hoy")),
            ClienteResumenPeriodo::fromJson(lectura::requireObjeto(j, "mes")),
            ClienteResumenPeriodo::fromJson(lectura::requireObjeto(j, "anio"))};
}
