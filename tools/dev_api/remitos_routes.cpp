/*
 * Serves the delivery notes kept in n.remitos: listing, reading, creating, cancelling and
 * converting them. A note starts as "vigente" and has already taken its units out of stock. It can
 * leave that state once, through anular, which puts the units back, or through convertir, which
 * sells the same lines through venderYGuardar without touching the stock again. Each handler does
 * its checks before it changes anything, so a refused request leaves the note and the stock as
 * they were.
 */
#include "remitos_routes.h"

#include "sync_routes.h"

#include <QHttpServer>

namespace {

using Method = QHttpServerRequest::Method;

// Shared by anular and convertir for a note that is no longer open, whichever way it was closed.
QHttpServerResponse yaCerrado()
{
    return http::json(Json{{"message", "El remito ya fue convertido o anulado."}}, 422);
}

// A note with no "estado" counts as closed.
bool vigente(const Registro& r)
{
    return r.datos.value("estado", std::string()) == "vigente";
}

// Works in two passes: the first resolves and checks every line, the second builds the note and
// moves stock. Merging them would leave stock taken for a note refused at a later line.
QHttpServerResponse crear(Negocio& n, const Json& body)
{
    const auto items = body.find("items");
    if (items == body.end() || !items->is_array() || items->empty())
        return http::invalid({{"items", QStringLiteral("El remito no tiene artículos.")}});
    // The customer is optional, but an id that matches nobody is refused, not ignored.
    Cliente* cliente = nullptr;
    if (const auto clienteId = http::text(body, "cliente_id")) {
        cliente = n.cliente(*clienteId);
        if (!cliente)
            return http::invalid({{"cliente_id", QStringLiteral("El cliente no existe.")}});
    }
    struct Linea {
        Articulo* articulo;
        qint64 cantidad;
        qint64 precio;
    };
    QList<Linea> lineas;
    const QDateTime ahora = QDateTime::currentDateTimeUtc();
    for (const Json& i : *items) {
        const auto articuloId = i.is_object() ? http::text(i, "articulo_id") : std::nullopt;
        Articulo* a = articuloId ? n.articulo(*articuloId) : nullptr;
        if (!a)
            return http::invalid({{"items", QStringLiteral("Hay un artículo que no existe.")}});
        // A missing or unreadable quantity becomes 0 and is refused together with the negative
        // ones.
        const qint64 cantidad = http::integer(i, "cantidad").value_or(0);
        if (cantidad <= 0)
            return http::invalid({{"items", QStringLiteral("Hay un artículo con una cantidad inválida.")}});
        // The price comes from the catalogue at `ahora`, the same moment for all lines; a price
        // sent in the body is not read.
        lineas.append({a, cantidad, articuloJson(*a, ahora)["precio_vigente"].get<qint64>()});
    }
    const QString id = n.nuevoId("rem-");
    // The number advances only here, after the checks, so a refused note uses none up.
    Json remito{{"id", id.toStdString()},
                {"numero", ++n.ultimoNumeroRemito},
                {"estado", "vigente"},
                {"cliente_id", cliente ? cliente->datos["id"] : Json()},
                {"cliente", cliente ? Json{{"id", cliente->datos["id"]}, {"nombre", cliente->datos["nombre"]}} : Json()},
                {"vendedor", n.persona},
                {"subtotal", 0},
                {"descuento", 0},
                {"total", 0},
                {"venta_id", Json()},
                {"motivo_anulacion", Json()},
                {"anulado_at", Json()},
                {"created_at", iso(ahora).toStdString()},
                {"items", Json::array()}};
    qint64 total = 0;
    // A line of 3 units at 500 adds 1500 to the total and moves the stock by -3. No discount
    // applies to a note, so its total equals its subtotal.
    for (const Linea& l : lineas) {
        remito["items"].push_back(Json{{"articulo_id", l.articulo->datos["id"]},
                                       {"articulo", {{"descripcion", l.articulo->datos["descripcion"]}}},
                                       {"cantidad", l.cantidad},
                                       {"precio_unitario", l.precio},
                                       {"subtotal", l.cantidad * l.precio}});
        total += l.cantidad * l.precio;
        moverStock(n, *l.articulo, -l.cantidad, QStringLiteral("remito"), QStringLiteral("Remito %1").arg(id));
    }
    remito["subtotal"] = total;
    remito["total"] = total;
    n.remitos.append({remito, ahora});
    return http::json(remito, 201);
}

QHttpServerResponse anular(Negocio& n, const QString& id, const Json& body)
{
    Registro* r = n.remito(id);
    if (!r)
        return http::notFound("Remito no encontrado.");
    // The reason is asked for before the state is looked at, so a closed note sent without one
    // gets the error about the reason.
    const auto motivo = http::text(body, "motivo");
    if (!motivo || motivo->trimmed().isEmpty())
        return http::invalid({{"motivo", QStringLiteral("Contá el motivo de la anulación.")}});
    // Must come before the stock moves, or cancelling twice would return the same goods twice.
    if (!vigente(*r))
        return yaCerrado();
    // The goods came back.
    for (const Json& l : r->datos["items"])
        if (Articulo* a = n.articulo(http::str(l["articulo_id"].get<std::string>())))
            moverStock(n, *a, l["cantidad"].get<qint64>(), QStringLiteral("remito_anulado"), QStringLiteral("Remito %1").arg(id));
    // One moment serves as both the change time and "anulado_at".
    r->cambiado = QDateTime::currentDateTimeUtc();
    r->datos["estado"] = "anulado";
    r->datos["motivo_anulacion"] = http::of(motivo->trimmed());
    r->datos["anulado_at"] = iso(r->cambiado).toStdString();
    return http::json(r->datos);
}

// Only the article and quantity of each line are handed over, so the sale is priced again at the
// moment of conversion and takes the customer's discount. A note of 1000 for a customer with 10 %
// becomes a sale of 900 if the prices have not changed.
QHttpServerResponse convertir(Negocio& n, const QString& id, const Json& body)
{
    Registro* r = n.remito(id);
    if (!r)
        return http::notFound("Remito no encontrado.");
    if (!vigente(*r))
        return yaCerrado();
    // The same lines as a sale; their units left the stock with the note.
    Json venta{{"forma_pago", body.value("forma_pago", Json())},
               {"tipo_comprobante", body.value("tipo_comprobante", Json("X"))},
               {"device_id", body.value("device_id", Json())},
               {"cliente_id", r->datos["cliente_id"]},
               {"items", Json::array()}};
    for (const Json& l : r->datos["items"])
        venta["items"].push_back(Json{{"articulo_id", l["articulo_id"]}, {"cantidad", l["cantidad"]}});
    // `false` keeps the stock as it is, since crear already took these units out.
    auto resultado = venderYGuardar(n, venta, false);
    // A refused sale returns before the note is touched, so it stays open and can be converted
    // later. The response type can only be moved, hence the std::move.
    if (auto* rechazo = std::get_if<QHttpServerResponse>(&resultado))
        return std::move(*rechazo);
    const Json hecha = std::get<const Registro*>(resultado)->datos;
    r->cambiado = QDateTime::currentDateTimeUtc();
    r->datos["estado"] = "convertido";
    // Links the note to its sale; the answer is the sale, not the note.
    r->datos["venta_id"] = hecha["id"];
    return http::json(hecha, 201);
}

} // namespace

void registerRemitosRoutes(QHttpServer& server, Negocios& negocios)
{
    // crear appends, so positions are mirrored: with 5 notes, i = 0 reads position 4 and i = 4
    // reads position 0.
    server.route("/api/remitos", Method::Get, negocios.conNegocio([](Negocio& n, const QHttpServerRequest& request) {
        // Newest first.
        return http::json(http::pagina(request, n.remitos.size(),
                                       [&](qsizetype i) { return n.remitos[n.remitos.size() - 1 - i].datos; }));
    }));
    server.route("/api/remitos", Method::Post, negocios.conCuerpo(crear));
    server.route("/api/remitos/<arg>", Method::Get, negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest&) {
        const Registro* r = n.remito(id);
        return r ? http::json(r->datos) : http::notFound("Remito no encontrado.");
    }));
    // A body that cannot be read is answered before the note is looked up.
    server.route("/api/remitos/<arg>/anular", Method::Post,
                 negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest& request) {
                     const auto body = http::body(request);
                     return body ? anular(n, id, *body) : http::noJson();
                 }));
    server.route("/api/remitos/<arg>/convertir-venta", Method::Post,
                 negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest& request) {
                     const auto body = http::body(request);
                     return body ? convertir(n, id, *body) : http::noJson();
                 }));
}
