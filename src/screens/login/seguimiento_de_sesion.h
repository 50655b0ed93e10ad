#pragma once

#include "core/state/provider.h"

#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>

class AuthController;
class QWidget;

// How a sign-in screen follows the session: told when a request has just failed, when a user
// has signed in, and whenever loading starts or ends (for its busy buttons).
class SeguimientoDeSesion : public QObject {
    Q_OBJECT
public:
    struct Reacciones {
        std::function<void(std::exception_ptr)> alFallar;
        std::function<void()> alIngresar;
        std::function<void(bool cargando)> alCambiarCarga;
    };

    SeguimientoDeSesion(ProviderContainer& container, QObject* owner, Reacciones reacciones);

    bool cargando() const;
    std::shared_ptr<AuthController> controller() const;

private:
    void onChange();

    QPointer<ProviderContainer> _container;
    Reacciones _reacciones;
    ProviderSubscription _subscription;
};
