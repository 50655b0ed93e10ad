/*
 * Answers two read-only requests, the missing-stock report and the shop's notices, computing both
 * afresh from the business's current data. Both start from the same list of articles at or below
 * their minimum, so their figures agree. The notices split that list into out of stock and merely
 * low, then add waiting Point charges and quotes about to lapse, leaving out a kind whose count is
 * zero. Nothing is stored, so a notice disappears once its cause does.
 */
#include "notificaciones_routes.h"

#include "demo_shop.h"

#include <QHttpServer>

#include <algorithm>

namespace {

using Method = QHttpServerRequest::Method;

// The articles that have a minimum and are at or below it, out of stock first.
QList<const Articulo*> faltantes(const Negocio& n)
{
    // Holds pointers into `n.articulos`, so the list is good only while the catalogue does not
    // change; both callers use it within one request.
    QList<const Articulo*> lista;
    for (const auto& a : n.articulos) {
        // An article lacking either number is skipped. This check also lets the sort, sinStock and
        // the report read both members as integers without testing again.
        const auto stock = http::integer(a.datos, "stock_actual"), minimo = http::integer(a.datos, "stock_minimo");
        if (stock && minimo && *stock <= *minimo)
            lista.append(&a);
    }
    // Lowest stock first, so negative and zero stock lead; being stable, the sort keeps articles
    // with equal stock in catalogue order.
    std::stable_sort(lista.begin(), lista.end(), [](const Articulo* x, const Articulo* y) {
        return x->datos["stock_actual"].get<qint64>() < y->datos["stock_actual"].get<qint64>();
    });
    return lista;
}

// Negative stock counts as out of stock as well. Expects a list from faltantes, where the stock is
// known to be a number.
qint64 sinStock(const QList<const Articulo*>& lista)
{
    return std::count_if(lista.begin(), lista.end(), [](const Articulo* a) { return a->datos["stock_actual"].get<qint64>() <= 0; });
}

std::string productos(qint64 n)
{
    return std::to_string(n) + (n == 1 ? " producto" : " productos");
}

// Open quotes whose last valid day is today or within the next three days.
qint64 presupuestosPorVencer(const Negocio& n)
{
    // The local calendar day, taken once so that the quotes are compared with the same date.
    const QDate hoy = QDate::currentDate();
    return std::count_if(n.presupuestos.begin(), n.presupuestos.end(), [&hoy](const Registro& p) {
        if (p.datos["estado"] != "vigente" || !p.datos["valido_hasta"].is_string())
            return false;
        const QDate hasta = QDate::fromString(http::str(p.datos["valido_hasta"].get<std::string>()), Qt::ISODate);
        // Both ends count, four days in all: on the 10th, quotes valid until the 10th to the 13th
        // match, while the 9th and the 14th do not.
        return hasta.isValid() && hasta >= hoy && hasta <= hoy.addDays(3);
    });
}

} // namespace

void registerNotificacionesRoutes(QHttpServer& server, Negocios& negocios, const DemoShop& shop,
                                  const CobrosPointEsperando& cobrosPoint)
{
    server.route("/api/articulos/stock-bajo", Method::Get, negocios.conNegocio([](Negocio& n, const QHttpServerRequest&) {
        const auto lista = faltantes(n);
        Json data = Json::array();
        for (const Articulo* a : lista) {
            const qint64 stock = a->datos["stock_actual"].get<qint64>(), minimo = a->datos["stock_minimo"].get<qint64>();
            // Brand, category and barcode may be absent and are then answered as null; `id` and
            // `descripcion` are read directly and must exist. `faltan` is what it takes to get
            // back to the minimum: 3 for a stock of 2 with a minimum of 5, and 0 for an article
            // exactly at it.
            data.push_back(Json{{"id", a->datos["id"]},
                                {"descripcion", a->datos["descripcion"]},
                                {"marca", a->datos.value("marca", Json())},
                                {"rubro", a->datos.value("rubro", Json())},
                                {"codigo_barras", a->datos.value("codigo_barras", Json())},
                                {"stock_actual", stock},
                                {"stock_minimo", minimo},
                                {"faltan", minimo - stock}});
        }
        return http::json(Json{{"data", data}, {"sin_stock", sinStock(lista)}});
    }));

    // The handler keeps references, so the businesses, the shop and the Point function must
    // outlive the server. It looks up the session itself instead of using conNegocio because the
    // Point count is asked by tenant id.
    server.route("/api/notificaciones", Method::Get, [&negocios, &shop, &cobrosPoint](const QHttpServerRequest& request) {
        const auto sesion = shop.session(request);
        Negocio* n = negocios.de(request);
        if (!sesion || !n)
            return http::unauthenticated();
        const auto lista = faltantes(*n);
        // The two counts do not overlap. A fresh demo catalogue without the generated articles has
        // ten on the list, one of them with no stock, which gives notices for 1 and for 9.
        const qint64 sin = sinStock(lista), enElMinimo = lista.size() - sin;
        Json data = Json::array();
        if (sin > 0)
            data.push_back(Json{{"tipo", "stock"},
                                {"nivel", "alerta"},
                                {"titulo", productos(sin) + " sin stock"},
                                {"detalle", "Reponelos antes de que falten en el mostrador."},
                                {"cantidad", sin}});
        if (enElMinimo > 0)
            data.push_back(Json{{"tipo", "stock"},
                                {"nivel", "aviso"},
                                {"titulo", productos(enElMinimo) + " en el stock mínimo"},
                                {"detalle", "Revisá el informe de stock faltante."},
                                {"cantidad", enElMinimo}});
        // An empty function counts as no charges waiting; calling it would throw.
        if (const qint64 esperando = cobrosPoint ? cobrosPoint(sesion->tenantId) : 0; esperando > 0)
            data.push_back(Json{{"tipo", "point"},
                                {"nivel", "aviso"},
                                {"titulo", esperando == 1 ? std::string("1 cobro de Point esperando")
                                                          : std::to_string(esperando) + " cobros de Point esperando"},
                                {"detalle", "La terminal todavía no terminó de cobrar."},
                                {"cantidad", esperando}});
        if (const qint64 porVencer = presupuestosPorVencer(*n); porVencer > 0)
            data.push_back(Json{{"tipo", "presupuesto"},
                                {"nivel", "aviso"},
                                {"titulo", porVencer == 1 ? std::string("1 presupuesto vence pronto")
                                                          : std::to_string(porVencer) + " presupuestos vencen pronto"},
                                {"detalle", "Vencen en los próximos tres días."},
                                {"cantidad", porVencer}});
        // `total` is the number of notices, not of products: nine low articles add one to it.
        return http::json(Json{{"total", data.size()}, {"data", data}});
    });
}
