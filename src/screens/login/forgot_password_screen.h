#pragma once

#include "core/state/provider.h"

#include <QWidget>
#include <exception>

class AppTextField;
class AuthLayout;
class PrimaryButton;
class QStackedWidget;
class SeguimientoDeSesion;

// The request of a password-reset link; afterwards, the same words whether or not the address
// has an account.
class ForgotPasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit ForgotPasswordScreen(ProviderContainer& container, QWidget* parent = nullptr);

    bool enviado() const { return _enviado; }
    bool ocupado() const { return _ocupado; }

private:
    void _enviar();
    QCoro::Task<void> enviar(QString email);
    void setOcupado(bool ocupado);

    ProviderContainer& _container;
    AuthLayout* _layout;
    QStackedWidget* _pages;
    AppTextField* _email;
    PrimaryButton* _boton;
    SeguimientoDeSesion* _sesion;
    bool _ocupado = false;
    bool _enviado = false;
};
