#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>

// Timers of screens that wait on something outside (a card terminal): the real ones run on the
// event loop; tests pass one they advance by hand, so no test waits real seconds.
class Temporizador {
public:
    // A periodic timer that was started; stopping it is final.
    class Marcha {
    public:
        virtual ~Marcha() = default;
        virtual void detener() = 0;
    };

    virtual ~Temporizador() = default;
    // Calls `alVencer` every `periodo` until stopped or until `contexto` is destroyed.
    virtual std::unique_ptr<Marcha> cadaTanto(std::chrono::milliseconds periodo, QObject* contexto,
                                              std::function<void()> alVencer) = 0;
    // Calls `alVencer` once after `espera`, unless `contexto` is destroyed first.
    virtual void unaVez(std::chrono::milliseconds espera, QObject* contexto, std::function<void()> alVencer) = 0;
};

// QTimer on the event loop.
class TemporizadorQt : public Temporizador {
public:
    std::unique_ptr<Marcha> cadaTanto(std::chrono::milliseconds periodo, QObject* contexto,
                                      std::function<void()> alVencer) override;
    void unaVez(std::chrono::milliseconds espera, QObject* contexto, std::function<void()> alVencer) override;
};
