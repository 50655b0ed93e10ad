/*
 * Serves a business's customers: search, creation, edits, their sales, sales statistics and the
 * current account with its payments. The balance is not stored: saldo adds up the account entries
 * whenever it is needed, and a payment is one more entry with a negative amount. Creation and
 * edits run clienteInvalido before they touch a record. Sales are not kept per customer either,
 * but picked out of the business's sales by cliente_id.
 */
#include "clientes_routes.h"

#include <QHttpServer>
#include <QUrlQuery>

namespace {

using Method = QHttpServerRequest::Method;

// Entries carry their sign, so a charge of 5000 and a payment of -2000 leave 3000 owed. An account
// without entries gives 0.
qint64 saldo(const Cliente& c)
{
    qint64 s = 0;
    for (const auto& m : c.cuenta)
        s += m.monto;
    return s;
}

// The customer form's rules as the server applies them; the first broken one answers 422.
std::optional<QHttpServerResponse> clienteInvalido(const Json& body, bool nuevo)
{
    // A new customer needs a name; an edit may leave it out, but can't send one without usable
    // text.
    if ((nuevo || body.contains("nombre")) && !http::text(body, "nombre"))
        return http::invalid({{"nombre", QStringLiteral("El nombre es obligatorio.")}});
    if (body.contains("porcentaje_descuento")) {
        const Json& d = body["porcentaje_descuento"];
        // Null is accepted as no discount given, and so are 0 and 100. The type is tested before
        // the value is read, so 12.5 or a string is refused without a conversion being tried.
        if (!d.is_null() && (!d.is_number_integer() || d.get<qint64>() < 0 || d.get<qint64>() > 100))
            return http::invalid({{"porcentaje_descuento", QStringLiteral("El descuento debe ser un entero de 0 a 100.")}});
    }
    if (body.contains("limite_cuenta_corriente")) {
        // Null passes here too, and it is what a new customer starts with. Zero is a valid limit
        // and there is no maximum.
        const Json& l = body["limite_cuenta_corriente"];
        if (!l.is_null() && (!l.is_number_integer() || l.get<qint64>() < 0))
            return http::invalid({{"limite_cuenta_corriente", QStringLiteral("El límite debe ser un importe en centavos.")}});
    }
    // The email is optional, and the only thing asked of it is an "@".
    if (const auto email = http::text(body, "email"); email && !email->contains(QLatin1Char('@')))
        return http::invalid({{"email", QStringLiteral("El email no es válido.")}});
    return std::nullopt;
}

bool esVentaDe(const Registro& venta, const QString& id)
{
    // A sale without a customer compares as null, which equals no id, so it is left out instead of
    // failing on the missing key.
    return venta.datos.value("cliente_id", Json()) == id.toStdString();
}

// Today, this month and this year of the customer's sales that stand (the cancelled ones left out).
Json estadisticas(const Negocio& n, const QString& id)
{
    // Read once, so the three periods refer to the same day even if midnight passes during the
    // loop.
    const QDate hoy = QDate::currentDate();
    qint64 totalHoy = 0, totalMes = 0, totalAnio = 0;
    int cantidadHoy = 0, cantidadMes = 0, cantidadAnio = 0;
    for (const Registro& v : n.ventas) {
        if (!esVentaDe(v, id) || v.datos.value("estado", Json()) == "anulada")
            continue;
        // The day is the local one: at UTC-3, a sale stored as 01:30 UTC on 1 June belongs to 31
        // May, and so to the previous month.
        const QDate dia = parsearFecha(v.datos.value("created_at", Json())).toLocalTime().date();
        // Each test narrows the one before: on 15 March, a sale of 10 March counts for the year
        // and the month but not for today. The month is compared by number alone, so it needs the
        // year settled first. An invalid date has year 0 and drops out here.
        if (dia.year() != hoy.year())
            continue;
        // The qint64 default also sets the type value() returns; a plain 0 would read the total as
        // an int.
        const qint64 total = v.datos.value("total", qint64(0));
        totalAnio += total;
        ++cantidadAnio;
        if (dia.month() != hoy.month())
            continue;
        totalMes += total;
        ++cantidadMes;
        if (dia == hoy) {
            totalHoy += total;
            ++cantidadHoy;
        }
    }
    return Json{{"hoy", {{"total", totalHoy}, {"cantidad", cantidadHoy}}},
                {"mes", {{"total", totalMes}, {"cantidad", cantidadMes}}},
                {"anio", {{"total", totalAnio}, {"cantidad", cantidadAnio}}}};
}

// The ways to pay off a debt. cuenta_corriente, which a sale can have as its payment method, is
// missing here, so a payment that names it is refused.
const QStringList kFormasDePago{QStringLiteral("efectivo"), QStringLiteral("tarjeta"), QStringLiteral("transferencia"),
                                QStringLiteral("mercado_pago")};

} // namespace

void registerClientesRoutes(QHttpServer& server, Negocios& negocios)
{
    server.route("/api/clientes/<arg>/cuenta-corriente", Method::Get,
                 negocios.conNegocioId([](Negocio& c, const QString& id, const QHttpServerRequest& request) {
                     Cliente* cl = c.cliente(id);
                     if (!cl)
                         return http::notFound();
                     Json movimientos = Json::array();
                     // Read from the end, so the latest entry comes first in the pages.
                     for (auto it = cl->cuenta.crbegin(); it != cl->cuenta.crend(); ++it)
                         movimientos.push_back({{"id", it->id.toStdString()}, {"tipo", it->tipo.toStdString()}, {"monto", it->monto},
                                                {"created_at", iso(it->creado).toStdString()}, {"usuario", it->usuario},
                                                {"nota", http::of(it->nota)}});
                     // The balance covers the whole account, not only the movements on the
                     // requested page.
                     return http::json(Json{{"saldo", saldo(*cl)},
                                            {"limite", cl->datos["limite_cuenta_corriente"]},
                                            {"movimientos", http::pagina(request, movimientos)}});
                 }));
    server.route("/api/clientes/<arg>/estadisticas", Method::Get,
                 negocios.conNegocioId([](Negocio& c, const QString& id, const QHttpServerRequest&) {
                     return c.cliente(id) ? http::json(estadisticas(c, id)) : http::notFound();
                 }));
    server.route("/api/clientes/<arg>/ventas", Method::Get,
                 negocios.conNegocioId([](Negocio& c, const QString& id, const QHttpServerRequest& request) {
                     if (!c.cliente(id))
                         return http::notFound();
                     // Collects pointers, latest sale first, and copies a record only when pagina
                     // asks for it. Cancelled sales are listed here, although estadisticas leaves
                     // them out.
                     QList<const Registro*> ventas;
                     for (auto it = c.ventas.crbegin(); it != c.ventas.crend(); ++it)
                         if (esVentaDe(*it, id))
                             ventas.append(&*it);
                     return http::json(http::pagina(request, ventas.size(), [&](qsizetype i) { return ventas[i]->datos; }));
                 }));
    // A payment lowers the balance; it may not take more than is owed.
    server.route("/api/clientes/<arg>/pagos", Method::Post,
                 negocios.conNegocioId([](Negocio& c, const QString& id, const QHttpServerRequest& request) {
                     Cliente* cl = c.cliente(id);
                     if (!cl)
                         return http::notFound();
                     const auto body = http::body(request);
                     if (!body)
                         return http::noJson();
                     const auto monto = http::integer(*body, "monto");
                     // Zero and negative amounts are refused because the sign is turned below: a
                     // negative payment would raise the debt.
                     if (!monto || *monto <= 0)
                         return http::invalid({{"monto", QStringLiteral("Ingresá un monto mayor a cero.")}});
                     // Paying the exact balance is allowed: with 3000 owed, 3000 leaves 0 and 3001
                     // is refused. With nothing owed, no payment passes.
                     if (*monto > saldo(*cl))
                         return http::invalid({{"monto", QStringLiteral("El pago supera el saldo adeudado.")}});
                     const auto forma = http::text(*body, "forma_pago");
                     if (!forma || !kFormasDePago.contains(*forma))
                         return http::invalid({{"forma_pago", QStringLiteral("Elegí una forma de pago.")}});
                     // The only change this handler makes, placed after the last check so a
                     // refused payment leaves no entry. The amount is stored negative, which is
                     // what makes saldo go down, together with the person the business has as
                     // current.
                     cl->cuenta.append({c.nuevoId("cc-"), QStringLiteral("pago"), -*monto, http::raw(*body, "nota"),
                                        QDateTime::currentDateTimeUtc(), c.persona});
                     return http::json(Json{{"saldo", saldo(*cl)}});
                 }));
    server.route("/api/clientes/<arg>", Method::Get, negocios.conNegocioId([](Negocio& c, const QString& id, const QHttpServerRequest&) {
                     Cliente* cl = c.cliente(id);
                     return cl ? http::json(cl->datos) : http::notFound();
                 }));
    server.route("/api/clientes/<arg>", Method::Put,
                 negocios.conNegocioId([](Negocio& c, const QString& id, const QHttpServerRequest& request) {
                     Cliente* cl = c.cliente(id);
                     if (!cl)
                         return http::notFound();
                     const auto body = http::body(request);
                     if (!body)
                         return http::noJson();
                     // The whole body is checked before aplicarCliente runs, so a refused edit
                     // doesn't leave the customer half changed.
                     if (auto invalido = clienteInvalido(*body, false))
                         return std::move(*invalido);
                     aplicarCliente(*cl, *body);
                     return http::json(cl->datos);
                 }));
    server.route("/api/clientes", Method::Get, negocios.conNegocio([](Negocio& c, const QHttpServerRequest& request) {
                     // Trimmed, so a search of only spaces lists all the customers. Otherwise the
                     // text is looked for in the name and in dni_cuit.
                     const QString search = request.query().queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed();
                     QList<const Cliente*> encontrados;
                     for (const auto& cl : c.clientes)
                         if (search.isEmpty() || http::contains(cl.datos, "nombre", search) || http::contains(cl.datos, "dni_cuit", search))
                             encontrados.append(&cl);
                     return http::json(http::pagina(request, encontrados.size(), [&](qsizetype i) { return encontrados[i]->datos; }));
                 }));
    server.route("/api/clientes", Method::Post, negocios.conCuerpo([](Negocio& c, const Json& body) {
                     // Runs before the search for an existing id, so a replayed request has to
                     // pass the same rules again.
                     if (auto invalido = clienteInvalido(body, true))
                         return std::move(*invalido);
                     // A customer created offline keeps the id the device gave it.
                     const auto idCliente = http::text(body, "id");
                     // Replayed after an answer that never arrived: the customer is already here.
                     if (idCliente)
                         if (Cliente* existente = c.cliente(*idCliente))
                             return http::json(existente->datos, 201);
                     Cliente nuevo;
                     // Takes the device's id if there was one, otherwise a new one from the
                     // business. The defaults go in before the body is applied, so fields that
                     // were not sent still have a value; the account route reads
                     // limite_cuenta_corriente directly and counts on that key.
                     nuevo.datos = Json{{"id", (idCliente ? *idCliente : c.nuevoId("cli-")).toStdString()},
                                        {"condicion_iva", "consumidor_final"},
                                        {"porcentaje_descuento", 0},
                                        {"activo", true},
                                        {"limite_cuenta_corriente", nullptr}};
                     aplicarCliente(nuevo, body);
                     // The list gets a copy, so nuevo can still be used for the answer. It is the
                     // same 201 a replay gets, and the client needs no separate case.
                     c.clientes.append(nuevo);
                     return http::json(nuevo.datos, 201);
                 }));
}
