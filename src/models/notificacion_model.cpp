/*
 * Reads one shop notice from JSON and fills the gaps, so a notice with just tipo and titulo gets
 * nivel "aviso", an empty detalle and cantidad 0.
 */
#include "models/notificacion_model.h"

NotificacionModel NotificacionModel::fromJson(const Json& j)
{
    json::requireObject(j, "notificación");
    NotificacionModel n;
    n.tipo = json::requireString(j, "tipo");
    n.nivel = json::optionalString(j, "nivel").value_or(QStringLiteral("aviso"));
    n.titulo = json::requireString(j, "titulo");
    n.detalle = json::optionalString(j, "detalle").value_or(QString());
    n.cantidad = json::optionalInt(j, "cantidad").value_or(0);
    return n;
}
