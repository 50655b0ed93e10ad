/*
 * Reads a customer from the server's JSON and maps VAT condition keys to labels. The condition is
 * stored as the raw key, unchecked against the table, and becomes a label when the lookup is
 * called. pendienteSync is not read here, so a customer built from JSON starts with it false.
 */
#include "models/cliente_model.h"

ClienteModel ClienteModel::fromJson(const Json& j)
{
    json::requireObject(j, "cliente");
    ClienteModel c;
    c.id = json::requireString(j, "id");
    c.nombre = json::requireString(j, "nombre");
    c.dniCuit = json::optionalString(j, "dni_cuit");
    c.condicionIva = json::requireString(j, "condicion_iva");
    c.direccion = json::optionalString(j, "direccion");
    c.telefono = json::optionalString(j, "telefono");
    c.email = json::optionalString(j, "email");
    c.zona = json::optionalString(j, "zona");
    // Without a value the customer gets no discount and, on the next line, counts as active.
    c.porcentajeDescuento = json::optionalInt(j, "porcentaje_descuento").value_or(0);
    c.activo = json::optionalBool(j, "activo").value_or(true);
    c.limiteCuentaCorriente = json::optionalInt(j, "limite_cuenta_corriente");
    return c;
}

const QList<QPair<QString, QString>> etiquetasCondicionIva = {
    {QStringLiteral("consumidor_final"), QStringLiteral("Consumidor Final")},
    {QStringLiteral("responsable_inscripto"), QStringLiteral("Responsable Inscripto")},
    {QStringLiteral("monotributista"), QStringLiteral("Monotributista")},
    {QStringLiteral("exento"), QStringLiteral("Exento")},
};

QString etiquetaCondicionIva(const QString& clave)
{
    // A linear search over the four entries; the first match wins.
    for (const auto& [k, etiqueta] : etiquetasCondicionIva)
        if (k == clave)
            return etiqueta;
    return clave;
}
