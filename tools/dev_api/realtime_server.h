#pragma once

// The realtime side of the stand-in API: a WebSocket server speaking the Pusher Channels
// protocol 7 on 127.0.0.1. Private channels are joined with a signature that the API's
// "/broadcasting/auth" made with the application secret.

#include "http.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

class QWebSocket;
class QWebSocketServer;

class ServidorRealtime : public QObject {
    Q_OBJECT
public:
    ServidorRealtime(QString appKey, QByteArray secreto, QObject* parent = nullptr);
    ~ServidorRealtime() override;

    // The bound port, or 0 when it could not listen.
    quint16 escuchar(quint16 puerto);

    // "<key>:<hex HMAC-SHA256 of socket_id:channel_name>", the signature of one connection's
    // subscription to one channel.
    QString firmar(const QString& socketId, const QString& canal) const;

    // Sends an event to every connection subscribed to `canal`; how many got it.
    int emitir(const QString& canal, const QString& evento, const Json& data);
    // Drops every connection, as a network loss would.
    int cortarConexiones();

private:
    struct Conexion {
        QString socketId;
        QSet<QString> canales;
    };

    void _nueva();
    void _mensaje(QWebSocket* socket, const QString& texto);
    void _enviar(QWebSocket* socket, const Json& mensaje);
    void _error(QWebSocket* socket, int code, const QString& message);

    QString _appKey;
    QByteArray _secreto;
    QWebSocketServer* _server;
    QHash<QWebSocket*, Conexion> _conexiones;
};
