#pragma once

#include "models/user_model.h"

#include <QList>
#include <QString>
#include <variant>

// The outcome of a sign-in request: signed in, or the account must first pick a business.
struct LoggedIn {
    UserModel user;
};
struct NeedsTenantSelection {
    QList<TenantOption> tenants;
};
using LoginResult = std::variant<LoggedIn, NeedsTenantSelection>;

// A business choice that waits for the user.
struct PendingGoogleDesktopSelection {
    QString ticket; // one-time ticket of the browser sign-in
    QList<TenantOption> tenants;
};
struct PendingPasswordSelection {
    QString email;
    QString password; // memory only, for the one repeated request
    QList<TenantOption> tenants;
};
using PendingTenantSelection = std::variant<PendingGoogleDesktopSelection, PendingPasswordSelection>;

// The businesses offered by either kind of choice.
inline const QList<TenantOption>& tenantsDe(const PendingTenantSelection& pending)
{
    return std::visit([](const auto& p) -> const QList<TenantOption>& { return p.tenants; }, pending);
}
