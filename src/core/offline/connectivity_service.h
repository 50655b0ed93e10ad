#pragma once

#include <QCoroTask>
#include <QObject>

// Whether a network interface is up, over the platform's reachability. It says nothing about
// the server; a platform without a reachability backend counts as connected, since the
// server's answer is the real judge.
class ConnectivityService : public QObject {
    Q_OBJECT
public:
    explicit ConnectivityService(QObject* parent = nullptr);

    virtual QCoro::Task<bool> tieneConexion();

signals:
    // Every change the platform reports: true when some connection is up.
    void cambios(bool conectado);

protected:
    // For test doubles: touches no platform backend.
    struct SinPlataforma {};
    ConnectivityService(SinPlataforma, QObject* parent) : QObject(parent) {}
};
