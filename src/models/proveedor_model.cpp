/*
 * Reads one supplier from JSON: id and nombre are required, the contact details may be missing,
 * and a supplier without activo counts as active.
 */
#include "models/proveedor_model.h"

ProveedorModel ProveedorModel::fromJson(const Json& j)
{
    json::requireObject(j, "proveedor");
    ProveedorModel p;
    p.id = json::requireString(j, "id");
    p.nombre = json::requireString(j, "nombre");
    p.cuit = json::optionalString(j, "cuit");
    p.contacto = json::optionalString(j, "contacto");
    p.direccion = json::optionalString(j, "direccion");
    p.telefono = json::optionalString(j, "telefono");
    p.email = json::optionalString(j, "email");
    p.activo = json::optionalBool(j, "activo").value_or(true);
    return p;
}
