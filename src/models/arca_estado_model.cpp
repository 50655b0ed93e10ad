/*
 * Reads the invoicing state with every member optional, so an empty object gives the same value as
 * `inactivo`.
 */
#include "models/arca_estado_model.h"

// Its environment is empty, which differs from "produccion", so esPrueba() is true for it.
const ArcaEstado ArcaEstado::inactivo{};

ArcaEstado ArcaEstado::fromJson(const Json& j)
{
    json::requireObject(j, "estado de ARCA");
    ArcaEstado e;
    e.activo = json::optionalBool(j, "activo").value_or(false);
    e.ambiente = json::optionalString(j, "ambiente");
    e.condicionIva = json::optionalString(j, "condicion_iva");
    e.razonSocial = json::optionalString(j, "razon_social");
    e.cuit = json::optionalString(j, "cuit");
    e.domicilio = json::optionalString(j, "domicilio");
    e.ingresosBrutos = json::optionalString(j, "ingresos_brutos");
    e.inicioActividades = json::optionalString(j, "inicio_actividades");
    return e;
}
