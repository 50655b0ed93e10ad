#pragma once

#include "core/state/provider.h"
#include "models/user_model.h"

#include <QObject>
#include <QPointer>
#include <optional>

class QWidget;

// The frame's view of the signed-in session: the current user (null when none) and the way out.
// The one place where the frame binds to the session controller.
class SesionActual : public QObject {
    Q_OBJECT
public:
    // `owner` shows a failure of the sign-out in its window's snack bar.
    SesionActual(ProviderContainer& container, QWidget* owner);

    const UserModel* user() const { return _user ? &*_user : nullptr; }
    void cerrarSesion();

signals:
    void changed();

private:
    void refresh();
    void salirSiTermino();

    ProviderContainer& _container;
    QPointer<QWidget> _owner;
    ProviderSubscription _subscription;
    std::optional<UserModel> _user;
};
