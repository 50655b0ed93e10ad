/*
 * Computes sales figures, cancels sales and issues credit notes, all on the records held in a
 * Negocio. The figures are added up from the stored sales on every request, so a cancellation
 * shows in the next answer; credit notes are not subtracted from them. Cancelling and crediting
 * both put units back in stock, and both consult the units already returned per sale line, so that
 * no unit comes back twice. Each of them finishes its checks before it moves stock or changes a
 * record.
 */
#include "ventas_seccion_routes.h"

#include <QHttpServer>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace {

using Method = QHttpServerRequest::Method;

// A sale with no "estado" counts as not cancelled.
bool anulada(const Registro& v)
{
    return v.datos.value("estado", "") == "anulada";
}

// The day is taken after converting to local time, because figures are cut by the local calendar.
// At UTC-3, a sale made at 01:30 UTC on the 10th belongs to the 9th.
QDate diaLocal(const Registro& v)
{
    return parsearFecha(v.datos["created_at"]).toLocalTime().date();
}

// The sales that count in a figure: made on or after `desde` (local day) and not cancelled.
template <class F>
void porVentaDesde(const Negocio& n, const QDate& desde, F f)
{
    // There is no upper limit: a caller that needs a closed period has to check its end inside
    // `f`.
    for (const Registro& v : n.ventas)
        if (!anulada(v) && diaLocal(v) >= desde)
            f(v);
}

// Adds up one period in a single pass over the sales, with a subtotal for each form of payment.
// Terminal charges without a sale are summed apart and never enter "total" or "cantidad".
Json resumenDesde(const Negocio& n, const QDate& desde, const QList<CobroPointSinVenta>& sinVenta)
{
    qint64 total = 0, cantidad = 0;
    std::map<std::string, qint64> porForma;
    porVentaDesde(n, desde, [&](const Registro& v) {
        const qint64 monto = v.datos["total"].get<qint64>();
        total += monto;
        ++cantidad;
        std::string forma = v.datos["forma_pago"].get<std::string>();
        // Mercado Pago charged on a Point terminal counts apart from a direct payment.
        if (forma == "mercado_pago")
            forma = v.datos.value("mp_order_id", Json()).is_string() ? "mercado_pago" : "mercado_pago_directo";
        // A form of payment outside the six answered below still counts in the total, but has no
        // figure of its own.
        porForma[forma] += monto;
    });
    // Cards charged on a Point terminal while no sale was registered for them.
    qint64 sinRegistrar = 0, sinRegistrarCantidad = 0;
    for (const CobroPointSinVenta& cobro : sinVenta)
        if (cobro.creado.toLocalTime().date() >= desde) {
            sinRegistrar += cobro.monto;
            ++sinRegistrarCantidad;
        }
    // Reading a missing key with operator[] creates it as 0, so forms of payment without sales are
    // answered as 0 and not left out.
    return Json{{"total", total},
                {"cantidad", cantidad},
                {"efectivo", porForma["efectivo"]},
                {"tarjeta", porForma["tarjeta"]},
                {"cuenta_corriente", porForma["cuenta_corriente"]},
                {"transferencia", porForma["transferencia"]},
                {"mercado_pago_directo", porForma["mercado_pago_directo"]},
                {"mercado_pago", porForma["mercado_pago"]},
                {"mercado_pago_sin_registrar", sinRegistrar},
                {"mercado_pago_sin_registrar_cantidad", sinRegistrarCantidad}};
}

// Units of each line of the sale already returned by its credit notes.
std::map<std::string, qint64> devueltas(const Negocio& n, const QString& ventaId)
{
    // Adds across all the notes of the sale: notes of 2 and 1 units for the same line give 3. A
    // line that was never returned has no entry, so callers must treat absence as 0.
    std::map<std::string, qint64> r;
    for (const Registro& nota : n.notasCredito)
        if (nota.datos["venta"]["id"] == ventaId.toStdString())
            for (const Json& i : nota.datos["items"])
                r[i["venta_item_id"].get<std::string>()] += i["cantidad"].get<qint64>();
    return r;
}

// Works in two stages. The first loop checks every requested line and prepares the note's lines;
// only when all of them pass is stock moved and the note stored. A refusal at any line therefore
// leaves stock, notes and numbering as they were.
QHttpServerResponse crearNota(Negocio& n, const QString& ventaId, const Json& body)
{
    Registro* venta = n.venta(ventaId);
    if (!venta)
        return http::notFound();
    if (anulada(*venta))
        return http::json(Json{{"message", "La venta está anulada."}}, 422);
    const auto motivo = http::text(body, "motivo");
    if (!motivo)
        return http::invalid({{"motivo", QStringLiteral("Contá el motivo de la devolución.")}});
    const auto items = body.find("items");
    if (items == body.end() || !items->is_array() || items->empty())
        return http::invalid({{"items", QStringLiteral("Indicá al menos una cantidad a devolver.")}});
    auto yaDevueltas = devueltas(n, ventaId);
    Json lineas = Json::array();
    qint64 subtotal = 0;
    for (const Json& pedido : *items) {
        // An entry that isn't an object yields no id and a quantity of 0, so it meets the same
        // refusal as an unknown line instead of failing on access.
        const auto lineaId = pedido.is_object() ? http::text(pedido, "venta_item_id") : std::nullopt;
        const qint64 cantidad = pedido.is_object() ? http::integer(pedido, "cantidad").value_or(0) : 0;
        const Json* linea = nullptr;
        for (const Json& l : venta->datos["items"])
            if (lineaId && l["id"] == lineaId->toStdString())
                linea = &l;
        if (!linea || cantidad <= 0)
            return http::invalid({{"items", QStringLiteral("Hay una línea de la venta que no existe o una cantidad inválida.")}});
        // This is a reference into the tally, so the addition below also counts earlier entries of
        // this same request. With 5 sold and 2 returned before, a request naming the line twice
        // with 2 units passes first (2 + 2 = 4) and is refused at the second (4 + 2 = 6).
        qint64& devuelta = yaDevueltas[lineaId->toStdString()];
        if (devuelta + cantidad > (*linea)["cantidad"].get<qint64>())
            return http::invalid({{"items", QStringLiteral("No se puede devolver más de lo que queda de %1.")
                                                .arg(http::str((*linea)["articulo"]["descripcion"].get<std::string>()))}});
        devuelta += cantidad;
        const qint64 precio = (*linea)["precio_unitario"].get<qint64>();
        // Lines keep the price charged in the sale, before the customer's discount; the discount
        // shows only in the note's total.
        lineas.push_back(Json{{"venta_item_id", (*linea)["id"]},
                              {"articulo", {{"descripcion", (*linea)["articulo"]["descripcion"]}}},
                              {"cantidad", cantidad},
                              {"precio_unitario", precio},
                              {"subtotal", cantidad * precio}});
        subtotal += cantidad * precio;
    }
    // The customer's discount of the sale applies to what comes back too.
    const qint64 subtotalVenta = venta->datos.value("subtotal", qint64(0));
    // Scales by the sale's total over its subtotal. For a sale of 10000 charged at 9000, returning
    // 2500 gives a total of 2250. A subtotal of zero, or none stored, would make the division
    // impossible, so the amount is then used undiscounted.
    const qint64 total = subtotalVenta > 0
                             ? std::llround(double(subtotal) * double(venta->datos["total"].get<qint64>()) / double(subtotalVenta))
                             : subtotal;
    // An article no longer found gets no stock movement, but its units are still credited in the
    // note.
    for (const Json& l : lineas)
        for (const Json& vendida : venta->datos["items"])
            if (vendida["id"] == l["venta_item_id"])
                if (Articulo* a = n.articulo(http::str(vendida["articulo_id"].get<std::string>())))
                    moverStock(n, *a, l["cantidad"].get<qint64>(), QStringLiteral("devolucion"),
                               QStringLiteral("Nota de crédito de la venta %1").arg(ventaId));
    Registro nota;
    // The number is taken here, after all the checks, so refused requests don't use one up. The
    // sale's id and number and the customer are copied into the note, which can then be listed
    // without looking up the sale.
    nota.datos = Json{{"id", n.nuevoId("nc-").toStdString()},
                      {"numero", ++n.ultimoNumeroNotaCredito},
                      {"subtotal", subtotal},
                      {"total", total},
                      {"motivo", motivo->toStdString()},
                      {"created_at", iso(QDateTime::currentDateTimeUtc()).toStdString()},
                      {"venta", {{"id", venta->datos["id"]}, {"numero", venta->datos["numero"]}}},
                      {"cliente", venta->datos.value("cliente", Json())},
                      {"vendedor", n.persona},
                      {"items", std::move(lineas)}};
    nota.cambiado = QDateTime::currentDateTimeUtc();
    n.notasCredito.append(nota);
    return http::json(nota.datos, 201);
}

} // namespace

// QHttpServer tries routes in the order they were added, and "/api/ventas/<arg>" also matches
// "/api/ventas/estadisticas" and the other fixed names. These routes must be registered before
// that one, or the names would be looked up as sale ids.
void registerVentasSeccionRoutes(QHttpServer& server, Negocios& negocios, const CobrosPointSinVenta& sinVenta)
{
    // `sinVenta` is captured by reference and called on later requests, so the caller's object
    // must outlive the server's routes.
    server.route("/api/ventas/estadisticas", Method::Get, negocios.conNegocio([&sinVenta](Negocio& n, const QHttpServerRequest& request) {
        const QDate hoy = QDate::currentDate();
        // Asked once per request, so the four periods are cut from the same list of charges. An
        // empty function means there are none.
        const QList<CobroPointSinVenta> cobros = sinVenta ? sinVenta(request) : QList<CobroPointSinVenta>();
        // dayOfWeek() is 1 on Monday, so the week starts there: on a Thursday (4) the shift is 1 -
        // 4 = -3 days. The week can begin in the previous month, so its figures may exceed the
        // month's.
        return http::json(Json{{"hoy", resumenDesde(n, hoy, cobros)},
                               {"semana", resumenDesde(n, hoy.addDays(1 - hoy.dayOfWeek()), cobros)},
                               {"mes", resumenDesde(n, QDate(hoy.year(), hoy.month(), 1), cobros)},
                               {"anio", resumenDesde(n, QDate(hoy.year(), 1, 1), cobros)}});
    }));
    server.route("/api/ventas/estadisticas-mensuales", Method::Get,
                 negocios.conNegocio([](Negocio& n, const QHttpServerRequest&) {
                     // The last six months, this one last.
                     const QDate hoy = QDate::currentDate();
                     Json meses = Json::array();
                     for (int atras = 5; atras >= 0; --atras) {
                         // Counting back from the first of the month avoids days that a shorter
                         // month lacks, and crosses years: in March, `atras` = 5 gives October of
                         // the year before.
                         const QDate mes = QDate(hoy.year(), hoy.month(), 1).addMonths(-atras);
                         qint64 total = 0, cantidad = 0;
                         // The helper sets the start of the month and the check inside sets its
                         // end. A month without sales is still listed, with zeros.
                         porVentaDesde(n, mes, [&](const Registro& v) {
                             if (diaLocal(v) < mes.addMonths(1)) {
                                 total += v.datos["total"].get<qint64>();
                                 ++cantidad;
                             }
                         });
                         meses.push_back(Json{{"anio", mes.year()}, {"mes", mes.month()}, {"total", total}, {"cantidad", cantidad}});
                     }
                     return http::json(Json{{"meses", std::move(meses)}});
                 }));
    server.route("/api/ventas/productos-mas-vendidos", Method::Get,
                 negocios.conNegocio([](Negocio& n, const QHttpServerRequest& request) {
                     const QString periodo = request.query().queryItemValue(QStringLiteral("periodo"));
                     const QDate hoy = QDate::currentDate();
                     QDate desde;
                     // The period is required: a missing or unknown one is refused instead of
                     // falling back to a default.
                     if (periodo == QLatin1String("dia"))
                         desde = hoy;
                     else if (periodo == QLatin1String("mes"))
                         desde = QDate(hoy.year(), hoy.month(), 1);
                     else if (periodo == QLatin1String("anio"))
                         desde = QDate(hoy.year(), 1, 1);
                     else
                         return http::invalid({{"periodo", QStringLiteral("El período debe ser dia, mes o anio.")}});
                     struct Fila {
                         Json id, descripcion;
                         qint64 cantidad = 0, total = 0;
                     };
                     std::vector<Fila> filas;
                     porVentaDesde(n, desde, [&](const Registro& v) {
                         for (const Json& l : v.datos["items"]) {
                             // Rows are grouped by article id, and the description is the one on
                             // the first sale met, even if later sales carry another.
                             auto it = std::find_if(filas.begin(), filas.end(), [&](const Fila& f) { return f.id == l["articulo_id"]; });
                             if (it == filas.end())
                                 it = filas.insert(filas.end(), Fila{l["articulo_id"], l["articulo"]["descripcion"]});
                             it->cantidad += l["cantidad"].get<qint64>();
                             it->total += l["subtotal"].get<qint64>();
                         }
                     });
                     // The order is by units and not by money. Being stable, the sort leaves
                     // articles with equal units in the order in which they were first met.
                     std::stable_sort(filas.begin(), filas.end(), [](const Fila& a, const Fila& b) { return a.cantidad > b.cantidad; });
                     Json productos = Json::array();
                     for (std::size_t i = 0; i < filas.size() && i < 10; ++i)
                         productos.push_back(Json{{"articulo_id", filas[i].id},
                                                  {"descripcion", filas[i].descripcion},
                                                  {"cantidad_vendida", filas[i].cantidad},
                                                  {"total_vendido", filas[i].total}});
                     return http::json(Json{{"productos", std::move(productos)}});
                 }));
    server.route("/api/ventas/<arg>/anular", Method::Post,
                 negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest& request) {
                     Registro* venta = n.venta(id);
                     if (!venta)
                         return http::notFound();
                     const auto body = http::body(request);
                     // A body that can't be read and a missing reason get the same refusal.
                     const auto motivo = body ? http::text(*body, "motivo") : std::nullopt;
                     if (!motivo)
                         return http::invalid({{"motivo", QStringLiteral("Contá el motivo de la anulación.")}});
                     // Without this check a second cancellation would return the same units to
                     // stock again.
                     if (anulada(*venta))
                         return http::json(Json{{"message", "La venta ya está anulada."}}, 422);
                     // The units come back to stock, less what credit notes already returned.
                     const auto yaDevueltas = devueltas(n, id);
                     for (const Json& l : venta->datos["items"]) {
                         const auto devuelta = yaDevueltas.find(l["id"].get<std::string>());
                         // With 5 sold and 2 already credited, 3 come back. A line returned in
                         // full gives 0 and makes no stock movement.
                         const qint64 vuelven = l["cantidad"].get<qint64>() - (devuelta == yaDevueltas.end() ? 0 : devuelta->second);
                         if (Articulo* a = n.articulo(http::str(l["articulo_id"].get<std::string>())); a && vuelven > 0)
                             moverStock(n, *a, vuelven, QStringLiteral("anulacion"), QStringLiteral("Anulación de la venta %1").arg(id));
                     }
                     // This state is what `anulada` reads: from here on the sale leaves the
                     // figures and accepts no further credit notes.
                     venta->datos["estado"] = "anulada";
                     venta->datos["motivo_anulacion"] = motivo->toStdString();
                     venta->datos["anulada_at"] = iso(QDateTime::currentDateTimeUtc()).toStdString();
                     venta->cambiado = QDateTime::currentDateTimeUtc();
                     return http::json(venta->datos);
                 }));
    server.route("/api/ventas/<arg>/notas-credito", Method::Post,
                 negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest& request) {
                     const auto body = http::body(request);
                     return body ? crearNota(n, id, *body) : http::noJson();
                 }));
    server.route("/api/ventas/<arg>/notas-credito", Method::Get,
                 negocios.conNegocioId([](Negocio& n, const QString& id, const QHttpServerRequest&) {
                     // Tells an unknown sale, answered as not found, from one without notes,
                     // answered with an empty list.
                     if (!n.venta(id))
                         return http::notFound();
                     Json notas = Json::array();
                     for (const Registro& nota : n.notasCredito)
                         if (nota.datos["venta"]["id"] == id.toStdString())
                             notas.push_back(nota.datos);
                     return http::json(notas);
                 }));
    // Notes are appended as they are made, so the index is mirrored to read from the end: with 5
    // notes, position 0 is index 4.
    server.route("/api/notas-credito", Method::Get, negocios.conNegocio([](Negocio& n, const QHttpServerRequest& request) {
        // Newest first.
        return http::json(http::pagina(request, n.notasCredito.size(),
                                       [&](qsizetype i) { return n.notasCredito[n.notasCredito.size() - 1 - i].datos; }));
    }));
}
