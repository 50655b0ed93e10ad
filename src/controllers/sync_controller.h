#pragma once

// When synchronisation runs happen, and their state for the status indicator.

#include "core/offline/connectivity_service.h"
#include "core/state/provider.h"

#include <QPointer>
#include <QSet>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

enum class SyncEstado { desconocido, sincronizando, sincronizado, sinConexion, error };

struct SyncState {
    SyncEstado estado = SyncEstado::desconocido;
    // Only in the error state: the text of the failure that ended the last run.
    std::optional<QString> error;

    bool operator==(const SyncState&) const = default;
};

class SyncController : public Notifier {
    Q_OBJECT
public:
    struct Opciones {
        std::chrono::milliseconds periodo{std::chrono::seconds(120)};
        // False while nobody is signed in: runs are skipped, so none reaches the server without a token.
        std::function<bool()> haySesion;
        // After every run that was attempted: the types of the queued operations the server
        // answered, and whether the run completed without error.
        std::function<void(const QSet<QString>& respondidas, bool completa)> alTerminar;
    };

    SyncController(ProviderContainer& container, std::shared_ptr<ConnectivityService> conectividad, Opciones opciones);

    // Subscribes to connectivity, starts the periodic timer and schedules the first run for the
    // next turn of the event loop; registers their clean-up on `ref`.
    SyncState build(Ref& ref);

    const SyncState& state() const { return _state; }

    // One run, unless one is already in progress. Never fails: the outcome becomes the state.
    QCoro::Task<void> sincronizar();

private:
    void setState(SyncState s);
    void detener();

    QPointer<ProviderContainer> _container;
    std::shared_ptr<ConnectivityService> _conectividad;
    Opciones _opciones;
    QTimer _timer;
    QMetaObject::Connection _suscripcion;
    bool _enCurso = false;
    SyncState _state;
};
