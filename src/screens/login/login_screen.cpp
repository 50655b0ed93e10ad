/*
 * Builds the sign-in form and connects it to the session. The form and the Google button start
 * requests on the controller reached through _sesion, and the results come back as reactions to
 * loading, failure and sign-in. A Google sign-in returns by another path, the callbacks set on the
 * deep link service, which pass the token or the list of businesses to the same controller. A
 * pending business choice is watched separately and opens the selection screen. The callbacks have
 * one slot each, so the newest login screen takes them over and g_duenoDeCallbacks remembers which
 * one that is.
 */
#include "screens/login/login_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/theme/app_colors.h"
#include "core/theme/material_icon.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/tono.h"
#include "core/widgets/primary_button.h"
#include "providers/auth_providers.h"
#include "screens/home/home_screen.h"
#include "screens/login/forgot_password_screen.h"
#include "screens/login/mensaje_de_login.h"
#include "screens/login/seguimiento_de_sesion.h"
#include "screens/login/select_business_screen.h"
#include "screens/login/widgets/auth_layout.h"
#include "screens/login/widgets/login_widgets.h"
#include "screens/register/register_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The login screen that installed the listener's callbacks; only it may remove them, so a
// screen destroyed late cannot take them from a newer one.
QPointer<LoginScreen> g_duenoDeCallbacks;
}

LoginScreen::LoginScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("loginScreen"));

    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(textoSecundario(QStringLiteral("Iniciar sesión"), 15, form));
    column->addSpacing(20);
    // The server ended the session while the shop was working: the cashier must know why.
    if (const auto& estado = container.read(authControllerProvider)->state(); estado.hasError() && esSesionTerminada(estado.error)) {
        auto* terminada = crearInsignia(mensajeDeLogin(estado.error), Tono::ambar, form);
        terminada->setObjectName(QStringLiteral("loginSesionTerminada"));
        terminada->setWordWrap(true);
        column->addWidget(terminada);
        column->addSpacing(16);
    }

    AppTextField::Options email;
    email.label = QStringLiteral("Email");
    email.teclado = TecladoTipo::email;
    email.autofillHints = {QStringLiteral("email")};
    // Enter in the email field moves on instead of submitting. _password is assigned further down,
    // but the lambda reads it only when it runs.
    email.onSubmitted = [this](const QString&) { _password->setFocus(); };
    _email = new AppTextField(email, form);
    _email->setObjectName(QStringLiteral("loginEmail"));
    column->addWidget(_email);
    column->addSpacing(16);

    _verPassword = new QToolButton;
    _verPassword->setObjectName(QStringLiteral("loginVerPassword"));
    _verPassword->setIconSize(QSize(22, 22));
    _verPassword->setCursor(Qt::PointingHandCursor);
    connect(_verPassword, &QToolButton::clicked, this, &LoginScreen::alternarVisible);
    AppTextField::Options password;
    password.label = QStringLiteral("Contraseña");
    password.oculto = true;
    password.autofillHints = {QStringLiteral("password")};
    password.onSubmitted = [this](const QString&) { _submit(); };
    password.suffix = _verPassword;
    _password = new AppTextField(password, form);
    _password->setObjectName(QStringLiteral("loginPassword"));
    column->addWidget(_password);
    column->addSpacing(4);

    auto* olvide = botonDeTexto(QStringLiteral("¿Olvidaste tu contraseña?"), QStringLiteral("loginOlvide"), form);
    connect(olvide, &QPushButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->push(new ForgotPasswordScreen(_container));
    });
    column->addWidget(olvide, 0, Qt::AlignRight);
    column->addSpacing(16);

    _ingresar = new PrimaryButton(QStringLiteral("Ingresar"), [this] { _submit(); }, false, form);
    _ingresar->setObjectName(QStringLiteral("loginIngresar"));
    column->addWidget(_ingresar);
    column->addSpacing(24);
    column->addWidget(new LoginDivider(form));
    column->addSpacing(24);

    _google = new LoginGoogleButton([this] { _submitGoogle(); }, form);
    column->addWidget(_google);
    column->addSpacing(20);

    auto* registrar = botonDeTexto(QStringLiteral("¿No tenés cuenta? Registrá tu negocio"),
                                   QStringLiteral("loginRegistrar"), form);
    connect(registrar, &QPushButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->push(new RegisterScreen(_container));
    });
    column->addWidget(registrar, 0, Qt::AlignHCenter);

    _layout = new AuthLayout(form, false, true, this);
    setFocusProxy(_email);

    _sesion = new SeguimientoDeSesion(container, this,
                                      {.alFallar = [this](std::exception_ptr e) { alFallar(e); },
                                       .alIngresar = [this] { alIngresar(); },
                                       .alCambiarCarga = [this](bool c) { alCambiarCarga(c); }});
    // Applies the state found on opening, so a sign-in already running shows its busy buttons at
    // once. It has to follow the creation of _ingresar and _google, which it changes.
    alCambiarCarga(_sesion->cargando());

    auto pendiente = container.read(pendingTenantSelectionProvider);
    // Read before listening, so a choice already pending when the screen is built counts as known
    // and does not open the selection screen by itself.
    _habiaEleccion = pendiente->state().has_value();
    _eleccion = container.listen(pendingTenantSelectionProvider, this, [this] { alCambiarEleccion(); });

    // The browser sign-in comes back through the loopback listener while this screen exists.
    auto listener = container.read(deepLinkServiceProvider);
    // The callbacks capture this guarded pointer and not the screen itself, so a call that comes
    // after the screen is gone does nothing.
    QPointer<LoginScreen> self(this);
    listener->onToken = [self](const QString& token) {
        if (self)
            sinEsperar(self->_sesion->controller()->completeGoogleLoginDesktop(token), self.data());
    };
    listener->onError = [self](const QString& message) {
        if (self)
            self->_mostrar(message);
    };
    listener->onTenantSelection = [self](const QString& ticket, const QList<TenantOption>& tenants) {
        if (self)
            self->_sesion->controller()->pendingGoogleTenantSelectionDesktop(ticket, tenants);
    };
    // From here on the destructor of an older login screen finds another live owner and leaves
    // these callbacks in place.
    g_duenoDeCallbacks = this;
    // Gives the eye button its first icon and texts, which were not set when it was created.
    pintarVisible();
}

LoginScreen::~LoginScreen()
{
    // With screens A and then B built, destroying A finds B as the owner and returns; destroying B
    // clears the callbacks. A null owner, one already destroyed, also leads to clearing.
    if (g_duenoDeCallbacks != this && g_duenoDeCallbacks)
        return;
    // Destructors are noexcept by default, so an exception that left this one would end the
    // program.
    try {
        auto listener = _container.read(deepLinkServiceProvider);
        listener->onToken = nullptr;
        listener->onError = nullptr;
        listener->onTenantSelection = nullptr;
    } catch (...) {
        // The container is being torn down: nothing is left to call back.
    }
}

void LoginScreen::alternarVisible()
{
    _passwordVisible = !_passwordVisible;
    pintarVisible();
}

// Derives the masking, the icon, the tooltip and the accessible name from _passwordVisible, so
// that the four agree. The icon and the texts name what a click will do, not the present state:
// while the password is hidden they are "visibility" and "Ver contraseña".
void LoginScreen::pintarVisible()
{
    const bool visible = _passwordVisible;
    _password->setOculto(!visible);
    _verPassword->setIcon(materialIcon(visible ? QStringLiteral("visibility_off") : QStringLiteral("visibility"), 22,
                                       QColor::fromRgba(AppColors::lavender)));
    _verPassword->setToolTip(visible ? QStringLiteral("Ocultar contraseña") : QStringLiteral("Ver contraseña"));
    _verPassword->setAccessibleName(_verPassword->toolTip());
}

void LoginScreen::_submit()
{
    // Enter in the password field reaches here while "Ingresar" is busy: one sign-in at a time.
    if (_sesion->cargando())
        return;
    // Only the email is trimmed. The password goes as typed, since spaces may belong to it, and so
    // one made only of spaces passes the check below.
    const QString email = _email->text().trimmed();
    const QString password = _password->text();
    if (email.isEmpty() || password.isEmpty()) {
        _mostrar(QStringLiteral("Completá tu email y tu contraseña."));
        return;
    }
    // Nothing is done with the result here: it reaches the screen through the reactions given to
    // _sesion.
    sinEsperar(_sesion->controller()->login(email, password), this);
}

// Has no loading test of its own, unlike _submit, because alCambiarCarga takes this action off the
// Google button while a request runs.
void LoginScreen::_submitGoogle()
{
    sinEsperar(_sesion->controller()->loginWithGoogleDesktop(), this);
}

void LoginScreen::_mostrar(const QString& text)
{
    SnackBar::show(this, text);
}

void LoginScreen::alCambiarCarga(bool cargando)
{
    _ingresar->setBusy(cargando);
    // An empty function leaves the button without an action during loading; the lambda is put back
    // afterwards. The empty branch spells out std::function so that both branches have one type.
    _google->setOnPressed(cargando ? std::function<void()>() : [this] { _submitGoogle(); });
}

// The password-reset and business-choice screens follow the same session and show failures
// themselves. Testing for the top keeps the message from appearing a second time from underneath.
void LoginScreen::alFallar(std::exception_ptr error)
{
    Navigator* nav = Navigator::of(this);
    if (nav && nav->isOnTop(this))
        _mostrar(mensajeDeLogin(error));
}

// The same test leaves the navigation to one screen: when the password-reset or business-choice
// screen is above, its own reaction goes home.
void LoginScreen::alIngresar()
{
    Navigator* nav = Navigator::of(this);
    if (nav && nav->isOnTop(this))
        nav->replace(new HomeScreen(_container));
}

// Opens the selection screen only on the step from no pending choice to a pending one. A change
// from one pending choice to another pushes nothing, so selection screens do not pile up.
void LoginScreen::alCambiarEleccion()
{
    const bool hay = _container.read(pendingTenantSelectionProvider)->state().has_value();
    const bool nueva = hay && !_habiaEleccion;
    // Stored before the early return so that a cleared choice is recorded too; otherwise the next
    // one would not count as new.
    _habiaEleccion = hay;
    if (!nueva)
        return;
    if (Navigator* nav = Navigator::of(this))
        nav->push(new SelectBusinessScreen(_container));
}
