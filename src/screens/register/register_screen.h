/*
 * Declares the registration screen with its widgets and the state of the current attempt. The text
 * fields live in _campos under their keys, while the VAT condition and the contract tick are
 * separate values kept current by callbacks. _submit reads all of them, and setErrores writes
 * messages back to the inputs.
 */
#pragma once

#include "core/network/validation_errors.h"
#include "core/state/provider.h"
#include "screens/register/tenant_registration_data.h"

#include <QList>
#include <QWidget>
#include <exception>
#include <optional>

class AppTextField;
class AuthLayout;
class CondicionIvaDropdown;
class ContratoCheckbox;
class PrimaryButton;
class QVBoxLayout;
class SeguimientoDeSesion;
// An enum class declared this way is already a complete type, so std::optional<TecladoTipo> works
// below without the widget's header.
enum class TecladoTipo;

// A new business and its administrator; signs that user in and goes home.
class RegisterScreen : public QWidget {
    Q_OBJECT
public:
    explicit RegisterScreen(ProviderContainer& container, QWidget* parent = nullptr);


private:
    // Ties a key to its input. The pointer doesn't own the field, which is a child of _form.
    struct Campo {
        QString key;
        AppTextField* field;
    };
    void _submit();
    AppTextField* _campo(const QString& label, const QString& key, bool oculto = false,
                         std::optional<TecladoTipo> teclado = std::nullopt);
    void _seccion(const QString& text);
    void setErrores(std::optional<ValidationErrors> errores);
    void alFallar(std::exception_ptr error);
    QString texto(const QString& key, bool recortado = true) const;

    ProviderContainer& _container;
    AuthLayout* _layout;
    QWidget* _form;
    QVBoxLayout* _column;
    QList<Campo> _campos;
    CondicionIvaDropdown* _condicion;
    ContratoCheckbox* _contrato;
    PrimaryButton* _crear;
    SeguimientoDeSesion* _sesion;
    // Empty until the user picks; _submit returns early in that case and so may dereference it
    // afterwards.
    std::optional<CondicionIva> _condicionIva;
    std::optional<ValidationErrors> _errores;
    bool _contratoAceptado = false;
    bool _contratoError = false;
    // A registration request of this screen is waiting for its outcome.
    bool _registrando = false;
};
