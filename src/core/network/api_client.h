#pragma once

#include "core/network/request_error.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct ApiClientSettings {
    QUrl baseUrl;
    std::chrono::milliseconds connectTimeout{8000};
    // The longest stillness once the request starts going out: no piece of the body sent and no
    // piece of the answer received. A long upload is fine while it moves.
    std::chrono::milliseconds receiveTimeout{15000};

    // The built-in base URL, or ORDAVIO_API_URL when set.
    static ApiClientSettings defaults();
};

// A multipart form body: text fields and files.
struct MultipartForm {
    struct Field {
        QString name;
        QString value;
    };
    struct File {
        QString name;
        QString fileName;
        QString contentType;
        QByteArray content;
    };
    QList<Field> fields;
    QList<File> files;
};

using QueryParams = QList<QPair<QString, QString>>;

// The one HTTP client of the shop's API. Never retries; every failure is a RequestError
// (or a FormatoError when a 2xx answer that claims to be JSON is not).
class ApiClient {
public:
    // Answers from this size on are decoded on a worker thread, so the screen keeps moving; a
    // smaller one is decoded in less time than the trip there and back takes.
    static constexpr qsizetype kRespuestaGrande = 64 * 1024;

    explicit ApiClient(ApiClientSettings settings = ApiClientSettings::defaults());
    ~ApiClient();

    // With `rawBytes` a 2xx answer is kept as bytes only, never decoded; an error answer still is.
    QCoro::Task<ApiResponse> get(const QString& path, const QueryParams& query = {}, bool rawBytes = false);
    QCoro::Task<ApiResponse> post(const QString& path, std::optional<Json> body = std::nullopt, bool rawBytes = false);
    QCoro::Task<ApiResponse> post(const QString& path, const MultipartForm& form);
    QCoro::Task<ApiResponse> put(const QString& path, const Json& body);
    QCoro::Task<ApiResponse> del(const QString& path, std::optional<Json> body = std::nullopt);

    // Sets "Authorization: Bearer <token>", or removes it with none.
    void setToken(const std::optional<QString>& token);
    // Whether requests carry a bearer token (someone is signed in).
    bool hasToken() const;
    // Called when the server refuses the token still set (a 401 to a request that carried it): the
    // session ended on the server. A sign-in request carries no token of its own, and the answer
    // to a request of an earlier token says nothing about the current one.
    void setAlRechazarToken(std::function<void()> alRechazar) { _alRechazarToken = std::move(alRechazar); }
    // The default headers every request carries.
    QList<QPair<QByteArray, QByteArray>> defaultHeaders() const;
    const ApiClientSettings& settings() const { return _settings; }

private:
    struct Outgoing;
    QCoro::Task<ApiResponse> send(Outgoing out);
    QUrl urlFor(const QString& path, const QueryParams& query) const;

    ApiClientSettings _settings;
    std::unique_ptr<QNetworkAccessManager> _nam;
    QList<QPair<QByteArray, QByteArray>> _headers;
    std::function<void()> _alRechazarToken;
};
