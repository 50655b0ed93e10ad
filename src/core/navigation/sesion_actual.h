#pragma once

#include "core/state/provider.h"
#include "models/user_model.h"

#include <QObject>
#include <optional>

// The frame's view of the signed-in session: the current user (null when none) and the way out.
// The one place where the frame binds to the session controller.
class SesionActual : public QObject {
    Q_OBJECT
public:
    SesionActual(ProviderContainer& container, QObject* parent);

    const UserModel* user() const { return _user ? &*_user : nullptr; }
    void cerrarSesion();

signals:
    void changed();

private:
    void refresh();

    ProviderContainer& _container;
    ProviderSubscription _subscription;
    std::optional<UserModel> _user;
};
