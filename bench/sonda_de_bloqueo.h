#pragma once

// Measures how long the GUI thread's event loop was kept from running: a zero-interval timer
// notes the gap between its ticks; the longest gap is the longest stall a user would feel.

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>

class SondaDeBloqueo : public QObject {
public:
    explicit SondaDeBloqueo(QObject* parent = nullptr) : QObject(parent)
    {
        _timer.setInterval(0);
        QObject::connect(&_timer, &QTimer::timeout, this, [this] {
            const auto ahora = std::chrono::steady_clock::now();
            _peor = std::max(_peor, std::chrono::duration<double>(ahora - _ultimo).count());
            _ultimo = ahora;
        });
    }

    void empezar()
    {
        _peor = 0;
        _ultimo = std::chrono::steady_clock::now();
        _timer.start();
    }

    // Seconds of the longest gap since empezar(), counting the one still open.
    double detener()
    {
        _timer.stop();
        const auto ahora = std::chrono::steady_clock::now();
        return std::max(_peor, std::chrono::duration<double>(ahora - _ultimo).count());
    }

private:
    QTimer _timer;
    std::chrono::steady_clock::time_point _ultimo;
    double _peor = 0;
};
