/*
 * Checks the ordered list of fiscal printer models and the driver obtained for a model key. Every
 * key tried here, known or not, yields a driver whose print task fails with the "not implemented"
 * exception. A small coroutine awaits that task and turns the exception into a plain result, which
 * the test then compares with the expected model name and message.
 */
#include "core/fiscal_printer/fiscal_printer.h"

#include <QCoroTask>
#include <QTest>

namespace {
const QString kPrefijo = QStringLiteral("Todavía no hay soporte para imprimir en ");
const QString kSufijo = QStringLiteral(". La venta se registró igual, pero el ticket fiscal hay que emitirlo por fuera de la app por ahora.");

// Outcome of one print attempt; modelo and what stay empty unless the expected exception arrived.
struct Resultado {
    bool fallo = false;
    QString modelo;
    QString what;
};

// waitFor does not carry exceptions out, so the failure is caught inside a coroutine.
QCoro::Task<Resultado> imprimir(FiscalPrinterDriver* driver, FiscalPrinterConfig config)
{
    Resultado r;
    try {
        // Awaiting the task rethrows its stored exception here, inside the try block.
        co_await driver->imprimirTicket(config);
    } catch (const FiscalPrinterNoImplementadoException& e) {
        r.fallo = true;
        r.modelo = e.modelo();
        r.what = QString::fromUtf8(e.what());
    }
    co_return r;
}
} // namespace

class TstFiscalPrinter : public QObject {
    Q_OBJECT

private slots:
    void modelosEnOrden()
    {
        // The size is checked before the fixed positions are read, and a mismatch ends the test
        // there, so at(12) cannot go out of range.
        QCOMPARE(modelosImpresoraFiscal.size(), 16);
        QCOMPARE(modelosImpresoraFiscal.first().clave, QStringLiteral("crams_gx_9000"));
        QCOMPARE(modelosImpresoraFiscal.at(5).nombre, QStringLiteral("Moretti Génesis (impresora)"));
        QCOMPARE(modelosImpresoraFiscal.at(7).clave, QStringLiteral("hasar_p_has_6100_far"));
        QCOMPARE(modelosImpresoraFiscal.at(12).nombre, QStringLiteral("Hasar (otro modelo)"));
        QCOMPARE(modelosImpresoraFiscal.last().clave, QStringLiteral("otra"));
        QCOMPARE(modelosImpresoraFiscal.last().nombre, QStringLiteral("Otra marca o modelo"));
    }

    void driverParaMarca_data()
    {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("nombre");
        QTest::newRow("otra") << QStringLiteral("otra") << QStringLiteral("Otra marca o modelo");
        QTest::newRow("con acento") << QStringLiteral("moretti_genesis") << QStringLiteral("Moretti Génesis (impresora)");
        QTest::newRow("caja registradora") << QStringLiteral("sam4s_nr_330f") << QStringLiteral("Sam4s NR-330F (caja registradora)");
        // A key that is not in the list serves as its own display name.
        QTest::newRow("clave desconocida") << QStringLiteral("marca_de_una_version_nueva") << QStringLiteral("marca_de_una_version_nueva");
        // Keys are case sensitive: "otra" gives its label, while "OTRA" is treated as unknown.
        QTest::newRow("difiere en mayúsculas") << QStringLiteral("OTRA") << QStringLiteral("OTRA");
    }
    void driverParaMarca()
    {
        QFETCH(QString, clave);
        QFETCH(QString, nombre);
        // The leading :: is required, since the test method of the same name hides the free
        // function.
        auto driver = ::driverParaMarca(clave);
        QVERIFY(driver);

        // Fails at once: the task is already finished before anything waits for it.
        FiscalPrinterConfig config{clave, QStringLiteral("/dev/ttyUSB0"), 9600};
        // This task is only asked whether it is ready; a second one, started in imprimir(), is
        // awaited for its exception.
        auto tarea = driver->imprimirTicket(config);
        QVERIFY(tarea.isReady());

        const Resultado r = QCoro::waitFor(imprimir(driver.get(), config));
        QVERIFY(r.fallo);
        QCOMPARE(r.modelo, nombre);
        QCOMPARE(r.what, kPrefijo + nombre + kSufijo);
    }

    void textoDeLaExcepcionEnUtf8()
    {
        const FiscalPrinterNoImplementadoException e(QStringLiteral("Moretti Génesis (impresora)"));
        // The expected bytes are spelled out, so the check does not depend on how the source is
        // encoded. The literal is split before the "a" because that letter is a hex digit and
        // would be taken into the \xad escape.
        QCOMPARE(QByteArray(e.what()),
                 QByteArray("Todav\xc3\xad""a no hay soporte para imprimir en Moretti G\xc3\xa9nesis (impresora). "
                            "La venta se registr\xc3\xb3 igual, pero el ticket fiscal hay que emitirlo por fuera de la app por ahora."));
        QCOMPARE(e.mensaje(), QString::fromUtf8(e.what()));
    }
};

QTEST_GUILESS_MAIN(TstFiscalPrinter)
#include "tst_fiscal_printer.moc"
