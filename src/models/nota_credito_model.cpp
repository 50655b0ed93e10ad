/*
 * Turns the JSON of a credit note into a model, using the line reader for each element of its
 * list. A line that fails to parse fails the whole note, since nothing here catches the error.
 */
#include "models/nota_credito_model.h"

#include "models/lectura_json.h"

NotaCreditoItemModel NotaCreditoItemModel::fromJson(const Json& j)
{
    json::requireObject(j, "item");
    NotaCreditoItemModel i;
    i.ventaItemId = json::requireString(j, "venta_item_id");
    i.articuloDescripcion = json::requireString(lectura::requireObjeto(j, "articulo"), "descripcion");
    i.cantidad = json::requireInt(j, "cantidad");
    i.precioUnitario = json::requireInt(j, "precio_unitario");
    json::requireInt(j, "subtotal"); // checked, not kept
    return i;
}

NotaCreditoModel NotaCreditoModel::fromJson(const Json& j)
{
    json::requireObject(j, "nota de crédito");
    NotaCreditoModel n;
    n.id = json::requireString(j, "id");
    n.numero = json::requireInt(j, "numero");
    n.total = json::requireInt(j, "total");
    n.motivo = json::requireString(j, "motivo");
    n.createdAt = lectura::optionalFechaHora(j, "created_at", lectura::Zona::local);
    // An absent or null sale leaves ventaNumero empty. Any other value must be an object, so a
    // sale sent as plain text is an error.
    if (const Json* venta = json::member(j, "venta"); venta && !venta->is_null())
        n.ventaNumero = json::optionalInt(json::requireObject(*venta, "venta"), "numero");
    // Without a list, items stays nullopt; an empty array gives a present but empty list, so
    // callers can tell the two apart.
    if (const Json* items = json::optionalArray(j, "items")) {
        QList<NotaCreditoItemModel> lineas;
        for (const Json& item : *items)
            lineas.append(NotaCreditoItemModel::fromJson(item));
        n.items = std::move(lineas);
    }
    // Checked, not kept.
    json::optionalInt(j, "subtotal");
    lectura::optionalTextoDe(j, "cliente", "nombre");
    lectura::optionalTextoDe(j, "vendedor", "name");
    return n;
}
