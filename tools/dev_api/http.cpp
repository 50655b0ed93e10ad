/*
 * Shared helpers that read requests and build responses for the API's routes. Readers return an
 * empty optional or empty text when input is missing or of the wrong kind, so a route can choose
 * its own error answer. The JSON error answers and the normal ones go through the same json
 * function.
 */
#include "http.h"

#include <QUrlQuery>

namespace http {

QHttpServerResponse json(const Json& body, int status)
{
    return QHttpServerResponse(QByteArrayLiteral("application/json"), QByteArray::fromStdString(body.dump()),
                               QHttpServerResponder::StatusCode(status));
}

// The top-level message is the first non-empty one in the order given, so the most important error
// should come first. A key given twice keeps its last message.
QHttpServerResponse invalid(std::initializer_list<std::pair<const char*, QString>> errors)
{
    Json fields = Json::object();
    QString first;
    for (const auto& [key, message] : errors) {
        fields[key] = Json::array({message.toStdString()});
        if (first.isEmpty())
            first = message;
    }
    return json(Json{{"message", first.toStdString()}, {"errors", fields}}, 422);
}

QHttpServerResponse unauthenticated()
{
    return json(Json{{"message", "Unauthenticated."}}, 401);
}

QHttpServerResponse notFound(const char* message)
{
    return json(Json{{"message", message}}, 404);
}

// Finds one part of a multipart form by name and returns its bytes without headers. None when the
// content type is another one, the boundary is missing or no part matches.
std::optional<QByteArray> parteMultipart(const QHttpServerRequest& request, const QByteArray& nombre)
{
    const QByteArray tipo = request.value(QByteArrayLiteral("Content-Type"));
    const qsizetype b = tipo.indexOf("boundary=");
    if (!tipo.startsWith("multipart/form-data") || b < 0)
        return std::nullopt;
    // "boundary=" has 9 characters. Later parameters after a semicolon are cut off, and quotes
    // around the value are removed because the body uses it without them.
    QByteArray limite = tipo.mid(b + 9).split(';').first().trimmed();
    if (limite.startsWith('"') && limite.endsWith('"') && limite.size() >= 2)
        limite = limite.mid(1, limite.size() - 2);
    const QByteArray separador = "--" + limite;
    const QByteArray cuerpo = request.body();
    qsizetype desde = cuerpo.indexOf(separador);
    while (desde >= 0) {
        desde += separador.size();
        // Two dashes right after the separator mark the end of the form.
        if (cuerpo.mid(desde, 2) == "--")
            break;
        const qsizetype hasta = cuerpo.indexOf(separador, desde);
        // A part with no separator after it is incomplete and is not returned.
        if (hasta < 0)
            break;
        const QByteArray parte = cuerpo.mid(desde, hasta - desde);
        // A blank line ends the part's headers; the content begins 4 bytes after its start. The
        // line break before the next separator belongs to the separator, so it is removed from the
        // content, once.
        const qsizetype fin = parte.indexOf("\r\n\r\n");
        if (fin >= 0 && parte.left(fin).contains("name=\"" + nombre + "\"")) {
            QByteArray contenido = parte.mid(fin + 4);
            if (contenido.endsWith("\r\n"))
                contenido.chop(2);
            return contenido;
        }
        desde = hasta;
    }
    return std::nullopt;
}

// Calls item only for the positions on the requested page, so a long list need not be converted
// whole. porPagina must be above zero, as it divides the total.
Json pagina(const QHttpServerRequest& request, qsizetype total, const std::function<Json(qsizetype)>& item, int porPagina)
{
    bool ok = false;
    const qsizetype pedida = request.query().queryItemValue(QStringLiteral("page")).toLongLong(&ok);
    // A missing, unreadable or non-positive page number means page 1.
    const qsizetype actual = ok && pedida > 0 ? pedida : 1;
    // Rounds up, and an empty list still has one page. With 45 items and 20 per page, (45 + 19) /
    // 20 gives 3, and page 3 holds positions 40 to 44.
    const qsizetype ultima = qMax<qsizetype>(1, (total + porPagina - 1) / porPagina);
    Json data = Json::array();
    // A page past the last one gets empty data but keeps its number in current_page. The check
    // also keeps the multiplication below within range for huge page numbers.
    if (actual <= ultima)
        for (qsizetype i = (actual - 1) * porPagina; i < qMin(total, actual * porPagina); ++i)
            data.push_back(item(i));
    return Json{{"data", std::move(data)}, {"current_page", actual}, {"last_page", ultima}, {"per_page", porPagina},
                {"total", total}};
}

Json pagina(const QHttpServerRequest& request, const Json& items, int porPagina)
{
    return pagina(request, qsizetype(items.size()), [&items](qsizetype i) { return items[size_t(i)]; }, porPagina);
}

// False when the field is absent or is not text.
bool contains(const Json& object, const char* key, const QString& text)
{
    const auto value = raw(object, key);
    return value && value->contains(text, Qt::CaseInsensitive);
}

QHttpServerResponse html(const QString& page, int status)
{
    return QHttpServerResponse(QByteArrayLiteral("text/html; charset=utf-8"), page.toUtf8(), QHttpServerResponder::StatusCode(status));
}

QHttpServerResponse redirect(const QByteArray& location)
{
    QHttpServerResponse response(QHttpServerResponder::StatusCode::Found);
    response.addHeader(QByteArrayLiteral("Location"), location);
    return response;
}

QHttpServerResponse noJson()
{
    return json(Json{{"message", "El cuerpo debe ser un objeto JSON."}}, 400);
}

std::optional<Json> body(const QHttpServerRequest& request)
{
    // Copies and dumps of a value recurse; a body nested deeper than any real request is
    // refused while it is parsed, before anything walks it.
    constexpr int kMaxDepth = 256;
    bool tooDeep = false;
    const auto depthLimit = [&tooDeep](int depth, Json::parse_event_t, Json&) {
        // Once the limit is passed the flag stays set, so the callback rejects everything that
        // follows too.
        if (depth > kMaxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    const QByteArray bytes = request.body();
    // The last argument turns off exceptions, so malformed input comes back as a discarded value.
    // Arrays and plain values are refused as well, since the field readers expect an object.
    Json parsed = Json::parse(bytes.constBegin(), bytes.constEnd(), depthLimit, false);
    if (tooDeep || parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

std::optional<QString> raw(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return str(it->get<std::string>());
}

// Trims the value and treats blank text like a missing field; raw keeps the spaces and accepts
// empty text.
std::optional<QString> text(const Json& object, const char* key)
{
    const QString value = raw(object, key).value_or(QString()).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

// Numbers written with a decimal point, such as 5.0, and numbers inside quotes do not count as
// integers.
std::optional<qint64> integer(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

QString bearer(const QHttpServerRequest& request)
{
    const QByteArray header = request.value(QByteArrayLiteral("Authorization"));
    // The prefix must match exactly, including case and the space; its 7 characters are then cut
    // off. Empty text stands for no token.
    if (!header.startsWith("Bearer "))
        return {};
    return QString::fromUtf8(header.mid(7).trimmed());
}

} // namespace http
