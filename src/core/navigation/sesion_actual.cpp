#include "core/navigation/sesion_actual.h"

#include "app/snack_bar.h"
#include "providers/auth_providers.h"

#include <QWidget>

namespace {

QCoro::Task<void> salir(std::shared_ptr<AuthController> auth, QPointer<QWidget> owner)
{
    try {
        co_await auth->logout();
    } catch (...) {
        // The session has ended anyway; only the clean-up of the stored token failed.
        if (owner)
            SnackBar::show(owner, errorText(std::current_exception()));
    }
}

} // namespace

SesionActual::SesionActual(ProviderContainer& container, QWidget* owner)
    : QObject(owner), _container(container), _owner(owner)
{
    _subscription = container.listen(authControllerProvider, this, [this] { refresh(); });
    refresh();
}

void SesionActual::refresh()
{
    const UserModel* user = usuarioDe(_container.read(authControllerProvider)->state());
    if (user ? (_user && *_user == *user) : !_user)
        return;
    _user = user ? std::optional<UserModel>(*user) : std::nullopt;
    emit changed();
}

void SesionActual::cerrarSesion()
{
    salir(_container.read(authControllerProvider), _owner);
}
