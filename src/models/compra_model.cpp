/*
 * Reads a recorded purchase with its optional lines, and gives the display label of a payment
 * method. The lines go through the item reader, and the names of the supplier and the user come
 * out of nested objects that may be absent. The payment key is stored as received, so an unknown
 * one does not fail.
 */
#include "models/compra_model.h"

#include "models/lectura_json.h"

CompraModel CompraModel::fromJson(const Json& j)
{
    json::requireObject(j, "compra");
    CompraModel c;
    c.id = json::requireString(j, "id");
    c.total = json::requireInt(j, "total");
    c.formaPago = json::requireString(j, "forma_pago");
    // With no state in the answer, the struct's default "completada" stands and estaAnulada()
    // gives false.
    if (auto estado = json::optionalString(j, "estado"))
        c.estado = *estado;
    c.createdAt = lectura::optionalFechaHora(j, "created_at", lectura::Zona::local);
    c.numeroFactura = json::optionalString(j, "numero_factura");
    c.proveedorNombre = lectura::optionalTextoDe(j, "proveedor", "nombre");
    c.usuarioNombre = lectura::optionalTextoDe(j, "usuario", "name");
    c.motivoAnulacion = json::optionalString(j, "motivo_anulacion");
    if (const Json* items = json::optionalArray(j, "items")) {
        // Filled apart and assigned at the end, so an empty array gives an empty list while a
        // missing one leaves items unset.
        QList<CompraItemModel> lineas;
        for (const Json& item : *items)
            lineas.append(CompraItemModel::fromJson(item));
        c.items = std::move(lineas);
    }
    // Checked, not kept.
    json::optionalBool(j, "actualiza_costo");
    // These calls run for their checks: a wrong type or an unparsable cancellation date rejects
    // the purchase.
    json::optionalInt(j, "subtotal");
    lectura::optionalFechaHora(j, "anulada_at", lectura::Zona::local);
    return c;
}

QString etiquetaFormaPagoCompra(const QString& clave)
{
    if (clave == QLatin1String("efectivo"))
        return QStringLiteral("Efectivo");
    if (clave == QLatin1String("tarjeta"))
        return QStringLiteral("Tarjeta");
    if (clave == QLatin1String("cuenta_corriente"))
        return QStringLiteral("Cuenta corriente");
    return clave;
}
