// Our realtime server (dev_api, a real process) against a client no one here wrote: the
// pusher-js package from the npm registry, run by Node.js.

#include "realtime/realtime_fixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A fixed version, so a new release cannot change what this test proves.
const QString kPaquete = QStringLiteral("pusher-js@8.4.0");
} // namespace

// Installs a published client package into a temporary directory, starts dev_api, opens a session
// over its HTTP API and runs a Node.js script that subscribes to that session's private channel.
// The script's printed output and exit code are the evidence: first SUSCRIPTO, then the scanned
// code. The code must go out between those two points. Missing tools, a failed install or a server
// that does not start skip the test instead of failing it.
class TstRealtimePusherJs : public QObject {
    Q_OBJECT

private slots:
    void clienteAjenoRecibeUnCodigo()
    {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        const QString npm = QStandardPaths::findExecutable(QStringLiteral("npm"));
        if (node.isEmpty() || npm.isEmpty())
            QSKIP("Node.js o npm no están instalados (scripts/install_deps.sh los instala).");
        const QString script = QStringLiteral(ORDAVIO_REALTIME_TESTS_DIR "/pusher_cliente.js");
        QVERIFY(QFile::exists(script));

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess instalacion;
        instalacion.setProcessChannelMode(QProcess::MergedChannels);
        // The prefix keeps the package inside the temporary directory, which is deleted with
        // `dir`. Without retries, and with a 20 s fetch limit, an unreachable registry can make
        // npm give up within the 45 s wait below.
        instalacion.start(npm, {QStringLiteral("install"), QStringLiteral("--prefix"), dir.path(), QStringLiteral("--no-audit"),
                                QStringLiteral("--no-fund"), QStringLiteral("--no-package-lock"), QStringLiteral("--fetch-retries=0"),
                                QStringLiteral("--fetch-timeout=20000"), kPaquete});
        const bool termino = instalacion.waitForFinished(45000);
        // A false `termino` covers both a timeout and an npm that never started; the exit status
        // and code count only once it has finished.
        if (!termino || instalacion.exitStatus() != QProcess::NormalExit || instalacion.exitCode() != 0) {
            instalacion.kill();
            const QString salida = QString::fromUtf8(instalacion.readAll()).right(400);
            QSKIP(qPrintable(QStringLiteral("No se pudo instalar %1 desde el registro de npm: %2").arg(kPaquete, salida)));
        }
        const QString modulo = dir.filePath(QStringLiteral("node_modules/pusher-js"));

        DevApiProceso dev;
        const QString fallo = dev.iniciar();
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto api = dev.cliente();
        const ApiResponse login =
            await(api->post(QStringLiteral("/login"), Json{{"email", "admin@demo.ordavio"}, {"password", "demo-admin"}}));
        const QString token = json::str(login.data.at("token"));
        api->setToken(token);
        const QString sesion = json::str(await(api->post(QStringLiteral("/sesiones-pos"))).data.at("id"));

        QProcess cliente;
        cliente.setProcessChannelMode(QProcess::MergedChannels);
        // The script reads these by position, so their order must match it. For a session id of 12
        // the channel is "private-sesion-pos.12".
        cliente.start(node, {script, modulo, QString::fromLatin1(AppSettings::realtimeAppKey), QString::number(dev.puertoRealtime),
                             dev.base.toString() + QStringLiteral("/broadcasting/auth"), token,
                             QStringLiteral("private-sesion-pos.") + sesion});
        QString salida;
        // Each read drains the process buffer, so the text accumulates: a marker split across two
        // reads is still found.
        const auto leer = [&] {
            salida += QString::fromUtf8(cliente.readAll());
            return salida;
        };
        // A script that exits early ends the wait at once instead of using up the 20 s, so the
        // next check must still look for the marker.
        QVERIFY2(QTest::qWaitFor([&] { return leer().contains(QLatin1String("SUSCRIPTO")) || cliente.state() == QProcess::NotRunning; },
                                 20000),
                 qPrintable(salida));
        QVERIFY2(salida.contains(QLatin1String("SUSCRIPTO")), qPrintable(salida));

        // Sent only after the subscription, because a broadcast is not replayed to later
        // subscribers.
        QCOMPARE(escanear(*api, sesion, QStringLiteral("7790001000017")), 1);
        QVERIFY(cliente.waitForFinished(20000));
        // Collects what the script printed after the last poll, including the line with the code.
        leer();
        QVERIFY2(salida.contains(QLatin1String("CODIGO 7790001000017")), qPrintable(salida));
        QCOMPARE(cliente.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TstRealtimePusherJs)
#include "tst_realtime_pusher_js.moc"
