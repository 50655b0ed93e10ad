#include "models/user_model.h"

TenantOption TenantOption::fromJson(const Json& j)
{
    json::requireObject(j, "tenant");
    return {json::requireString(j, "id"), json::requireString(j, "nombre_comercio")};
}

namespace {
// Absent or null: an empty list; otherwise an array of objects.
const Json* optionalArray(const Json& j, const char* key)
{
    const Json* v = json::member(j, key);
    if (!v || v->is_null())
        return nullptr;
    if (!v->is_array())
        throw FormatoError(QStringLiteral("Respuesta inválida del servidor: \"%1\" debería ser una lista.").arg(QString::fromUtf8(key)));
    return v;
}
} // namespace

UserModel UserModel::fromJson(const Json& j)
{
    json::requireObject(j, "usuario");
    UserModel u;
    u.id = json::requireString(j, "id");
    u.name = json::requireString(j, "name");
    u.email = json::requireString(j, "email");
    u.avatarUrl = json::optionalString(j, "avatar_url");
    u.contratoPendiente = json::optionalString(j, "contrato_pendiente");
    if (const Json* roles = optionalArray(j, "roles")) {
        for (const Json& r : *roles) {
            json::requireObject(r, "roles");
            u.roles.append(json::requireString(r, "slug"));
            u.roleNames.append(json::requireString(r, "name"));
        }
    }
    if (const Json* perms = optionalArray(j, "permissions")) {
        for (const Json& p : *perms)
            u.permissions.append(json::requireString(json::requireObject(p, "permissions"), "slug"));
    }
    const Json* tenant = json::member(j, "tenant");
    if (tenant && !tenant->is_null()) {
        json::requireObject(*tenant, "tenant");
        u.nombreComercio = json::optionalString(*tenant, "nombre_comercio");
        u.logoUrl = json::optionalString(*tenant, "logo_url");
        u.impresoraFiscalMarca = json::optionalString(*tenant, "impresora_fiscal_marca");
        u.impresoraFiscalPuerto = json::optionalString(*tenant, "impresora_fiscal_puerto");
        u.impresoraFiscalBaudRate = json::optionalInt(*tenant, "impresora_fiscal_baud_rate");
    }
    return u;
}
