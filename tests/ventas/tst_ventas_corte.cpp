// Offline sales survive the process being killed at any moment: a child process makes sales in a
// loop against a closed port and is killed with SIGKILL at moments drawn from a fixed seed; the
// database must then be whole, with every sale complete and queued exactly once.
#include "offline/offline_fixture.h"
#include "support/await.h"
#include "support/dev_api_proceso.h"
#include "support/memory_protected_store.h"
#include "support/proxy_con_fallas.h"

#include "core/offline/sync_service.h"
#include "services/intento_de_venta.h"
#include "services/sync_api_service.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {
qint64 entero(const SqlValue& v)
{
    return std::get<qint64>(v.data);
}
} // namespace

class TstVentasCorte : public QObject {
    Q_OBJECT

private slots:
    void ventasSinConexionSobrevivenAlCorte()
    {
        const QString bin = qEnvironmentVariable("ORDAVIO_BIN_DIR") + u"/tests/ventas_sin_conexion_en_bucle"_s;
        if (!QFile::exists(bin))
            QSKIP("ventas_sin_conexion_en_bucle no está compilado");
        QTemporaryDir dir;
        QRandomGenerator azar(20261217);
        QSet<QString> informadas;
        for (int corrida = 0; corrida < 30; ++corrida) {
            QProcess hijo;
            hijo.start(bin, {dir.path(), u"c%1"_s.arg(corrida)});
            QVERIFY(hijo.waitForStarted());
            // Once its first sale is stored, it is killed after a delay drawn from the seed: by then
            // it is somewhere inside a later sale.
            const unsigned long demora = azar.bounded(0, 20000); // µs
            if (!hijo.canReadLine())
                QVERIFY2(hijo.waitForReadyRead(10000), qPrintable(QString::fromUtf8(hijo.readAllStandardError())));
            QThread::usleep(demora);
            hijo.kill();
            QVERIFY(hijo.waitForFinished(10000));
            while (hijo.canReadLine())
                informadas.insert(QString::fromUtf8(hijo.readLine()).trimmed());
            QCOMPARE(hijo.exitStatus(), QProcess::CrashExit);
        }
        QVERIFY(informadas.size() >= 30);

        AppDatabase db(dir.path());
        QCOMPARE(consulta(db, u"PRAGMA integrity_check"_s).front().values().front().toString(), u"ok"_s);
        const auto ventas = consulta(db, u"SELECT v.id, (SELECT COUNT(*) FROM local_venta_items i WHERE i.venta_id = v.id), "
                                         "(SELECT COUNT(*) FROM operaciones_pendientes o WHERE o.entidad_local_id = v.id "
                                         "AND o.tipo_operacion = 'crear_venta') FROM local_ventas v"_s);
        QSet<QString> guardadas;
        for (const auto& fila : ventas) {
            const QString id = fila.values()[0].toString();
            guardadas.insert(id);
            QCOMPARE(entero(fila.values()[1]), id.section(u'-', -1).toLongLong());
            QCOMPARE(entero(fila.values()[2]), 1);
        }
        // Every sale reported as stored is still there after the kill.
        QVERIFY(guardadas.contains(informadas));
        QCOMPARE(entero(consulta(db, u"SELECT COUNT(*) FROM operaciones_pendientes o WHERE NOT EXISTS "
                                     "(SELECT 1 FROM local_ventas v WHERE v.id = o.entidad_local_id)"_s)
                            .front().values().front()),
                 0);
        QCOMPARE(entero(consulta(db, u"SELECT COUNT(*) FROM local_venta_items i WHERE NOT EXISTS "
                                     "(SELECT 1 FROM local_ventas v WHERE v.id = i.venta_id)"_s)
                            .front().values().front()),
                 0);
    }

    // Killed while its sale's request is out, whether the server applied it (its answer held) or
    // never read it: the next start queues the stored sale with its id, and the server ends with
    // that sale once and its stock moved once.
    void ventaEnVueloSobreviveAlCorte_data()
    {
        QTest::addColumn<bool>("leida");
        QTest::newRow("respuesta retenida") << true;
        QTest::newRow("pedido sin leer") << false;
    }
    void ventaEnVueloSobreviveAlCorte()
    {
        QFETCH(bool, leida);
        const QString bin = qEnvironmentVariable("ORDAVIO_BIN_DIR") + u"/tests/venta_en_vuelo"_s;
        if (!QFile::exists(bin))
            QSKIP("venta_en_vuelo no está compilado");
        DevApiProceso api;
        const QString noArranco = api.iniciar();
        if (!noArranco.isEmpty())
            QSKIP(qPrintable(noArranco));
        auto client = api.cliente();
        const ApiResponse login = await(client->post(u"/login"_s, Json{{"email", "admin@demo.ordavio"}, {"password", "demo-admin"}}));
        const QString token = json::str(login.data.at("token"));
        client->setToken(token);
        const auto stock = [&] { return await(client->get(u"/articulos/art-1"_s)).data.at("stock_actual").get<qint64>(); };
        const qint64 stockAntes = stock();

        // Applied and answered late, or accepted and never read.
        ProxyConFallas proxy(quint16(api.base.port()), [](const QByteArray& metodo, const QByteArray& ruta) {
            return metodo == "POST" && ruta == "/api/ventas" ? ProxyConFallas::Paso::tarde : ProxyConFallas::Paso::pasar;
        });
        QTcpServer sordo;
        QVERIFY(sordo.listen(QHostAddress::LocalHost));
        const QUrl destino = leida ? proxy.base() : QUrl(u"http://127.0.0.1:%1/api"_s.arg(sordo.serverPort()));

        QTemporaryDir dir;
        QProcess hijo;
        hijo.start(bin, {dir.path(), destino.toString(), token, u"ven-en-vuelo"_s});
        QVERIFY(hijo.waitForStarted());
        if (leida) {
            QTRY_COMPARE_WITH_TIMEOUT(proxy.veces("POST", "/api/ventas"), 1, 10000);
            // The server has it before the kill.
            QTRY_COMPARE_WITH_TIMEOUT(stock(), stockAntes - 2, 10000);
        } else {
            QVERIFY(sordo.waitForNewConnection(10000));
            QTcpSocket* conexion = sordo.nextPendingConnection();
            QTRY_VERIFY_WITH_TIMEOUT(conexion->bytesAvailable() > 0, 10000);
        }
        hijo.kill();
        QVERIFY(hijo.waitForFinished(10000));
        QCOMPARE(hijo.exitStatus(), QProcess::CrashExit);

        // The next start: the business's database opens and queues what was left; the sync sends it.
        auto db = std::make_shared<AppDatabase>(dir.path());
        QCOMPARE(await(db->transaction([](Tx& tx) { return IntentosDeVenta::retomar(tx); })).encoladas, 1);
        auto storage = std::make_shared<SecureStorageService>(std::make_shared<MemoryProtectedStore>(),
                                                              [] { return QByteArray("maquina-1"); });
        SyncService sync{db, std::make_shared<SyncApiService>(client), storage, client};
        await(sync.sincronizar());
        QCOMPARE(entero(consulta(*db, u"SELECT COUNT(*) FROM operaciones_pendientes"_s).front().values().front()), 0);
        QCOMPARE(entero(consulta(*db, u"SELECT COUNT(*) FROM intentos_de_venta"_s).front().values().front()), 0);

        int veces = 0;
        const Json ventas = await(client->get(u"/ventas"_s)).data;
        for (const Json& venta : ventas.at("data"))
            veces += json::str(venta.at("id")) == u"ven-en-vuelo"_s ? 1 : 0;
        QCOMPARE(veces, 1);
        QCOMPARE(stock(), stockAntes - 2);
    }
};

QTEST_GUILESS_MAIN(TstVentasCorte)
#include "tst_ventas_corte.moc"
