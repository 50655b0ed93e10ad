#pragma once

#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QWidget;

// One running application per data folder. The first launch holds a lock file there (released on
// exit; a crashed holder's lock is taken over) and listens for later launches, which only ask it to
// bring its window forward: two processes must never open the same database or replay its queue.
class InstanciaUnica : public QObject {
    Q_OBJECT
public:
    explicit InstanciaUnica(const QString& carpeta, QObject* parent = nullptr);
    ~InstanciaUnica() override;

    // True when this process now holds the folder. False when a live process does.
    bool tomar();
    // A later launch: asks the holder to bring its window forward. False when it could not be reached.
    bool pedirVentana() const;
    // A later launch gives way: the running window comes forward, or it says that one is open.
    // The exit code of this launch.
    int cederElPaso() const;

    // The window brought forward when a later launch asks.
    void setVentana(QWidget* ventana) { _ventana = ventana; }

signals:
    void ventanaPedida();

private:
    QString _carpeta;
    QLockFile _candado;
    QString _nombreDelCanal;
    QLocalServer* _servidor = nullptr;
    QPointer<QWidget> _ventana;
};

// Shows `ventana`, restored if it was minimised, above the others and active.
void traerAlFrente(QWidget* ventana);
