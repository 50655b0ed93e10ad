/*
 * Gives the VAT conditions their list, their labels for people and their values for the server,
 * and turns a registration into its JSON body. toJson goes through valorCondicionIva, while the
 * dropdown uses the list and the labels.
 */
#include "screens/register/tenant_registration_data.h"

const QList<CondicionIva>& condicionesIva()
{
    // Built on the first call and then shared, so the returned reference stays valid between
    // calls.
    static const QList<CondicionIva> all = {CondicionIva::monotributista, CondicionIva::responsableInscripto,
                                            CondicionIva::exento};
    return all;
}

QString etiquetaCondicionIva(CondicionIva c)
{
    switch (c) {
    case CondicionIva::monotributista: return QStringLiteral("Monotributista");
    case CondicionIva::responsableInscripto: return QStringLiteral("Responsable Inscripto");
    case CondicionIva::exento: return QStringLiteral("Exento");
    }
    // Reached only by a number outside the enum. With no default case, a compiler can warn when a
    // new condition lacks its label.
    return {};
}

QString valorCondicionIva(CondicionIva c)
{
    switch (c) {
    case CondicionIva::monotributista: return QStringLiteral("monotributista");
    case CondicionIva::responsableInscripto: return QStringLiteral("responsable_inscripto");
    case CondicionIva::exento: return QStringLiteral("exento");
    }
    return {};
}

Json TenantRegistrationData::toJson() const
{
    // toStdString encodes as UTF-8, so accents as in "librería" survive.
    const auto s = [](const QString& v) { return v.toStdString(); };
    // Values go in as they are; trimming is up to the caller. The product, contract version and
    // device name are constants, not input.
    return Json{{"nombre_comercio", s(nombreComercio)},
                {"titular", s(titular)},
                {"rubro", s(rubro)},
                {"producto", kProducto},
                {"contrato_version", kContratoVersion},
                {"direccion", s(direccion)},
                {"cuit", s(cuit)},
                {"condicion_iva", s(valorCondicionIva(condicionIva))},
                {"telefono_contacto", s(telefonoContacto)},
                {"name", s(name)},
                {"email", s(email)},
                {"password", s(password)},
                {"password_confirmation", s(passwordConfirmation)},
                {"device_name", kDeviceName}};
}
