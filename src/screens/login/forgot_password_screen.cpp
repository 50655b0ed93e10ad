/*
 * Asks for an email address and requests a password-reset link for it. A stacked widget holds the
 * form and the confirmation, and a request that ends without an exception switches to the second.
 * Enter in the field and the button both go through _enviar, which filters the input, and then the
 * coroutine enviar, which does the request and reports the result. The busy flag spans the request
 * and keeps a second one from starting. A failure, of this request or of a sign-in that ends
 * meanwhile, appears as a snack bar.
 */
#include "screens/login/forgot_password_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/primary_button.h"
#include "providers/auth_providers.h"
#include "screens/home/home_screen.h"
#include "screens/login/mensaje_de_login.h"
#include "screens/login/seguimiento_de_sesion.h"
#include "screens/login/widgets/auth_layout.h"
#include "screens/login/widgets/login_widgets.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

ForgotPasswordScreen::ForgotPasswordScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("forgotPasswordScreen"));
    _pages = new QStackedWidget;

    auto* form = new QWidget(_pages);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tituloDeFormulario(QStringLiteral("¿Olvidaste tu contraseña?"), form));
    column->addSpacing(12);
    column->addWidget(
        textoSecundario(QStringLiteral("Escribí tu email y te mandamos un enlace para elegir una nueva."), 15, form));
    column->addSpacing(24);
    AppTextField::Options email;
    email.label = QStringLiteral("Email");
    email.teclado = TecladoTipo::email;
    // The lambda reads the members when the user submits, so it may be set here although _email
    // and _boton are assigned further down.
    email.onSubmitted = [this](const QString&) { _enviar(); };
    _email = new AppTextField(email, form);
    _email->setObjectName(QStringLiteral("forgotEmail"));
    column->addWidget(_email);
    column->addSpacing(20);
    _boton = new PrimaryButton(QStringLiteral("Enviar enlace"), [this] { _enviar(); }, false, form);
    _boton->setObjectName(QStringLiteral("forgotEnviar"));
    column->addWidget(_boton);
    column->addStretch(1);
    // The order of insertion fixes the page numbers: the form becomes page 0, shown first, and
    // enviar relies on the confirmation being page 1.
    _pages->addWidget(form);

    auto* sent = new QWidget(_pages);
    auto* done = new QVBoxLayout(sent);
    done->setContentsMargins(0, 0, 0, 0);
    done->setSpacing(0);
    auto* icon = new QLabel(sent);
    icon->setPixmap(materialPixmap(QStringLiteral("mark_email_read_outlined"), 48, QColor::fromRgba(AppColors::orange)));
    icon->setAlignment(Qt::AlignCenter);
    done->addWidget(icon);
    done->addSpacing(16);
    auto* texto = new QLabel(
        QStringLiteral("Si el correo está registrado, te llegará un enlace para elegir una contraseña nueva."), sent);
    texto->setObjectName(QStringLiteral("forgotEnviado"));
    texto->setAlignment(Qt::AlignCenter);
    texto->setWordWrap(true);
    texto->setFont(AppTheme::font(16));
    texto->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
    done->addWidget(texto);
    done->addSpacing(20);
    auto* volver = botonDeTexto(QStringLiteral("Volver a ingresar"), QStringLiteral("forgotVolverAIngresar"), sent);
    connect(volver, &QPushButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->pop();
    });
    done->addWidget(volver, 0, Qt::AlignHCenter);
    done->addStretch(1);
    _pages->addWidget(sent);

    _layout = new AuthLayout(_pages, true, true, this);
    setFocusProxy(_email);

    // A browser sign-in may finish while this screen is on top: its outcome is shown here, and a
    // signed-in user goes home instead of staying on a sign-in screen.
    _sesion = new SeguimientoDeSesion(container, this,
                                      {.alFallar = [this](std::exception_ptr e) { SnackBar::show(this, mensajeDeLogin(e)); },
                                       .alIngresar =
                                           [this] {
                                               if (Navigator* nav = Navigator::of(this))
                                                   nav->replaceAll(new HomeScreen(_container));
                                           },
                                       .alCambiarCarga = {}});
}

// Blank input and a request under way both end here without a message. Trimming comes first, so
// three spaces count as empty.
void ForgotPasswordScreen::_enviar()
{
    const QString email = _email->text().trimmed();
    if (email.isEmpty() || _ocupado)
        return;
    // The returned task is dropped: a QCoro task starts at once and goes on without its handle,
    // and enviar catches the request's exceptions itself.
    enviar(email);
}

// The address is taken by value because the coroutine outlives the caller's local variable; a
// reference would dangle after the first suspension.
QCoro::Task<void> ForgotPasswordScreen::enviar(QString email)
{
    // The screen can be destroyed while the request is suspended. The guard is made before the
    // co_await and tested after it, before any member is touched.
    QPointer<ForgotPasswordScreen> self(this);
    setOcupado(true);
    std::exception_ptr failure;
    try {
        auto repo = _container.read(authRepositoryProvider);
        co_await repo->forgotPassword(email);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        SnackBar::show(this, mensajeDeLogin(failure));
    } else {
        _enviado = true;
        _pages->setCurrentIndex(1);
    }
    setOcupado(false);
}

// Keeps the flag that _enviar tests and the look of the button in step. While the screen lives,
// enviar lowers both after success and after failure, so a failed request can be repeated.
void ForgotPasswordScreen::setOcupado(bool ocupado)
{
    _ocupado = ocupado;
    _boton->setBusy(ocupado);
}
