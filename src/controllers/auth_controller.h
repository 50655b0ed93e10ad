#pragma once

#include "core/network/json.h"
#include "core/state/provider.h"
#include "models/login_result.h"

#include <QPointer>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

class AuthRepository;

// Why a session ended without anybody signing out: the server refused its token. The session
// state's error then, so the login screen can say so.
class SesionTerminada : public std::runtime_error {
public:
    SesionTerminada() : std::runtime_error("Tu sesión terminó. Ingresá de nuevo.") {}
};
bool esSesionTerminada(const std::exception_ptr& error);

// The pending business choice, typed password included. It outlives a failed choice, so the
// choice screen stays usable; a sign-in, a sign-out and leaving that screen forget it.
class PendingTenantSelectionNotifier : public Notifier {
public:
    const std::optional<PendingTenantSelection>& state() const { return _state; }
    void set(std::optional<PendingTenantSelection> pending)
    {
        _state = std::move(pending);
        emit changed();
    }
    void clear() { set(std::nullopt); }

private:
    std::optional<PendingTenantSelection> _state;
};

// The session: loading, data (the signed-in user, or none when signed out) or error. Loading
// and error keep the user of the data state before them.
class AuthController : public AsyncNotifier<std::optional<UserModel>> {
public:
    using Sesion = std::optional<UserModel>;
    // How long the restore's retry really waits, given the retry policy's delay; tests pass one
    // that records the delay and waits nothing.
    using Espera = std::function<std::chrono::milliseconds(std::chrono::milliseconds)>;

    // Starts the restore from the stored token on the next turn of the event loop, so whoever
    // reads the controller first always sees the loading state and then its end.
    explicit AuthController(ProviderContainer& container, Espera espera = {});

    // The restore (with its one retry); the operations below never fail unless stated. A retry
    // wait ends when the controller is destroyed, so the restore never stays suspended.
    QCoro::Task<void> build();
    QCoro::Task<void> login(QString email, QString password);
    QCoro::Task<void> selectTenant(QString tenantId);
    QCoro::Task<void> loginWithGoogleDesktop();
    QCoro::Task<void> completeGoogleLoginDesktop(QString token);
    void pendingGoogleTenantSelectionDesktop(QString ticket, QList<TenantOption> tenants);
    // `register` is a C++ keyword; the body is the registration form's JSON.
    QCoro::Task<void> registrar(Json body);
    // Always ends signed out here; a failure of the protected store is thrown after that.
    QCoro::Task<void> logout();
    QCoro::Task<void> refrescarUsuario();
    // These two pass their failure to the caller and leave the state as it was.
    QCoro::Task<void> actualizarPerfil(QString name);
    QCoro::Task<void> aceptarContrato(QString version);

    // The business the last sign-in chose, when the account had to choose one; none otherwise.
    const std::optional<QString>& tenantElegido() const { return _tenantElegido; }

    // Once, after 500 ms, unless the failure carried an HTTP answer.
    static std::optional<std::chrono::milliseconds> _reintentoDeSesion(int retryCount, std::exception_ptr error);

private:
    std::shared_ptr<AuthRepository> _repo() const;
    std::shared_ptr<PendingTenantSelectionNotifier> _pending() const;
    // One request of the repository that answers a user. Callers keep it alive while awaited.
    using Pedido = std::function<QCoro::Task<UserModel>(AuthRepository&)>;
    // A sign-in that ends with a user: loading, then the user or the failure.
    QCoro::Task<void> _ingresar(const Pedido& pedido);
    // Same session, new user object; a failure goes to the caller.
    QCoro::Task<void> _reemplazarUsuario(const Pedido& pedido);
    using PedidoLogin = std::function<QCoro::Task<LoginResult>(AuthRepository&)>;
    using Eleccion = std::function<std::optional<PendingTenantSelection>(const QList<TenantOption>&)>;
    // A sign-in that may ask for a business: loading, then the outcome through _handleLoginResult.
    QCoro::Task<void> _ingresarConEleccion(const PedidoLogin& pedido, const Eleccion& pendiente,
                                           std::optional<QString> tenantId = std::nullopt);
    void _handleLoginResult(const std::optional<LoginResult>& result, std::exception_ptr error, const Eleccion& pendiente,
                            const std::optional<QString>& tenantId);
    void _iniciarSesion(UserModel user, std::optional<QString> tenantId = std::nullopt);
    void _quedarSinSesion();
    void _actualizarUsuario(UserModel user);
    void _fallar(std::exception_ptr error);
    // Forgets the pending business choice (and a typed password with it).
    void _olvidarEleccion();
    void _soltarDatosDelComercio();
    // The server refused the token of the signed-in user: signs out as logout does, and the
    // state's error says why.
    QCoro::Task<void> _tokenRechazado();

    QPointer<ProviderContainer> _container;
    Espera _espera;
    // Bumped by every sign-in-type operation: a restore or a refresh that finishes later
    // must not overwrite what a newer operation set (a refresh must not sign back in after logout).
    int _generacion = 0;
    bool _terminando = false;
    std::optional<QString> _tenantElegido;
};

// The signed-in user of a session state, or null.
inline const UserModel* usuarioDe(const AsyncValue<std::optional<UserModel>>& state)
{
    return state.value && *state.value ? &**state.value : nullptr;
}
