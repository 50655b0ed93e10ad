#pragma once

// A loopback proxy in front of the stand-in API process that fails on purpose: each request, in
// arrival order, meets the step a test function chooses.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

class ProxyConFallas : public QObject {
public:
    enum class Paso {
        pasar,
        cortarAntes,     // the connection drops before the request reaches the server
        cortarDespues,   // the server applies it; the connection drops before any answer
        cabeceraCortada, // half the answer's head, then the connection drops
        cuerpoCortado,   // the head and half the body, then the connection drops
        propio500,       // answered here, never forwarded
        propio429,
        tarde,           // the server applies it; its answer is kept until the client has given up
    };
    // The step for one request, given its method and its path (with the "/api" prefix).
    using Elegir = std::function<Paso(const QByteArray& metodo, const QByteArray& ruta)>;

    ProxyConFallas(quint16 destino, Elegir elegir);

    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(_servidor.serverPort())); }

    // Every request received, as "METHOD /api/path", in order.
    QList<QByteArray> recibidos;
    int veces(const QByteArray& metodo, const QByteArray& ruta) const { return int(recibidos.count(metodo + ' ' + ruta)); }

private:
    void atender(QTcpSocket* cliente);
    void cortar(QTcpSocket* cliente);
    // The server's whole answer to one request, over a connection of its own.
    QByteArray reenviar(const QByteArray& pedido) const;

    quint16 _destino;
    Elegir _elegir;
    QHash<QTcpSocket*, QByteArray> _recibido;
    // Clients whose answer is kept back: they get nothing more.
    QList<QPointer<QTcpSocket>> _demorados;
    // Last, so it goes first: closing its sockets still reaches _recibido.
    QTcpServer _servidor;
};
