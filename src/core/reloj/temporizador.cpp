#include "core/reloj/temporizador.h"

#include <QTimer>

namespace {
class MarchaQt : public Temporizador::Marcha {
public:
    explicit MarchaQt(QTimer* timer) : _timer(timer) {}
    // The timer may be the one whose tick is running now: it goes on the next turn of the loop.
    ~MarchaQt() override
    {
        if (_timer)
            _timer->deleteLater();
    }
    void detener() override
    {
        if (_timer)
            _timer->stop();
    }

private:
    QPointer<QTimer> _timer;
};
} // namespace

std::unique_ptr<Temporizador::Marcha> TemporizadorQt::cadaTanto(std::chrono::milliseconds periodo, QObject* contexto,
                                                                std::function<void()> alVencer)
{
    auto* timer = new QTimer(contexto);
    QObject::connect(timer, &QTimer::timeout, contexto, std::move(alVencer));
    timer->start(periodo);
    return std::make_unique<MarchaQt>(timer);
}

void TemporizadorQt::unaVez(std::chrono::milliseconds espera, QObject* contexto, std::function<void()> alVencer)
{
    QTimer::singleShot(espera, contexto, std::move(alVencer));
}
