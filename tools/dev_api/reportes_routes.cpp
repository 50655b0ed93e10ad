/*
 * Computes the sales reports and the commissions from n.ventas on each request, storing nothing. A
 * request passes the permission check, then rangoDe, and porVentaEn then walks the sales that
 * count. porArticulo and porVenta collect those sales into Grupo entries through grupo and sumar,
 * and filas turns the groups into sorted rows. The commissions use the same walk, once per
 * employee, and add up the totals directly.
 */
#include "reportes_routes.h"

#include "demo_shop.h"

#include <QHttpServer>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using Method = QHttpServerRequest::Method;

// rangoDe returns one only with both days valid and `desde` not after `hasta`, so users need not
// check again.
struct Rango {
    QDate desde, hasta;
};

// "desde" and "hasta" of the query, both days included.
std::optional<Rango> rangoDe(const QHttpServerRequest& request)
{
    // A missing parameter or another date format gives an invalid QDate, which the check below
    // turns into no range.
    const auto dia = [&](const char* clave) {
        return QDate::fromString(request.query().queryItemValue(QString::fromLatin1(clave)), QStringLiteral("yyyy-MM-dd"));
    };
    const Rango r{dia("desde"), dia("hasta")};
    // Equal days are accepted and mean a single day.
    if (!r.desde.isValid() || !r.hasta.isValid() || r.hasta < r.desde)
        return std::nullopt;
    return r;
}

QHttpServerResponse rangoInvalido()
{
    return http::invalid({{"desde", QStringLiteral("Indicá el período con desde y hasta (AAAA-MM-DD).")}});
}

// The sales that count: not cancelled and made (local day) inside the range.
template <class F>
void porVentaEn(Negocio& n, const Rango& r, F f)
{
    // The day is taken after conversion to local time: a sale stored at 01:30 UTC on the 2nd
    // belongs to the 1st on a machine at UTC-3.
    for (const Registro& v : n.ventas) {
        if (v.datos.value("estado", "") == "anulada")
            continue;
        const QDate dia = parsearFecha(v.datos["created_at"]).toLocalTime().date();
        if (dia >= r.desde && dia <= r.hasta)
            f(v);
    }
}

// Falls back to `siFalta` when the object, the member or its text is missing, when the member is
// not a string, and when only spaces are left after trimming.
QString textoO(const Json& objeto, const char* clave, const QString& siFalta)
{
    const Json v = objeto.is_object() ? objeto.value(clave, Json()) : Json();
    const QString t = v.is_string() ? http::str(v.get<std::string>()).trimmed() : QString();
    return t.isEmpty() ? siFalta : t;
}

// `ventas` holds ids, so a sale with several lines in one group is counted once. `costoConocido`
// starts true and, once false, stays so: a single line without a cost makes the whole group's cost
// unknown.
struct Grupo {
    QString etiqueta;
    QSet<QString> ventas;
    qint64 total = 0;
    qint64 costo = 0;
    bool costoConocido = true;
};

// What a line cost the shop: its units at the article's cost; none when the cost is not known.
std::optional<qint64> costoDe(Negocio& n, const Json& linea)
{
    // The cost is the article's present one, not the one at the time of the sale. An article that
    // is not found, or a cost of 0 or less, counts as unknown; 3 units at 200 give 600.
    const Articulo* a = n.articulo(http::str(linea["articulo_id"].get<std::string>()));
    const qint64 unitario = a ? a->datos.value("precio_costo", qint64(0)) : 0;
    if (unitario <= 0)
        return std::nullopt;
    return unitario * linea["cantidad"].get<qint64>();
}

// The amount is added even without a cost, so the group's total stays complete while its cost and
// profit are given up.
void sumar(Grupo& g, const Registro& venta, qint64 total, std::optional<qint64> costo)
{
    g.ventas.insert(venta.id());
    g.total += total;
    if (costo)
        g.costo += *costo;
    else
        g.costoConocido = false;
}

// Takes the groups by value because it sorts them, highest total first; the stable sort keeps
// equal totals in the order they first appeared. With an unknown cost, cost and profit go out as
// null instead of a misleading figure; a total of 1000 with a cost of 600 gives a profit of 400.
Json filas(QList<Grupo> grupos)
{
    std::stable_sort(grupos.begin(), grupos.end(), [](const Grupo& a, const Grupo& b) { return a.total > b.total; });
    Json r = Json::array();
    for (const Grupo& g : grupos)
        r.push_back(Json{{"etiqueta", g.etiqueta.toStdString()},
                         {"cantidad", g.ventas.size()},
                         {"total_vendido", g.total},
                         {"costo", g.costoConocido ? Json(g.costo) : Json()},
                         {"ganancia", g.costoConocido ? Json(g.total - g.costo) : Json()}});
    return r;
}

// The reference points into the list, and a later append may move its elements, so use it before
// calling this again, as the callers do.
Grupo& grupo(QList<Grupo>& grupos, const QString& etiqueta)
{
    for (Grupo& g : grupos)
        if (g.etiqueta == etiqueta)
            return g;
    grupos.append(Grupo{etiqueta, {}, 0, 0, true});
    return grupos.last();
}

// Grouped by a member of the article of each line (rubro, marca): each line counts its own amount.
Json porArticulo(Negocio& n, const Rango& r, const char* clave, const QString& sinDato)
{
    // Adds line subtotals, which are before the sale's discount. A sale of 1000 with 10 % off
    // therefore adds 1000 here and 900 in porVenta, so the two kinds of report need not sum to the
    // same amount.
    QList<Grupo> grupos;
    porVentaEn(n, r, [&](const Registro& v) {
        for (const Json& l : v.datos["items"]) {
            const Articulo* a = n.articulo(http::str(l["articulo_id"].get<std::string>()));
            sumar(grupo(grupos, a ? textoO(a->datos, clave, sinDato) : sinDato), v, l["subtotal"].get<qint64>(), costoDe(n, l));
        }
    });
    return filas(grupos);
}

// Grouped by something of the whole sale (zone, seller): the sale counts its total.
Json porVenta(Negocio& n, const Rango& r, const std::function<QString(const Registro&)>& etiqueta)
{
    QList<Grupo> grupos;
    porVentaEn(n, r, [&](const Registro& v) {
        // Starts as a known 0 and becomes none at the first line without a cost; from then on it
        // stays none for this sale.
        std::optional<qint64> costo = 0;
        for (const Json& l : v.datos["items"]) {
            const auto c = costoDe(n, l);
            costo = costo && c ? std::optional<qint64>(*costo + *c) : std::nullopt;
        }
        sumar(grupo(grupos, etiqueta(v)), v, v.datos["total"].get<qint64>(), costo);
    });
    return filas(grupos);
}

// Null when there is no session, its user is not found or the user does not belong to the
// session's tenant.
const Membership* membresia(const DemoShop& shop, const QHttpServerRequest& request)
{
    const auto session = shop.session(request);
    const DemoUser* user = session ? shop.user(session->userId) : nullptr;
    return user ? shop.membership(*user, session->tenantId) : nullptr;
}

// Accepts the null that membresia may return, so callers can pass its result straight in.
bool esAdministrador(const Membership* m)
{
    return m && std::any_of(m->roles.cbegin(), m->roles.cend(), [](const auto& r) { return r.first == QLatin1String("admin_comercio"); });
}

} // namespace

void registerReportesRoutes(QHttpServer& server, Negocios& negocios, const DemoShop& shop)
{
    using Reporte = std::function<Json(Negocio&, const Rango&)>;
    // Each entry pairs a route with the function that builds its rows; the loop below adds the
    // same permission and range checks to all of them.
    const QList<QPair<const char*, Reporte>> reportes{
        {"/api/reportes/ventas-por-rubro",
         [](Negocio& n, const Rango& r) { return porArticulo(n, r, "rubro", QStringLiteral("Sin rubro")); }},
        {"/api/reportes/ventas-por-marca",
         [](Negocio& n, const Rango& r) { return porArticulo(n, r, "marca", QStringLiteral("Sin marca")); }},
        {"/api/reportes/ventas-por-zona",
         [](Negocio& n, const Rango& r) {
             return porVenta(n, r, [&n](const Registro& v) {
                 // A sale without a customer holds null here, hence the is_string() test. "Sin
                 // cliente" also covers an id that is not found, while "Sin zona" means a known
                 // customer with no zone.
                 const Json id = v.datos.value("cliente_id", Json());
                 const Cliente* c = id.is_string() ? n.cliente(http::str(id.get<std::string>())) : nullptr;
                 return c ? textoO(c->datos, "zona", QStringLiteral("Sin zona")) : QStringLiteral("Sin cliente");
             });
         }},
        {"/api/reportes/ventas-por-vendedor",
         [](Negocio& n, const Rango& r) {
             return porVenta(n, r, [](const Registro& v) { return textoO(v.datos.value("vendedor", Json()), "name", QStringLiteral("Sin vendedor")); });
         }},
    };
    // `reporte` is captured by copy because the list ends with this function, while `shop` is held
    // by reference and must outlive the server's routes.
    for (const auto& [ruta, reporte] : reportes)
        server.route(QString::fromLatin1(ruta), Method::Get,
                     negocios.conNegocio([&shop, reporte](Negocio& n, const QHttpServerRequest& request) {
                         const Membership* m = membresia(shop, request);
                         // An administrator passes without holding "ver_reportes"; anyone else
                         // needs it.
                         if (!m || !(esAdministrador(m) || m->permissions.contains(QStringLiteral("ver_reportes"))))
                             return http::json(Json{{"message", "No tenés permiso para ver los reportes."}}, 403);
                         const auto rango = rangoDe(request);
                         return rango ? http::json(reporte(n, *rango)) : rangoInvalido();
                     }));

    server.route("/api/empleados/comisiones", Method::Get,
                 negocios.conNegocio([&shop](Negocio& n, const QHttpServerRequest& request) {
                     // Stricter than the reports above: "ver_reportes" is not enough here.
                     if (!esAdministrador(membresia(shop, request)))
                         return http::json(Json{{"message", "Solo un administrador puede ver las comisiones."}}, 403);
                     const auto rango = rangoDe(request);
                     if (!rango)
                         return rangoInvalido();
                     // The session can be dereferenced because the administrator check above
                     // already needed one.
                     const QString tenant = shop.session(request)->tenantId;
                     Json empleados = Json::array();
                     // Every user of the tenant gets a row, with zeros when nothing was sold;
                     // users of other tenants are skipped.
                     for (const DemoUser& u : shop.users()) {
                         const Membership* m = shop.membership(u, tenant);
                         if (!m)
                             continue;
                         qint64 cantidad = 0, total = 0;
                         porVentaEn(n, *rango, [&](const Registro& v) {
                             const Json vendedor = v.datos.value("vendedor", Json());
                             // A sale with no seller, or with a seller without an id, matches
                             // nobody.
                             if (vendedor.is_object() && vendedor.value("id", Json()) == u.id.toStdString()) {
                                 ++cantidad;
                                 total += v.datos["total"].get<qint64>();
                             }
                         });
                         // Without a percentage the commission is computed as 0, but
                         // "comision_porcentaje" goes out as null, so a rate that was not set can
                         // be told from a rate of 0.
                         const qint64 porcentaje = m->comisionPorcentaje.value_or(0);
                         // The commission is taken on the total after discounts and rounded to the
                         // nearest unit: 333 at 5 % is 16.65, which gives 17.
                         empleados.push_back(Json{{"user_id", u.id.toStdString()},
                                                  {"name", u.name.toStdString()},
                                                  {"comision_porcentaje", m->comisionPorcentaje ? Json(porcentaje) : Json()},
                                                  {"cantidad_ventas", cantidad},
                                                  {"total_vendido", total},
                                                  {"comision_calculada", std::llround(double(total) * double(porcentaje) / 100.0)}});
                     }
                     return http::json(Json{{"desde", rango->desde.toString(Qt::ISODate).toStdString()},
                                            {"hasta", rango->hasta.toString(Qt::ISODate).toStdString()},
                                            {"empleados", std::move(empleados)}});
                 }));
}
