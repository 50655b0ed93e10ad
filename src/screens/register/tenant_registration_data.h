#pragma once

#include "core/network/json.h"

#include <QList>
#include <QString>

// The business's VAT condition, in the order the dropdown offers it.
enum class CondicionIva { monotributista, responsableInscripto, exento };

const QList<CondicionIva>& condicionesIva();
QString etiquetaCondicionIva(CondicionIva c);
// The value sent to the server.
QString valorCondicionIva(CondicionIva c);

// A new business with its first user, the administrator.
struct TenantRegistrationData {
    QString nombreComercio;
    QString titular;
    QString rubro;
    QString direccion;
    QString cuit;
    CondicionIva condicionIva = CondicionIva::monotributista;
    QString telefonoContacto;
    QString name;
    QString email;
    QString password;
    QString passwordConfirmation;

    // The body of POST "/register", members in the server's order.
    Json toJson() const;

    static constexpr const char* kProducto = "ordavio";
    // The version of the contract of use accepted by ticking its box.
    static constexpr const char* kContratoVersion = "1.0";
    static constexpr const char* kDeviceName = "app-ordavio";
};
