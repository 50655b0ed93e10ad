/*
 * Builds one sale line from its JSON object, taking the description and the VAT rate from the
 * nested articulo object and the quantity and amounts from the line itself.
 */
#include "models/venta_item_model.h"

#include "models/lectura_json.h"

VentaItemModel VentaItemModel::fromJson(const Json& j)
{
    json::requireObject(j, "items");
    VentaItemModel i;
    i.id = json::requireString(j, "id");
    const Json& articulo = lectura::requireObjeto(j, "articulo");
    i.articuloDescripcion = json::requireString(articulo, "descripcion");
    i.cantidad = json::requireInt(j, "cantidad");
    i.precioUnitario = json::requireInt(j, "precio_unitario");
    i.subtotal = json::requireInt(j, "subtotal");
    i.alicuota = lectura::alicuota(json::member(articulo, "alicuota_iva"));
    return i;
}
