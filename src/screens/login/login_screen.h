#pragma once

#include "core/state/provider.h"

#include <QPointer>
#include <QWidget>
#include <exception>

class AppTextField;
class AuthLayout;
class LoginGoogleButton;
class PrimaryButton;
class QPushButton;
class QToolButton;
class SeguimientoDeSesion;

// Sign-in with e-mail and password, or through the browser with Google. Leaves for the home
// screen once signed in; opens the business choice when the account has several.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~LoginScreen() override;


private:
    void _submit();
    void _submitGoogle();
    void _mostrar(const QString& text);
    void alternarVisible();
    void pintarVisible();
    void alCambiarCarga(bool cargando);
    void alFallar(std::exception_ptr error);
    void alIngresar();
    void alCambiarEleccion();

    ProviderContainer& _container;
    AuthLayout* _layout;
    AppTextField* _email;
    AppTextField* _password;
    QToolButton* _verPassword;
    PrimaryButton* _ingresar;
    LoginGoogleButton* _google;
    SeguimientoDeSesion* _sesion;
    ProviderSubscription _eleccion;
    bool _habiaEleccion = false;
    bool _passwordVisible = false;
};
