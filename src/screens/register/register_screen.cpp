/*
 * Shows the registration form and sends it through the session controller. The constructor stacks
 * the inputs in one column and records the text fields in _campos by key; texto and setErrores
 * find them there. _submit checks the VAT condition and the contract, builds the data and starts
 * the request. The outcome comes back through the callbacks of SeguimientoDeSesion: a sign-in
 * replaces the whole navigation with the home screen, a failure goes to alFallar, and changes of
 * load set the button's busy state.
 */
#include "screens/register/register_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/primary_button.h"
#include "providers/auth_providers.h"
#include "screens/home/home_screen.h"
#include "screens/login/mensaje_de_login.h"
#include "screens/login/seguimiento_de_sesion.h"
#include "screens/login/widgets/auth_layout.h"
#include "screens/login/widgets/login_widgets.h"
#include "screens/register/widgets/condicion_iva_dropdown.h"
#include "screens/register/widgets/contrato_checkbox.h"

#include <QLabel>
#include <utility>
#include <QVBoxLayout>

namespace {
const QString kNoPudimos = QStringLiteral("No pudimos crear tu negocio. Probá de nuevo.");
const QString kRevisa = QStringLiteral("Revisá los datos ingresados.");
const QString kContrato = QStringLiteral("Tenés que aceptar el contrato para crear tu negocio.");
} // namespace

RegisterScreen::RegisterScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("registerScreen"));
    _form = new QWidget;
    _column = new QVBoxLayout(_form);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);

    _column->addWidget(tituloDeFormulario(QStringLiteral("Registrá tu negocio"), _form));
    _column->addSpacing(24);
    _seccion(QStringLiteral("Datos del negocio"));
    // The keys of the text fields equal the member names that toJson writes, so an error reported
    // under a sent name lands on its own input. Change both together.
    _campo(QStringLiteral("Nombre comercial"), QStringLiteral("nombre_comercio"));
    _campo(QStringLiteral("Titular"), QStringLiteral("titular"));
    _campo(QStringLiteral("Rubro (ej: librería, tienda de ropa)"), QStringLiteral("rubro"));
    _campo(QStringLiteral("Dirección"), QStringLiteral("direccion"));
    _campo(QStringLiteral("CUIT"), QStringLiteral("cuit"), false, TecladoTipo::numero);
    // It starts with no choice, so _condicionIva stays empty until the user picks one, and _submit
    // can tell that nothing was chosen.
    _condicion = new CondicionIvaDropdown(std::nullopt, [this](CondicionIva c) { _condicionIva = c; }, {}, _form);
    _column->addWidget(_condicion);
    _column->addSpacing(16);
    _campo(QStringLiteral("Celular"), QStringLiteral("telefono_contacto"), false, TecladoTipo::telefono);
    _column->addSpacing(8);
    _seccion(QStringLiteral("Datos de acceso"));
    _campo(QStringLiteral("Tu nombre"), QStringLiteral("name"));
    _campo(QStringLiteral("Email"), QStringLiteral("email"), false, TecladoTipo::email);
    _campo(QStringLiteral("Contraseña"), QStringLiteral("password"), true);
    _campo(QStringLiteral("Repetir contraseña"), QStringLiteral("password_confirmation"), true);

    // Ticking or unticking clears the contract error at once, without waiting for the next submit.
    _contrato = new ContratoCheckbox(
        false,
        [this](bool aceptado) {
            _contratoAceptado = aceptado;
            _contratoError = false;
            _contrato->setErrorText({});
        },
        {}, container.read(urlOpenerProvider), _form);
    _column->addWidget(_contrato);
    _column->addSpacing(20);

    _crear = new PrimaryButton(QStringLiteral("Crear negocio"), [this] { _submit(); }, false, _form);
    _crear->setObjectName(QStringLiteral("registerCrear"));
    _column->addWidget(_crear);

    _layout = new AuthLayout(_form, true, false, this);
    // first() needs a non-empty list, so this must follow the _campo calls; focus lands on the
    // trade name.
    setFocusProxy(_campos.first().field);

    // Created after _crear, because the load callback uses that button.
    _sesion = new SeguimientoDeSesion(container, this,
                                      {.alFallar = [this](std::exception_ptr e) { alFallar(e); },
                                       .alIngresar =
                                           [this] {
                                               if (Navigator* nav = Navigator::of(this))
                                                   nav->replaceAll(new HomeScreen(_container));
                                           },
                                       .alCambiarCarga = [this](bool c) { _crear->setBusy(c); }});
    // The callback reports changes only, so a load already under way when the screen opens is
    // taken over here.
    _crear->setBusy(_sesion->cargando());
}

// Adds the input to the column and to _campos, in the order of the calls. The key also forms the
// object name: "cuit" gives "register_cuit".
AppTextField* RegisterScreen::_campo(const QString& label, const QString& key, bool oculto,
                                     std::optional<TecladoTipo> teclado)
{
    AppTextField::Options options;
    options.label = label;
    options.oculto = oculto;
    options.teclado = teclado;
    auto* field = new AppTextField(options, _form);
    field->setObjectName(QStringLiteral("register_") + key);
    _column->addWidget(field);
    _column->addSpacing(16);
    _campos.append({key, field});
    return field;
}

void RegisterScreen::_seccion(const QString& text)
{
    _column->addWidget(textoSecundario(text, 14, _form));
    _column->addSpacing(16);
}

// Looks the field up by key; an unknown key gives an empty string, not an error. Callers pass
// false for the passwords, where a space at either end may be part of what was chosen.
QString RegisterScreen::texto(const QString& key, bool recortado) const
{
    for (const Campo& c : _campos)
        if (c.key == key)
            return recortado ? c.field->text().trimmed() : c.field->text();
    return {};
}

// Replaces what is shown as a whole: a field with no message in the new set gets an empty text, so
// errors of an earlier attempt don't linger. Passing nullopt clears them all.
void RegisterScreen::setErrores(std::optional<ValidationErrors> errores)
{
    _errores = std::move(errores);
    const auto mensaje = [this](const QString& key) {
        return _errores ? _errores->forField(key).value_or(QString()) : QString();
    };
    for (const Campo& c : _campos)
        c.field->setErrorText(mensaje(c.key));
    _condicion->setErrorText(mensaje(QStringLiteral("condicion_iva")));
}

// Reports one problem at a time: the VAT condition first, then the contract. Text fields aren't
// checked here; an error on them can only come from the failed request, by way of alFallar.
void RegisterScreen::_submit()
{
    if (!_condicionIva) {
        // This set holds a single key, so it also clears old messages under the text fields.
        setErrores(ValidationErrors({{QStringLiteral("condicion_iva"), QStringLiteral("Elegí tu condición frente al IVA.")}},
                                    kRevisa));
        SnackBar::show(this, kRevisa);
        return;
    }
    if (!_contratoAceptado) {
        _contratoError = true;
        _contrato->setErrorText(kContrato);
        return;
    }
    setErrores(std::nullopt);
    TenantRegistrationData data{
        .nombreComercio = texto(QStringLiteral("nombre_comercio")),
        .titular = texto(QStringLiteral("titular")),
        .rubro = texto(QStringLiteral("rubro")),
        .direccion = texto(QStringLiteral("direccion")),
        .cuit = texto(QStringLiteral("cuit")),
        .condicionIva = *_condicionIva,
        .telefonoContacto = texto(QStringLiteral("telefono_contacto")),
        .name = texto(QStringLiteral("name")),
        .email = texto(QStringLiteral("email")),
        .password = texto(QStringLiteral("password"), false),
        .passwordConfirmation = texto(QStringLiteral("password_confirmation"), false),
    };
    // Set before the request starts, so that even a failure reported at once counts as this
    // form's.
    _registrando = true;
    // Nothing waits for the result here; it arrives through the callbacks of _sesion.
    sinEsperar(_sesion->controller()->registrar(data.toJson()), this);
}

// The exchange reads and clears _registrando in one step, so one submit accounts for one failure
// at most, and a later one from elsewhere shows only the snack bar.
void RegisterScreen::alFallar(std::exception_ptr error)
{
    // A browser sign-in that failed meanwhile is not about this form: its fields stay as they are.
    if (!std::exchange(_registrando, false)) {
        SnackBar::show(this, mensajeDeLogin(error));
        return;
    }
    const ValidationErrors errores = erroresDeSesion(error, kNoPudimos);
    setErrores(errores);
    SnackBar::show(this, errores.message);
}
