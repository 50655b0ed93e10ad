/*
 * Reads the commissions report by checking its date range and then converting the employee array
 * one entry at a time, in the order received. One malformed employee fails the whole report, so no
 * partial list is returned.
 */
#include "models/comision_empleado_model.h"

#include "models/lectura_json.h"

ComisionEmpleadoModel ComisionEmpleadoModel::fromJson(const Json& j)
{
    json::requireObject(j, "comisión");
    // Read for its type only.
    json::requireString(j, "user_id");
    ComisionEmpleadoModel c;
    c.name = json::requireString(j, "name");
    // Kept optional so that an employee with no commission configured stays distinct from one with
    // 0 percent.
    c.comisionPorcentaje = json::optionalInt(j, "comision_porcentaje");
    c.cantidadVentas = json::requireInt(j, "cantidad_ventas");
    c.totalVendido = json::requireInt(j, "total_vendido");
    c.comisionCalculada = json::requireInt(j, "comision_calculada");
    return c;
}

ComisionesReporteModel ComisionesReporteModel::fromJson(const Json& j)
{
    json::requireObject(j, "reporte de comisiones");
    // The return values are dropped, but a missing or malformed limit of the range still fails the
    // reading.
    lectura::requireFechaHora(j, "desde", lectura::Zona::comoVino);
    lectura::requireFechaHora(j, "hasta", lectura::Zona::comoVino);
    ComisionesReporteModel r;
    for (const Json& e : json::requireArray(j, "empleados"))
        r.empleados.append(ComisionEmpleadoModel::fromJson(e));
    return r;
}
