/*
 * Parses a quote with its lines and letterhead, and picks the one label that sums up its state.
 * The quote reader hands each line and the letterhead to their own readers, and an error in either
 * fails the whole quote. Dates follow two rules: instants are converted to local time, while the
 * expiry stays a plain calendar day. In both cases text that is no date gives none instead of an
 * error.
 */
#include "models/presupuesto_model.h"

#include "models/lectura_json.h"

PresupuestoItemModel PresupuestoItemModel::fromJson(const Json& j)
{
    json::requireObject(j, "línea del presupuesto");
    PresupuestoItemModel i;
    i.articuloId = json::optionalString(j, "articulo_id");
    // Without a description the line keeps its default text "Artículo" and does not turn blank.
    if (auto descripcion = lectura::optionalTextoDe(j, "articulo", "descripcion"))
        i.articuloDescripcion = *descripcion;
    i.cantidad = json::requireInt(j, "cantidad");
    i.precioUnitario = json::requireInt(j, "precio_unitario");
    i.subtotal = json::requireInt(j, "subtotal");
    return i;
}

ComercioPresupuesto ComercioPresupuesto::fromJson(const Json& j)
{
    json::requireObject(j, "comercio");
    ComercioPresupuesto c;
    c.nombreComercio = json::optionalString(j, "nombre_comercio").value_or(QString());
    c.cuit = json::optionalString(j, "cuit");
    c.direccion = json::optionalString(j, "direccion");
    c.telefonoContacto = json::optionalString(j, "telefono_contacto");
    c.emailContacto = json::optionalString(j, "email_contacto");
    c.logoUrl = json::optionalString(j, "logo_url");
    json::optionalString(j, "condicion_iva"); // checked, not kept
    return c;
}

std::optional<QDateTime> PresupuestoModel::fecha(const Json& object, const char* key)
{
    const auto texto = json::optionalString(object, key);
    if (!texto)
        return std::nullopt;
    const auto instante = lectura::parsearIso(*texto);
    if (!instante)
        return std::nullopt;
    // The instant stays the same but its calendar day can change: 01:00 UTC on March 2 is 22:00 on
    // March 1 at UTC-3.
    return instante->toLocalTime();
}

namespace {
// The date part as written, whatever time and zone follow it.
std::optional<QDate> fechaDeVencimiento(const std::optional<QString>& texto)
{
    // A full yyyy-MM-dd date takes ten characters, so shorter text cannot hold one.
    if (!texto || texto->size() < 10)
        return std::nullopt;
    // Cutting before parsing keeps the day as the server wrote it: "2026-03-31T23:59:59Z" gives
    // March 31 in every time zone, where a conversion to local time could move the expiry to April
    // 1.
    const QDate d = QDate::fromString(texto->left(10), Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    return d;
}
} // namespace

PresupuestoModel PresupuestoModel::fromJson(const Json& j)
{
    json::requireObject(j, "presupuesto");
    PresupuestoModel p;
    p.id = json::requireString(j, "id");
    p.numero = json::requireInt(j, "numero");
    p.total = json::requireInt(j, "total");
    p.estado = json::optionalString(j, "estado").value_or(QStringLiteral("vigente"));
    p.createdAt = fecha(j, "created_at");
    p.subtotal = json::optionalInt(j, "subtotal");
    p.descuento = json::optionalInt(j, "descuento");
    p.clienteId = json::optionalString(j, "cliente_id");
    // The direct cliente_id wins; the id inside the nested client is only a fallback.
    if (!p.clienteId)
        p.clienteId = lectura::optionalTextoDe(j, "cliente", "id");
    p.clienteNombre = lectura::optionalTextoDe(j, "cliente", "nombre");
    p.clienteTelefono = lectura::optionalTextoDe(j, "cliente", "telefono");
    p.clienteDniCuit = lectura::optionalTextoDe(j, "cliente", "dni_cuit");
    p.clienteDireccion = lectura::optionalTextoDe(j, "cliente", "direccion");
    p.vendedorNombre = lectura::optionalTextoDe(j, "vendedor", "name");
    p.motivoAnulacion = json::optionalString(j, "motivo_anulacion");
    if (const Json* items = json::optionalArray(j, "items")) {
        QList<PresupuestoItemModel> lineas;
        for (const Json& item : *items)
            lineas.append(PresupuestoItemModel::fromJson(item));
        p.items = std::move(lineas);
    }
    p.validoHasta = fechaDeVencimiento(json::optionalString(j, "valido_hasta"));
    p.vencido = json::optionalBool(j, "vencido").value_or(false);
    p.observaciones = json::optionalString(j, "observaciones");
    p.enlace = json::optionalString(j, "enlace");
    p.vistoAt = fecha(j, "visto_at");
    p.respuesta = json::optionalString(j, "respuesta");
    p.respondidoAt = fecha(j, "respondido_at");
    p.respuestaComentario = json::optionalString(j, "respuesta_comentario");
    // A letterhead that is not an object is ignored, not refused. Once it is an object, its
    // members are checked like the others.
    if (const Json* comercio = json::member(j, "comercio"); comercio && comercio->is_object())
        p.comercio = ComercioPresupuesto::fromJson(*comercio);
    // Checked, not kept.
    json::optionalString(j, "venta_id");
    fecha(j, "anulado_at");
    return p;
}

// The first match wins, so the order of the tests is the rule: a converted or cancelled state
// hides the customer's answer, the answer hides the expiry, and the expiry hides whether the quote
// was seen. An accepted quote that has also expired reads "Aceptado"; one that was seen and then
// expired reads "Vencido".
QString PresupuestoModel::etiquetaEstado() const
{
    if (estaConvertido())
        return QStringLiteral("Convertido");
    if (estaAnulado())
        return QStringLiteral("Anulado");
    if (aceptado())
        return QStringLiteral("Aceptado");
    if (rechazado())
        return QStringLiteral("Rechazado");
    if (vencido)
        return QStringLiteral("Vencido");
    // An estado that matched neither state check above also ends here, and is told apart only by
    // whether the quote was seen.
    if (!vistoAt)
        return QStringLiteral("Vigente");
    return QStringLiteral("Visto");
}
