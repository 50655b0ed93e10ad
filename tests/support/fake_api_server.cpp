/*
 * Listens on a loopback port and answers HTTP requests from a table of handlers keyed by method
 * and path. Bytes from each socket go through process(), which cuts them into requests, records
 * each one, asks the handler for an answer, and then writes it, keeps it, drops the connection or
 * leaves it silent. Unfinished input and the state of a slowed upload are stored as properties on
 * the socket, so connections do not mix. Kept answers and silent sockets wait in lists until
 * releaseAnswers() or dropStalled() empties them. Routes can be replaced between requests, as the
 * lookup happens when a request is complete.
 */
#include "support/fake_api_server.h"

#include <algorithm>

#include <QTcpSocket>
#include <QTimer>
#include <utility>

namespace {
const QString kPrefix = QStringLiteral("/api");

// The path must be written as the client sends it, percent-encoding included, because the lookup
// compares the text exactly.
QByteArray key(const QByteArray& method, const QString& path)
{
    return method + ' ' + path.toUtf8();
}

// A status not listed here, such as 403, still gets a valid status line with a generic phrase.
QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}
} // namespace

FakeAnswer FakeAnswer::json(int status, const Json& body)
{
    return {Kind::reply, status, json::dump(body), "application/json", {}};
}

FakeAnswer FakeAnswer::raw(int status, QByteArray body, QByteArray contentType)
{
    return {Kind::reply, status, std::move(body), std::move(contentType), {}};
}

FakeAnswer FakeAnswer::redirect(int status, const QByteArray& location)
{
    return {Kind::reply, status, "<a href=\"" + location + "\">Redirecting</a>", "text/html", {{"Location", location}}};
}

FakeApiServer::FakeApiServer()
{
    _fallback = [](const RecordedRequest&) { return FakeAnswer::json(404, Json{{"message", "No encontrado"}}); };
    connect(&_server, &QTcpServer::newConnection, this, &FakeApiServer::onConnection);
    // Port 0 lets the system choose a free port, so servers in parallel test runs do not collide.
    if (!_server.listen(QHostAddress::LocalHost, 0))
        qFatal("FakeApiServer: no pude escuchar en 127.0.0.1");
}

FakeApiServer::~FakeApiServer()
{
    for (const auto& s : _stalled)
        if (s)
            s->abort();
}

QUrl FakeApiServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(_server.serverPort()).arg(kPrefix));
}

ApiClientSettings FakeApiServer::clientSettings(int connectMs, int receiveMs) const
{
    ApiClientSettings s;
    s.baseUrl = baseUrl();
    s.connectTimeout = std::chrono::milliseconds(connectMs);
    s.receiveTimeout = std::chrono::milliseconds(receiveMs);
    return s;
}

void FakeApiServer::on(const QByteArray& method, const QString& path, FakeAnswer answer)
{
    _routes.insert(key(method, path), [answer](const RecordedRequest&) { return answer; });
}

void FakeApiServer::on(const QByteArray& method, const QString& path, Handler handler)
{
    _routes.insert(key(method, path), std::move(handler));
}

void FakeApiServer::onSequence(const QByteArray& method, const QString& path, QList<FakeAnswer> answers)
{
    // The handler is copied on each lookup, so the queue is shared: a copy holding its own list
    // would start over each time. With answers A and B, the first request takes A, and B then
    // stays as the last element and repeats. The list needs at least one answer.
    auto queue = std::make_shared<QList<FakeAnswer>>(std::move(answers));
    _routes.insert(key(method, path), [queue](const RecordedRequest&) {
        return queue->size() > 1 ? queue->takeFirst() : queue->first();
    });
}

QList<RecordedRequest> FakeApiServer::requestsTo(const QByteArray& method, const QString& path) const
{
    QList<RecordedRequest> out;
    for (const auto& r : requests)
        if (r.method == method && r.path == path)
            out.append(r);
    return out;
}

void FakeApiServer::onConnection()
{
    // One signal may stand for several waiting connections, so the queue is drained.
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        socket->setParent(this);
        if (_holdBodiesMs > 0)
            socket->setReadBufferSize(64 * 1024); // while a body is held, Qt leaves the rest in the socket
        if (_holdEveryBytes > 0) // a fixed window: what the client has written is what it sees go
            socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 256 * 1024);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { process(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void FakeApiServer::process(QTcpSocket* socket)
{
    // During a pause new data stays in the socket; the timer below calls process() again to pick
    // it up.
    if (socket->property("holding").toBool())
        return;
    // Requests may arrive in pieces and back to back on one kept-alive connection. The stored
    // piece is taken out first so that a large body grows in place instead of being copied.
    QByteArray buffer = socket->property("buffer").toByteArray();
    socket->setProperty("buffer", QVariant());
    buffer += socket->readAll();
    for (;;) {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            break;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        RecordedRequest req;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        req.method = first.value(0);
        const QByteArray target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            // Trimming also removes the carriage return left by splitting at the newline. A
            // repeated header keeps its last value.
            if (colon > 0)
                req.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const int length = req.headers.value("content-length", "0").toInt();
        // With the blank line at offset 100 and a length of 50, the request is complete at 154
        // bytes. A body that arrives whole with its headers is therefore never held.
        if (buffer.size() < headerEnd + 4 + length) {
            // If the last stop was at 70,000 bytes and the piece is 1,000,000, the next stop comes
            // once 1,070,000 are buffered.
            const bool otraVez = _holdEveryBytes > 0 && buffer.size() >= socket->property("heldAt").toLongLong() + _holdEveryBytes;
            if (_holdBodiesMs > 0 && (!socket->property("held").toBool() || otraVez)) {
                socket->setProperty("held", true);
                socket->setProperty("heldAt", qint64(buffer.size()));
                socket->setProperty("holding", true);
                socket->setReadBufferSize(64 * 1024);
                // The socket is the timer's context, so the callback is dropped if the connection
                // is deleted first. The holding flag must be cleared before process(), which would
                // otherwise return at once.
                QTimer::singleShot(_holdBodiesMs, socket, [this, socket] {
                    socket->setProperty("holding", false);
                    // Unbounded, or when it stops again, small enough not to run far past the next stop.
                    socket->setReadBufferSize(_holdEveryBytes / 2);
                    process(socket);
                });
            }
            break;
        }
        req.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        // Resets the pause so that the next request on this connection is held in its turn.
        if (socket->property("held").toBool()) {
            socket->setProperty("held", false);
            socket->setReadBufferSize(64 * 1024);
        }

        const int q = target.indexOf('?');
        QString path = QString::fromUtf8(q < 0 ? target : target.left(q));
        if (q >= 0)
            req.query = QUrlQuery(QString::fromUtf8(target.mid(q + 1)));
        if (path.startsWith(kPrefix))
            path = path.mid(kPrefix.size());
        req.path = path;
        // Recorded before the handler runs, so requests that are closed, stalled or held count
        // too.
        requests.append(req);
        emit requestReceived(req);

        // A copy, so a handler may replace its own route while it runs.
        const Handler handler = _routes.value(key(req.method, req.path), _fallback);
        const FakeAnswer answer = handler(req);
        if (answer.kind == FakeAnswer::Kind::close) {
            socket->abort();
            return;
        }
        if (answer.kind == FakeAnswer::Kind::stall) {
            _stalled.append(socket);
            socket->setProperty("buffer", QByteArray());
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonFor(answer.status) + "\r\n";
        if (!answer.contentType.isEmpty())
            out += "Content-Type: " + answer.contentType + "\r\n";
        for (const auto& [name, value] : answer.headers)
            out += name + ": " + value + "\r\n";
        // The length tells the client where the body ends, since the connection stays open.
        out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n" + answer.body;
        if (_holdAnswers)
            _heldAnswers.append({QPointer<QTcpSocket>(socket), out});
        else
            socket->write(out);
    }
    // What is left, possibly part of the next request, waits for more data.
    socket->setProperty("buffer", buffer);
}

void FakeApiServer::releaseAnswers(bool newestFirst)
{
    // The list is emptied first, so a second call cannot send an answer twice. Sockets deleted
    // meanwhile are skipped.
    auto held = std::exchange(_heldAnswers, {});
    if (newestFirst)
        std::reverse(held.begin(), held.end());
    for (const auto& [socket, out] : held)
        if (socket)
            socket->write(out);
}

void FakeApiServer::dropStalled()
{
    const auto stalled = std::exchange(_stalled, {});
    for (const auto& socket : stalled)
        if (socket)
            socket->abort();
}
