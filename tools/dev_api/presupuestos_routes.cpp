/*
 * Answers the quote endpoints of the demo API from one shop's data. Create, edit and copy all go
 * through aplicar, which checks a request body, prices its lines and fills the quote's JSON;
 * guardarNuevo wraps it for the two cases that add a quote. The stored state goes from "vigente"
 * to "anulado" or "convertido", and no handler here moves it back. Expiry isn't stored: it is
 * worked out from the validity date when a quote is answered, so conVencimiento wraps the quotes
 * that go out. Conversion hands the quoted lines to venderYGuardar and closes the quote only once
 * the sale exists.
 */
#include "presupuestos_routes.h"

#include "sync_routes.h"

#include <QHttpServer>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <cmath>
#include <variant>

namespace {

using Method = QHttpServerRequest::Method;

// Used when the quote's state forbids the action, not when a field is wrong: the 422 carries a
// message alone, without the per-field errors given to http::invalid.
QHttpServerResponse rechazo(const char* mensaje)
{
    return http::json(Json{{"message", mensaje}}, 422);
}

// Looks at the stored state alone, so a quote past its date still counts as open. An expired quote
// can therefore be edited or cancelled, while conversion has to ask vencido as well.
bool vigente(const Registro& p)
{
    return p.datos["estado"] == "vigente";
}

// Open and past its validity date (the last valid day still counts), by the local calendar.
bool vencido(const Json& p)
{
    // A cancelled or converted quote doesn't expire, whatever its date, and neither does one
    // without a validity date, which aplicar stores as null.
    if (p["estado"] != "vigente" || !p["valido_hasta"].is_string())
        return false;
    const QDate hasta = QDate::fromString(http::str(p["valido_hasta"].get<std::string>()), Qt::ISODate);
    // With "2024-03-10" as the date, this is false all through 10 March and true from the 11th. A
    // date that doesn't parse counts as not expired.
    return hasta.isValid() && QDate::currentDate() > hasta;
}

// Takes the quote by value: the derived member goes into the answer's copy and stays out of the
// stored record, where it would be out of date after midnight.
Json conVencimiento(Json p)
{
    p["vencido"] = vencido(p);
    return p;
}

// nuevo puts this block into the quote itself, and aplicar leaves it alone on later edits.
Json comercio()
{
    return Json{{"nombre_comercio", "Almacén Demo"}, {"cuit", "20-12345678-6"},
                {"direccion", "Av. Siempreviva 742, Rosario"}, {"telefono_contacto", "341 555-0101"},
                {"email_contacto", "ventas@almacen.demo"}, {"logo_url", nullptr},
                {"condicion_iva", "responsable_inscripto"}};
}

// Prices and checks a quote body; fills `p` (a new quote or the one being edited).
std::optional<QHttpServerResponse> aplicar(Negocio& n, Json& p, const Json& body)
{
    // Both stay null when the body names no customer. On an edit this also removes the customer
    // the quote had, because the body replaces the content instead of being merged into it.
    Json cliente = nullptr;
    Json clienteId = nullptr;
    if (const auto id = http::text(body, "cliente_id")) {
        const Cliente* c = n.cliente(*id);
        if (!c)
            return http::invalid({{"cliente_id", QStringLiteral("El cliente no existe.")}});
        clienteId = c->datos["id"];
        // A copy of the customer as of now: the quote keeps these values until it is edited again.
        // Optional members missing from the customer's record become null.
        cliente = Json{{"id", c->datos["id"]},
                       {"nombre", c->datos["nombre"]},
                       {"telefono", c->datos.value("telefono", Json())},
                       {"dni_cuit", c->datos.value("dni_cuit", Json())},
                       {"direccion", c->datos.value("direccion", Json())}};
    }
    const auto dias = body.find("dias_validez");
    // Absent and null both mean a quote without an end date. Anything else must be a whole number
    // above zero, so 0, -5, 7.5 and "15" are refused.
    if (dias != body.end() && !dias->is_null() && (!dias->is_number_integer() || dias->get<qint64>() <= 0))
        return http::invalid({{"dias_validez", QStringLiteral("Los días de validez no son válidos.")}});
    const auto porcentaje = body.find("descuento_porcentaje");
    // A missing or non-numeric percentage counts as no discount; only a number outside 0 to 100 is
    // an error.
    const double descuentoPct = porcentaje != body.end() && porcentaje->is_number() ? porcentaje->get<double>() : 0.0;
    if (descuentoPct < 0 || descuentoPct > 100)
        return http::invalid({{"descuento_porcentaje", QStringLiteral("El descuento va de 0 a 100.")}});
    const auto items = body.find("items");
    if (items == body.end() || !items->is_array() || items->empty())
        return http::invalid({{"items", QStringLiteral("El presupuesto no tiene artículos.")}});

    Json lineas = Json::array();
    qint64 subtotal = 0;
    // Taken once before the loop, so that every line without its own price is priced for the same
    // instant.
    const QDateTime ahora = QDateTime::currentDateTimeUtc();
    for (const Json& i : *items) {
        const auto articuloId = i.is_object() ? http::text(i, "articulo_id") : std::nullopt;
        Articulo* a = articuloId ? n.articulo(*articuloId) : nullptr;
        if (!a)
            return http::invalid({{"items", QStringLiteral("Hay un artículo que no existe.")}});
        // A quantity that can't be read as an integer becomes 0 and gets the same refusal as zero
        // or a negative one.
        const qint64 cantidad = http::integer(i, "cantidad").value_or(0);
        if (cantidad <= 0)
            return http::invalid({{"items", QStringLiteral("Hay un artículo con una cantidad inválida.")}});
        // No price: the article's price of today.
        const qint64 precio =
            http::integer(i, "precio_unitario").value_or(articuloJson(*a, ahora)["precio_vigente"].get<qint64>());
        if (precio < 0)
            return http::invalid({{"items", QStringLiteral("Hay un artículo con un precio inválido.")}});
        // The description and the price are copied into the line, so a later change to the article
        // doesn't alter what was quoted. For 3 units at 1500 the line's subtotal is 4500.
        lineas.push_back(Json{{"articulo_id", a->datos["id"]},
                              {"articulo", {{"descripcion", a->datos["descripcion"]}}},
                              {"cantidad", cantidad},
                              {"precio_unitario", precio},
                              {"subtotal", cantidad * precio}});
        subtotal += cantidad * precio;
    }
    // The discount is rounded to a whole unit and the total is then got by subtraction, so
    // subtotal, discount and total always add up. 10 % of 1999 is 199.9, stored as 200, which
    // leaves a total of 1799.
    const qint64 descuento = std::llround(double(subtotal) * descuentoPct / 100.0);
    const auto observaciones = http::text(body, "observaciones");
    // The first write to `p`: every check has passed by now, so a refused body leaves the quote as
    // it was. Keep new checks above this point.
    p["subtotal"] = subtotal;
    p["descuento"] = descuento;
    p["descuento_porcentaje"] = descuentoPct;
    p["total"] = subtotal - descuento;
    p["cliente_id"] = clienteId;
    p["cliente"] = cliente;
    p["items"] = lineas;
    p["observaciones"] = http::of(observaciones);
    // The check above let through only null or a positive integer, so the other branch means no
    // end date. The days count from today on an edit too, not from the day of creation: 15 days
    // saved on 1 March give 16 March.
    if (dias != body.end() && dias->is_number_integer())
        p["valido_hasta"] = QDate::currentDate().addDays(dias->get<qint64>()).toString(Qt::ISODate).toStdString();
    else
        p["valido_hasta"] = nullptr;
    p["dias_validez"] = dias != body.end() ? *dias : Json();
    return std::nullopt;
}

// Holds the members that a request body can't set: identity, number, state and the customer's
// answer. The number is taken from the shop's counter right here, so a caller that then drops the
// quote must give it back.
Json nuevo(Negocio& n)
{
    return Json{{"id", n.nuevoId("pre-").toStdString()},
                {"numero", ++n.ultimoNumeroPresupuesto},
                {"estado", "vigente"},
                {"created_at", iso(QDateTime::currentDateTimeUtc()).toStdString()},
                {"vendedor", n.persona},
                {"motivo_anulacion", nullptr},
                {"enlace", nullptr},
                {"visto_at", nullptr},
                {"respuesta", nullptr},
                {"respondido_at", nullptr},
                {"respuesta_comentario", nullptr},
                {"venta_id", nullptr},
                {"comercio", comercio()}};
}

QHttpServerResponse guardarNuevo(Negocio& n, const Json& body)
{
    Json p = nuevo(n);
    // The number was already taken by nuevo. Returning it on a refused body keeps the numbering
    // without gaps: after quote 41, a failed attempt takes 42 and releases it, and the next good
    // one is 42 again.
    if (auto error = aplicar(n, p, body)) {
        --n.ultimoNumeroPresupuesto;
        return std::move(*error);
    }
    n.presupuestos.append(Registro{p, QDateTime::currentDateTimeUtc()});
    return http::json(conVencimiento(p), 201);
}

// The request body of a copy: the same lines, priced again today.
Json cuerpoDeCopia(const Json& p)
{
    // The lines go without a price on purpose: aplicar falls back to the article's current one
    // when the price is missing. The validity days are carried over instead of the date, so the
    // copy's period starts today.
    Json items = Json::array();
    for (const Json& i : p["items"])
        items.push_back(Json{{"articulo_id", i["articulo_id"]}, {"cantidad", i["cantidad"]}});
    return Json{{"cliente_id", p.value("cliente_id", Json())},
                {"dias_validez", p.value("dias_validez", Json())},
                {"observaciones", p.value("observaciones", Json())},
                {"descuento_porcentaje", p.value("descuento_porcentaje", Json(0))},
                {"items", items}};
}

} // namespace

void registerPresupuestosRoutes(QHttpServer& server, Negocios& negocios)
{
    server.route("/api/presupuestos", Method::Get, negocios.conNegocio([](Negocio& n, const QHttpServerRequest& request) {
        // An empty filter lets everything through. "vencido" isn't a stored state, so it is
        // matched against the derived flag.
        const QString estado = request.query().queryItemValue(QStringLiteral("estado"));
        Json data = Json::array();
        // Newest first.
        for (auto it = n.presupuestos.crbegin(); it != n.presupuestos.crend(); ++it) {
            const Json p = conVencimiento(it->datos);
            // An open quote past its date shows up under "vencido" and not under "vigente". For
            // the other states the flag is false, so the state alone decides.
            const bool pasa = estado.isEmpty() || (estado == QLatin1String("vencido") ? p["vencido"].get<bool>()
                                                   : p["estado"] == estado.toStdString() && !p["vencido"].get<bool>());
            if (pasa)
                data.push_back(p);
        }
        // The filter runs before the paging, so the pages are cut from matching quotes only.
        return http::json(http::pagina(request, data));
    }));
    server.route("/api/presupuestos", Method::Post, negocios.conCuerpo([](Negocio& n, const Json& body) {
                     return guardarNuevo(n, body);
                 }));
    server.route("/api/presupuestos/<arg>", Method::Get,
                 negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest&) {
                     const Registro* p = n.presupuesto(id);
                     return p ? http::json(conVencimiento(p->datos)) : http::notFound();
                 }));
    server.route("/api/presupuestos/<arg>", Method::Put,
                 negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest& request) {
                     Registro* p = n.presupuesto(id);
                     if (!p)
                         return http::notFound();
                     const auto body = http::body(request);
                     if (!body)
                         return http::noJson();
                     // Once the customer has answered, the quote is frozen even though its state
                     // is still "vigente": the answer was given to these lines and prices.
                     if (!vigente(*p) || !p->datos["respuesta"].is_null())
                         return rechazo("Este presupuesto ya no se puede modificar.");
                     // Starts from the stored quote, so the number, the link and the other members
                     // that aplicar doesn't write survive the edit.
                     Json editado = p->datos;
                     if (auto error = aplicar(n, editado, *body))
                         return std::move(*error);
                     p->datos = editado;
                     p->cambiado = QDateTime::currentDateTimeUtc();
                     return http::json(conVencimiento(p->datos));
                 }));
    server.route("/api/presupuestos/<arg>/anular", Method::Post,
                 negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest& request) {
                     Registro* p = n.presupuesto(id);
                     if (!p)
                         return http::notFound();
                     const auto body = http::body(request);
                     // An unreadable body and a missing reason end in the same 422 on the reason
                     // field. Trimming is only for the blank check; the text is stored as it was
                     // received.
                     const auto motivo = body ? http::text(*body, "motivo") : std::nullopt;
                     if (!motivo || motivo->trimmed().isEmpty())
                         return http::invalid({{"motivo", QStringLiteral("Contá el motivo de la anulación.")}});
                     if (!vigente(*p))
                         return rechazo("Solo se puede anular un presupuesto vigente.");
                     p->datos["estado"] = "anulado";
                     p->datos["motivo_anulacion"] = motivo->toStdString();
                     p->datos["anulado_at"] = iso(QDateTime::currentDateTimeUtc()).toStdString();
                     p->cambiado = QDateTime::currentDateTimeUtc();
                     return http::json(conVencimiento(p->datos));
                 }));
    server.route("/api/presupuestos/<arg>/duplicar", Method::Post,
                 negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest&) {
                     // The state isn't checked, so cancelled, converted and expired quotes can be
                     // copied too. The copy can still be refused by aplicar, for instance when an
                     // article no longer exists.
                     const Registro* p = n.presupuesto(id);
                     return p ? guardarNuevo(n, cuerpoDeCopia(p->datos)) : http::notFound();
                 }));
    server.route("/api/presupuestos/<arg>/enlace", Method::Post,
                 negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest&) {
                     Registro* p = n.presupuesto(id);
                     if (!p)
                         return http::notFound();
                     // The link is made once and kept, so asking again gives the same address and
                     // one already sent to the customer isn't replaced.
                     if (!p->datos["enlace"].is_string())
                         p->datos["enlace"] = QStringLiteral("https://127.0.0.1/p/%1")
                                                  .arg(QUuid::createUuid().toString(QUuid::Id128))
                                                  .toStdString();
                     const QString enlace = http::str(p->datos["enlace"].get<std::string>());
                     const QString texto = QStringLiteral("Hola, te comparto el presupuesto #%1: %2")
                                               .arg(p->datos["numero"].get<qint64>())
                                               .arg(enlace);
                     // The demo keeps every address on this machine, the chat one included.
                     QUrlQuery q;
                     q.addQueryItem(QStringLiteral("text"), texto);
                     // The message contains spaces and an address of its own, so it is
                     // percent-encoded to travel as the value of a single query item.
                     const QString whatsapp = QStringLiteral("https://127.0.0.1/whatsapp?") +
                                              q.toString(QUrl::FullyEncoded);
                     return http::json(Json{{"enlace", enlace.toStdString()},
                                            {"texto", texto.toStdString()},
                                            {"whatsapp", whatsapp.toStdString()}});
                 }));
    server.route("/api/presupuestos/<arg>/convertir-venta", Method::Post,
                 negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest& request) {
                     Registro* p = n.presupuesto(id);
                     if (!p)
                         return http::notFound();
                     const auto body = http::body(request);
                     if (!body)
                         return http::noJson();
                     if (!vigente(*p))
                         return rechazo("Solo se puede convertir un presupuesto vigente.");
                     // Needed besides the check above, because an expired quote is still stored as
                     // "vigente".
                     if (vencido(p->datos))
                         return rechazo("El presupuesto está vencido.");
                     // Unlike a copy, each line carries its quoted price, so the sale doesn't pick
                     // up a price that changed since.
                     Json items = Json::array();
                     for (const Json& i : p->datos["items"])
                         items.push_back(Json{{"articulo_id", i["articulo_id"]},
                                              {"cantidad", i["cantidad"]},
                                              {"precio_unitario", i["precio_unitario"]}});
                     const Json venta{{"cliente_id", p->datos["cliente_id"]},
                                      {"forma_pago", body->value("forma_pago", Json())},
                                      {"tipo_comprobante", body->value("tipo_comprobante", Json("X"))},
                                      {"device_id", body->value("device_id", Json())},
                                      {"items", items}};
                     // The customer pays what the quote offered, not today's prices.
                     auto resultado = venderYGuardar(n, venta, true,
                                                     p->datos.value("descuento", qint64(0)));
                     // A refused sale returns before the quote is touched, so it stays open and
                     // the conversion can be tried again.
                     if (auto* r = std::get_if<QHttpServerResponse>(&resultado))
                         return std::move(*r);
                     const Registro* hecha = std::get<const Registro*>(resultado);
                     // Leaving "vigente" is what stops a second conversion, since the check at the
                     // top then refuses it. venta_id ties the quote to its sale, and the answer is
                     // the sale, not the quote.
                     p->datos["estado"] = "convertido";
                     p->datos["venta_id"] = hecha->datos["id"];
                     p->cambiado = QDateTime::currentDateTimeUtc();
                     return http::json(hecha->datos, 201);
                 }));
}
