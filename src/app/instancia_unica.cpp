#include "app/instancia_unica.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QWidget>

Q_LOGGING_CATEGORY(lcInstancia, "ordavio.instancia")

namespace {
// The local socket's name follows the folder, so each profile has its own; hashed, because a
// socket path has a short length limit.
QString nombreDelCanal(const QString& carpeta)
{
    const QByteArray ruta = QDir(carpeta).absolutePath().toUtf8();
    return QStringLiteral("ordavio-") +
           QString::fromLatin1(QCryptographicHash::hash(ruta, QCryptographicHash::Sha256).toHex().left(24));
}
} // namespace

InstanciaUnica::InstanciaUnica(const QString& carpeta, QObject* parent)
    : QObject(parent), _carpeta(carpeta), _candado(QDir(carpeta).filePath(QStringLiteral("ordavio.lock"))),
      _nombreDelCanal(nombreDelCanal(carpeta))
{
    // Only a dead holder makes the lock stale, never its age: a run lasts all day.
    _candado.setStaleLockTime(0);
}

InstanciaUnica::~InstanciaUnica() = default;

bool InstanciaUnica::tomar()
{
    QDir().mkpath(_carpeta);
    if (!_candado.tryLock(0)) {
        if (_candado.error() == QLockFile::LockFailedError)
            return false;
        // An unwritable folder: the run goes on as before rather than not at all.
        qWarning("No se pudo crear el candado en %s.", qUtf8Printable(_carpeta));
        return true;
    }
    _servidor = new QLocalServer(this);
    _servidor->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, any socket left under this name belongs to a run that crashed.
    QLocalServer::removeServer(_nombreDelCanal);
    connect(_servidor, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = _servidor->nextPendingConnection())
            s->deleteLater();
        qCInfo(lcInstancia) << "Otra ejecución pidió la ventana.";
        if (_ventana)
            traerAlFrente(_ventana);
        emit ventanaPedida();
    });
    if (!_servidor->listen(_nombreDelCanal))
        qWarning("No se pudo escuchar a otras ejecuciones: %s.", qUtf8Printable(_servidor->errorString()));
    return true;
}

bool InstanciaUnica::pedirVentana() const
{
    QLocalSocket socket;
    socket.connectToServer(_nombreDelCanal);
    if (!socket.waitForConnected(2000))
        return false;
    socket.disconnectFromServer();
    return true;
}

int InstanciaUnica::cederElPaso() const
{
    if (!pedirVentana())
        QMessageBox::information(nullptr, QStringLiteral("Ordavio"), QStringLiteral("Ordavio ya está abierto."));
    return 0;
}

void traerAlFrente(QWidget* ventana)
{
    ventana->setWindowState((ventana->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    ventana->show();
    ventana->raise();
    ventana->activateWindow();
}
