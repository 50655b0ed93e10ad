#pragma once

#include "core/network/json.h"

#include <QString>
#include <QStringList>
#include <optional>

// A business an account may enter.
struct TenantOption {
    QString id;
    QString nombreComercio;

    static TenantOption fromJson(const Json& j);
    bool operator==(const TenantOption&) const = default;
};

// The signed-in user as the API describes it.
struct UserModel {
    std::optional<QString> contratoPendiente;
    QString id;
    QString name;
    QString email;
    std::optional<QString> avatarUrl;
    QStringList roles;
    QStringList roleNames;
    QStringList permissions;
    // The business's key; servers that do not send it leave the local data to other evidence.
    std::optional<QString> tenantId;
    std::optional<QString> nombreComercio;
    std::optional<QString> logoUrl;
    std::optional<QString> impresoraFiscalMarca;
    std::optional<QString> impresoraFiscalPuerto;
    std::optional<qint64> impresoraFiscalBaudRate;

    // Throws FormatoError when a member has the wrong type.
    static UserModel fromJson(const Json& j);

    bool hasRole(const QString& slug) const { return roles.contains(slug); }
    bool esAdministrador() const { return hasRole(QStringLiteral("admin_comercio")); }
    bool hasPermission(const QString& slug) const { return esAdministrador() || permissions.contains(slug); }
    QString displayRole() const { return roleNames.join(QStringLiteral(", ")); }

    bool operator==(const UserModel&) const = default;
};
