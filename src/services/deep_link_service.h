#pragma once

#include "models/user_model.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

// The loopback listener that the browser sign-in comes back to: answers the browser with a
// fixed page and hands the result (token, business choice or error) to the login screen.
// It takes a result only while a browser sign-in started by this application waits for one,
// and only once, so no web page or local program can sign the application in on its own.
class DeepLinkService : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kPuerto = 8888;
    static constexpr std::chrono::minutes kVigencia{10};
    using Reloj = std::function<std::chrono::steady_clock::time_point()>;

    explicit DeepLinkService(quint16 port = kPuerto, Reloj reloj = {}, QObject* parent = nullptr);
    ~DeepLinkService() override;

    // Binds 127.0.0.1; a failure (port taken, refused) is swallowed and the run goes on without it.
    QCoro::Task<void> initialize();
    bool isListening() const;
    // The bound port (the one asked for, or the one the system chose for 0); 0 when not listening.
    quint16 port() const;

    // A browser sign-in of this application has started: its result is accepted once, for a while.
    void esperarResultado();
    void dejarDeEsperar();
    bool esperando() const;

    std::function<void(const QString& token)> onToken;
    std::function<void(const QString& message)> onError;
    std::function<void(const QString& ticket, const QList<TenantOption>& tenants)> onTenantSelection;

    // The message for an error code; unknown codes and none get the generic one.
    static QString mensajeDeError(const std::optional<QString>& code);
    // The page for the browser: fixed texts only, never anything of the request.
    static QByteArray _buildHtml(const std::optional<QString>& code, bool done);

signals:
    // One request has been answered and its result, if any, handed over.
    void solicitudAtendida();

private:
    struct Solicitud {
        QHash<QString, QString> query;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };
    void _onConnection();
    void _handleRequest(QTcpSocket* socket, const Solicitud& solicitud);

    quint16 _port;
    Reloj _reloj;
    std::unique_ptr<QTcpServer> _server;
    std::optional<std::chrono::steady_clock::time_point> _esperaHasta;
};
