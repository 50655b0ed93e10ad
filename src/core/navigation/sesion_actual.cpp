#include "core/navigation/sesion_actual.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "providers/auth_providers.h"
#include "screens/login/login_screen.h"
#include "screens/ventas/widgets/salida_con_cobro.h"

#include <QTimer>
#include <QWidget>

SesionActual::SesionActual(ProviderContainer& container, QWidget* owner)
    : QObject(owner), _container(container), _owner(owner)
{
    _subscription = container.listen(authControllerProvider, this, [this] {
        refresh();
        salirSiTermino();
    });
    refresh();
}

void SesionActual::salirSiTermino()
{
    const auto& state = _container.read(authControllerProvider)->state();
    if (state.isLoading || usuarioDe(state))
        return;
    // Signed out: the main screens give way to the login screen. Deferred, so the route
    // stack does not change while the session is still telling its listeners.
    QTimer::singleShot(0, this, [this] {
        const auto& now = _container.read(authControllerProvider)->state();
        Navigator* nav = Navigator::of(_owner);
        if (now.isLoading || usuarioDe(now) || !nav || qobject_cast<LoginScreen*>(nav->top()))
            return;
        nav->replaceAll(new LoginScreen(_container));
    });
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
    QPointer<SesionActual> self(this);
    auto salir = [self] {
        // The session ends anyway; a failure only means the stored token could not be removed.
        if (self)
            sinEsperar(self->_container.read(authControllerProvider)->logout(), self->_owner);
    };
    if (confirmarCierreConCobro(_container, _owner ? _owner->window() : nullptr, salir))
        salir();
}
