/*
 * Reads one purchase line, taking the description from the required nested article and the
 * subtotal as sent, without recomputing it from quantity and cost.
 */
#include "models/compra_item_model.h"

#include "models/lectura_json.h"

CompraItemModel CompraItemModel::fromJson(const Json& j)
{
    json::requireObject(j, "item");
    CompraItemModel i;
    i.descripcion = json::requireString(lectura::requireObjeto(j, "articulo"), "descripcion");
    i.cantidad = json::requireInt(j, "cantidad");
    i.precioUnitario = json::requireInt(j, "precio_unitario");
    i.subtotal = json::requireInt(j, "subtotal");
    return i;
}
