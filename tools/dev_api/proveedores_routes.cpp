/*
 * Answers the endpoints for suppliers and the purchases made from them. A supplier's balance isn't
 * stored: it is the sum of the movements in its account, where purchases on account add and
 * payments and cancellations subtract. crearCompra checks the whole request before it moves stock,
 * changes costs or writes to the account, and anularCompra reverses the stock and the debt with
 * opposite movements instead of deleting anything. The route handlers find the shop's records,
 * answer 404 when there are none, and leave the rest to these helpers.
 */
#include "proveedores_routes.h"

#include <QHttpServer>
#include <QUrlQuery>

namespace {

using Method = QHttpServerRequest::Method;

// The two lists differ on purpose: a purchase may go on account, but a payment can't, since it is
// what settles that account.
const QStringList kFormasDeCompra{QStringLiteral("efectivo"), QStringLiteral("tarjeta"), QStringLiteral("cuenta_corriente")};
const QStringList kFormasDePago{QStringLiteral("efectivo"), QStringLiteral("tarjeta"), QStringLiteral("transferencia"),
                                QStringLiteral("mercado_pago")};

// A positive result is what the shop owes. A purchase of 5000 on account and a payment stored as
// -2000 give 3000; an empty account gives 0.
qint64 saldo(const Proveedor& p)
{
    qint64 s = 0;
    for (const auto& m : p.cuenta)
        s += m.monto;
    return s;
}

// The supplier form's rules as the server applies them; the first broken one answers 422.
std::optional<QHttpServerResponse> proveedorInvalido(const Json& body, bool nuevo)
{
    // A new supplier must have a name; on an edit the name is checked only when the body carries
    // it.
    if ((nuevo || body.contains("nombre")) && !http::text(body, "nombre"))
        return http::invalid({{"nombre", QStringLiteral("El nombre es obligatorio.")}});
    if (const auto email = http::text(body, "email"); email && !email->contains(QLatin1Char('@')))
        return http::invalid({{"email", QStringLiteral("El email no es válido.")}});
    if (body.contains("activo") && !body["activo"].is_boolean())
        return http::invalid({{"activo", QStringLiteral("Indicá si el proveedor está activo.")}});
    return std::nullopt;
}

void aplicarProveedor(Proveedor& p, const Json& body)
{
    // Every text member the form leaves out is emptied: the form sends the whole supplier.
    for (const char* clave : {"nombre", "cuit", "contacto", "direccion", "telefono", "email"})
        p.datos[clave] = body.contains(clave) ? http::of(http::text(body, clave)) : Json();
    // Unlike the texts above, a missing flag keeps its value, so leaving it out neither activates
    // nor deactivates the supplier.
    if (body.contains("activo"))
        p.datos["activo"] = body["activo"];
    p.cambiado = QDateTime::currentDateTimeUtc();
}

Json cuentaJson(const Proveedor& p, const QHttpServerRequest& request)
{
    // The movements are kept in the order they were added and listed backwards, newest first.
    Json movimientos = Json::array();
    for (auto it = p.cuenta.crbegin(); it != p.cuenta.crend(); ++it)
        movimientos.push_back({{"id", it->id.toStdString()}, {"tipo", it->tipo.toStdString()}, {"monto", it->monto},
                               {"created_at", iso(it->creado).toStdString()}, {"usuario", it->usuario},
                               {"nota", http::of(it->nota)}});
    // The balance covers the whole account, not just the page of movements sent with it.
    return Json{{"saldo", saldo(p)}, {"movimientos", http::pagina(request, movimientos)}};
}

QHttpServerResponse crearCompra(Negocio& n, const Json& body)
{
    const auto proveedorId = http::text(body, "proveedor_id");
    Proveedor* proveedor = proveedorId ? n.proveedor(*proveedorId) : nullptr;
    if (!proveedor)
        return http::invalid({{"proveedor_id", QStringLiteral("Elegí un proveedor existente.")}});
    const auto forma = http::text(body, "forma_pago");
    if (!forma || !kFormasDeCompra.contains(*forma))
        return http::invalid({{"forma_pago", QStringLiteral("Elegí una forma de pago.")}});
    const auto items = body.find("items");
    if (items == body.end() || !items->is_array() || items->empty())
        return http::invalid({{"items", QStringLiteral("La compra no tiene artículos.")}});
    // A checked line, kept until all of them have passed. It points at the shop's own article,
    // because the second loop changes that article's stock and perhaps its cost.
    struct Linea {
        Articulo* articulo;
        qint64 cantidad;
        qint64 precio;
    };
    QList<Linea> lineas;
    int i = 0;
    for (const Json& item : *items) {
        // Builds the error key that names the faulty line, counted from 0: a bad quantity in the
        // third line gives "items.2.cantidad". It is made anew on each pass, so it holds the
        // current index.
        const auto clave = [i](const char* campo) { return QStringLiteral("items.%1.%2").arg(i).arg(QLatin1String(campo)).toStdString(); };
        const auto articuloId = item.is_object() ? http::text(item, "articulo_id") : std::nullopt;
        Articulo* a = articuloId ? n.articulo(*articuloId) : nullptr;
        if (!a)
            return http::json(Json{{"message", "Hay un artículo que no existe."},
                                   {"errors", {{clave("articulo_id"), {"El artículo no existe."}}}}}, 422);
        // A missing or unreadable quantity becomes 0 and is refused together with zero and
        // negative ones.
        const qint64 cantidad = http::integer(item, "cantidad").value_or(0);
        if (cantidad <= 0)
            return http::json(Json{{"message", "Hay una cantidad inválida."},
                                   {"errors", {{clave("cantidad"), {"La cantidad debe ser mayor a cero."}}}}}, 422);
        // The price has no fallback to the article's own, because this is what the supplier
        // charged. Zero is refused too, while a quote line accepts it.
        const auto precio = http::integer(item, "precio_unitario");
        if (!precio || *precio <= 0)
            return http::json(Json{{"message", "Hay un precio inválido."},
                                   {"errors", {{clave("precio_unitario"), {"El precio debe ser mayor a cero."}}}}}, 422);
        lineas.append({a, cantidad, *precio});
        ++i;
    }
    // Only the JSON value true turns this on; a missing member, null or the text "true" leaves the
    // costs alone.
    const bool actualizaCosto = body.value("actualiza_costo", Json(false)) == Json(true);
    // One instant serves for the purchase, its account movement and its change time, so the three
    // agree.
    const QDateTime ahora = QDateTime::currentDateTimeUtc();
    const QString id = n.nuevoId("com-");
    // The supplier's name and the descriptions below are copied in, so the purchase keeps them as
    // they were on the day. The totals start at 0 and are filled in after the loop.
    Json compra{{"id", id.toStdString()},
                {"proveedor_id", proveedor->datos["id"]},
                {"proveedor", {{"id", proveedor->datos["id"]}, {"nombre", proveedor->datos["nombre"]}}},
                {"usuario", n.persona},
                {"forma_pago", forma->toStdString()},
                {"estado", "completada"},
                {"numero_factura", http::of(http::text(body, "numero_factura"))},
                {"actualiza_costo", actualizaCosto},
                {"subtotal", 0},
                {"total", 0},
                {"motivo_anulacion", Json()},
                {"anulada_at", Json()},
                {"created_at", iso(ahora).toStdString()},
                {"items", Json::array()}};
    qint64 total = 0;
    // Nothing can be refused from here on. Were the stock moved in the first loop, a bad third
    // line would answer 422 with the first two already in stock.
    for (const Linea& l : lineas) {
        compra["items"].push_back(Json{{"articulo_id", l.articulo->datos["id"]},
                                       {"articulo", {{"descripcion", l.articulo->datos["descripcion"]}}},
                                       {"cantidad", l.cantidad},
                                       {"precio_unitario", l.precio},
                                       {"subtotal", l.cantidad * l.precio}});
        total += l.cantidad * l.precio;
        moverStock(n, *l.articulo, l.cantidad, QStringLiteral("compra"), QStringLiteral("Compra %1").arg(id));
        // When an article appears in two lines, both quantities enter the stock and the last
        // line's price is the cost that remains.
        if (actualizaCosto)
            l.articulo->datos["precio_costo"] = l.precio;
    }
    compra["subtotal"] = total;
    compra["total"] = total;
    // Only a purchase on account touches the supplier's balance; the other forms count as paid on
    // the spot. The amount is positive because it adds to the debt.
    if (*forma == QLatin1String("cuenta_corriente"))
        proveedor->cuenta.append({n.nuevoId("cc-"), QStringLiteral("compra"), total, QStringLiteral("Compra %1").arg(id), ahora, n.persona});
    n.compras.append({compra, ahora});
    return http::json(compra, 201);
}

QHttpServerResponse anularCompra(Negocio& n, const QString& id, const Json& body)
{
    Registro* r = n.compra(id);
    if (!r)
        return http::notFound("Compra no encontrada.");
    const auto motivo = http::text(body, "motivo");
    if (!motivo)
        return http::invalid({{"motivo", QStringLiteral("Contá el motivo de la anulación.")}});
    // Stops a second cancellation, which would take the goods out of the stock and lower the debt
    // twice.
    if (r->datos.value("estado", std::string()) == "anulada")
        return http::json(Json{{"message", "La compra ya está anulada."}}, 422);
    // The goods go back to the supplier and, bought on account, so does the debt.
    for (const Json& l : r->datos["items"])
        if (Articulo* a = n.articulo(http::str(l["articulo_id"].get<std::string>())))
            moverStock(n, *a, -l["cantidad"].get<qint64>(), QStringLiteral("compra_anulada"), QStringLiteral("Compra %1").arg(id));
    const QDateTime ahora = QDateTime::currentDateTimeUtc();
    // The debt is undone by an opposite movement, so the account still shows both steps: 5000 and
    // then -5000. If 2000 had been paid in between, the balance ends at -2000, in the shop's
    // favour.
    if (r->datos["forma_pago"] == "cuenta_corriente")
        if (Proveedor* p = n.proveedor(http::str(r->datos["proveedor_id"].get<std::string>())))
            p->cuenta.append({n.nuevoId("cc-"), QStringLiteral("ajuste"), -r->datos["total"].get<qint64>(),
                              QStringLiteral("Compra %1 anulada").arg(id), ahora, n.persona});
    // The purchase stays in the list with its lines and total; only its state, reason and date
    // change, and the new state is what the check above looks at.
    r->cambiado = ahora;
    r->datos["estado"] = "anulada";
    r->datos["motivo_anulacion"] = http::of(*motivo);
    r->datos["anulada_at"] = iso(ahora).toStdString();
    return http::json(r->datos);
}

// Serves both the full list and one supplier's purchases: no supplier id means no filter. The
// result is ordered newest first.
Json comprasDe(const Negocio& n, const std::optional<QString>& proveedorId, const QHttpServerRequest& request)
{
    QList<const Registro*> compras;
    for (auto it = n.compras.crbegin(); it != n.compras.crend(); ++it)
        if (!proveedorId || it->datos["proveedor_id"] == proveedorId->toStdString())
            compras.append(&*it);
    // The list holds pointers to the stored purchases, and the page helper gets the number of rows
    // and a function that returns row i. The pointers hold because nothing is added to the shop
    // while the page is built.
    return http::pagina(request, compras.size(), [&](qsizetype i) { return compras[i]->datos; });
}

} // namespace

void registerProveedoresRoutes(QHttpServer& server, Negocios& negocios)
{
    server.route("/api/proveedores", Method::Get, negocios.conNegocio([](Negocio& n, const QHttpServerRequest& request) {
        // Decoded fully, so that a name typed with accents or spaces matches the stored text. A
        // search of spaces alone is trimmed to nothing and lists everyone.
        const QString search = QUrlQuery(request.url()).queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed();
        QList<const Proveedor*> encontrados;
        // One match is enough, in the name or in the tax number, and the suppliers come in their
        // stored order.
        for (const Proveedor& p : n.proveedores)
            if (search.isEmpty() || http::contains(p.datos, "nombre", search) || http::contains(p.datos, "cuit", search))
                encontrados.append(&p);
        return http::json(http::pagina(request, encontrados.size(), [&](qsizetype i) { return encontrados[i]->datos; }));
    }));
    server.route("/api/proveedores", Method::Post, negocios.conCuerpo([](Negocio& n, const Json& body) {
        if (auto invalido = proveedorInvalido(body, true))
            return std::move(*invalido);
        Proveedor p;
        // The active flag is set before the form is applied, so a new supplier is active unless
        // the body says otherwise.
        p.datos = Json{{"id", n.nuevoId("prov-").toStdString()}, {"activo", true}};
        aplicarProveedor(p, body);
        n.proveedores.append(p);
        return http::json(p.datos, 201);
    }));
    server.route("/api/proveedores/<arg>", Method::Get, negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest&) {
        const Proveedor* p = n.proveedor(id);
        return p ? http::json(p->datos) : http::notFound("Proveedor no encontrado.");
    }));
    server.route("/api/proveedores/<arg>", Method::Put,
                 negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest& request) {
                     Proveedor* p = n.proveedor(id);
                     if (!p)
                         return http::notFound("Proveedor no encontrado.");
                     const auto body = http::body(request);
                     if (!body)
                         return http::noJson();
                     // Checked before anything is written, so a refused edit leaves the supplier
                     // unchanged.
                     if (auto invalido = proveedorInvalido(*body, false))
                         return std::move(*invalido);
                     aplicarProveedor(*p, *body);
                     return http::json(p->datos);
                 }));
    server.route("/api/proveedores/<arg>/cuenta-corriente", Method::Get,
                 negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest& request) {
                     const Proveedor* p = n.proveedor(id);
                     return p ? http::json(cuentaJson(*p, request)) : http::notFound("Proveedor no encontrado.");
                 }));
    server.route("/api/proveedores/<arg>/compras", Method::Get,
                 negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest& request) {
                     // The supplier is looked up first, so an unknown id answers 404 while a known
                     // supplier without purchases gets an empty page.
                     return n.proveedor(id) ? http::json(comprasDe(n, id, request)) : http::notFound("Proveedor no encontrado.");
                 }));
    // A payment lowers what the shop owes; it may not take more than that.
    server.route("/api/proveedores/<arg>/pagos", Method::Post,
                 negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest& request) {
                     Proveedor* p = n.proveedor(id);
                     if (!p)
                         return http::notFound("Proveedor no encontrado.");
                     const auto body = http::body(request);
                     if (!body)
                         return http::noJson();
                     const auto monto = http::integer(*body, "monto");
                     if (!monto || *monto <= 0)
                         return http::invalid({{"monto", QStringLiteral("Ingresá un monto mayor a cero.")}});
                     // Paying the exact balance is allowed: with 3000 owed, 3000 passes and 3001
                     // doesn't. When nothing is owed every payment is refused here, since the
                     // amount is at least 1.
                     if (*monto > saldo(*p))
                         return http::invalid({{"monto", QStringLiteral("El pago supera el saldo adeudado.")}});
                     const auto forma = http::text(*body, "forma_pago");
                     if (!forma || !kFormasDePago.contains(*forma))
                         return http::invalid({{"forma_pago", QStringLiteral("Elegí una forma de pago.")}});
                     // Stored with a minus sign so that the plain sum in saldo comes out lower.
                     p->cuenta.append({n.nuevoId("cc-"), QStringLiteral("pago"), -*monto, http::raw(*body, "nota"),
                                       QDateTime::currentDateTimeUtc(), n.persona});
                     // Summed again after the append, so the answer already has the payment taken
                     // off.
                     return http::json(Json{{"saldo", saldo(*p)}});
                 }));

    server.route("/api/compras", Method::Get, negocios.conNegocio([](Negocio& n, const QHttpServerRequest& request) {
        return http::json(comprasDe(n, std::nullopt, request));
    }));
    // crearCompra has the same parameters as the lambdas given to conCuerpo, so it is passed
    // directly.
    server.route("/api/compras", Method::Post, negocios.conCuerpo(crearCompra));
    server.route("/api/compras/<arg>", Method::Get, negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest&) {
        const Registro* r = n.compra(id);
        return r ? http::json(r->datos) : http::notFound("Compra no encontrada.");
    }));
    server.route("/api/compras/<arg>/anular", Method::Post,
                 negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest& request) {
                     const auto body = http::body(request);
                     // Only an unreadable body is answered here; anularCompra checks the purchase,
                     // the reason and the state, in that order.
                     return body ? anularCompra(n, id, *body) : http::noJson();
                 }));
}
