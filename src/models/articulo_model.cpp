/*
 * Converts one article from the API, reading the members in turn and throwing at the first invalid
 * one, so no half-filled article is returned.
 */
#include "models/articulo_model.h"

#include "models/lectura_json.h"

ArticuloModel ArticuloModel::fromJson(const Json& j)
{
    json::requireObject(j, "artículo");
    ArticuloModel a;
    a.id = json::requireString(j, "id");
    a.descripcion = json::requireString(j, "descripcion");
    a.codigoBarras = json::optionalString(j, "codigo_barras");
    a.codigoInterno = json::optionalString(j, "codigo_interno");
    a.marca = json::optionalString(j, "marca");
    a.rubro = json::optionalString(j, "rubro");
    a.imagenUrl = json::optionalString(j, "imagen_url");
    a.precioCosto = lectura::requireMonto(j, "precio_costo");
    a.precioVenta = lectura::requireMonto(j, "precio_venta");
    a.precioPromocional = lectura::optionalMontoTruncado(j, "precio_promocional");
    a.promocionDesde = lectura::optionalFechaHora(j, "promocion_desde", lectura::Zona::comoVino);
    a.promocionHasta = lectura::optionalFechaHora(j, "promocion_hasta", lectura::Zona::comoVino);
    a.stockActual = lectura::optionalTruncado(j, "stock_actual");
    a.stockMinimo = lectura::optionalTruncado(j, "stock_minimo");
    // Always assigned, so the 21.0 of the header does not outlast parsing.
    a.alicuotaIva = lectura::alicuota(json::member(j, "alicuota_iva"));
    // Must follow precioVenta, its fallback. With a sale price of 150000, a promotional one of
    // 120000 and no "precio_vigente", the result is 150000: the promotion is not evaluated here.
    a.precioVigente = lectura::optionalMontoTruncado(j, "precio_vigente").value_or(a.precioVenta);
    a.promocionVigente = json::optionalBool(j, "promocion_vigente").value_or(false);
    // Checked for its type, not kept.
    json::optionalBool(j, "activo");
    return a;
}
