/*
 * Holds the session's state and moves it through the restore, the sign-ins, the choice of tenant,
 * the sign-out and a refused token. Those operations raise `_generacion` when they start; the
 * restore and the user updates remember its value and drop their answer if it has changed by the
 * time it arrives. After a wait, a QPointer tells whether the controller still exists before a
 * member is touched. Data of the previous shop is dropped before the state of another user is
 * published.
 */
#include "controllers/auth_controller.h"

#include "core/network/request_error.h"
#include "providers/auth_providers.h"
#include "providers/core_providers.h"
#include "services/auth_repository.h"

#include <QLoggingCategory>
#include <QTimer>
#include <coroutine>
#include <memory>

Q_LOGGING_CATEGORY(lcAuth, "ordavio.auth")

namespace {

// Resumes after `delay`, or at once when `vida` is destroyed. The restore started from the
// constructor has no owner to await it: had its wait outlived the controller (the application
// closing meanwhile), the coroutine would have stayed suspended for good.
struct EsperaMientrasViva {
    QObject* vida;
    std::chrono::milliseconds delay;

    bool await_ready() const noexcept { return false; }
    // Two events can resume the coroutine, the timer and the destruction of `vida`, and only one
    // may: resuming it twice is undefined behaviour. The timer's path disconnects the other first.
    // On destruction the timer, a child of `vida`, is deleted before it can fire.
    void await_suspend(std::coroutine_handle<> awaiting)
    {
        auto* timer = new QTimer(vida);
        timer->setSingleShot(true);
        // Shared because the timer's lambda is made before the connection it must cut exists; the
        // handle is filled in below.
        auto alMorir = std::make_shared<QMetaObject::Connection>();
        QObject::connect(timer, &QTimer::timeout, timer, [awaiting, timer, alMorir] {
            QObject::disconnect(*alMorir);
            timer->deleteLater();
            awaiting.resume();
        });
        // Inside the destructor: the awaiting coroutine sees its QPointer already cleared.
        *alMorir = QObject::connect(vida, &QObject::destroyed, [awaiting] { awaiting.resume(); });
        timer->start(delay);
    }
    void await_resume() const noexcept {}
};

} // namespace

AuthController::AuthController(ProviderContainer& container, Espera espera)
    : _container(&container), _espera(std::move(espera))
{
    // By default the delay is waited as it is; an injected function can return another one.
    if (!_espera)
        _espera = [](std::chrono::milliseconds delay) { return delay; };
    // Left for the event loop, so the first state change comes after the constructor has returned.
    QTimer::singleShot(0, this, [this] { build(); });
    QPointer<AuthController> self(this);
    container.read(apiClientProvider)->setAlRechazarToken([self] {
        // Deferred: the refused request is still on its way back to whoever sent it.
        if (self)
            QTimer::singleShot(0, self.data(), [self] { self->_tokenRechazado(); });
    });
}

// An exception_ptr can only be inspected by rethrowing it. Null, or any other exception, gives
// false.
bool esSesionTerminada(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const SesionTerminada&) {
        return true;
    } catch (...) {
    }
    return false;
}

// The wait before the next attempt, or none to give up. A failure that carries a response is
// final, as the server did answer. Anything else is tried once more: count 0 gives 500 ms, count 1
// gives none.
std::optional<std::chrono::milliseconds> AuthController::_reintentoDeSesion(int retryCount, std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const RequestError& e) {
        if (e.hasResponse())
            return std::nullopt;
    } catch (...) {
    }
    if (retryCount >= 1)
        return std::nullopt;
    return std::chrono::milliseconds(500);
}

// Throws when the container is gone, so callers that ask for it inside their `try` handle that
// like a failed request.
std::shared_ptr<AuthRepository> AuthController::_repo() const
{
    if (!_container)
        throw ProviderDisposed();
    return _container->read(authRepositoryProvider);
}

std::shared_ptr<PendingTenantSelectionNotifier> AuthController::_pending() const
{
    if (!_container)
        return nullptr;
    return _container->read(pendingTenantSelectionProvider);
}

QCoro::Task<void> AuthController::build()
{
    QPointer<AuthController> self(this);
    // A sign-in or sign-out begun during one of the waits raises the counter, and this restore
    // then leaves the state to it.
    const int generacion = ++_generacion;
    setState(AsyncValue<Sesion>::loading(state().value));
    for (int intento = 0;; ++intento) {
        Sesion user;
        std::exception_ptr error;
        try {
            auto repo = _repo();
            user = co_await repo->tryAutoLogin();
        } catch (...) {
            // Kept and handled after the block, because `co_await` is not allowed inside a catch
            // handler and a retry has to wait.
            error = std::current_exception();
        }
        if (!self || generacion != _generacion)
            co_return;
        if (!error) {
            setState(AsyncValue<Sesion>::data(std::move(user)));
            co_return;
        }
        const auto delay = _reintentoDeSesion(intento, error);
        if (!delay) {
            _fallar(error);
            co_return;
        }
        // Named, not a temporary inside the co_await: GCC 12 mishandles those.
        EsperaMientrasViva espera{this, _espera(*delay)};
        co_await espera; // the state stays loading meanwhile
        // Checked again because the wait also ends when the controller is destroyed; no member may
        // be touched then.
        if (!self || generacion != _generacion)
            co_return;
    }
}

QCoro::Task<void> AuthController::login(QString email, QString password)
{
    // Named, not temporaries inside the co_await: GCC 12 mishandles those.
    const PedidoLogin pedido = [email, password](AuthRepository& repo) { return repo.login(email, password); };
    // When the account has several tenants, the credentials stay in the pending choice so that
    // `selectTenant` can repeat the login without asking for them again.
    const Eleccion pendiente = [email, password](const QList<TenantOption>& tenants) {
        return std::optional<PendingTenantSelection>(PendingPasswordSelection{email, password, tenants});
    };
    co_await _ingresarConEleccion(pedido, pendiente);
}

QCoro::Task<void> AuthController::selectTenant(QString tenantId)
{
    const auto holder = _pending();
    if (!holder || !holder->state())
        co_return;
    // The choice is copied into the request, which keeps its ticket or password even if the
    // notifier is cleared meanwhile.
    const PedidoLogin pedido = [pending = *holder->state(), tenantId](AuthRepository& repo) {
        if (const auto* google = std::get_if<PendingGoogleDesktopSelection>(&pending))
            return repo.selectTenantForGoogle(google->ticket, tenantId);
        const auto& password = std::get<PendingPasswordSelection>(pending);
        return repo.login(password.email, password.password, tenantId);
    };
    // A further request for a choice ends it: no new pending choice.
    const Eleccion ninguna = [](const QList<TenantOption>&) { return std::optional<PendingTenantSelection>(); };
    co_await _ingresarConEleccion(pedido, ninguna, tenantId);
}

// `pedido` and `pendiente` are references held across a suspension: each caller keeps them in its
// own frame and awaits this task, so they outlive it.
QCoro::Task<void> AuthController::_ingresarConEleccion(const PedidoLogin& pedido, const Eleccion& pendiente,
                                                       std::optional<QString> tenantId)
{
    QPointer<AuthController> self(this);
    ++_generacion;
    setState(AsyncValue<Sesion>::loading(state().value));
    std::optional<LoginResult> result;
    std::exception_ptr error;
    try {
        // The shared pointer stays in the coroutine frame and keeps the repository alive until the
        // request ends.
        auto repo = _repo();
        result = co_await pedido(*repo);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    _handleLoginResult(result, error, pendiente, tenantId);
}

// Leaves the session's state alone: a failure to start is only logged.
QCoro::Task<void> AuthController::loginWithGoogleDesktop()
{
    try {
        if (!_container)
            co_return;
        auto google = _container->read(googleAuthServiceProvider);
        co_await google->signInDesktop();
    } catch (const std::exception& e) {
        qCWarning(lcAuth) << "No se pudo iniciar el ingreso con Google:" << e.what();
    }
}

QCoro::Task<void> AuthController::completeGoogleLoginDesktop(QString token)
{
    // Named, not a temporary inside the co_await: GCC 12 mishandles those.
    const Pedido pedido = [token](AuthRepository& repo) { return repo.loginWithToken(token); };
    co_await _ingresar(pedido);
}

// Only stores the choice; the session's state does not change until `selectTenant` uses the
// ticket.
void AuthController::pendingGoogleTenantSelectionDesktop(QString ticket, QList<TenantOption> tenants)
{
    if (const auto holder = _pending())
        holder->set(PendingGoogleDesktopSelection{std::move(ticket), std::move(tenants)});
}

QCoro::Task<void> AuthController::registrar(Json body)
{
    const Pedido pedido = [body](AuthRepository& repo) { return repo.registrar(body); };
    co_await _ingresar(pedido);
}

QCoro::Task<void> AuthController::_ingresar(const Pedido& pedido)
{
    QPointer<AuthController> self(this);
    ++_generacion;
    setState(AsyncValue<Sesion>::loading(state().value));
    std::optional<UserModel> user;
    std::exception_ptr error;
    try {
        auto repo = _repo();
        user = co_await pedido(*repo);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    // Either `error` or `user` was set above, so the dereference has a value.
    if (error)
        _fallar(error);
    else
        _iniciarSesion(std::move(*user));
}

// The session ends here even when the repository's sign-out fails; the failure is rethrown last,
// so the caller hears of it once the local state is already clear.
QCoro::Task<void> AuthController::logout()
{
    QPointer<AuthController> self(this);
    ++_generacion;
    std::exception_ptr failure;
    try {
        auto repo = _repo();
        co_await repo->logout();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        _olvidarEleccion();
        _soltarDatosDelComercio();
        setState(AsyncValue<Sesion>::data(std::nullopt));
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> AuthController::_tokenRechazado()
{
    // Only a session in use ends here: a restore or a sign-in handles its own 401, and the
    // sign-out's own request is refused too.
    if (_terminando || state().isLoading || !usuarioDe(state()))
        co_return;
    QPointer<AuthController> self(this);
    ++_generacion;
    // Set before the wait: several requests can be refused at once, and the later calls must find
    // the first still at work.
    _terminando = true;
    try {
        auto repo = _repo();
        co_await repo->logout();
    } catch (const std::exception& e) {
        qCWarning(lcAuth) << "No se pudo borrar el token rechazado:" << e.what();
    } catch (...) {
    }
    if (!self)
        co_return;
    _terminando = false;
    _olvidarEleccion();
    _soltarDatosDelComercio();
    // Unlike `_fallar`, this keeps no user, and `esSesionTerminada` recognises the error.
    setState(AsyncValue<Sesion>::failure(std::make_exception_ptr(SesionTerminada()), std::nullopt));
}

QCoro::Task<void> AuthController::refrescarUsuario()
{
    QPointer<AuthController> self(this);
    // Read, not raised: this refresh must not cancel other operations. If the user signs out while
    // it runs, the counter differs and the late answer cannot bring the session back.
    const int generacion = _generacion;
    std::optional<UserModel> user;
    try {
        auto repo = _repo();
        user = co_await repo->obtenerUsuarioActual();
    } catch (const std::exception& e) {
        qCDebug(lcAuth) << "No se pudo refrescar el usuario:" << e.what();
    } catch (...) {
    }
    if (!self || !user || generacion != _generacion)
        co_return;
    _actualizarUsuario(std::move(*user));
}

QCoro::Task<void> AuthController::actualizarPerfil(QString name)
{
    const Pedido pedido = [name](AuthRepository& repo) { return repo.actualizarPerfil(name); };
    co_await _reemplazarUsuario(pedido);
}

QCoro::Task<void> AuthController::aceptarContrato(QString version)
{
    const Pedido pedido = [version](AuthRepository& repo) { return repo.aceptarContrato(version); };
    co_await _reemplazarUsuario(pedido);
}

// Failures are not caught, so they reach whoever awaits the task, and the state stays as it was.
QCoro::Task<void> AuthController::_reemplazarUsuario(const Pedido& pedido)
{
    QPointer<AuthController> self(this);
    const int generacion = _generacion;
    auto repo = _repo();
    UserModel user = co_await pedido(*repo);
    if (self && generacion == _generacion)
        _actualizarUsuario(std::move(user));
}

void AuthController::_handleLoginResult(const std::optional<LoginResult>& result, std::exception_ptr error,
                                        const Eleccion& pendiente, const std::optional<QString>& tenantId)
{
    if (error || !result) {
        // The pending choice stays: the choice screen lets the user try again.
        _fallar(error ? error : std::make_exception_ptr(FormatoError(QStringLiteral("Sin respuesta."))));
        return;
    }
    if (const auto* loggedIn = std::get_if<LoggedIn>(&*result)) {
        _iniciarSesion(loggedIn->user, tenantId);
        return;
    }
    const auto& needs = std::get<NeedsTenantSelection>(*result);
    _quedarSinSesion();
    // `selectTenant` passes a `pendiente` that gives none, so a second request for a choice
    // empties the holder.
    if (const auto holder = _pending())
        holder->set(pendiente(needs.tenants));
}

void AuthController::_iniciarSesion(UserModel user, std::optional<QString> tenantId)
{
    _olvidarEleccion();
    // A new session may be another person or another business: nothing of the last one stays.
    _soltarDatosDelComercio();
    // A sign-in without a chosen tenant stores none, so the last session's choice does not linger.
    _tenantElegido = std::move(tenantId);
    setState(AsyncValue<Sesion>::data(std::move(user)));
}

void AuthController::_quedarSinSesion()
{
    if (usuarioDe(state()))
        _soltarDatosDelComercio();
    setState(AsyncValue<Sesion>::data(std::nullopt));
}

void AuthController::_actualizarUsuario(UserModel user)
{
    // The session's token belongs to one business: a new business name is a rename of the same
    // shop, whose data stays.
    const UserModel* previous = usuarioDe(state());
    // Compared before `setState`, since `previous` points into the state about to be replaced. The
    // same id keeps the shop's data; another id, or no user before, drops it.
    if (!previous || previous->id != user.id)
        _soltarDatosDelComercio();
    setState(AsyncValue<Sesion>::data(std::move(user)));
}

// The value the state already had travels with the failure.
void AuthController::_fallar(std::exception_ptr error)
{
    setState(AsyncValue<Sesion>::failure(std::move(error), state().value));
}

void AuthController::_olvidarEleccion()
{
    const auto holder = _pending();
    if (holder && holder->state())
        holder->clear();
}

// Exceptions stop here: the callers publish the new state right afterwards, and one escaping would
// leave the session half changed.
void AuthController::_soltarDatosDelComercio()
{
    if (!_container)
        return;
    try {
        _container->dropShopData();
    } catch (const std::exception& e) {
        qCWarning(lcAuth) << "Falló la limpieza de los datos del comercio:" << e.what();
    } catch (...) {
        qCWarning(lcAuth) << "Falló la limpieza de los datos del comercio.";
    }
}
