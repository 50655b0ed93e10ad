/*
 * Accepts WebSocket clients, checks the application key and protocol version of each request, and
 * gives every accepted socket an id and an empty channel set in _conexiones. From then on _mensaje
 * handles what the client sends: pings, subscriptions and unsubscriptions, with private channels
 * needing the signature that firmar computes. emitir goes the other way, from the API to the
 * sockets whose set holds the channel. A socket leaves _conexiones through its disconnected
 * handler, whichever side ended the connection.
 */
#include "realtime_server.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {
// How long a client may stay silent before it pings (the protocol's activity timeout), seconds.
constexpr int kActividadS = 30;

// `data` goes in as it comes: an object stays nested, while a caller that passes dump() output
// gets JSON text inside the JSON, as the connection greeting does.
Json mensaje(const char* evento, Json data)
{
    return Json{{"event", evento}, {"data", std::move(data)}};
}
} // namespace

ServidorRealtime::ServidorRealtime(QString appKey, QByteArray secreto, QObject* parent)
    : QObject(parent), _appKey(std::move(appKey)), _secreto(std::move(secreto)),
      _server(new QWebSocketServer(QStringLiteral("dev_api"), QWebSocketServer::NonSecureMode, this))
{
    connect(_server, &QWebSocketServer::newConnection, this, &ServidorRealtime::_nueva);
}

// The handlers use _conexiones, so they are cut off before the members are destroyed and a late
// disconnected signal finds nobody listening.
ServidorRealtime::~ServidorRealtime()
{
    for (QWebSocket* s : _conexiones.keys())
        s->disconnect(this);
}

quint16 ServidorRealtime::escuchar(quint16 puerto)
{
    // Loopback only, like the rest of the demo.
    return _server->listen(QHostAddress::LocalHost, puerto) ? _server->serverPort() : 0;
}

QString ServidorRealtime::firmar(const QString& socketId, const QString& canal) const
{
    // Socket "12.34" and channel "private-a" sign the text "12.34:private-a". The socket id is
    // part of it, so a signature made for one connection does not open the channel to another.
    const QByteArray firma = QMessageAuthenticationCode::hash((socketId + QLatin1Char(':') + canal).toUtf8(), _secreto,
                                                              QCryptographicHash::Sha256)
                                 .toHex();
    return _appKey + QLatin1Char(':') + QString::fromLatin1(firma);
}

void ServidorRealtime::_nueva()
{
    while (QWebSocket* socket = _server->nextPendingConnection()) {
        // Connected before the checks below, so refused sockets are deleted too; for them the
        // remove finds no entry and does nothing.
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            _conexiones.remove(socket);
            socket->deleteLater();
        });
        const QUrl url = socket->requestUrl();
        const QUrlQuery query(url);
        // path() leaves out the query, so only "/app/" plus the exact key passes. A refused socket
        // never enters _conexiones and its messages are never read.
        if (url.path() != QStringLiteral("/app/") + _appKey) {
            _error(socket, 4001, QStringLiteral("Application does not exist"));
            socket->close(QWebSocketProtocol::CloseCode(4001));
            continue;
        }
        if (query.queryItemValue(QStringLiteral("protocol")) != QLatin1String("7")) {
            _error(socket, 4007, QStringLiteral("Unsupported protocol version"));
            socket->close(QWebSocketProtocol::CloseCode(4007));
            continue;
        }
        const QString socketId = QStringLiteral("%1.%2")
                                     .arg(QRandomGenerator::global()->bounded(1, 1000000000))
                                     .arg(QRandomGenerator::global()->bounded(1, 1000000000));
        // Inserted before messages are connected, because _mensaje ignores a socket it cannot find
        // here.
        _conexiones.insert(socket, {socketId, {}});
        connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& t) { _mensaje(socket, t); });
        const Json datos{{"socket_id", socketId.toStdString()}, {"activity_timeout", kActividadS}};
        _enviar(socket, mensaje("pusher:connection_established", datos.dump()));
    }
}

void ServidorRealtime::_enviar(QWebSocket* socket, const Json& m)
{
    socket->sendTextMessage(QString::fromStdString(m.dump()));
}

void ServidorRealtime::_error(QWebSocket* socket, int code, const QString& message)
{
    _enviar(socket, mensaje("pusher:error", Json{{"code", code}, {"message", message.toStdString()}}));
}

void ServidorRealtime::_mensaje(QWebSocket* socket, const QString& texto)
{
    auto it = _conexiones.find(socket);
    if (it == _conexiones.end())
        return;
    // With exceptions off, bad text parses to a discarded value, which is not an object and so is
    // dropped without an answer.
    const Json m = Json::parse(texto.toStdString(), nullptr, false);
    if (!m.is_object() || !m.contains("event") || !m["event"].is_string())
        return;
    const std::string evento = m["event"].get<std::string>();
    // Clients send their data as an object or as JSON text.
    Json data = m.value("data", Json());
    // Text that does not parse leaves a discarded value here as well, and the is_object() checks
    // below then treat it as having no members.
    if (data.is_string())
        data = Json::parse(data.get<std::string>(), nullptr, false);

    if (evento == "pusher:ping") {
        _enviar(socket, mensaje("pusher:pong", Json::object()));
    } else if (evento == "pusher:subscribe") {
        const QString canal = data.is_object() ? http::raw(data, "channel").value_or(QString()) : QString();
        if (canal.isEmpty())
            return;
        // Other channel names are joined without a signature.
        if (canal.startsWith(QLatin1String("private-")) || canal.startsWith(QLatin1String("presence-"))) {
            const QString auth = data.is_object() ? http::raw(data, "auth").value_or(QString()) : QString();
            const QByteArray esperada = firmar(it->socketId, canal).toUtf8();
            // Compared in full whatever the first difference, so the time says nothing.
            const QByteArray recibida = auth.toUtf8();
            // The loop covers only the shorter length, so a difference in size has to count by
            // itself; otherwise a correct beginning, or an empty text, would match.
            unsigned diferencia = recibida.size() == esperada.size() ? 0u : 1u;
            for (qsizetype i = 0; i < std::min(recibida.size(), esperada.size()); ++i)
                diferencia |= unsigned(recibida[i] ^ esperada[i]);
            if (diferencia != 0) {
                _error(socket, 4009, QStringLiteral("Connection is unauthorized"));
                return;
            }
        }
        // Being a set, it keeps a channel once however often the client subscribes, so each event
        // reaches it once.
        it->canales.insert(canal);
        _enviar(socket, Json{{"event", "pusher_internal:subscription_succeeded"}, {"channel", canal.toStdString()}, {"data", "{}"}});
    } else if (evento == "pusher:unsubscribe") {
        if (data.is_object())
            it->canales.remove(http::raw(data, "channel").value_or(QString()));
    }
    // Client events ("client-...") are not relayed: only the API broadcasts.
}

int ServidorRealtime::emitir(const QString& canal, const QString& evento, const Json& data)
{
    // The event's data travels as JSON text, not as a nested object.
    const Json m{{"event", evento.toStdString()}, {"channel", canal.toStdString()}, {"data", data.dump()}};
    int enviados = 0;
    for (auto it = _conexiones.cbegin(); it != _conexiones.cend(); ++it)
        if (it->canales.contains(canal)) {
            _enviar(it.key(), m);
            ++enviados;
        }
    return enviados;
}

int ServidorRealtime::cortarConexiones()
{
    // Works on a copy of the keys, since abort() can emit disconnected, whose handler removes
    // entries from _conexiones. The count also comes from the copy.
    const auto sockets = _conexiones.keys();
    for (QWebSocket* s : sockets)
        s->abort();
    return int(sockets.size());
}
