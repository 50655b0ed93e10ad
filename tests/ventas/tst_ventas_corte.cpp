// Offline sales survive the process being killed at any moment: a child process makes sales in a
// loop against a closed port and is killed with SIGKILL at moments drawn from a fixed seed; the
// database must then be whole, with every sale complete and queued exactly once.
#include "offline/offline_fixture.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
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
};

QTEST_GUILESS_MAIN(TstVentasCorte)
#include "tst_ventas_corte.moc"
