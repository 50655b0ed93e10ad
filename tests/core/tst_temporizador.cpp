// The event-loop timers behind the Point charge: a periodic timer stops for good when told,
// also from inside its own tick, and outliving its context is harmless.
#include "core/reloj/temporizador.h"

#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

class TstTemporizador : public QObject {
    Q_OBJECT

private slots:
    void periodicoHastaSoltarlo()
    {
        TemporizadorQt t;
        QObject contexto;
        int ticks = 0;
        std::unique_ptr<Temporizador::Marcha> marcha;
        marcha = t.cadaTanto(1ms, &contexto, [&] {
            if (++ticks == 3)
                marcha.reset(); // released from inside its own tick
        });
        QCOMPARE(contexto.findChild<QTimer*>()->interval(), 1);
        QTRY_COMPARE(ticks, 3);
        QTRY_VERIFY(contexto.findChildren<QTimer*>().isEmpty());
        QCOMPARE(ticks, 3);
    }

    void detener()
    {
        TemporizadorQt t;
        QObject contexto;
        auto marcha = t.cadaTanto(2s, &contexto, [] {});
        QTimer* timer = contexto.findChild<QTimer*>();
        QVERIFY(timer->isActive());
        marcha->detener();
        QVERIFY(!timer->isActive());
    }

    void contextoDestruidoAntes()
    {
        TemporizadorQt t;
        std::unique_ptr<Temporizador::Marcha> marcha;
        {
            QObject contexto;
            marcha = t.cadaTanto(1ms, &contexto, [] {});
        }
        marcha->detener(); // the timer went with its context: nothing to stop
        marcha.reset();
    }
};

QTEST_MAIN(TstTemporizador)
#include "tst_temporizador.moc"
