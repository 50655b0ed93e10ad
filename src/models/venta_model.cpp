/*
 * Turns the API's sale object into a VentaModel. Sale lines and the invoice are handed to the
 * fromJson of their own models, so a malformed line fails the whole sale.
 */
#include "models/venta_model.h"

#include "models/lectura_json.h"

VentaModel VentaModel::fromJson(const Json& j)
{
    json::requireObject(j, "venta");
    VentaModel v;
    v.id = json::requireString(j, "id");
    v.numero = json::requireInt(j, "numero");
    v.total = json::requireInt(j, "total");
    v.formaPago = json::requireString(j, "forma_pago");
    // A sale without estado counts as completada, so estaAnulada() is false for it.
    v.estado = json::optionalString(j, "estado").value_or(QStringLiteral("completada"));
    v.createdAt = lectura::optionalFechaHora(j, "created_at", lectura::Zona::local);
    v.subtotal = json::optionalInt(j, "subtotal");
    v.descuento = json::optionalInt(j, "descuento");
    v.vendedorNombre = lectura::optionalTextoDe(j, "vendedor", "name");
    v.clienteNombre = lectura::optionalTextoDe(j, "cliente", "nombre");
    v.motivoAnulacion = json::optionalString(j, "motivo_anulacion");
    // Without an items array v.items stays unset, which is not the same as a sale whose list of
    // lines is empty.
    if (const Json* items = json::optionalArray(j, "items")) {
        QList<VentaItemModel> lineas;
        for (const Json& item : *items)
            lineas.append(VentaItemModel::fromJson(item));
        v.items = std::move(lineas);
    }
    if (const Json* point = json::member(j, "point_cobro"); point && point->is_object()) {
        const Json* estado = json::member(*point, "estado");
        // Only the exact string "aprobado" sets the flag; a missing estado, one that is not a
        // string or another word leaves it false.
        v.pagoPointAprobado = estado && estado->is_string() && json::str(*estado) == QLatin1String("aprobado");
    }
    if (const Json* comprobante = json::member(j, "comprobante_arca"); comprobante && comprobante->is_object())
        v.comprobanteArca = ComprobanteArcaModel::fromJson(*comprobante);
    // Checked, not kept.
    json::requireString(j, "tipo_comprobante");
    lectura::optionalFechaHora(j, "anulada_at", lectura::Zona::local);
    return v;
}
