/*
 * Listens on the loopback address for the browser's return from sign-in and passes the outcome to
 * one of three callbacks. Each connection's bytes are gathered until the request head is complete,
 * then split into query and headers and judged by _handleRequest. A result counts only between
 * esperarResultado and the deadline kept in _esperaHasta, and taking one clears that deadline. The
 * page is written before the callback runs, and solicitudAtendida follows the callback.
 */
#include "services/deep_link_service.h"

#include "core/network/json.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QPointer>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <variant>

Q_LOGGING_CATEGORY(lcDeepLink, "ordavio.deeplink")

namespace {

// A request head larger than this is not a browser coming back from sign-in.
constexpr qsizetype kMaxHead = 16 * 1024;
// Used twice per connection: for receiving the whole request head, and then for the browser to
// take the page.
constexpr int kMaxEsperaMs = 10000;

// This struct and the next two are the results a request can bring. The variant starts as
// std::monostate, which means that no callback is to run.
struct EntregaToken {
    QString token;
};
struct EntregaEleccion {
    QString ticket;
    QList<TenantOption> tenants;
};
struct EntregaError {
    QString mensaje;
};
using Entrega = std::variant<std::monostate, EntregaToken, EntregaEleccion, EntregaError>;

// Query text as browsers send it: "+" is a blank, the rest percent-encoded. The first
// occurrence of a key wins.
QHash<QString, QString> parseQuery(const QByteArray& query)
{
    QHash<QString, QString> out;
    for (const QByteArray& pair : query.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        // Only the first "=" separates, so "a=b=c" gives key "a" and value "b=c". A pair without
        // "=" is kept with an empty value, so its key still counts as present.
        QByteArray key = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // Blanks are restored before percent-decoding, so an encoded plus survives: "a+b%2Bc"
        // becomes "a b+c".
        key.replace('+', ' ');
        value.replace('+', ' ');
        const QString k = QUrl::fromPercentEncoding(key);
        if (!out.contains(k))
            out.insert(k, QUrl::fromPercentEncoding(value));
    }
    return out;
}

// Strict decoding of the offered businesses; throws on any fault instead of keeping a part.
QList<TenantOption> decodeTenants(const QString& base64)
{
    // Decoding stops at a character outside the standard alphabet. parseQuery has already turned a
    // bare "+" into a blank, so a plus sign of the Base64 text has to arrive as "%2B".
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::Base64Encoding
                                                                               | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || base64.isEmpty())
        throw FormatoError(QStringLiteral("\"tenants\" no es Base64 válido."));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode returns a proxy, and its conversion to QString does the work. Keep the explicit type:
    // with auto, hasError would be asked before anything had been decoded.
    const QString text = utf8.decode(*decoded);
    if (utf8.hasError())
        throw FormatoError(QStringLiteral("\"tenants\" no es UTF-8 válido."));
    const Json list = json::parse(text.toUtf8());
    if (!list.is_array())
        throw FormatoError(QStringLiteral("\"tenants\" debería ser una lista."));
    QList<TenantOption> tenants;
    for (const Json& t : list)
        tenants.append(TenantOption::fromJson(t));
    return tenants;
}

// Browsers that tell how a request was made: only a top-level navigation counts (the API's
// redirect), not a fetch, an image or a frame of some other page.
bool esNavegacion(const QHash<QByteArray, QByteArray>& headers)
{
    // A missing header does not refuse the request; only a present one with another value does,
    // such as "cors". The lookup relies on _onConnection storing the names in lower case.
    const auto mode = headers.find("sec-fetch-mode");
    if (mode != headers.end() && mode->trimmed().toLower() != "navigate")
        return false;
    const auto dest = headers.find("sec-fetch-dest");
    if (dest != headers.end() && dest->trimmed().toLower() != "document")
        return false;
    return true;
}

} // namespace

// An empty clock is replaced by the steady one, so _reloj can be called without a check, and by
// default a change of the system time does not move the deadline.
DeepLinkService::DeepLinkService(quint16 port, Reloj reloj, QObject* parent)
    : QObject(parent), _port(port), _reloj(reloj ? std::move(reloj) : Reloj([] { return std::chrono::steady_clock::now(); }))
{
}

DeepLinkService::~DeepLinkService() = default;

QCoro::Task<void> DeepLinkService::initialize()
{
    // A second call keeps the running listener. After a failed bind _server is still null, so a
    // later call tries again.
    if (_server)
        co_return;
    auto server = std::make_unique<QTcpServer>();
    if (!server->listen(QHostAddress::LocalHost, _port)) {
        qCWarning(lcDeepLink) << "No se pudo escuchar en 127.0.0.1:" << _port << "-" << server->errorString();
        co_return;
    }
    // The server becomes a member only once it listens; one that failed dies with the local
    // pointer.
    connect(server.get(), &QTcpServer::newConnection, this, &DeepLinkService::_onConnection);
    _server = std::move(server);
}

bool DeepLinkService::isListening() const
{
    return _server && _server->isListening();
}

quint16 DeepLinkService::port() const
{
    return isListening() ? _server->serverPort() : 0;
}

void DeepLinkService::esperarResultado()
{
    // Calling this again starts the full term anew. With the ten minutes of kVigencia, a wait
    // begun at 12:00 holds until just before 12:10.
    _esperaHasta = _reloj() + kVigencia;
}

void DeepLinkService::dejarDeEsperar()
{
    _esperaHasta.reset();
}

bool DeepLinkService::esperando() const
{
    // A deadline that has passed may stay stored; the comparison alone makes it count as not
    // waiting.
    return _esperaHasta && _reloj() < *_esperaHasta;
}

QString DeepLinkService::mensajeDeError(const std::optional<QString>& code)
{
    // An empty optional equals none of these codes, so it falls through to the generic message.
    if (code == QStringLiteral("not_authorized"))
        return QStringLiteral("No encontramos un negocio con esa cuenta de Google. Registrá tu negocio primero.");
    if (code == QStringLiteral("auth_failed"))
        return QStringLiteral("Google no pudo confirmar tu cuenta. Probá de nuevo.");
    if (code == QStringLiteral("invalid_state"))
        return QStringLiteral("El ingreso con Google venció. Probá de nuevo.");
    return QStringLiteral("Ocurrió un error inesperado. Probá de nuevo.");
}

QByteArray DeepLinkService::_buildHtml(const std::optional<QString>& code, bool done)
{
    // When done is true the code is not looked at. Both texts enter through one arg call, so a
    // "%2" inside the first would not be taken for a placeholder.
    const QString titulo = done ? QStringLiteral("Listo") : QStringLiteral("No se pudo ingresar");
    const QString texto = done ? QStringLiteral("Podés cerrar esta ventana y volver a la app.") : mensajeDeError(code);
    // Both texts are fixed; escaping keeps it that way should one ever change.
    return QStringLiteral("<!DOCTYPE html><html lang=\"es\"><head><meta charset=\"utf-8\"><title>Ordavio</title></head>"
                          "<body style=\"background:#141A33;color:#fff;font-family:sans-serif;display:flex;"
                          "align-items:center;justify-content:center;height:100vh;flex-direction:column;gap:12px;"
                          "text-align:center\"><h2>%1</h2><p>%2</p></body></html>")
        .arg(titulo.toHtmlEscaped(), texto.toHtmlEscaped())
        .toUtf8();
}

void DeepLinkService::_onConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied here.
    while (QTcpSocket* socket = _server->nextPendingConnection()) {
        // The head may arrive in several pieces. Both values are shared with the lambda so that
        // they last from one readyRead to the next and go away with the connection.
        auto buffer = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        // The timer belongs to the socket and is not restarted by new data, so the ten seconds
        // cover the whole head and not the pause between pieces.
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, &QTcpSocket::abort);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, answered, idle] {
            if (*answered)
                return; // one request per connection
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) {
                if (buffer->size() > kMaxHead)
                    socket->abort();
                return;
            }
            // The head is complete, so this limit ends; _handleRequest sets its own for the
            // answer.
            idle->stop();
            *answered = true;
            // Splitting at the line feed leaves a carriage return at the end of the lines, which
            // the trimming below removes.
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            buffer->clear();
            Solicitud solicitud;
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            // "GET /?token=abc HTTP/1.1" has three parts, and its target yields the query
            // "token=abc". With another number of parts the query stays empty, and the request is
            // answered without a result.
            if (requestLine.size() == 3) {
                QByteArray target = requestLine[1];
                // The fragment is cut first, so a "?" inside it is not mistaken for the start of
                // the query.
                const qsizetype hash = target.indexOf('#');
                if (hash >= 0)
                    target.truncate(hash);
                const qsizetype question = target.indexOf('?');
                if (question >= 0)
                    solicitud.query = parseQuery(target.mid(question + 1));
            }
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                // Cutting at the first colon keeps later ones in the value, as in "Host:
                // localhost:8888". Lines without a name are skipped, and a repeated name keeps its
                // last value.
                if (colon > 0)
                    solicitud.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            _handleRequest(socket, solicitud);
        });
        idle->start(kMaxEsperaMs);
    }
}

void DeepLinkService::_handleRequest(QTcpSocket* socket, const Solicitud& solicitud)
{
    // Tells an absent parameter from an empty one: "?token=" gives a present, empty text.
    auto param = [&](const char* key) -> std::optional<QString> {
        const auto it = solicitud.query.find(QString::fromLatin1(key));
        return it == solicitud.query.end() ? std::nullopt : std::optional<QString>(*it);
    };
    const auto token = param("token");
    const auto error = param("error");
    const auto seleccion = param("requires_tenant_selection");
    const auto ticket = param("ticket");
    const auto tenants = param("tenants");

    const bool eleccion = seleccion == QStringLiteral("1");
    const bool traeResultado = token || error || eleccion;
    // Only the one result of a sign-in this application started, while it is still fresh.
    const bool aceptado = traeResultado && esperando() && esNavegacion(solicitud.headers);
    // The wait ends before the result is read or answered, so a second request arriving meanwhile
    // is already turned away.
    if (aceptado)
        dejarDeEsperar();
    else if (traeResultado)
        qCWarning(lcDeepLink) << "Resultado de ingreso con Google no solicitado: descartado.";

    Entrega entrega;
    if (aceptado) {
        // A complete business choice goes before a token, and a token before an error, should a
        // request bring more than one.
        if (eleccion && ticket && tenants) {
            try {
                entrega = EntregaEleccion{*ticket, decodeTenants(*tenants)};
            } catch (const std::exception& e) {
                qCWarning(lcDeepLink) << "Elección de negocio inválida:" << e.what();
            }
        } else if (token) {
            entrega = EntregaToken{*token};
        } else if (error) {
            entrega = EntregaError{mensajeDeError(error)};
        }
    }

    const bool done = aceptado && (token || eleccion);
    // A request that was not accepted is answered with the generic failure page, whatever error
    // code it carried.
    const QByteArray page = _buildHtml(aceptado ? error : std::nullopt, done);
    // The length counts bytes, as HTTP requires; the page is already UTF-8 here, so accented
    // letters count as two.
    QByteArray response = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(page.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + page;

    // The browser gets its page first; the result is handed over once the connection is closed.
    auto handed = std::make_shared<bool>(false);
    // A callback may destroy the service, so the guarded pointer is tested on entry and again
    // before the signal is emitted.
    QPointer<DeepLinkService> self(this);
    auto handOver = [self, handed, entrega] {
        if (*handed || !self)
            return;
        *handed = true;
        // An exception must not travel out of a slot into Qt's event loop, so a failing callback
        // is logged and the signal is still emitted.
        try {
            if (const auto* t = std::get_if<EntregaToken>(&entrega)) {
                if (self->onToken)
                    self->onToken(t->token);
            } else if (const auto* c = std::get_if<EntregaEleccion>(&entrega)) {
                if (self->onTenantSelection)
                    self->onTenantSelection(c->ticket, c->tenants);
            } else if (const auto* e = std::get_if<EntregaError>(&entrega)) {
                if (self->onError)
                    self->onError(e->mensaje);
            }
        } catch (const std::exception& e) {
            qCWarning(lcDeepLink) << "Falló la entrega del ingreso con Google:" << e.what();
        } catch (...) {
            qCWarning(lcDeepLink) << "Falló la entrega del ingreso con Google.";
        }
        if (self)
            emit self->solicitudAtendida();
    };
    // Connected before writing and closing, because the disconnection could otherwise come before
    // anyone listens for it.
    connect(socket, &QTcpSocket::disconnected, this, handOver);
    // A browser that does not finish taking the page is cut off. The abort also ends in
    // disconnected, so the result is still handed over.
    QTimer::singleShot(kMaxEsperaMs, socket, &QTcpSocket::abort);
    socket->write(response);
    socket->disconnectFromHost();
    // A socket that was already closed may not signal again, so the hand-over is queued here. If
    // the signal did come, the handed flag turns this second call into nothing.
    if (socket->state() == QAbstractSocket::UnconnectedState)
        QTimer::singleShot(0, this, handOver);
}
