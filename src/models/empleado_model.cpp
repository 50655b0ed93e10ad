/*
 * Reads a shop account, keeping just the slug of each role object, and parses a commission typed
 * by the user. Bad JSON throws, whereas bad typed text gives an empty result that the caller must
 * test.
 */
#include "models/empleado_model.h"

#include <QRegularExpression>

EmpleadoModel EmpleadoModel::fromJson(const Json& j)
{
    json::requireObject(j, "empleado");
    EmpleadoModel e;
    e.id = json::requireString(j, "id");
    e.name = json::requireString(j, "name");
    e.email = json::requireString(j, "email");
    e.status = json::requireString(j, "status");
    if (const Json* roles = json::optionalArray(j, "roles"))
        for (const Json& r : *roles) {
            json::requireObject(r, "rol");
            e.roles.append(json::requireString(r, "slug"));
        }
    e.comisionPorcentaje = json::optionalInt(j, "comision_porcentaje");
    return e;
}

std::optional<Comision> leerComision(const QString& texto)
{
    const QString t = texto.trimmed();
    // The outer optional is filled and the inner one empty, which separates "no commission" from
    // the invalid text below.
    if (t.isEmpty())
        return Comision();
    static const QRegularExpression entero(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    // The conversion flag catches digits too long for 64 bits. "+5" gives 5, while "101", "-1" and
    // "7.5" give none.
    if (!entero.match(t).hasMatch() || !ok || n < 0 || n > 100)
        return std::nullopt;
    return Comision(n);
}
