/*
 * Reads a user, and the business options offered when an account must choose one. The user reader
 * flattens the nested roles, permissions and business into plain fields of one model.
 */
#include "models/user_model.h"

TenantOption TenantOption::fromJson(const Json& j)
{
    json::requireObject(j, "tenant");
    return {json::requireString(j, "id"), json::requireString(j, "nombre_comercio")};
}

UserModel UserModel::fromJson(const Json& j)
{
    json::requireObject(j, "usuario");
    UserModel u;
    u.id = json::requireString(j, "id");
    u.name = json::requireString(j, "name");
    u.email = json::requireString(j, "email");
    u.avatarUrl = json::optionalString(j, "avatar_url");
    u.contratoPendiente = json::optionalString(j, "contrato_pendiente");
    if (const Json* roles = json::optionalArray(j, "roles")) {
        for (const Json& r : *roles) {
            json::requireObject(r, "roles");
            // Slug and name are appended together, so the same index in both lists means the same
            // role. Both are required; skipping a missing one would shift the lists against each
            // other.
            u.roles.append(json::requireString(r, "slug"));
            u.roleNames.append(json::requireString(r, "name"));
        }
    }
    if (const Json* perms = json::optionalArray(j, "permissions")) {
        // A permission is reduced to its slug, and one without a slug fails the whole user.
        for (const Json& p : *perms)
            u.permissions.append(json::requireString(json::requireObject(p, "permissions"), "slug"));
    }
    const Json* tenant = json::member(j, "tenant");
    // A user without a business is accepted: absent or null leaves the business fields as they
    // were. When present it must be an object, though each member read from it may be missing.
    if (tenant && !tenant->is_null()) {
        json::requireObject(*tenant, "tenant");
        u.tenantId = json::optionalString(*tenant, "id");
        u.nombreComercio = json::optionalString(*tenant, "nombre_comercio");
        u.logoUrl = json::optionalString(*tenant, "logo_url");
        u.impresoraFiscalMarca = json::optionalString(*tenant, "impresora_fiscal_marca");
        u.impresoraFiscalPuerto = json::optionalString(*tenant, "impresora_fiscal_puerto");
        u.impresoraFiscalBaudRate = json::optionalInt(*tenant, "impresora_fiscal_baud_rate");
    }
    return u;
}
