/*
 * Builds a card charge from JSON, flattening the nested sale and user into fields of the charge
 * itself.
 */
#include "models/point_cobro_model.h"

#include "models/lectura_json.h"

PointCobroModel PointCobroModel::fromJson(const Json& j)
{
    json::requireObject(j, "cobro");
    PointCobroModel c;
    c.id = json::requireString(j, "id");
    c.monto = json::requireInt(j, "monto");
    c.estado = json::requireString(j, "estado");
    c.terminalId = json::requireString(j, "terminal_id");
    c.createdAt = lectura::optionalFechaHora(j, "created_at", lectura::Zona::local);
    // This id decides cobradoSinVenta(): an approved charge whose sale gives no id counts as
    // charged without a sale.
    c.ventaId = lectura::optionalTextoDe(j, "venta", "id");
    if (const Json* venta = json::member(j, "venta"); venta && !venta->is_null()) {
        c.ventaNumero = json::optionalInt(*venta, "numero");
        // The optional is compared directly with the text, so a sale without estado counts as not
        // cancelled.
        c.ventaAnulada = json::optionalString(*venta, "estado") == QLatin1String("anulada");
    }
    c.usuarioNombre = lectura::optionalTextoDe(j, "usuario", "name");
    c.mpOrderId = json::optionalString(j, "mp_order_id");
    c.mpPaymentId = json::optionalString(j, "mp_payment_id");
    return c;
}
