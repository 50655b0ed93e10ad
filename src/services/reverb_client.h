#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

// Where a realtime server listens.
struct RealtimeServidor {
    QString scheme;
    QString host;
    int port = 0;
};

// The realtime server of an API base URL: "wss" on 443 for an https API, else "ws" on 8080;
// always the API's host (its path is not used). The static values are those of the application's
// API base URL, the same setting as the REST client's.
class RealtimeConfig {
public:
    static QString scheme();
    static QString host();
    static int port();
    static RealtimeServidor de(const QUrl& apiBase);

private:
    static bool _isProduction(const QUrl& apiBase);
};

// What a ReverbClient connects to. Tests shorten the reconnection delay and point the server at
// their own port.
struct ReverbAjustes {
    QUrl apiBase; // "/broadcasting/auth" hangs from it
    RealtimeServidor servidor;
    QString appKey;
    std::chrono::milliseconds reconexion{1000};
    // Silence after a ping before the connection counts as lost.
    std::chrono::milliseconds esperaDelPong{30000};
    // The longest silence before a ping, whatever the server announces.
    std::chrono::milliseconds actividadMaxima{120000};

    static ReverbAjustes deApi(const QUrl& apiBase);
};

class PusherConexion;

// The realtime channel of one phone-pairing session: connects to the realtime server (Pusher
// Channels protocol 7), joins "private-sesion-pos.<id>" authorised with the user's token, and hands
// every scanned code to the caller. Connection losses are retried one second later, without
// limit, and the channel is joined again after each reconnection.
class ReverbClient : public QObject {
    Q_OBJECT
public:
    using OnCodigo = std::function<void(const QString&)>;

    // Without settings: those of the application's API.
    ReverbClient();
    explicit ReverbClient(ReverbAjustes ajustes, QObject* parent = nullptr);
    ~ReverbClient() override;

    // Completes when the first connection attempt has ended, established or not; a failed attempt
    // is not reported (it is already being retried). Codes arrive on the UI loop, one at a time.
    QCoro::Task<void> conectarASesion(OnCodigo onCodigo, QString sesionId, QString token);
    // Releases what conectarASesion set up; safe at any time, also twice or mid-attempt.
    QCoro::Task<void> desconectar();

    // Whether a code could arrive now: connected and the channel subscribed.
    bool canalListo() const { return _canalListo; }

    // Codes longer than this, or holding control characters, are dropped.
    static constexpr int kLargoMaximoDeCodigo = 128;

signals:
    // The channel was subscribed (true), or refused or lost (false); on every such report.
    void estadoDelCanal(bool listo);
    // After every established connection (first and each reconnection).
    void conexionEstablecida();

private:
    void _setCanalListo(bool listo);

    ReverbAjustes _ajustes;
    std::unique_ptr<PusherConexion> _cliente;
    QMetaObject::Connection _eventos;
    QMetaObject::Connection _conexiones;
    bool _canalListo = false;
};

// A code of the channel that may be handed on: non-empty text, at most 128 characters, no control
// characters.
bool esCodigoAceptable(const QString& codigo);
