#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;
class QWebSocket;

// One Pusher Channels (protocol 7) connection with one private channel: the handshake, the
// keep-alive, the channel's signed subscription and its events. It reports losses and leaves the
// decision to reconnect to its owner.
class PusherConexion : public QObject {
    Q_OBJECT
public:
    struct Opciones {
        QUrl direccion;    // ws(s)://host:port/app/<key>?protocol=7&...
        QUrl autorizacion; // the API's "/broadcasting/auth"
        QString token;     // the user's bearer token for the authorisation
        QString canal;
        std::chrono::milliseconds reconexion{1000};
        std::chrono::milliseconds esperaDelPong{30000};
        std::chrono::milliseconds actividadMaxima{120000};
    };

    explicit PusherConexion(Opciones opciones, QObject* parent = nullptr);
    ~PusherConexion() override;

    // Starts the first attempt; intentoTerminado follows when it is established or has failed.
    void conectar();
    // Drops what is left of the connection and connects again after the reconnection delay.
    void reconectar();
    // Authorises and subscribes the channel on the current connection.
    void suscribir();
    // Closes for good: no reconnection, no more signals.
    void desconectar();

    bool intentoEnCurso() const { return _primerIntento; }
    QString socketId() const { return _socketId; }

signals:
    void intentoTerminado();
    void establecida();
    void errorDeConexion(const QString& error);
    // The channel was subscribed (true) or its subscription refused (false).
    void suscripcion(bool ok);
    // An event of the channel; `data` is the event's data as JSON text.
    void evento(const QString& nombre, const QString& canal, const QByteArray& data);

private:
    enum class Estado { inactiva, conectando, conectada, esperando, cerrada };

    void _abrir();
    void _soltarSocket();
    void _mensaje(const QString& texto);
    void _perdida(const QString& motivo);
    void _terminarPrimerIntento();
    void _enviar(const QByteArray& mensaje);
    void _autorizado(QNetworkReply* reply, const QString& socketId);

    Opciones _opciones;
    Estado _estado = Estado::inactiva;
    bool _primerIntento = false;
    QWebSocket* _socket = nullptr;
    QNetworkAccessManager* _nam;
    QPointer<QNetworkReply> _autorizacion;
    QString _socketId;
    QTimer _actividad; // the server's silence before we ping
    QTimer _pong;      // the wait for the answer to our ping
    QTimer _espera;    // the delay before reconnecting
};
