/*
 * Serves a business's articles: search, single reads, creation, edits, bulk price changes and
 * stock adjustments. Creation and edits pass through articuloInvalido before anything is changed,
 * so a refused request leaves the article as it was. Stock quantities go through moverStock with a
 * reason, both for adjustments and for the opening stock of a new article. The handlers work
 * directly on the articles of the Negocio they are given, and prices are whole centavos.
 */
#include "catalog_routes.h"

#include <QHttpServer>
#include <QUrlQuery>

namespace {

using Method = QHttpServerRequest::Method;

// The article form's rules, as the server applies them: a create needs a description and a sale
// price; an update checks what it sends. The first broken rule answers 422.
std::optional<QHttpServerResponse> articuloInvalido(Negocio& n, const Json& body, const Articulo* editado)
{
    // These helpers differ in what they make of an absent or null key: entero wants an integer
    // that was sent, while enteroONulo also accepts a missing key or a null, for fields that may
    // be left empty.
    const auto presente = [&](const char* k) { return body.contains(k); };
    const auto entero = [&](const char* k) { return presente(k) && body[k].is_number_integer(); };
    const auto enteroONulo = [&](const char* k) { return !presente(k) || body[k].is_null() || body[k].is_number_integer(); };
    // editado is null for a create. An update may omit the description, but sending one without
    // usable text is refused.
    if ((!editado || presente("descripcion")) && !http::text(body, "descripcion"))
        return http::invalid({{"descripcion", QStringLiteral("La descripción es obligatoria.")}});
    if ((!editado || presente("precio_venta")) && !entero("precio_venta"))
        return http::invalid({{"precio_venta", QStringLiteral("El precio de venta es obligatorio.")}});
    if (presente("precio_costo") && !entero("precio_costo"))
        return http::invalid({{"precio_costo", QStringLiteral("El precio de costo debe ser un importe en centavos.")}});
    if (!enteroONulo("precio_promocional"))
        return http::invalid({{"precio_promocional", QStringLiteral("El precio promocional debe ser un importe en centavos.")}});
    // The price to compare with is the one sent, or the stored one when an update leaves it out.
    // On a create editado is null, but the check above has already made sure that precio_venta was
    // sent, so this line must stay below it.
    const Json venta = presente("precio_venta") ? body["precio_venta"] : editado->datos.at("precio_venta");
    // The promotion must be strictly lower: with a sale price of 1000, 1000 is refused and 999
    // accepted. A null promotion skips the comparison.
    if (presente("precio_promocional") && body["precio_promocional"].is_number_integer() &&
        body["precio_promocional"].get<qint64>() >= venta.get<qint64>())
        return http::invalid({{"precio_promocional", QStringLiteral("El precio promocional debe ser menor al precio de venta.")}});
    // stock_minimo may be null, stock_inicial may not. Both problems are reported under
    // stock_minimo.
    if (!enteroONulo("stock_minimo") || (presente("stock_inicial") && !entero("stock_inicial")))
        return http::invalid({{"stock_minimo", QStringLiteral("El stock debe ser un número entero.")}});
    // Only the JSON type is checked: a number or a string passes, whatever its value.
    if (presente("alicuota_iva") && !body["alicuota_iva"].is_number() && !body["alicuota_iva"].is_string())
        return http::invalid({{"alicuota_iva", QStringLiteral("Elegí una alícuota de IVA.")}});
    if (const auto codigo = http::text(body, "codigo_barras"); codigo && n.articuloConCodigo(*codigo, editado))
        return http::invalid({{"codigo_barras", QStringLiteral("Ya existe un artículo con ese código de barras.")}});
    return std::nullopt;
}

} // namespace

void registerCatalogRoutes(QHttpServer& server, Negocios& negocios)
{
    // ---- articles (the fixed paths before "/api/articulos/<id>") ----
    server.route("/api/articulos/actualizar-precios-masivo", Method::Post,
                 negocios.conCuerpo([](Negocio& c, const Json& body) {
                     const auto campo = http::text(body, "campo"), tipo = http::text(body, "tipo");
                     // campo is used below as a key into the article's record, so limiting it to
                     // these two names keeps a request from writing to another field.
                     if (!campo || (*campo != QLatin1String("precio_venta") && *campo != QLatin1String("precio_costo")))
                         return http::invalid({{"campo", QStringLiteral("Elegí el precio a cambiar.")}});
                     const auto valor = http::integer(body, "valor");
                     if (!tipo || !valor)
                         return http::invalid({{"valor", QStringLiteral("Ingresá un valor entero.")}});
                     // The filters add up: with both, an article has to match the two; with
                     // neither, the whole catalogue changes.
                     const auto marca = http::text(body, "marca"), rubro = http::text(body, "rubro");
                     int cambiados = 0;
                     for (auto& a : c.articulos) {
                         if ((marca && !http::contains(a.datos, "marca", *marca)) || (rubro && !http::contains(a.datos, "rubro", *rubro)))
                             continue;
                         Json& precio = a.datos[campo->toStdString()];
                         const qint64 antes = precio.get<qint64>();
                         // Multiplies before dividing, and the integer division drops the
                         // fraction: 10 percent on 1999 adds 199 and gives 2198. A tipo other than
                         // "porcentaje" adds valor as an amount. A negative valor lowers the
                         // price, but never below zero: 500 with -800 ends at 0.
                         precio = std::max<qint64>(0, *tipo == QLatin1String("porcentaje") ? antes + antes * *valor / 100 : antes + *valor);
                         a.cambiado = QDateTime::currentDateTimeUtc();
                         // Counts the articles that matched the filters, including those whose
                         // price came out the same.
                         ++cambiados;
                     }
                     return http::json(Json{{"actualizados", cambiados}});
                 }));
    server.route("/api/articulos/buscar-codigo/<arg>", Method::Get,
                 negocios.conNegocioId([](Negocio& c, const QString& codigo, const QHttpServerRequest&) {
                     // The business's own article wins. Otherwise a code that starts with 779 gets
                     // a made-up suggestion for filling in the form, and the rest answer not
                     // found. The client tells the first two apart by origen.
                     if (const Articulo* a = c.articuloConCodigo(codigo))
                         return http::json(Json{{"origen", "comercio"}, {"articulo", articuloJson(*a)}});
                     if (codigo.startsWith(QLatin1String("779")))
                         return http::json(Json{{"origen", "catalogo"},
                                                {"sugerencia", {{"descripcion", "Producto sugerido " + codigo.toStdString()}}}});
                     return http::notFound();
                 }));
    server.route("/api/articulos/<arg>/movimientos", Method::Get,
                 negocios.conNegocioId([](Negocio& c, const QString& id, const QHttpServerRequest&) {
                     Articulo* a = c.articulo(id);
                     if (!a)
                         return http::notFound();
                     Json data = Json::array();
                     // Walks the list backwards, so the movement added last comes first.
                     for (auto it = a->movimientos.crbegin(); it != a->movimientos.crend(); ++it)
                         data.push_back(movimientoStockJson(*it));
                     return http::json(Json{{"data", data}});
                 }));
    server.route("/api/articulos/<arg>/ajustar-stock", Method::Post,
                 negocios.conNegocioId([](Negocio& c, const QString& id, const QHttpServerRequest& request) {
                     Articulo* a = c.articulo(id);
                     if (!a)
                         return http::notFound();
                     const auto body = http::body(request);
                     // A body that can't be read gives no quantity either, so it gets the same
                     // answer as a missing one. Past the next check body is known to be there,
                     // which is why it is dereferenced freely below.
                     const auto cantidad = body ? http::integer(*body, "cantidad") : std::nullopt;
                     if (!cantidad || *cantidad == 0)
                         return http::invalid({{"cantidad", QStringLiteral("Ingresá una cantidad entera distinta de cero.")}});
                     if (!http::text(*body, "nota"))
                         return http::invalid({{"nota", QStringLiteral("Contá el motivo del ajuste.")}});
                     // The quantity is signed and relative: -3 takes three units out, it does not
                     // set the stock to a value. The note is required through text but passed on
                     // as raw returns it.
                     moverStock(c, *a, *cantidad, QStringLiteral("ajuste"), http::raw(*body, "nota"));
                     return http::json(articuloJson(*a));
                 }));
    server.route("/api/articulos/<arg>", Method::Get, negocios.conNegocioId([](Negocio& c, const QString& id, const QHttpServerRequest&) {
                     Articulo* a = c.articulo(id);
                     return a ? http::json(articuloJson(*a)) : http::notFound();
                 }));
    server.route("/api/articulos/<arg>", Method::Put,
                 negocios.conNegocioId([](Negocio& c, const QString& id, const QHttpServerRequest& request) {
                     Articulo* a = c.articulo(id);
                     if (!a)
                         return http::notFound();
                     const auto body = http::body(request);
                     if (!body)
                         return http::noJson();
                     // The response can't be copied, only moved, so it has to be moved out of the
                     // optional.
                     if (auto invalido = articuloInvalido(c, *body, a))
                         return std::move(*invalido);
                     c.cambiarArticulo(*a, *body);
                     return http::json(articuloJson(*a));
                 }));
    // An empty search lists the whole catalogue; otherwise a match in the description or either
    // code is enough. The pointers are valid only while the list of articles is left alone, which
    // holds for the length of this handler.
    server.route("/api/articulos", Method::Get, negocios.conNegocio([](Negocio& c, const QHttpServerRequest& request) {
                     const QString search = request.query().queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed();
                     QList<const Articulo*> encontrados;
                     for (const auto& a : c.articulos)
                         if (search.isEmpty() || http::contains(a.datos, "descripcion", search) ||
                             http::contains(a.datos, "codigo_barras", search) || http::contains(a.datos, "codigo_interno", search))
                             encontrados.append(&a);
                     return http::json(
                         http::pagina(request, encontrados.size(), [&](qsizetype i) { return articuloJson(*encontrados[i]); }));
                 }));
    server.route("/api/articulos", Method::Post, negocios.conCuerpo([](Negocio& c, const Json& body) {
                     // Checked before an id is requested, so a refused article doesn't use one up.
                     if (auto invalido = articuloInvalido(c, body, nullptr))
                         return std::move(*invalido);
                     Articulo nuevo;
                     // Defaults come first and the body is applied over them, so an article sent
                     // without a cost still has precio_costo 0, which the bulk price change reads
                     // as a number.
                     nuevo.datos = Json{{"id", c.nuevoId("art-").toStdString()}, {"precio_costo", 0}, {"stock_actual", 0}, {"activo", true}};
                     aplicarArticulo(nuevo, body);
                     // nuevo has been moved from after this line, so the stock movement and the
                     // answer must use agregado, the article in the catalogue. An opening stock of
                     // zero, or none, leaves no movement.
                     Articulo& agregado = c.agregarArticulo(std::move(nuevo));
                     // The opening stock enters as its first movement.
                     if (const qint64 inicial = http::integer(body, "stock_inicial").value_or(0))
                         moverStock(c, agregado, inicial, QStringLiteral("stock inicial"), std::nullopt);
                     return http::json(articuloJson(agregado), 201);
                 }));
}
