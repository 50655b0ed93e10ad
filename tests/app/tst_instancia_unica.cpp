#include "app/instancia_unica.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {
QString candadoEn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).filePath(u"ordavio.lock"_s);
}

// The pid of a process that has already ended.
qint64 pidMuerto()
{
    QProcess p;
    p.start(u"cat"_s, {});
    if (!p.waitForStarted())
        return -1;
    const qint64 pid = p.processId();
    p.closeWriteChannel();
    p.waitForFinished();
    return pid;
}
} // namespace

class TstInstanciaUnica : public QObject {
    Q_OBJECT

private slots:
    // The second holder of the same folder is refused and asks the first for its window, which
    // comes forward; once the first ends, the folder is free again.
    void laSegundaPideLaVentanaDeLaPrimera()
    {
        QTemporaryDir dir;
        QWidget ventana;
        ventana.showMinimized();
        QObject alcance;
        auto* primera = new InstanciaUnica(dir.path() + u"/datos"_s, &alcance);
        QVERIFY(primera->tomar());
        primera->setVentana(&ventana);
        QVERIFY(QFile::exists(dir.path() + u"/datos/ordavio.lock"_s));

        InstanciaUnica segunda(dir.path() + u"/datos"_s);
        QVERIFY(!segunda.tomar());
        QSignalSpy pedidos(primera, &InstanciaUnica::ventanaPedida);
        QVERIFY(segunda.pedirVentana());
        QVERIFY(pedidos.wait(5000));
        QVERIFY(ventana.isVisible());
        QVERIFY(!(ventana.windowState() & Qt::WindowMinimized));

        // Another folder is another profile.
        QTemporaryDir otra;
        QVERIFY(InstanciaUnica(otra.path()).tomar());

        delete primera;
        QVERIFY(!QFile::exists(dir.path() + u"/datos/ordavio.lock"_s));
        InstanciaUnica tercera(dir.path() + u"/datos"_s);
        QVERIFY(tercera.tomar());
    }

    // A lock left by a process that died (a crash) is taken over; its socket, gone with it,
    // does not stop the new holder from listening.
    void elCandadoDeUnProcesoMuertoSeToma()
    {
        QTemporaryDir dir;
        {
            // A real lock file, then the same content under the pid of a process that ended.
            QLockFile real(candadoEn(dir));
            QVERIFY(real.tryLock(0));
            QFile f(candadoEn(dir));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QList<QByteArray> lineas = f.readAll().split('\n');
            f.close();
            real.unlock();
            const qint64 pid = pidMuerto();
            QVERIFY(pid > 0);
            lineas[0] = QByteArray::number(pid);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(lineas.join('\n'));
        }
        QVERIFY(QFile::exists(candadoEn(dir)));

        InstanciaUnica nueva(dir.path());
        QVERIFY(nueva.tomar());
        QSignalSpy pedidos(&nueva, &InstanciaUnica::ventanaPedida);
        QVERIFY(InstanciaUnica(dir.path()).pedirVentana());
        QVERIFY(pedidos.wait(5000));
    }

    // A live holder that does not answer (still starting): the later launch says so and ends.
    void sinRespuestaDiceQueYaEstaAbierto()
    {
        QTemporaryDir dir;
        QLockFile ajeno(candadoEn(dir));
        ajeno.setStaleLockTime(0);
        QVERIFY(ajeno.tryLock(0));

        InstanciaUnica segunda(dir.path());
        QVERIFY(!segunda.tomar());
        QVERIFY(!segunda.pedirVentana());
        QString mostrado;
        QTimer::singleShot(0, this, [&] {
            auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (caja) {
                mostrado = caja->text();
                caja->accept();
            }
        });
        QCOMPARE(segunda.cederElPaso(), 0);
        QCOMPARE(mostrado, u"Ordavio ya está abierto."_s);
        QVERIFY(QFile::exists(candadoEn(dir))); // the holder's lock stays
    }
};

QTEST_MAIN(TstInstanciaUnica)
#include "tst_instancia_unica.moc"
