/*
 * Turns the server's JSON into the invoicing setup, refusing it when a required member is missing
 * and filling defaults for the optional ones.
 */
#include "models/arca_configuracion_model.h"

#include "models/lectura_json.h"

ArcaConfiguracionModel ArcaConfiguracionModel::fromJson(const Json& j)
{
    json::requireObject(j, "configuración de ARCA");
    ArcaConfiguracionModel c;
    c.cuit = json::requireString(j, "cuit");
    c.razonSocial = json::requireString(j, "razon_social");
    c.condicionIva = json::requireString(j, "condicion_iva");
    c.puntoVenta = json::requireInt(j, "punto_venta");
    c.concepto = json::optionalInt(j, "concepto").value_or(1);
    c.ambiente = json::optionalString(j, "ambiente").value_or(QStringLiteral("homologacion"));
    c.activo = json::optionalBool(j, "activo").value_or(false);
    c.tieneClave = json::optionalBool(j, "tiene_clave").value_or(false);
    c.tieneCertificado = json::optionalBool(j, "tiene_certificado").value_or(false);
    if (auto inicio = json::optionalString(j, "inicio_actividades")) {
        // Only the length is checked: "2024-03-01T00:00:00Z" is cut to "2024-03-01", while
        // "2024-3-1", with 8 characters, throws.
        if (inicio->size() < 10)
            throw FormatoError(
                QStringLiteral("Respuesta inválida del servidor: \"inicio_actividades\" debería ser una fecha."));
        c.inicioActividades = inicio->left(10);
    }
    c.ingresosBrutos = json::optionalString(j, "ingresos_brutos");
    c.domicilio = json::optionalString(j, "domicilio");
    if (auto vence = json::optionalString(j, "certificado_vence")) {
        // Unlike the start date, an expiry that does not parse is left empty and the rest of the
        // setup still loads.
        if (auto d = lectura::parsearIso(*vence))
            c.certificadoVence = d->toLocalTime();
    }
    return c;
}
