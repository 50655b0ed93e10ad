#pragma once

#include "core/state/provider.h"

#include <QCoroTask>
#include <QWidget>

class AccionOcupada;
class AppTextField;
class Desplegable;
class PrimaryButton;

// "Nuevo empleado": an account with a temporary password, its role and its commission. Closes
// itself after the save; there is no editing form.
class EmpleadoFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmpleadoFormScreen(ProviderContainer& container, QWidget* parent = nullptr);

private:
    QCoro::Task<void> _guardar();

    ProviderContainer& _container;
    AccionOcupada* _guardando;
    AppTextField* _nombre;
    AppTextField* _email;
    AppTextField* _password;
    Desplegable* _rol;
    AppTextField* _comision;
    PrimaryButton* _guardarBoton;
};
