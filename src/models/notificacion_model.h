#pragma once

#include "core/network/json.h"

#include <QString>

// One notice of the shop: articles at their minimum stock, card charges, quotes, or any other
// kind the server adds.
struct NotificacionModel {
    // "stock", "point" and "presupuesto" open a screen; other kinds are only shown.
    QString tipo;
    // "alerta" or "aviso".
    QString nivel = QStringLiteral("aviso");
    QString titulo;
    QString detalle;
    // How many things the notice counts.
    qint64 cantidad = 0;

    bool esAlerta() const { return nivel == QLatin1String("alerta"); }

    // Throws FormatoError when "tipo" or "titulo" is missing or a member has the wrong type.
    static NotificacionModel fromJson(const Json& j);

    bool operator==(const NotificacionModel&) const = default;
};
