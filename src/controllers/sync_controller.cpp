/*
 * Starts synchronisation runs from three triggers: a report of being connected, a repeating timer
 * and one call on the next event-loop turn. build() wires them, and detener() stops the timer and
 * the subscription. They all end in sincronizar(), which checks the session, then the connection,
 * then awaits the sync service, publishing its progress through setState().
 */
#include "controllers/sync_controller.h"

#include "providers/offline_providers.h"
#include "providers/sync_providers.h"
#include "providers/ventas_providers.h"

SyncController::SyncController(ProviderContainer& container, std::shared_ptr<ConnectivityService> conectividad,
                               Opciones opciones)
    : _container(&container), _conectividad(std::move(conectividad)), _opciones(std::move(opciones))
{
    _timer.setSingleShot(false);
}

SyncState SyncController::build(Ref& ref)
{
    // The clean-up may run after the controller is gone, hence the guarded pointer.
    QPointer<SyncController> self(this);
    ref.onDispose([self] {
        if (self)
            self->detener();
    });
    _suscripcion = connect(_conectividad.get(), &ConnectivityService::cambios, this, [this](bool conectado) {
        if (conectado)
            sincronizar();
    });
    connect(&_timer, &QTimer::timeout, this, [this] { sincronizar(); });
    _timer.start(_opciones.periodo);
    QTimer::singleShot(0, this, [this] { sincronizar(); });
    _state = SyncState{};
    return _state;
}

void SyncController::detener()
{
    _timer.stop();
    disconnect(_suscripcion);
}

void SyncController::setState(SyncState s)
{
    _state = std::move(s);
    emit changed();
}

QCoro::Task<void> SyncController::sincronizar()
{
    // Taken before anything is awaited: a trigger arriving meanwhile is dropped.
    if (_enCurso)
        co_return;
    _enCurso = true;
    QPointer<SyncController> self(this);

    if (_opciones.haySesion && !_opciones.haySesion()) {
        // Skipped without touching the state; the flag is released so a later trigger can run once
        // there is a session.
        _enCurso = false;
        co_return;
    }

    // This copy keeps the service alive through the await even if the controller is destroyed
    // meanwhile.
    auto conectividad = _conectividad;
    bool conectado = true;
    try {
        auto prueba = conectividad->tieneConexion();
        conectado = co_await std::move(prueba);
    } catch (...) {
        conectado = true; // the server decides
    }
    if (!self)
        co_return;
    if (!conectado) {
        setState({SyncEstado::sinConexion, std::nullopt});
        _enCurso = false;
        co_return;
    }

    setState({SyncEstado::sincronizando, std::nullopt});
    std::exception_ptr fallo;
    bool habiaPendientes = false;
    try {
        if (!_container)
            throw std::runtime_error("La aplicación se está cerrando.");
        // Counted before the run, because a run that empties the queue would leave 0 afterwards.
        // With 3 pending, a successful run announces changed sales; with 0 it doesn't.
        const auto pendientes = _container->read(operacionesPendientesCountProvider)->state();
        habiaPendientes = pendientes.hasValue() && *pendientes.value > 0;
        auto servicio = _container->read(syncServiceProvider);
        auto corrida = servicio->sincronizar();
        co_await std::move(corrida);
    } catch (...) {
        fallo = std::current_exception();
    }
    if (!self)
        co_return;
    if (fallo)
        setState({SyncEstado::error, errorText(fallo)});
    else
        setState({SyncEstado::sincronizado, std::nullopt});
    // Queued sales the run replayed are in the server's figures now.
    if (!fallo && habiaPendientes && _container)
        ventasCambiaron(*_container);
    // Released last, so a trigger raised while listeners react to the new state is dropped instead
    // of starting a nested run.
    _enCurso = false;
}
