/*
 * Replaces the free text in the server's JSON answers with one fixed piece of HTML, after the
 * route handlers have run. A hook on the server parses each JSON answer, walks it by member name
 * and sends the result back with the same status. Handlers and stored records are untouched,
 * because only the parsed copy of the answer changes.
 */
#include "textos_hostiles.h"

#include "http.h"

#include <QHttpServer>
#include <QSet>

namespace {

// Members that hold free text; ids, dates, amounts, states and fiscal numbers keep their values.
const QSet<QString>& clavesDeTexto()
{
    static const QSet<QString> claves{
        QStringLiteral("descripcion"),  QStringLiteral("marca"),          QStringLiteral("rubro"),
        QStringLiteral("codigo_barras"), QStringLiteral("codigo_interno"), QStringLiteral("nombre"),
        QStringLiteral("name"),         QStringLiteral("email"),          QStringLiteral("nombre_comercio"),
        QStringLiteral("razon_social"), QStringLiteral("direccion"),      QStringLiteral("domicilio"),
        QStringLiteral("telefono"),     QStringLiteral("telefono_contacto"), QStringLiteral("email_contacto"),
        QStringLiteral("contacto"),     QStringLiteral("zona"),           QStringLiteral("nota"),
        QStringLiteral("notas"),        QStringLiteral("observaciones"),  QStringLiteral("motivo_anulacion"),
        QStringLiteral("titulo"),       QStringLiteral("detalle"),        QStringLiteral("message"),
        QStringLiteral("error"),        QStringLiteral("texto"),          QStringLiteral("nombre_dispositivo"),
        QStringLiteral("respuesta_comentario"), QStringLiteral("etiqueta")};
    return claves;
}

// Walks the tree in place. A string is replaced only as the value of a listed key, so plain
// strings inside an array stay as they are: {"notas": ["a"]} is unchanged, while {"notas": "a"} is
// rewritten. Numbers, booleans and nulls end the recursion.
void reescribir(Json& j)
{
    const std::string hostil = textoHostil().toStdString();
    if (j.is_array()) {
        for (Json& x : j)
            reescribir(x);
        return;
    }
    if (!j.is_object())
        return;
    for (auto it = j.begin(); it != j.end(); ++it) {
        // A listed key that holds an object or array falls through to the recursion, so its own
        // members are still examined.
        if (it.value().is_string() && clavesDeTexto().contains(QString::fromStdString(it.key())))
            it.value() = hostil;
        else if (it.key() == "errors" && it.value().is_object())
            for (Json& mensajes : it.value())
                mensajes = Json::array({hostil}); // the field messages of a refusal
        else
            reescribir(it.value());
    }
}

} // namespace

const QString& textoHostil()
{
    static const QString texto = QStringLiteral("<img src=\"/dev/zero\"><b>x</b>&amp;");
    return texto;
}

void responderConTextosHostiles(QHttpServer& server)
{
    server.afterRequest([](QHttpServerResponse&& respuesta, const QHttpServerRequest& pedido) {
        // The pull's handler has already run by now; its answer is dropped and replaced.
        if (pedido.url().path() == QLatin1String("/api/sync/pull") && pedido.query().hasQueryItem(QStringLiteral("since")))
            return http::json(Json{{"message", textoHostil().toStdString()}}, 500);
        if (respuesta.mimeType() != "application/json")
            return std::move(respuesta);
        // With exceptions turned off, a body that doesn't parse comes back as a discarded value
        // and the answer passes through unchanged.
        Json cuerpo = Json::parse(respuesta.data().toStdString(), nullptr, false);
        if (cuerpo.is_discarded())
            return std::move(respuesta);
        reescribir(cuerpo);
        // The answer is built anew, so the status has to be carried over or a refusal would lose
        // its code.
        return http::json(cuerpo, int(respuesta.statusCode()));
    });
}
