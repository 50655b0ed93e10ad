/*
 * Keeps devices and shop in step: a pull returns the records changed since a given moment, a push
 * edits articles, and further routes record sales and the cash register's opening, movements and
 * closing. A sale goes through registrarVenta, which checks and builds it, and venderYGuardar,
 * which has it invoiced if asked and stores it. Devices may resend operations done earlier, so the
 * sale and register routes look for an existing record and answer with it instead of repeating the
 * work. Two times matter throughout: when the operation happened, which goes into the data, and
 * `cambiado`, when the server stored it, which the pull compares.
 */
#include "sync_routes.h"

#include "arca_routes.h"
#include "caja_routes.h"

#include <QHttpServer>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <variant>

namespace {

using Method = QHttpServerRequest::Method;

QDateTime ahora()
{
    return QDateTime::currentDateTimeUtc();
}

// When the operation happened: "ocurrida_en" of a replay, else now.
QDateTime ocurrida(const Json& body)
{
    // A missing or unreadable date is not an error; the operation is then taken as happening now.
    const QDateTime d = parsearFecha(body.value("ocurrida_en", Json()));
    return d.isValid() ? d.toUTC() : ahora();
}

// A sale's row and lines as the pull sends them.
Json ventaResumen(const Json& v)
{
    // Members the sale lacks are sent as null, so every row has the same keys.
    Json r = Json::object();
    for (const char* k : {"id", "numero", "cliente_id", "forma_pago", "tipo_comprobante", "subtotal", "descuento", "total",
                          "device_id", "created_at"})
        r[k] = v.value(k, Json());
    return r;
}

// The pull sends lines in a list of their own, so each one gets the "venta_id" that it does not
// carry inside the sale. The nested "articulo" is left out.
Json itemsResumen(const Json& v)
{
    Json lineas = Json::array();
    for (const Json& i : v["items"])
        lineas.push_back(Json{{"id", i["id"]},
                              {"venta_id", v["id"]},
                              {"articulo_id", i["articulo_id"]},
                              {"cantidad", i["cantidad"]},
                              {"precio_unitario", i["precio_unitario"]},
                              {"subtotal", i["subtotal"]}});
    return lineas;
}

// Prices the sale with the catalogue as it stood when it happened, takes its units out of stock
// (unless they already left, as for a delivery note) and charges a current-account sale to the
// customer. Returns the sale, or the refusal.
std::variant<Json, QHttpServerResponse> registrarVenta(Negocio& n, const Json& body, bool descontarStock,
                                                      std::optional<qint64> descuentoDado)
{
    // All the refusals come before the first change to `n`, so a refused sale takes no number, no
    // stock and no account entry. Keep new checks above the point where the sale is built.
    const auto forma = http::text(body, "forma_pago");
    if (!forma)
        return http::invalid({{"forma_pago", QStringLiteral("Elegí la forma de pago.")}});
    const auto items = body.find("items");
    if (items == body.end() || !items->is_array() || items->empty())
        return http::invalid({{"items", QStringLiteral("La venta no tiene artículos.")}});
    // Stays null for a sale without a customer; otherwise it is used for the discount and, in a
    // current-account sale, to add the debt.
    Cliente* cliente = nullptr;
    if (const auto clienteId = http::text(body, "cliente_id")) {
        cliente = n.cliente(*clienteId);
        if (!cliente)
            return http::invalid({{"cliente_id", QStringLiteral("El cliente no existe.")}});
    }
    // Guarantees a customer for the account entry at the end, which uses the pointer without
    // testing it.
    if (*forma == QLatin1String("cuenta_corriente") && !cliente)
        return http::invalid({{"cliente_id", QStringLiteral("Elegí un cliente para vender en cuenta corriente.")}});

    // One moment prices the lines and dates both the sale and the account entry, so a sale sent
    // hours later keeps the prices of when it was made.
    const QDateTime cuando = ocurrida(body);
    // Holds a checked line until all of them have passed; only then is any stock moved.
    struct Linea {
        Articulo* articulo;
        qint64 cantidad;
        qint64 precio;
    };
    QList<Linea> lineas;
    qint64 subtotal = 0;
    for (const Json& i : *items) {
        const auto articuloId = i.is_object() ? http::text(i, "articulo_id") : std::nullopt;
        Articulo* a = articuloId ? n.articulo(*articuloId) : nullptr;
        if (!a)
            return http::invalid({{"items", QStringLiteral("Hay un artículo que no existe.")}});
        // A missing or unreadable quantity becomes 0 and is refused like a negative one.
        const qint64 cantidad = http::integer(i, "cantidad").value_or(0);
        if (cantidad <= 0)
            return http::invalid({{"items", QStringLiteral("Hay un artículo con una cantidad inválida.")}});
        // When the caller gives the discount, the prices are taken from the body too, with 0 for
        // one that is missing. Otherwise the catalogue decides and a price in the body is ignored.
        const qint64 precio = descuentoDado ? http::integer(i, "precio_unitario").value_or(0)
                                            : articuloJson(*a, cuando)["precio_vigente"].get<qint64>();
        lineas.append({a, cantidad, precio});
        subtotal += cantidad * precio;
    }
    // The customer's own percentage; 0 without a customer or when none is set.
    const qint64 porcentaje = cliente ? cliente->datos.value("porcentaje_descuento", qint64(0)) : 0;
    // A given discount is kept between 0 and the subtotal: 1200 on a sale of 1000 becomes 1000 and
    // the total is 0. Otherwise the percentage is rounded to the nearest unit: 10 % of 999 is
    // 99.9, so the discount is 100 and the total 899.
    const qint64 descuento = descuentoDado ? std::clamp(*descuentoDado, qint64(0), subtotal)
                                           : std::llround(double(subtotal) * double(porcentaje) / 100.0);

    // An id chosen by the device is kept, which is what lets POST /api/ventas recognise the same
    // sale when it is sent again.
    const QString id = http::text(body, "id").value_or(n.nuevoId("ven-"));
    Json venta{{"id", id.toStdString()},
               {"numero", ++n.ultimoNumeroVenta},
               {"cliente_id", cliente ? cliente->datos["id"] : Json()},
               {"forma_pago", forma->toStdString()},
               {"tipo_comprobante", http::text(body, "tipo_comprobante").value_or(QStringLiteral("X")).toStdString()},
               {"subtotal", subtotal},
               {"descuento", descuento},
               {"total", subtotal - descuento},
               {"estado", "completada"},
               {"device_id", http::of(http::text(body, "device_id"))},
               {"mp_order_id", http::of(http::text(body, "mp_order_id"))}, // links the Point charge
               {"created_at", iso(cuando).toStdString()},
               {"vendedor", n.persona},
               {"cliente", cliente ? Json{{"nombre", cliente->datos["nombre"]}} : Json()},
               {"items", Json::array()}};
    // Line ids come from the sale's id and the position, starting at 1: sale "abc" has "abc-1" and
    // "abc-2". They are stored with the sale, so each pull sends the same ones.
    int numeroLinea = 0;
    for (const Linea& l : lineas) {
        // Description and VAT rate are copied into the line, so a later edit of the article does
        // not alter a sale already made.
        venta["items"].push_back(Json{{"id", QStringLiteral("%1-%2").arg(id).arg(++numeroLinea).toStdString()},
                                      {"articulo_id", l.articulo->datos["id"]},
                                      {"articulo", {{"descripcion", l.articulo->datos["descripcion"]},
                                                    {"alicuota_iva", l.articulo->datos["alicuota_iva"]}}},
                                      {"cantidad", l.cantidad},
                                      {"precio_unitario", l.precio},
                                      {"subtotal", l.cantidad * l.precio}});
        // Negative because the units leave. A converted delivery note passes false, as its units
        // left when the note was made.
        if (descontarStock)
            moverStock(n, *l.articulo, -l.cantidad, QStringLiteral("venta"), QStringLiteral("Venta %1").arg(id));
    }
    // The debt is the total after the discount, dated when the sale happened and not when it
    // arrived.
    if (*forma == QLatin1String("cuenta_corriente")) {
        cliente->cuenta.append({n.nuevoId("cc-"), QStringLiteral("venta"), subtotal - descuento,
                                QStringLiteral("Venta %1").arg(id), cuando, n.persona});
    }
    // Stock and account are already changed at this point, but the sale is not stored yet; that is
    // left to venderYGuardar.
    return venta;
}
} // namespace

// Shared by the sales route and the conversion of delivery notes. The returned pointer refers to
// the last element of n.ventas, so read or copy it before anything else is added to that list.
std::variant<const Registro*, QHttpServerResponse> venderYGuardar(Negocio& n, const Json& body, bool descontarStock,
                                                                   std::optional<qint64> descuentoDado)
{
    auto resultado = registrarVenta(n, body, descontarStock, descuentoDado);
    // The response type cannot be copied, so the refusal is moved out of the variant.
    if (auto* rechazo = std::get_if<QHttpServerResponse>(&resultado))
        return std::move(*rechazo);
    Registro venta;
    venta.datos = std::get<Json>(std::move(resultado));
    // Runs before the sale is appended, so whatever it writes into the data is part of the stored
    // sale and of the answer.
    facturarSiSePidio(n, venta.datos);
    // The time of storing, not of the sale. A sale made at 10:00 and sent at 12:00 must still
    // reach a device that last pulled at 11:00, which comparing by "created_at" would miss.
    venta.cambiado = ahora();
    n.ventas.append(venta);
    return &n.ventas.last();
}

void registerSyncRoutes(QHttpServer& server, Negocios& negocios)
{
    server.route("/api/sync/pull", Method::Get, negocios.conNegocio([](Negocio& n, const QHttpServerRequest& request) {
        // Every record changed at or after "since": an edge twice is harmless, a missed change is not.
        QDateTime since;
        // Without "since" the date stays invalid and the pull sends everything, as a first
        // synchronisation needs. A value that is present but unreadable is refused, so a bad date
        // does not turn into a full download.
        if (request.query().hasQueryItem(QStringLiteral("since"))) {
            since = QDateTime::fromString(request.query().queryItemValue(QStringLiteral("since"), QUrl::FullyDecoded),
                                          Qt::ISODateWithMs);
            if (!since.isValid())
                return http::invalid({{"since", QStringLiteral("La fecha de la última sincronización no es válida.")}});
        }
        // Taken before the records are gathered, so a client that sends it back as the next
        // "since" leaves no gap between the two pulls.
        const QDateTime servidor = ahora();
        const auto cambio = [&](const Registro& r) { return !since.isValid() || r.cambiado >= since; };
        Json articulos = Json::array(), clientes = Json::array(), cajas = Json::array(), movimientos = Json::array(),
             ventas = Json::array(), items = Json::array();
        // Articles are rendered for this moment through articuloJson, while customers, registers
        // and movements go out as they are stored.
        for (const Articulo& a : n.articulos)
            if (cambio(a))
                articulos.push_back(articuloJson(a, servidor));
        for (const Cliente& c : n.clientes)
            if (cambio(c))
                clientes.push_back(c.datos);
        for (const Registro& c : n.cajas)
            if (cambio(c))
                cajas.push_back(c.datos);
        for (const Registro& m : n.cajaMovimientos)
            if (cambio(m))
                movimientos.push_back(m.datos);
        // A changed sale brings all its lines along, since change times are kept per sale and not
        // per line.
        for (const Registro& v : n.ventas)
            if (cambio(v)) {
                ventas.push_back(ventaResumen(v.datos));
                for (Json& l : itemsResumen(v.datos))
                    items.push_back(std::move(l));
            }
        Json changes{{"articulos", articulos}, {"clientes", clientes}, {"cajas", cajas},
                     {"caja_movimientos", movimientos}, {"ventas", ventas}, {"venta_items", items}};
        return http::json(Json{{"server_time", iso(servidor).toStdString()}, {"changes", changes}});
    }));
    // Only "articulos" is read from the changes; sales and register operations have their own
    // routes.
    server.route("/api/sync/push", Method::Post, negocios.conCuerpo([](Negocio& n, const Json& body) {
                     const auto it = body.find("changes");
                     if (it == body.end() || !it->is_object())
                         return http::invalid({{"changes", QStringLiteral("Faltan los cambios.")}});
                     // Articles edited on a device: known ones take the sent members.
                     const auto articulos = it->find("articulos");
                     // Entries that are not objects, have no id or name an unknown article are
                     // passed over, and the answer is still ok, so one of them does not hold back
                     // the rest.
                     if (articulos != it->end() && articulos->is_array())
                         for (const Json& a : *articulos)
                             if (const auto id = a.is_object() ? http::text(a, "id") : std::nullopt)
                                 if (Articulo* existente = n.articulo(*id))
                                     n.cambiarArticulo(*existente, a);
                     return http::json(Json{{"ok", true}, {"server_time", iso(ahora()).toStdString()}});
                 }));

    // Looks for the id before selling, because selling again would take the stock, and charge the
    // account, a second time. The repeated request gets the same 201 as a new sale, so a device
    // can treat both answers alike.
    server.route("/api/ventas", Method::Post,
                 negocios.conNegocio([](Negocio& n, const QHttpServerRequest& request) -> QHttpServerResponse {
                     const auto body = http::body(request);
                     if (!body)
                         return http::noJson();
                     // A replay of a sale already here gets the same sale back, once.
                     if (const auto id = http::text(*body, "id"))
                         if (const Registro* existente = n.venta(*id))
                             return http::json(existente->datos, 201);
                     // The given discount is left to its default here, so the body's own
                     // "descuento" is not consulted.
                     auto resultado = venderYGuardar(n, *body);
                     if (auto* rechazo = std::get_if<QHttpServerResponse>(&resultado))
                         return std::move(*rechazo);
                     return http::json(std::get<const Registro*>(resultado)->datos, 201);
                 }));

    // Allows one open register per device. The order of the checks tells a repeated request from a
    // second opening: the open register with the same id is returned, another open one is an
    // error, and only then is the id looked for among all registers.
    server.route("/api/caja/abrir", Method::Post, negocios.conCuerpo([](Negocio& n, const Json& body) {
                     const auto monto = http::integer(body, "monto_inicial");
                     if (!monto || *monto < 0)
                         return http::invalid({{"monto_inicial", QStringLiteral("El monto inicial no es válido.")}});
                     const QString device = http::text(body, "device_id").value_or(QString());
                     const auto id = http::text(body, "id");
                     if (Registro* abierta = n.cajaAbierta(device)) {
                         if (id && abierta->id() == *id)
                             return http::json(abierta->datos);
                         return http::invalid({{"caja", QStringLiteral("Ya hay una caja abierta en este dispositivo.")}});
                     }
                     // Reached when this device has none open: a known id is then an opening that
                     // was sent again after its register had been closed, for instance, and it is
                     // returned as it stands instead of being opened anew.
                     if (const Registro* existente = id ? n.caja(*id) : nullptr)
                         return http::json(existente->datos);
                     // The closing amounts, the difference and "cerrada_at" start as null, since
                     // nothing has been counted yet.
                     Registro caja;
                     caja.datos = Json{{"id", id.value_or(n.nuevoId("caja-")).toStdString()},
                                       {"monto_inicial", *monto},
                                       {"monto_final_declarado", nullptr},
                                       {"monto_final_calculado", nullptr},
                                       {"diferencia", nullptr},
                                       {"estado", "abierta"},
                                       {"device_id", device.toStdString()},
                                       {"nombre_dispositivo", http::of(http::text(body, "nombre_dispositivo"))},
                                       {"created_at", iso(ocurrida(body)).toStdString()},
                                       {"cerrada_at", nullptr},
                                       {"usuario", n.persona}};
                     // As with sales, the change time is the server's own, while "created_at" may
                     // lie in the past.
                     caja.cambiado = ahora();
                     n.cajas.append(caja);
                     return http::json(caja.datos, 201);
                 }));
    // Records cash put into or taken out of the register that is open on the device. The request
    // carries a positive amount and "tipo" gives the direction.
    server.route("/api/caja/movimiento", Method::Post, negocios.conCuerpo([](Negocio& n, const Json& body) {
                     const auto tipo = http::text(body, "tipo");
                     const auto monto = http::integer(body, "monto");
                     if (!tipo || (*tipo != QLatin1String("ingreso") && *tipo != QLatin1String("retiro")))
                         return http::invalid({{"tipo", QStringLiteral("El tipo de movimiento no es válido.")}});
                     if (!monto || *monto <= 0)
                         return http::invalid({{"monto", QStringLiteral("El monto no es válido.")}});
                     // Looked up before the open register, so a movement sent again after the
                     // register was closed still gets its record back and not an error.
                     const auto id = http::text(body, "id");
                     if (id)
                         if (const Registro* existente = n.cajaMovimiento(*id))
                             return http::json(existente->datos, 201);
                     const Registro* caja = n.cajaAbierta(http::text(body, "device_id").value_or(QString()));
                     if (!caja)
                         return http::invalid({{"caja", QStringLiteral("No hay una caja abierta en este dispositivo.")}});
                     Registro movimiento;
                     // The amount is stored with its sign: a "retiro" of 500 is kept as -500 and
                     // an "ingreso" of 500 as 500, so adding up the movements gives the net cash.
                     movimiento.datos = Json{{"id", id.value_or(n.nuevoId("mov-caja-")).toStdString()},
                                             {"caja_id", caja->datos["id"]},
                                             {"tipo", tipo->toStdString()},
                                             {"monto", *tipo == QLatin1String("retiro") ? -*monto : *monto},
                                             {"forma_pago", "efectivo"},
                                             {"nota", http::raw(body, "nota").value_or(QString()).toStdString()},
                                             {"created_at", iso(ocurrida(body)).toStdString()}};
                     movimiento.cambiado = ahora();
                     n.cajaMovimientos.append(movimiento);
                     return http::json(movimiento.datos, 201);
                 }));
    // A declared amount of 0 is valid, as the register may be empty; a missing or negative one is
    // refused.
    server.route("/api/caja/cerrar", Method::Post, negocios.conCuerpo([](Negocio& n, const Json& body) {
                     const auto monto = http::integer(body, "monto_final_declarado");
                     if (!monto || *monto < 0)
                         return http::invalid({{"monto_final_declarado", QStringLiteral("El monto declarado no es válido.")}});
                     const QString device = http::text(body, "device_id").value_or(QString());
                     Registro* caja = n.cajaAbierta(device);
                     // The search runs from the end of the list, so a device with several past
                     // registers gets the one opened last. The amount in the repeated request is
                     // not compared with the stored one.
                     if (!caja) {
                         // A replayed closing finds the register already closed: it gets that closing back.
                         for (auto it = n.cajas.crbegin(); it != n.cajas.crend(); ++it)
                             if (it->datos["device_id"] == device.toStdString())
                                 return http::json(it->datos);
                         return http::invalid({{"caja", QStringLiteral("No hay una caja abierta en este dispositivo.")}});
                     }
                     // The closing is dated when it happened on the device, which may be earlier
                     // than its arrival.
                     return http::json(cerrarCaja(n, *caja, *monto, ocurrida(body)));
                 }));
}
