#include "core/network/api_client.h"

#include "core/app_settings.h"
#include "core/segundo_plano.h"

#include <QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

namespace {
// A name inside a multipart header, escaped as browsers send form files: a quote or a line break
// in a user's file name would otherwise end the value or the header early.
QByteArray nombreDeParte(const QString& nombre)
{
    return nombre.toUtf8().replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
}

// The most of an answer the reply buffers before it is taken.
constexpr qint64 kTrozo = 256 * 1024;

// The pieces of a body as one.
QByteArray unir(QList<QByteArray> trozos)
{
    if (trozos.size() == 1)
        return std::move(trozos.front());
    qsizetype tamano = 0;
    for (const auto& t : trozos)
        tamano += t.size();
    QByteArray todo;
    todo.reserve(tamano);
    for (const auto& t : trozos)
        todo.append(t);
    return todo;
}

// The body as JSON when the answer says it is, else as text. JSON that does not read fails a
// success; an error answer keeps it as text, so that its status still reaches the caller.
Json decodificar(const QByteArray& bytes, bool esJson, bool ok)
{
    if (!esJson)
        return Json(QString::fromUtf8(bytes).toStdString());
    try {
        return json::parse(bytes);
    } catch (const FormatoError&) {
        if (ok)
            throw;
        return Json(bytes.toStdString());
    }
}
} // namespace

ApiClientSettings ApiClientSettings::defaults()
{
    ApiClientSettings s;
    const QByteArray env = qgetenv("ORDAVIO_API_URL");
    s.baseUrl = QUrl(QString::fromUtf8(env.isEmpty() ? QByteArray(AppSettings::apiBaseUrl) : env));
    return s;
}

struct ApiClient::Outgoing {
    QByteArray verb;
    QString path;
    QueryParams query;
    std::optional<Json> body;
    const MultipartForm* form = nullptr;
    bool rawBytes = false;
};

ApiClient::ApiClient(ApiClientSettings settings)
    : _settings(std::move(settings)), _nam(std::make_unique<QNetworkAccessManager>())
{
    _headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
    // A redirect is an answer like any other: followed, a POST would come back as the
    // success of a GET somewhere else.
    _nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ApiClient::~ApiClient() = default;

QCoro::Task<ApiResponse> ApiClient::get(const QString& path, const QueryParams& query, bool rawBytes)
{
    Outgoing out{"GET", path, query, std::nullopt, nullptr, rawBytes};
    co_return co_await send(std::move(out));
}

QCoro::Task<ApiResponse> ApiClient::post(const QString& path, std::optional<Json> body, bool rawBytes)
{
    Outgoing out{"POST", path, {}, std::move(body), nullptr, rawBytes};
    co_return co_await send(std::move(out));
}

QCoro::Task<ApiResponse> ApiClient::post(const QString& path, const MultipartForm& form)
{
    Outgoing out{"POST", path, {}, std::nullopt, &form, false};
    co_return co_await send(std::move(out));
}

QCoro::Task<ApiResponse> ApiClient::put(const QString& path, const Json& body)
{
    Outgoing out{"PUT", path, {}, body, nullptr, false};
    co_return co_await send(std::move(out));
}

QCoro::Task<ApiResponse> ApiClient::del(const QString& path, std::optional<Json> body)
{
    Outgoing out{"DELETE", path, {}, std::move(body), nullptr, false};
    co_return co_await send(std::move(out));
}

void ApiClient::setToken(const std::optional<QString>& token)
{
    _headers.removeIf([](const auto& h) { return h.first == "Authorization"; });
    if (token)
        _headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + token->toUtf8()));
}

namespace {
QByteArray autorizacion(const QList<QPair<QByteArray, QByteArray>>& headers)
{
    for (const auto& [name, value] : headers)
        if (name == "Authorization")
            return value;
    return {};
}
} // namespace

bool ApiClient::hasToken() const
{
    return !autorizacion(_headers).isEmpty();
}

QList<QPair<QByteArray, QByteArray>> ApiClient::defaultHeaders() const
{
    return _headers;
}

QUrl ApiClient::urlFor(const QString& path, const QueryParams& query) const
{
    // Paths arrive already percent-encoded by ApiEndpoints; keep them byte for byte so an
    // encoded "/" stays inside its segment.
    QByteArray base = _settings.baseUrl.toEncoded();
    while (base.endsWith('/'))
        base.chop(1);
    QUrl url = QUrl::fromEncoded(base + path.toUtf8(), QUrl::StrictMode);
    if (!query.isEmpty()) {
        QUrlQuery q;
        for (const auto& [k, v] : query)
            q.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(k)), QString::fromUtf8(QUrl::toPercentEncoding(v)));
        url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return url;
}

QCoro::Task<ApiResponse> ApiClient::send(Outgoing out)
{
    QNetworkRequest request(urlFor(out.path, out.query));
    const QByteArray tokenEnviado = autorizacion(_headers);
    for (const auto& [name, value] : _headers)
        request.setRawHeader(name, value);

    QNetworkReply* reply = nullptr;
    if (out.form) {
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto& f : out.form->fields) {
            QHttpPart part;
            part.setRawHeader("Content-Disposition", "form-data; name=\"" + nombreDeParte(f.name) + '"');
            part.setBody(f.value.toUtf8());
            multi->append(part);
        }
        for (const auto& f : out.form->files) {
            QHttpPart part;
            part.setRawHeader("Content-Disposition", "form-data; name=\"" + nombreDeParte(f.name) + "\"; filename=\""
                                                         + nombreDeParte(f.fileName) + '"');
            if (!f.contentType.isEmpty())
                part.setHeader(QNetworkRequest::ContentTypeHeader, f.contentType);
            part.setBody(f.content);
            multi->append(part);
        }
        reply = _nam->post(request, multi);
        multi->setParent(reply);
    } else if (out.body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        reply = _nam->sendCustomRequest(request, out.verb, json::dump(*out.body));
    } else {
        reply = _nam->sendCustomRequest(request, out.verb);
    }

    // Two separate limits: reaching the server, then the silence of the link once the request
    // starts going out. An upload takes as long as it takes while it moves; every piece of it sent,
    // like every piece of the answer, starts the receive limit again, so a server that stops
    // reading the body ends the request like one that never answers.
    QPointer<QNetworkReply> guard(reply);
    bool timedOut = false;
    auto* connectTimer = new QTimer(reply);
    auto* receiveTimer = new QTimer(reply);
    connectTimer->setSingleShot(true);
    receiveTimer->setSingleShot(true);
    QObject::connect(connectTimer, &QTimer::timeout, reply, [&timedOut, reply] { timedOut = true; reply->abort(); });
    QObject::connect(receiveTimer, &QTimer::timeout, reply, [&timedOut, reply] { timedOut = true; reply->abort(); });
    auto startReceiving = [connectTimer, receiveTimer, this] {
        connectTimer->stop();
        receiveTimer->start(_settings.receiveTimeout);
    };
    QObject::connect(reply, &QNetworkReply::requestSent, reply, startReceiving);
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, startReceiving);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, startReceiving);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, startReceiving);
    // The body is taken piece by piece as it arrives, the reply holding at most kTrozo of it:
    // reading a large one whole would copy all of it on the GUI thread at once.
    reply->setReadBufferSize(kTrozo);
    QList<QByteArray> trozos;
    qsizetype tamano = 0;
    const auto tomar = [reply, &trozos, &tamano] {
        while (reply->bytesAvailable() > 0) {
            trozos.append(reply->read(reply->bytesAvailable()));
            tamano += trozos.last().size();
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, tomar);
    connectTimer->start(_settings.connectTimeout);

    co_await reply;
    connectTimer->stop();
    receiveTimer->stop();

    ApiResponse response;
    bool esJson = false;
    {
        // The reply goes before a large answer is decoded on a worker: by the time that ends, the
        // client and its replies may be gone, so nothing after this block touches either.
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(reply, [](QNetworkReply* r) { r->deleteLater(); });
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (timedOut || !status.isValid()) {
            const QString detail = timedOut ? QStringLiteral("tiempo de espera agotado") : reply->errorString();
            throw RequestError::noResponse(detail);
        }
        response.statusCode = status.toInt();
        response.headers = reply->rawHeaderPairs();
        tomar();
        esJson = reply->header(QNetworkRequest::ContentTypeHeader).toString().toLower().contains(QLatin1String("json"));
    }
    const bool ok = response.statusCode >= 200 && response.statusCode <= 299;
    // Only the token still in use: the answer to a request of an earlier session says nothing
    // about this one.
    if (response.statusCode == 401 && !tokenEnviado.isEmpty() && tokenEnviado == autorizacion(_headers)
        && _alRechazarToken)
        _alRechazarToken();
    // Raw bytes (a download, a replay whose answer is not read) are kept as they came; an error
    // answer is read like any other, so that the server's message reaches the user.
    const bool decodificado = (!out.rawBytes || !ok) && tamano > 0;
    if (tamano < kRespuestaGrande) {
        response.bytes = unir(std::move(trozos));
        if (decodificado)
            response.data = decodificar(response.bytes, esJson, ok);
    } else {
        auto lectura = enSegundoPlano([trozos = std::move(trozos), decodificado, esJson, ok]() mutable {
            std::pair<QByteArray, Json> cuerpo;
            cuerpo.first = unir(std::move(trozos));
            if (decodificado)
                cuerpo.second = decodificar(cuerpo.first, esJson, ok);
            return cuerpo;
        });
        std::tie(response.bytes, response.data) = co_await std::move(lectura);
    }
    if (!ok)
        throw RequestError::withResponse(std::move(response));
    co_return response;
}
