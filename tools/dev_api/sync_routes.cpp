#include "sync_routes.h"

#include <QHash>
#include <QHttpServer>

#include <memory>

namespace {

using Method = QHttpServerRequest::Method;

QString ahoraIso()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// One business's sales and cash register, made on its first request.
struct Estado {
    QHash<QString, Json> ventas; // by the device's id
    std::optional<Json> cajaAbierta;
    QHash<QString, Json> movimientos;
    std::optional<Json> ultimoCierre;
};

class Rutas {
public:
    explicit Rutas(DemoShop& shop) : _shop(shop) {}
    Estado* estado(const QHttpServerRequest& request)
    {
        const auto s = _shop.session(http::bearer(request));
        return s ? &_estados[s->tenantId] : nullptr;
    }

private:
    DemoShop& _shop;
    QHash<QString, Estado> _estados;
};

std::optional<qint64> entero(const Json& o, const char* key)
{
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

} // namespace

void registerSyncRoutes(QHttpServer& server, DemoShop& shop)
{
    auto rutas = std::make_shared<Rutas>(shop);
    // Wraps a handler that needs the business's state and a JSON body; 401 without a session.
    auto conEstado = [rutas](auto handler) {
        return [rutas, handler](const QHttpServerRequest& request) -> QHttpServerResponse {
            Estado* e = rutas->estado(request);
            if (!e)
                return http::unauthenticated();
            const auto body = http::body(request);
            if (!body)
                return http::noJson();
            return handler(*e, *body);
        };
    };

    server.route("/api/sync/pull", Method::Get, [rutas](const QHttpServerRequest& request) -> QHttpServerResponse {
        if (!rutas->estado(request))
            return http::unauthenticated();
        // The catalogue lives with the catalogue routes; nothing here changes it.
        Json changes{{"articulos", Json::array()}, {"clientes", Json::array()},    {"cajas", Json::array()},
                     {"caja_movimientos", Json::array()}, {"ventas", Json::array()}, {"venta_items", Json::array()}};
        return http::json(Json{{"server_time", ahoraIso().toStdString()}, {"changes", changes}});
    });
    server.route("/api/sync/push", Method::Post, conEstado([](Estado&, const Json& body) {
                     const auto it = body.find("changes");
                     if (it == body.end() || !it->is_object())
                         return http::invalid({{"changes", QStringLiteral("Faltan los cambios.")}});
                     return http::json(Json{{"ok", true}, {"server_time", ahoraIso().toStdString()}});
                 }));

    server.route("/api/ventas", Method::Post, conEstado([](Estado& e, const Json& body) {
                     const auto id = http::text(body, "id");
                     if (!id)
                         return http::invalid({{"id", QStringLiteral("Falta el identificador de la venta.")}});
                     if (e.ventas.contains(*id))
                         return http::json(e.ventas.value(*id));
                     const auto items = body.find("items");
                     if (items == body.end() || !items->is_array() || items->empty())
                         return http::invalid({{"items", QStringLiteral("La venta no tiene artículos.")}});
                     qint64 total = 0;
                     for (const auto& i : *items) {
                         if (!i.is_object())
                             return http::invalid({{"items", QStringLiteral("Hay un artículo inválido.")}});
                         const qint64 cantidad = entero(i, "cantidad").value_or(0);
                         const qint64 precio = entero(i, "precio_unitario").value_or(0);
                         if (cantidad <= 0 || precio < 0)
                             return http::invalid({{"items", QStringLiteral("Hay un artículo con cantidad o precio inválido.")}});
                         total += cantidad * precio;
                     }
                     Json venta = body;
                     venta["total"] = total;
                     venta["estado"] = "completada";
                     venta["created_at"] = ahoraIso().toStdString();
                     e.ventas.insert(*id, venta);
                     return http::json(venta, 201);
                 }));

    server.route("/api/caja/abrir", Method::Post, conEstado([](Estado& e, const Json& body) {
                     const auto id = http::text(body, "id");
                     const auto monto = entero(body, "monto_inicial");
                     if (!id || !monto || *monto < 0)
                         return http::invalid({{"monto_inicial", QStringLiteral("El monto inicial no es válido.")}});
                     if (e.cajaAbierta && http::str((*e.cajaAbierta)["id"].get<std::string>()) == *id)
                         return http::json(*e.cajaAbierta);
                     if (e.cajaAbierta)
                         return http::invalid({{"caja", QStringLiteral("Ya hay una caja abierta.")}});
                     Json caja = body;
                     caja["estado"] = "abierta";
                     e.cajaAbierta = caja;
                     return http::json(caja, 201);
                 }));
    server.route("/api/caja/movimiento", Method::Post, conEstado([](Estado& e, const Json& body) {
                     const auto id = http::text(body, "id");
                     const auto monto = entero(body, "monto");
                     if (!id || !monto)
                         return http::invalid({{"monto", QStringLiteral("El monto no es válido.")}});
                     if (e.movimientos.contains(*id))
                         return http::json(e.movimientos.value(*id));
                     if (!e.cajaAbierta)
                         return http::invalid({{"caja", QStringLiteral("No hay una caja abierta.")}});
                     e.movimientos.insert(*id, body);
                     return http::json(body, 201);
                 }));
    server.route("/api/caja/cerrar", Method::Post, conEstado([](Estado& e, const Json& body) {
                     const auto monto = entero(body, "monto_final_declarado");
                     if (!monto || *monto < 0)
                         return http::invalid({{"monto_final_declarado", QStringLiteral("El monto declarado no es válido.")}});
                     // A replayed closing finds the register already closed: it gets the same closing back.
                     if (!e.cajaAbierta && e.ultimoCierre)
                         return http::json(*e.ultimoCierre);
                     if (!e.cajaAbierta)
                         return http::invalid({{"caja", QStringLiteral("No hay una caja abierta.")}});
                     Json cierre = *e.cajaAbierta;
                     cierre["estado"] = "cerrada";
                     cierre["monto_final_declarado"] = *monto;
                     e.cajaAbierta.reset();
                     e.ultimoCierre = cierre;
                     return http::json(cierre);
                 }));
}
