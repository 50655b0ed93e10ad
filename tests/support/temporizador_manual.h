/*
 * Keeps a list of pending timers and a millisecond clock that moves only when the test advances
 * it. A timer's record is shared between the list and the handle returned for a periodic one, so
 * stopping or destroying the handle just marks the record, and the next advance removes it.
 */
#pragma once

// Timers on a clock the test moves: nothing fires until `avanzar`, which fires every timer due
// within the step in time order, as the event loop would have over that span.

#include "core/reloj/temporizador.h"

#include <QList>
#include <QPointer>
#include <algorithm>
#include <memory>

class TemporizadorManual : public Temporizador {
public:
    struct Entrada {
        qint64 vence = 0;
        qint64 periodo = 0; // 0: once
        QPointer<QObject> contexto;
        std::function<void()> alVencer;
        bool activa = true;
    };

    std::unique_ptr<Marcha> cadaTanto(std::chrono::milliseconds periodo, QObject* contexto,
                                      std::function<void()> alVencer) override
    {
        auto e = std::make_shared<Entrada>(Entrada{_ahora + periodo.count(), periodo.count(), contexto, std::move(alVencer)});
        _entradas.append(e);
        return std::make_unique<MarchaManual>(e);
    }

    void unaVez(std::chrono::milliseconds espera, QObject* contexto, std::function<void()> alVencer) override
    {
        _entradas.append(std::make_shared<Entrada>(Entrada{_ahora + espera.count(), 0, contexto, std::move(alVencer)}));
    }

    void avanzar(std::chrono::milliseconds paso)
    {
        const qint64 hasta = _ahora + paso.count();
        for (;;) {
            // Cleared on each round because a callback may stop a timer or destroy a context
            // object.
            _entradas.removeIf([](const auto& e) { return !e->activa || !e->contexto; });
            auto it = std::min_element(_entradas.begin(), _entradas.end(),
                                       [](const auto& a, const auto& b) { return a->vence < b->vence; });
            if (it == _entradas.end() || (*it)->vence > hasta)
                break;
            // Our own reference: the callback may add timers and move the list's storage, which
            // would leave the iterator dangling.
            const std::shared_ptr<Entrada> e = *it;
            _ahora = e->vence;
            // Rescheduled before the callback runs, so a stop from inside it holds. A period of
            // 1000 advanced by 2500 fires at 1000 and 2000, and the clock ends at 2500.
            if (e->periodo > 0)
                e->vence += e->periodo;
            else
                e->activa = false;
            e->alVencer();
        }
        _ahora = hasta;
    }

    // The periods of the periodic timers still running.
    QList<qint64> periodosActivos()
    {
        QList<qint64> p;
        for (const auto& e : std::as_const(_entradas))
            if (e->activa && e->contexto && e->periodo > 0)
                p.append(e->periodo);
        return p;
    }
    qint64 ahora() const { return _ahora; }

private:
    class MarchaManual : public Marcha {
    public:
        explicit MarchaManual(std::shared_ptr<Entrada> e) : _e(std::move(e)) {}
        // Dropping the handle stops the timer, so the caller must keep it for as long as the timer
        // should run.
        ~MarchaManual() override { _e->activa = false; }
        void detener() override { _e->activa = false; }

    private:
        std::shared_ptr<Entrada> _e;
    };

    qint64 _ahora = 0;
    QList<std::shared_ptr<Entrada>> _entradas;
};
