#pragma once

#include "core/network/api_client.h"
#include "core/network/json.h"

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QTcpServer>
#include <QPointer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <functional>

// What the fake server received.
struct RecordedRequest {
    QByteArray method;
    QString path;      // as sent, still percent-encoded, without the "/api" prefix
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    Json json() const { return body.isEmpty() ? Json() : json::parse(body); }
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

// One scripted answer.
struct FakeAnswer {
    enum class Kind { reply, close, stall };
    Kind kind = Kind::reply;
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers; // besides Content-Type and Content-Length

    static FakeAnswer json(int status, const Json& body);
    static FakeAnswer json(const Json& body) { return json(200, body); }
    static FakeAnswer raw(int status, QByteArray body, QByteArray contentType);
    // A redirect to `location` (a path of this server or any address), with a small HTML page.
    static FakeAnswer redirect(int status, const QByteArray& location);
    static FakeAnswer closeConnection() { return {Kind::close, 0, {}, {}, {}}; }
    static FakeAnswer stall() { return {Kind::stall, 0, {}, {}, {}}; }
};

// An HTTP server on 127.0.0.1 (random port) that plays the shop's API in tests: scripted
// answers per method and path, every request recorded, and answers of any status, of any
// body, or none at all.
class FakeApiServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeAnswer(const RecordedRequest&)>;

    FakeApiServer();
    ~FakeApiServer() override;

    // Base URL of the API, including a path prefix like the real one.
    QUrl baseUrl() const;
    // Client settings pointing here, with short time-outs so no test waits long.
    ApiClientSettings clientSettings(int connectMs = 2000, int receiveMs = 2000) const;

    // Every request to method+path gets this answer (path without the "/api" prefix, as sent).
    void on(const QByteArray& method, const QString& path, FakeAnswer answer);
    void on(const QByteArray& method, const QString& path, Handler handler);
    // Successive requests get these answers in turn; the last one repeats.
    void onSequence(const QByteArray& method, const QString& path, QList<FakeAnswer> answers);
    // Used when no route matches; by default 404 {"message": "No encontrado"}.
    void setFallback(Handler handler) { _fallback = std::move(handler); }
    // Stops reading a request body for `ms` once its headers are in, as a slow link would: a
    // large upload stalls on the sender's side meanwhile. 0 reads at once. With `everyBytes`, it
    // stops again after each such piece of the body, as a link that keeps stalling would.
    void holdBodies(int ms, qint64 everyBytes = 0)
    {
        _holdBodiesMs = ms;
        _holdEveryBytes = everyBytes;
    }
    // While true, answers are kept instead of sent; releaseAnswers() sends the kept ones, so a test
    // decides in which order the answers of overlapping requests arrive; `newestFirst` sends the
    // answer of the last request received first.
    void holdAnswers(bool hold) { _holdAnswers = hold; }
    void releaseAnswers(bool newestFirst = false);
    // Closes the connections of the stalled requests: the client gets no answer, as when its
    // time-out gives up on them.
    void dropStalled();

    QList<RecordedRequest> requests;
    QList<RecordedRequest> requestsTo(const QByteArray& method, const QString& path) const;
    int count(const QByteArray& method, const QString& path) const { return int(requestsTo(method, path).size()); }

signals:
    void requestReceived(const RecordedRequest& request);

private:
    void onConnection();
    void process(QTcpSocket* socket);

    QTcpServer _server;
    QHash<QByteArray, Handler> _routes;
    Handler _fallback;
    QList<QPointer<QTcpSocket>> _stalled;
    int _holdBodiesMs = 0;
    qint64 _holdEveryBytes = 0;
    bool _holdAnswers = false;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> _heldAnswers;
};

// Data-driven tests list answers in their tables.
Q_DECLARE_METATYPE(FakeAnswer)
