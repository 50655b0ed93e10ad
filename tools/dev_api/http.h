#pragma once

// Small helpers shared by the route handlers of the stand-in API.

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

using Json = nlohmann::ordered_json;

namespace http {

QHttpServerResponse json(const Json& body, int status = 200);
// 422 with the Laravel-style shape the client reads: a message and the first error per field.
QHttpServerResponse invalid(std::initializer_list<std::pair<const char*, QString>> errors);
QHttpServerResponse unauthenticated();
// 404 with the message the client shows.
QHttpServerResponse notFound(const char* message = "No encontrado.");
// Items to a page of a list, unless a route says otherwise.
inline constexpr int kPorPagina = 50;
// One page of a list as the API pages it: the page the query's "page" asks for (the first when it
// is absent or not a positive whole number; past the last, an empty one), with the keys the client
// reads. `item(i)` writes the i-th of the `total` items; only those of the page are written.
Json pagina(const QHttpServerRequest& request, qsizetype total, const std::function<Json(qsizetype)>& item,
            int porPagina = kPorPagina);
// The same over items already written.
Json pagina(const QHttpServerRequest& request, const Json& items, int porPagina = kPorPagina);
QHttpServerResponse html(const QString& page, int status = 200);
QHttpServerResponse redirect(const QByteArray& location);

// The JSON object of the request body, or none when it is missing or not an object.
std::optional<Json> body(const QHttpServerRequest& request);
// The content of the form part named `nombre` of a multipart body, or none.
std::optional<QByteArray> parteMultipart(const QHttpServerRequest& request, const QByteArray& nombre);
// 400: the body is not a JSON object.
QHttpServerResponse noJson();

// A handler that needs the JSON object of the body gets it; without one the answer is 400.
template <class F>
auto withBody(F handler)
{
    return [handler](const QHttpServerRequest& request) -> QHttpServerResponse {
        const auto parsed = body(request);
        if (!parsed)
            return noJson();
        return handler(request, *parsed);
    };
}
// A member that is a text, exactly as sent (passwords), or none.
std::optional<QString> raw(const Json& object, const char* key);
// The text member holds `text`, ignoring case (a search filter).
bool contains(const Json& object, const char* key, const QString& text);
// A member that is a non-empty text (trimmed), or none.
std::optional<QString> text(const Json& object, const char* key);
// A member that is a whole number, or none.
std::optional<qint64> integer(const Json& object, const char* key);
// The bearer token of the request, or empty.
QString bearer(const QHttpServerRequest& request);

inline QString str(const std::string& s) { return QString::fromStdString(s); }
inline Json of(const QString& s) { return Json(s.toStdString()); }
inline Json of(const std::optional<QString>& s) { return s ? Json(s->toStdString()) : Json(); }

} // namespace http
