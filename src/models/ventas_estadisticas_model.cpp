/*
 * Parses the sales statistics into plain value structs: the period summaries, a month of the trend
 * and a row of the product ranking. The four periods share VentaResumenPeriodo::fromJson, so one
 * malformed period fails the whole set.
 */
#include "models/ventas_estadisticas_model.h"

#include "models/lectura_json.h"

VentaResumenPeriodo VentaResumenPeriodo::fromJson(const Json& j)
{
    json::requireObject(j, "periodo");
    VentaResumenPeriodo p;
    p.total = json::requireInt(j, "total");
    p.cantidad = json::requireInt(j, "cantidad");
    p.efectivo = json::requireInt(j, "efectivo");
    p.tarjeta = json::requireInt(j, "tarjeta");
    p.cuentaCorriente = json::requireInt(j, "cuenta_corriente");
    // From here on a member may be absent and then counts as 0, unlike the five above, which the
    // answer must carry.
    p.transferencia = json::optionalInt(j, "transferencia").value_or(0);
    p.mercadoPagoDirecto = json::optionalInt(j, "mercado_pago_directo").value_or(0);
    p.mercadoPago = json::optionalInt(j, "mercado_pago").value_or(0);
    p.mercadoPagoSinRegistrar = json::optionalInt(j, "mercado_pago_sin_registrar").value_or(0);
    p.mercadoPagoSinRegistrarCantidad = json::optionalInt(j, "mercado_pago_sin_registrar_cantidad").value_or(0);
    return p;
}

VentasEstadisticasModel VentasEstadisticasModel::fromJson(const Json& j)
{
    json::requireObject(j, "estadísticas");
    VentasEstadisticasModel e;
    e.hoy = VentaResumenPeriodo::fromJson(lectura::requireObjeto(j, "hoy"));
    e.semana = VentaResumenPeriodo::fromJson(lectura::requireObjeto(j, "semana"));
    e.mes = VentaResumenPeriodo::fromJson(lectura::requireObjeto(j, "mes"));
    e.anio = VentaResumenPeriodo::fromJson(lectura::requireObjeto(j, "anio"));
    return e;
}

EstadisticaMensualModel EstadisticaMensualModel::fromJson(const Json& j)
{
    json::requireObject(j, "mes");
    // The values fill the struct by position, so they must follow the order of its fields. All
    // four are qint64, and a swap would still compile.
    return {json::requireInt(j, "anio"), json::requireInt(j, "mes"), json::requireInt(j, "total"),
            json::requireInt(j, "cantidad")};
}

ProductoMasVendidoModel ProductoMasVendidoModel::fromJson(const Json& j)
{
    json::requireObject(j, "producto");
    // Filled by position as well: the two strings, then units sold before amount sold.
    return {json::requireString(j, "articulo_id"), json::requireString(j, "descripcion"),
            json::requireInt(j, "cantidad_vendida"), json::requireInt(j, "total_vendido")};
}
