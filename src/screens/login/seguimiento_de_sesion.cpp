/*
 * Listens to the auth controller and turns its state changes into calls on the owner's callbacks:
 * loading first and then, once loading has ended, failure or sign-in. Being a child of the owner,
 * it is destroyed with it.
 */
#include "screens/login/seguimiento_de_sesion.h"

#include "app/snack_bar.h"
#include "providers/auth_providers.h"

#include <QWidget>

SeguimientoDeSesion::SeguimientoDeSesion(ProviderContainer& container, QObject* owner, Reacciones reacciones)
    : QObject(owner), _container(&container), _reacciones(std::move(reacciones))
{
    _subscription = container.listen(authControllerProvider, this, [this] { onChange(); });
}

std::shared_ptr<AuthController> SeguimientoDeSesion::controller() const
{
    // Without a container there is no controller to return, so this throws, whereas cargando
    // answers false.
    if (!_container)
        throw ProviderDisposed();
    return _container->read(authControllerProvider);
}

bool SeguimientoDeSesion::cargando() const
{
    return _container && _container->read(authControllerProvider)->state().isLoading;
}

void SeguimientoDeSesion::onChange()
{
    if (!_container)
        return;
    const auto& state = _container->read(authControllerProvider)->state();
    // Copied first: a reaction may replace the screen that owns this object.
    const auto reacciones = _reacciones;
    if (reacciones.alCambiarCarga)
        reacciones.alCambiarCarga(state.isLoading);
    // A finished state with neither an error nor a user calls neither of the callbacks below.
    if (state.isLoading)
        return;
    if (state.hasError()) {
        if (reacciones.alFallar)
            reacciones.alFallar(state.error);
    } else if (usuarioDe(state)) {
        if (reacciones.alIngresar)
            reacciones.alIngresar();
    }
}
