/*
 * Keeps a blocking page over the window while the signed-in administrator has a contract version
 * pending, and sends the acceptance. ContratoGate listens to the auth controller, and each
 * notification runs reconstruir(), which mounts, swaps or retires the page to match the pending
 * version. The timer and the return to the foreground only refresh the user, so they reach the
 * page through that same listener. ContratoScreen does not close itself after an acceptance
 * either: it goes once the user's state stops carrying its version.
 */
#include "core/gates/contrato_gate.h"

#include "controllers/auth_controller.h"
#include "core/gates/capa_bloqueante.h"
#include "core/gates/pagina_de_bloqueo.h"
#include "core/network/request_error.h"
#include "core/widgets/primary_button.h"
#include "providers/auth_providers.h"
#include "screens/login/widgets/login_widgets.h"
#include "screens/register/widgets/contrato_checkbox.h"
#include "screens/ventas/widgets/salida_con_cobro.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcContrato, "ordavio.contrato")

namespace {
const QString kError = QStringLiteral("Tenés que aceptar el contrato para continuar.");
const QString kSinGuardar = QStringLiteral("No pudimos guardar tu aceptación. Revisá tu conexión y probá de nuevo.");
const QString kNoSeCerro = QStringLiteral("Cerraste la sesión, pero no se pudo borrar el acceso guardado en este equipo.");
// Under the forced-update page.
constexpr int kNivel = 1;

// The server's "message" when the failure carries an answer whose body is a map with one.
QString mensajeDe(std::exception_ptr error)
{
    // Rethrowing is how the type behind an exception_ptr is recovered, so `error` must not be
    // null. A failure without a response, or with a body of another shape, falls through to the
    // generic text.
    try {
        std::rethrow_exception(error);
    } catch (const RequestError& e) {
        if (e.hasResponse() && e.body().is_object())
            if (const Json* m = json::member(e.body(), "message"); m && m->is_string())
                return json::str(*m);
    } catch (...) {
    }
    return kSinGuardar;
}

// The controller is taken by value so that the coroutine frame keeps it alive while suspended.
// Nothing may escape from here, because _consultar() drops the task and nobody would receive the
// exception.
QCoro::Task<void> refrescar(std::shared_ptr<AuthController> controller)
{
    try {
        auto tarea = controller->refrescarUsuario();
        co_await std::move(tarea);
    } catch (const std::exception& e) {
        qCDebug(lcContrato) << "No se pudo refrescar el usuario:" << e.what();
    } catch (...) {
    }
}

// `origen` is a guarded pointer because the page can be deleted while the logout is running; the
// notice is then skipped.
QCoro::Task<void> cerrarSesion(std::shared_ptr<AuthController> controller, QPointer<QWidget> origen)
{
    try {
        auto tarea = controller->logout();
        co_await std::move(tarea);
    } catch (...) {
        // The session is closed anyway; only the stored token may have stayed behind.
        if (origen)
            mostrarAviso(origen, kNoSeCerro);
    }
}
} // namespace

ContratoScreen::ContratoScreen(ProviderContainer& container, QString version, QWidget* parent)
    : QWidget(parent), _container(&container), _version(std::move(version))
{
    setObjectName(QStringLiteral("contratoScreen"));
    auto* pagina = new PaginaDeBloqueo(QStringLiteral("description"), QStringLiteral("Contrato de uso"), this);
    pagina->texto()->setText(QStringLiteral(
        "Para seguir usando la app necesitamos que leas y aceptes el contrato. Tus datos siguen como estaban."));

    // Ticking and unticking both clear the error left by an attempt to accept with the box empty.
    _checkbox = new ContratoCheckbox(
        false,
        [this](bool tildado) {
            _tildado = tildado;
            _errorVisible = false;
            _checkbox->setErrorText({});
        },
        {}, container.read(urlOpenerProvider), pagina);
    _checkbox->setObjectName(QStringLiteral("contratoCheckbox"));
    pagina->agregar(_checkbox, 28);

    _aceptarButton = new PrimaryButton(QStringLiteral("Aceptar y continuar"), [this] { _aceptar(); }, false, pagina);
    _aceptarButton->setObjectName(QStringLiteral("contratoAceptar"));
    pagina->agregar(_aceptarButton, 24);

    _cerrarSesion = botonDeTexto(QStringLiteral("Cerrar sesión"), QStringLiteral("contratoCerrarSesion"), pagina);
    // `salir` runs here when the check returns true and is also handed to the check, so it tests
    // the page and the container again instead of relying on `this`.
    connect(_cerrarSesion, &QPushButton::clicked, this, [this] {
        if (!_container)
            return;
        QPointer<ContratoScreen> self(this);
        auto salir = [self] {
            if (self && self->_container)
                cerrarSesion(self->_container->read(authControllerProvider), QPointer<QWidget>(self.data()));
        };
        // A card charged at the counter is not dropped by this way out either.
        if (confirmarCierreConCobro(*_container, window(), salir))
            salir();
    });
    pagina->agregar(_cerrarSesion, 8);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(pagina);
    // Focus given to the page lands on the tick box, so the keyboard can be used at once.
    setFocusProxy(_checkbox->checkBox());
}

// Signing out is disabled while the acceptance is on its way, so this page cannot start both
// requests together.
void ContratoScreen::setEnviando(bool enviando)
{
    _enviando = enviando;
    _aceptarButton->setBusy(enviando);
    _cerrarSesion->setEnabled(!enviando);
}

QCoro::Task<void> ContratoScreen::_aceptar()
{
    if (_enviando)
        co_return;
    if (!_tildado) {
        _errorVisible = true;
        _checkbox->setErrorText(kError);
        co_return;
    }
    // The gate may retire this page during the await. From then on only locals, which live in the
    // coroutine frame, can be used until `self` has been checked.
    QPointer<ContratoScreen> self(this);
    setEnviando(true);
    std::exception_ptr error;
    try {
        if (!_container)
            co_return;
        auto controller = _container->read(authControllerProvider);
        auto tarea = controller->aceptarContrato(_version);
        co_await std::move(tarea);
    } catch (...) {
        // The exception is carried out of the catch block so that the check of `self` comes before
        // any use of the page.
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error)
        mostrarAviso(this, mensajeDe(error));
    setEnviando(false);
}

// `contenido` may be null: the layout is created anyway, so a widget can be added to it later, as
// instalarGates() does with the navigator.
ContratoGate::ContratoGate(ProviderContainer& container, QWidget* contenido, Opciones opciones, QWidget* parent)
    : QWidget(parent), _container(&container), _contenido(contenido), _opciones(opciones)
{
    setObjectName(QStringLiteral("contratoGate"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (_contenido)
        column->addWidget(_contenido);

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            _consultar();
    });
    _timer.setInterval(_opciones.tick);
    connect(&_timer, &QTimer::timeout, this, &ContratoGate::alTick);
    _timer.start();
    // Watching the session also starts its restore, so whoever follows it sees loading settle.
    _sesion = container.listen(authControllerProvider, this, [this] { reconstruir(); });
    // Covers a session that already has a version pending when the gate is built.
    reconstruir();
}

// The page is created without a parent and handed to the layer, so it is not a child of the gate
// and has to be deleted here. The pointer is null if the layer destroyed it first.
ContratoGate::~ContratoGate()
{
    if (_pantalla)
        delete _pantalla.data();
}

std::optional<QString> ContratoGate::pendiente() const
{
    if (!_container || !_container->isAlive(authControllerProvider))
        return std::nullopt;
    const UserModel* user = usuarioDe(_container->read(authControllerProvider)->state());
    if (!user || !user->esAdministrador())
        return std::nullopt;
    return user->contratoPendiente;
}

void ContratoGate::alTick()
{
    ++_ticks;
    // With the defaults, a tick of 60 s and 30 ticks per refresh, ticks 30, 60 and 90 refresh the
    // user. Zero or less turns the periodic refresh off and also avoids a modulo by zero.
    if (_opciones.ticksPorConsulta > 0 && _ticks % _opciones.ticksPorConsulta == 0)
        _consultar();
}

void ContratoGate::_consultar()
{
    if (!_container)
        return;
    auto controller = _container->read(authControllerProvider);
    if (!usuarioDe(controller->state()))
        return;
    refrescar(controller);
}

void ContratoGate::reconstruir()
{
    const std::optional<QString> version = pendiente();
    // If the page shows version "3" and "4" becomes pending, this block retires the old page and
    // the next one mounts another. With the same version neither block runs, so a refresh does not
    // lose the tick already given.
    if (_pantalla && (!version || *version != _pantalla->version())) {
        CapaBloqueante::retirar(_pantalla);
        // The page is deleted later, so the pointer would still be set below and the new page
        // would not be mounted.
        _pantalla.clear();
    }
    if (version && !_pantalla) {
        _pantalla = new ContratoScreen(*_container, *version);
        // The layer is found through the window that holds the gate, and the constructor can
        // already get here, so the gate needs its parent from the start.
        CapaBloqueante::de(this)->mostrar(_pantalla, kNivel);
    }
}
