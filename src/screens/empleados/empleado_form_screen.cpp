/*
 * Builds the form that creates an employee account and sends it to the repository. Submitting a
 * text field and pressing the button both start the `_guardar` coroutine, which checks the role,
 * then the required fields, then the commission, and shows a message and stops at the first that
 * fails. The request itself runs through `_guardando`, whose busy signal also drives the button.
 * After a successful creation the employee list is invalidated and the form pops itself off the
 * navigator; after a failure it stays open with what was typed.
 */
#include "screens/empleados/empleado_form_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "controllers/auth_controller.h"
#include "core/navigation/pagina_propia.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/desplegable.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/tono.h"
#include "models/empleado_model.h"
#include "providers/auth_providers.h"
#include "providers/empleados_providers.h"
#include "screens/empleados/empleados_list_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kAnchoFormulario = 560;
const QString kIncompleto = QStringLiteral("Completá nombre, email y una contraseña de al menos 6 caracteres");
} // namespace

EmpleadoFormScreen::EmpleadoFormScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container), _guardando(new AccionOcupada(this))
{
    setObjectName(QStringLiteral("empleadoFormScreen"));

    auto* card = new QFrame;
    card->setProperty("card", true);
    auto* columna = new QVBoxLayout(card);
    columna->setContentsMargins(28, 28, 28, 28);
    columna->setSpacing(16);

    // The submitted text is ignored because `_guardar` reads every field itself, so it makes no
    // difference which field the user submits from.
    const auto enviar = [this](const QString&) { sinEsperar(_guardar(), this); };
    _nombre = new AppTextField({.label = QStringLiteral("Nombre"), .onSubmitted = enviar}, card);
    _nombre->setObjectName(QStringLiteral("empleado_nombre"));
    _email = new AppTextField({.label = QStringLiteral("Email"), .teclado = TecladoTipo::email, .onSubmitted = enviar}, card);
    _email->setObjectName(QStringLiteral("empleado_email"));
    _password = new AppTextField({.label = QStringLiteral("Contraseña temporal"),
                                  .oculto = true,
                                  .onSubmitted = enviar,
                                  .ayuda = QStringLiteral("El empleado va a poder cambiarla después desde su Perfil")},
                                 card);
    _password->setObjectName(QStringLiteral("empleado_password"));
    // Input methods are asked not to predict words or capitalise: either would alter a password
    // that is sent exactly as it was entered.
    _password->lineEdit()->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    for (AppTextField* c : {_nombre, _email, _password})
        columna->addWidget(c);

    auto* rolEtiqueta = new QLabel(QStringLiteral("Rol"), card);
    rolEtiqueta->setFont(AppTheme::font(12));
    aplicarTono(rolEtiqueta, Tono::pizarra);
    _rol = new Desplegable(card);
    _rol->setObjectName(QStringLiteral("empleado_rol"));
    _rol->setAccessibleName(QStringLiteral("Rol"));
    // The second argument is the value `_guardar` reads back through `currentData()`; the label is
    // only what the user sees and can change without touching the request.
    _rol->addItem(QStringLiteral("Empleado"), kRolEmpleado);
    _rol->addItem(QStringLiteral("Administrador"), kRolAdministrador);
    auto* rol = new QVBoxLayout;
    rol->setSpacing(4);
    rol->addWidget(rolEtiqueta);
    rol->addWidget(_rol);
    columna->addLayout(rol);

    _comision = new AppTextField({.label = QStringLiteral("Comisión sobre sus ventas (%)"),
                                  .teclado = TecladoTipo::numero,
                                  .onSubmitted = enviar,
                                  .ayuda = QStringLiteral("Vacío = sin comisión")},
                                 card);
    _comision->setObjectName(QStringLiteral("empleado_comision"));
    columna->addWidget(_comision);

    columna->addSpacing(8);
    _guardarBoton = new PrimaryButton(QStringLiteral("Guardar"), [this] { sinEsperar(_guardar(), this); }, false, card);
    _guardarBoton->setObjectName(QStringLiteral("empleadoGuardar"));
    // The button has no state of its own to keep in step: it turns busy and back whenever
    // `_guardando` reports a change.
    connect(_guardando, &AccionOcupada::cambio, _guardarBoton, &PrimaryButton::setBusy);
    columna->addWidget(_guardarBoton);

    auto* contenido = new QWidget;
    auto* centro = new QHBoxLayout(contenido);
    centro->setContentsMargins(16, 16, 16, 16);
    auto* acotado = new QVBoxLayout;
    acotado->addWidget(card);
    acotado->addStretch();
    card->setMaximumWidth(kAnchoFormulario);
    centro->addStretch(1);
    // The card's column has 100 of the 102 stretch parts, so it takes nearly all the width until
    // the card reaches its maximum; beyond that the two side stretches share the rest and keep it
    // centred.
    centro->addLayout(acotado, 100);
    centro->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("empleadoFormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(contenido);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new PaginaPropia(container, {.title = QStringLiteral("Nuevo empleado"), .body = scroll}));
    setFocusProxy(_nombre->lineEdit());
}

QCoro::Task<void> EmpleadoFormScreen::_guardar()
{
    // A submit that arrives while a save is running is dropped, so Enter followed by the button
    // does not create the account twice.
    if (_guardando->ocupado())
        co_return;
    // The role is read at the moment of saving, since the session may have changed while the form
    // was open. No signed-in user counts as no permission.
    const UserModel* user = usuarioDe(_container.read(authControllerProvider)->state());
    if (!user || !user->esAdministrador()) {
        SnackBar::show(this, EmpleadosListScreen::kSoloAdministrador);
        co_return;
    }
    const QString nombre = _nombre->text().trimmed();
    const QString email = _email->text().trimmed();
    // The password goes as typed: spaces are part of it.
    const QString password = _password->text();
    // The name and email are measured after trimming, so blanks alone do not pass. The password is
    // measured as typed: "abc12" is refused and "abc 12" passes.
    if (nombre.isEmpty() || email.isEmpty() || password.size() < 6) {
        SnackBar::show(this, kIncompleto);
        co_return;
    }
    // An empty result means the text could not be read as a commission, which stops the save;
    // otherwise `*comision` is the value sent.
    const std::optional<Comision> comision = leerComision(_comision->text());
    if (!comision) {
        SnackBar::show(this, kComisionInvalida);
        co_return;
    }
    const QString rol = _rol->currentData().toString();
    // The form can be destroyed while the request is on its way; this pointer then turns null and
    // is tested before any member is used again.
    QPointer<EmpleadoFormScreen> self(this);
    ProviderContainer& container = _container;
    bool creado = false;
    // The lambda captures the container and copies of the values, not `this`, so it never reaches
    // into a form that has gone.
    const AccionOcupada::Accion crear = [&container, &creado, nombre, email, password, rol, comision]() -> QCoro::Task<void> {
        auto repo = container.read(empleadosRepositoryProvider);
        auto pedido = repo->crear(nombre, email, password, rol, *comision);
        co_await std::move(pedido);
        container.invalidate(empleadosListProvider);
        // Reached only if the request did not throw, so `creado` tells a finished creation from a
        // failed one.
        creado = true;
    };
    auto tarea = _guardando->ejecutar(crear, QStringLiteral("No se pudo guardar: "));
    co_await std::move(tarea);
    if (!self || !creado)
        co_return;
    // Another screen may have been opened above this one during the wait, and an unconditional pop
    // would close that one instead.
    if (Navigator* nav = Navigator::of(self); nav && nav->isOnTop(self))
        nav->pop();
}
