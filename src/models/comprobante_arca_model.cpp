/*
 * Reads the electronic voucher of a sale, filling gaps with defaults where the server may leave a
 * member out and failing where it may not. Text defaults go through one helper and day values
 * through another, which gives none for a text it cannot parse. The state and environment texts
 * read here decide what the header's tests answer.
 */
#include "models/comprobante_arca_model.h"


namespace {
QString textoO(const Json& j, const char* key, const QString& porDefecto)
{
    return json::optionalString(j, key).value_or(porDefecto);
}
} // namespace

// Keeping the first ten characters drops time and zone before parsing, so no conversion can move
// the day: "2024-03-05T23:30:00Z" gives 5 March. An impossible day such as "2024-02-30" gives none
// instead of failing.
std::optional<QDate> ComprobanteArcaModel::_fecha(const Json& object, const char* key)
{
    const auto texto = json::optionalString(object, key);
    if (!texto || texto->size() < 10)
        return std::nullopt;
    const QDate d = QDate::fromString(texto->left(10), Qt::ISODate);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

ComprobanteArcaModel ComprobanteArcaModel::fromJson(const Json& j)
{
    json::requireObject(j, "comprobante_arca");
    ComprobanteArcaModel c;
    c.id = json::requireString(j, "id");
    c.estado = textoO(j, "estado", QStringLiteral("pendiente"));
    c.letra = json::requireString(j, "letra");
    c.tipo = json::requireInt(j, "tipo");
    // Uses c.letra, so the letter must be read first; with letter "B" and no name sent, the result
    // is "Factura B".
    c.nombreTipo = textoO(j, "nombre_tipo", QStringLiteral("Factura ") + c.letra);
    c.puntoVenta = json::requireInt(j, "punto_venta");
    c.importeTotal = json::requireInt(j, "importe_total");
    c.importeNeto = json::requireInt(j, "importe_neto");
    c.importeIva = json::optionalInt(j, "importe_iva").value_or(0);
    c.docTipo = json::optionalInt(j, "doc_tipo").value_or(99);
    // The document number may come as a number or as text and is kept as text in both cases.
    // Absent or null becomes "0"; a boolean, array or object fails.
    const Json* docNro = json::member(j, "doc_nro");
    if (!docNro || docNro->is_null())
        c.docNro = QStringLiteral("0");
    else if (docNro->is_string() || docNro->is_number())
        c.docNro = json::textOf(*docNro);
    else
        throw FormatoError(QStringLiteral("Respuesta inválida del servidor: \"doc_nro\" debería ser un número o un texto."));
    // With no environment sent the voucher takes "homologacion", so esPrueba() gives true.
    c.ambiente = textoO(j, "ambiente", QStringLiteral("homologacion"));
    c.condicionIvaReceptor = json::optionalInt(j, "condicion_iva_receptor").value_or(5);
    c.numero = json::optionalInt(j, "numero");
    c.numeroCompleto = json::optionalString(j, "numero_completo");
    c.fecha = _fecha(j, "fecha");
    c.cae = json::optionalString(j, "cae");
    c.caeVence = _fecha(j, "cae_vence");
    c.qrUrl = json::optionalString(j, "qr_url");
    c.error = json::optionalString(j, "error");
    if (const Json* detalle = json::optionalArray(j, "iva_detalle")) {
        for (const Json& e : *detalle) {
            json::requireObject(e, "iva_detalle");
            // Filled by position: rate, base, VAT. The rate may have decimals, while both amounts
            // must be whole cents.
            c.ivaDetalle.append({json::requireNumber(e, "alicuota"), json::requireInt(e, "base"), json::requireInt(e, "importe")});
        }
    }
    return c;
}
