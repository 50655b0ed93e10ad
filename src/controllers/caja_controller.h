#pragma once

#include "core/state/provider.h"
#include "models/caja_model.h"

#include <QPointer>
#include <QSet>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

class CajaRepository;

// A second opening, movement or closing while one is still on its way.
class CajaOcupadaError : public std::runtime_error {
public:
    CajaOcupadaError() : std::runtime_error("Ya hay una operación de caja en curso.") {}
};

// This device's current cash register for every screen: loading, data (the open register, or
// none) or error. Opening, movements and closing go through here and refresh the state.
class CajaController : public AsyncNotifier<std::optional<CajaModel>> {
public:
    using Caja = std::optional<CajaModel>;
    // How long a retry of the first read really waits, given the policy's delay; tests pass one
    // that waits nothing.
    using Espera = std::function<std::chrono::milliseconds(std::chrono::milliseconds)>;

    // Starts the first read on the next turn of the event loop; a failure of that read is tried
    // again with the container's retry policy before it shows.
    explicit CajaController(ProviderContainer& container, Espera espera = {});

    // Never fails: the outcome becomes the state.
    QCoro::Task<void> refresh();
    // After a synchronisation run: reads the register again when the run sent cash operations or
    // sales, or when it completed while the register on show came from the local copy (no totals).
    QCoro::Task<void> trasSincronizar(QSet<QString> respondidas, bool completa);
    // One at a time: while one runs, another fails at once with CajaOcupadaError and sends
    // nothing, so a double click or a repeated key never opens, moves or closes twice.
    bool operando() const { return _operando; }
    // These pass their failure to the caller and then leave the state as it was. An opening or
    // movement that failed keeps its id: sent again with the same content, from any dialog, it
    // names the same record, so a server that kept it despite the failure keeps one.
    QCoro::Task<void> abrir(qint64 montoInicial);
    QCoro::Task<void> registrarMovimiento(qint64 monto, QString nota, QString tipo);
    // The closed register; the state becomes "no open register" without asking the server again.
    QCoro::Task<CajaModel> cerrar(qint64 montoFinalDeclarado);

private:
    std::shared_ptr<CajaRepository> _repo() const;
    QCoro::Task<void> _construir(int generacion, int intento);
    // The repository's current register, or the failure of reading it.
    QCoro::Task<std::pair<Caja, std::exception_ptr>> _leer();
    // Marks an operation as running until it goes out of scope.
    struct Turno {
        QPointer<CajaController> controller;
        ~Turno()
        {
            if (controller)
                controller->_operando = false;
        }
    };
    Turno _tomarTurno();

    // The id for an opening or movement of this content: the failed attempt's when it is the
    // same content, otherwise a new one.
    QString _idDelIntento(const QString& contenido);

    QPointer<ProviderContainer> _container;
    // The last opening or movement not known to be done: its content and id.
    QString _contenidoFallido;
    QString _idFallido;
    Espera _espera;
    // Bumped by every new read or operation result, so a late retry of the first read is dropped.
    int _generacion = 0;
    bool _operando = false;
};
