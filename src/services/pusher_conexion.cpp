/*
 * Drives one WebSocket connection through its states, with every loss ending in _perdida. _abrir
 * opens a fresh socket and _mensaje reads the handshake, keeps the socket id and announces the
 * connection. The owner then calls suscribir, which asks the API for a signature over HTTP;
 * _autorizado sends it back through the socket. Two timers watch for silence, one before a ping
 * and one for its answer. _perdida only reports, so a new try starts when the owner calls
 * reconectar, while desconectar is final.
 */
#include "services/pusher_conexion.h"

#include "core/network/json.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QWebSocket>

namespace {
// The server announces its own activity timeout; a silly value must not ping in a loop.
constexpr int kActividadMinimaS = 1;
constexpr int kActividadMaximaS = 120;
constexpr int kActividadPorDefectoS = 120;
constexpr std::chrono::milliseconds kEsperaDeAutorizacion{15000};

QByteArray mensaje(const char* evento, Json data)
{
    Json m = Json::object();
    m["event"] = evento;
    m["data"] = std::move(data);
    return json::dump(m);
}
} // namespace

PusherConexion::PusherConexion(Opciones opciones, QObject* parent)
    : QObject(parent), _opciones(std::move(opciones)), _nam(new QNetworkAccessManager(this))
{
    _actividad.setSingleShot(true);
    _pong.setSingleShot(true);
    _espera.setSingleShot(true);
    // Silence for the whole activity interval sends one ping and starts the wait for its answer.
    // The timer is single-shot, so no second ping goes out until something restarts it.
    connect(&_actividad, &QTimer::timeout, this, [this] {
        _enviar(mensaje("pusher:ping", Json::object()));
        _pong.start(_opciones.esperaDelPong);
    });
    connect(&_pong, &QTimer::timeout, this, [this] { _perdida(QStringLiteral("el servidor no respondió al ping")); });
    connect(&_espera, &QTimer::timeout, this, &PusherConexion::_abrir);
}

PusherConexion::~PusherConexion()
{
    desconectar();
}

void PusherConexion::conectar()
{
    // Works once per object: after the first call the state has left inactiva, and later attempts
    // go through reconectar.
    if (_estado != Estado::inactiva)
        return;
    _primerIntento = true;
    _abrir();
}

void PusherConexion::_abrir()
{
    if (_estado == Estado::cerrada)
        return;
    _soltarSocket();
    _estado = Estado::conectando;
    _socketId.clear();
    _socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest);
    connect(_socket, &QWebSocket::textMessageReceived, this, &PusherConexion::_mensaje);
    connect(_socket, &QWebSocket::disconnected, this, [this] {
        // UnknownSocketError is also what a socket holds when nothing failed, so an ordinary close
        // gets the fixed text instead of a misleading error string.
        _perdida(_socket && _socket->error() != QAbstractSocket::UnknownSocketError ? _socket->errorString()
                                                                                    : QStringLiteral("conexión cerrada"));
    });
    connect(_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this](QAbstractSocket::SocketError) {
        _perdida(_socket ? _socket->errorString() : QString());
    });
    _socket->open(_opciones.direccion);
}

void PusherConexion::_soltarSocket()
{
    _actividad.stop();
    _pong.stop();
    if (_autorizacion)
        _autorizacion->abort();
    if (!_socket)
        return;
    // It may be emitting right now: silence it and let the loop delete it.
    QWebSocket* viejo = std::exchange(_socket, nullptr);
    // abort() can emit disconnected at once. Cutting the connections first keeps the old socket's
    // end from reaching _perdida and being taken for a loss of the next connection.
    viejo->disconnect(this);
    viejo->abort();
    viejo->deleteLater();
}

void PusherConexion::reconectar()
{
    if (_estado == Estado::cerrada || _estado == Estado::inactiva)
        return;
    _soltarSocket();
    _estado = Estado::esperando;
    // Starting a running timer restarts it, so repeated calls leave a single pending attempt,
    // counted from the last call.
    _espera.start(_opciones.reconexion);
}

void PusherConexion::desconectar()
{
    if (_estado == Estado::cerrada)
        return;
    // A connection that is up says goodbye; a half-open one is just dropped.
    const bool abierta = _estado == Estado::conectada;
    // The state changes before the teardown: aborting a pending authorisation can finish it at
    // once, and _autorizado must then find the connection closed and report nothing.
    _estado = Estado::cerrada;
    _espera.stop();
    if (_socket && abierta) {
        _socket->disconnect(this);
        _socket->close();
    }
    _soltarSocket();
    // Closing during the first attempt still ends it, so whoever waits for intentoTerminado is
    // released.
    _terminarPrimerIntento();
}

void PusherConexion::_terminarPrimerIntento()
{
    // The flag is cleared before the signal goes out, so success, loss and closing can all call
    // this and the signal is emitted once.
    if (!std::exchange(_primerIntento, false))
        return;
    emit intentoTerminado();
}

void PusherConexion::_perdida(const QString& motivo)
{
    if (_estado != Estado::conectando && _estado != Estado::conectada)
        return; // already being handled, or closed on purpose
    // A failing socket may report both error and disconnected. Leaving the active states here
    // makes the second report return at the check above, so one loss gives one errorDeConexion.
    _estado = Estado::esperando;
    _actividad.stop();
    _pong.stop();
    _terminarPrimerIntento();
    emit errorDeConexion(motivo.isEmpty() ? QStringLiteral("conexión perdida") : motivo);
}

void PusherConexion::_enviar(const QByteArray& texto)
{
    if (_socket)
        _socket->sendTextMessage(QString::fromUtf8(texto));
}

void PusherConexion::_mensaje(const QString& texto)
{
    Json m;
    try {
        m = json::parse(texto.toUtf8());
    } catch (const FormatoError&) {
        return;
    }
    if (!m.is_object() || !m.contains("event") || !m["event"].is_string())
        return;
    // Any message shows the connection alive.
    if (_estado == Estado::conectada && !_pong.isActive())
        _actividad.start();
    // While a ping is unanswered, the check above leaves the activity timer alone; the wait ends
    // with pusher:pong, a loss or a teardown.
    const std::string nombre = m["event"].get<std::string>();
    const Json data = m.value("data", Json());
    // Protocol messages carry their data as JSON text; accept an object too.
    Json datos = data;
    if (data.is_string()) {
        try {
            datos = json::parse(QByteArray::fromStdString(data.get<std::string>()));
        } catch (const FormatoError&) {
            datos = Json();
        }
    }
    const QString canal = m.contains("channel") && m["channel"].is_string() ? json::str(m["channel"]) : QString();

    if (nombre == "pusher:connection_established") {
        // A handshake counts only while connecting, so a repeated one cannot replace the socket id
        // of a running connection.
        if (_estado != Estado::conectando || !datos.is_object() || !datos.contains("socket_id") || !datos["socket_id"].is_string())
            return;
        _socketId = json::str(datos["socket_id"]);
        qint64 actividad = kActividadPorDefectoS;
        if (datos.contains("activity_timeout") && datos["activity_timeout"].is_number())
            actividad = std::clamp<qint64>(datos["activity_timeout"].get<qint64>(), kActividadMinimaS, kActividadMaximaS);
        // The shorter of the server's clamped value and our own limit wins. With the default limit
        // of 120000 ms, an announced 30 gives 30000 ms, 0 is raised to 1000 ms and 500 is cut to
        // 120000 ms.
        _actividad.setInterval(std::min(std::chrono::milliseconds(actividad * 1000), _opciones.actividadMaxima));
        // The state and socket id must be in place before establecida is emitted, because its
        // handler may call suscribir directly, which returns without doing anything if either is
        // missing.
        _estado = Estado::conectada;
        _actividad.start();
        _terminarPrimerIntento();
        emit establecida();
    } else if (nombre == "pusher:ping") {
        _enviar(mensaje("pusher:pong", Json::object()));
    } else if (nombre == "pusher:pong") {
        _pong.stop();
        _actividad.start();
    } else if (nombre == "pusher:error") {
        qDebug().noquote() << "ReverbClient: error del servidor:" << QString::fromUtf8(json::dump(datos));
        // 4009: the connection may not join the channel (a bad signature).
        if (datos.is_object() && datos.value("code", Json()) == 4009)
            emit suscripcion(false);
    } else if (nombre == "pusher_internal:subscription_succeeded") {
        if (canal == _opciones.canal)
            emit suscripcion(true);
    } else if (!canal.isEmpty() && nombre.rfind("pusher", 0) != 0) {
        // The prefix test above keeps out both "pusher:" and "pusher_internal:" names. Text data
        // is passed on as received, even if it did not parse, so the receiver must handle bad
        // JSON. The channel is passed along unchecked for the receiver to compare.
        emit evento(QString::fromStdString(nombre), canal, data.is_string() ? QByteArray::fromStdString(data.get<std::string>())
                                                                              : json::dump(data));
    }
}

void PusherConexion::suscribir()
{
    if (_estado != Estado::conectada || _socketId.isEmpty())
        return;
    if (_autorizacion)
        _autorizacion->abort();
    QNetworkRequest pedido(_opciones.autorizacion);
    pedido.setRawHeader("Authorization", "Bearer " + _opciones.token.toUtf8());
    pedido.setRawHeader("Accept", "application/json");
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    pedido.setTransferTimeout(int(kEsperaDeAutorizacion.count()));
    // It carries the user's token: an answer that points elsewhere is a refusal, never followed.
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QUrlQuery cuerpo;
    // Values are encoded beforehand because QUrlQuery leaves a plus sign as it is, and a form
    // decoder would read it as a space.
    cuerpo.addQueryItem(QStringLiteral("socket_id"), QString::fromUtf8(QUrl::toPercentEncoding(_socketId)));
    cuerpo.addQueryItem(QStringLiteral("channel_name"), QString::fromUtf8(QUrl::toPercentEncoding(_opciones.canal)));
    QNetworkReply* reply = _nam->post(pedido, cuerpo.query(QUrl::FullyEncoded).toUtf8());
    _autorizacion = reply;
    // The id is captured by value so that the answer can be matched to the connection that asked
    // for it.
    const QString socketId = _socketId;
    connect(reply, &QNetworkReply::finished, this, [this, reply, socketId] { _autorizado(reply, socketId); });
}

void PusherConexion::_autorizado(QNetworkReply* reply, const QString& socketId)
{
    // Deletion is deferred because this runs inside the reply's own finished signal, and it comes
    // first so that every return below is covered.
    reply->deleteLater();
    // An answer for an earlier connection (or one dropped meanwhile) is of no use.
    if (_autorizacion != reply || _estado != Estado::conectada || socketId != _socketId)
        return;
    _autorizacion.clear();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    std::optional<QString> firma;
    // With redirects not followed, a 302 arrives without a network error, so the status test is
    // what turns it into a refusal.
    if (reply->error() == QNetworkReply::NoError && status == 200) {
        try {
            const Json j = json::parse(reply->readAll());
            if (j.is_object() && j.contains("auth") && j["auth"].is_string())
                firma = json::str(j["auth"]);
        } catch (const FormatoError&) {
        }
    }
    if (!firma) {
        qDebug().noquote() << "ReverbClient: autorización del canal rechazada:"
                           << (status ? QString::number(status) : reply->errorString());
        emit suscripcion(false);
        return;
    }
    Json data = Json::object();
    data["auth"] = json::of(*firma);
    data["channel"] = json::of(_opciones.canal);
    // Sending is not yet success: suscripcion(true) waits for the server's subscription_succeeded
    // message.
    _enviar(mensaje("pusher:subscribe", std::move(data)));
}
