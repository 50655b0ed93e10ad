/*
 * Derives a business's devices from its registers and sales on each listing, since no device list
 * is stored, and lets administrators act on them. The only state kept per device is the date it
 * was deactivated. Each route first runs the same administrator check, which returns a ready 403
 * answer or nothing. The routes that change something then require that the device has opened a
 * register before.
 */
#include "dispositivos_routes.h"

#include "caja_routes.h"
#include "demo_shop.h"

#include <QHttpServer>

#include <algorithm>

namespace {

using Method = QHttpServerRequest::Method;

// Built anew for one listing. The open register is a pointer into the business's own list, so this
// must not outlive the request or a change to that list.
struct Dispositivo {
    QString id;
    Json nombre;
    QDateTime primeraVez, ultimaVez;
    const Registro* abierta = nullptr;
};

// The devices as their registers tell them, most recently seen first.
QList<Dispositivo> dispositivos(const Negocio& n)
{
    QList<Dispositivo> lista;
    for (const Registro& caja : n.cajas) {
        const QString id = http::str(caja.datos["device_id"].get<std::string>());
        // Groups registers by device id. Every register must carry a text device_id, because
        // reading another type as a string throws.
        auto it = std::find_if(lista.begin(), lista.end(), [&](const Dispositivo& d) { return d.id == id; });
        if (it == lista.end()) {
            // The first register met for a device sets when it was first seen, which relies on the
            // registers being in order of opening. Last seen starts invalid and is filled below.
            lista.append({id, Json(), parsearFecha(caja.datos["created_at"]), {}, nullptr});
            // Appending can move the elements, so the iterator is taken again.
            it = lista.end() - 1;
        }
        // The latest name given at an opening is the device's name.
        if (!caja.datos.value("nombre_dispositivo", Json()).is_null())
            it->nombre = caja.datos["nombre_dispositivo"];
        // Opening and closing both count as being seen: a register opened at 9:00 and closed at
        // 18:00 gives 18:00. Values that yield no valid date, as for a register still open, are
        // passed over.
        for (const char* clave : {"created_at", "cerrada_at"}) {
            const QDateTime cuando = parsearFecha(caja.datos.value(clave, Json()));
            if (cuando.isValid() && (!it->ultimaVez.isValid() || cuando > it->ultimaVez))
                it->ultimaVez = cuando;
        }
        if (caja.datos["estado"] == "abierta")
            it->abierta = &caja;
    }
    // Sales can only move the last-seen date forward. They do not add a device, so one that never
    // opened a register stays out of the list even if it has sales.
    for (const Registro& v : n.ventas) {
        const Json device = v.datos.value("device_id", Json());
        // Sales without a text device id belong to no device here.
        if (!device.is_string())
            continue;
        for (Dispositivo& d : lista)
            if (d.id == http::str(device.get<std::string>())) {
                const QDateTime cuando = parsearFecha(v.datos["created_at"]);
                if (cuando > d.ultimaVez)
                    d.ultimaVez = cuando;
            }
    }
    // Newest first; the stable sort leaves devices with equal dates in the order their registers
    // introduced them.
    std::stable_sort(lista.begin(), lista.end(), [](const Dispositivo& a, const Dispositivo& b) { return a.ultimaVez > b.ultimaVez; });
    return lista;
}

// The open register is reduced to its opening date and summary, and is null when there is none. A
// null desactivado_at means the device is active.
Json dispositivoJson(const Negocio& n, const Dispositivo& d)
{
    const auto desactivado = n.dispositivosDesactivados.constFind(d.id);
    Json caja;
    if (d.abierta)
        caja = Json{{"abierta_at", d.abierta->datos["created_at"]}, {"resumen", cajaConResumen(n, *d.abierta)["resumen"]}};
    return Json{{"id", d.id.toStdString()},
                {"nombre", d.nombre},
                {"primera_vez_at", iso(d.primeraVez).toStdString()},
                {"ultima_vez_at", iso(d.ultimaVez).toStdString()},
                {"desactivado_at", desactivado == n.dispositivosDesactivados.constEnd() ? Json() : Json(iso(*desactivado).toStdString())},
                {"tiene_caja_abierta", d.abierta != nullptr},
                {"caja_abierta", caja}};
}

// A device exists for these routes once it has at least one register, open or closed.
bool conocido(const Negocio& n, const QString& id)
{
    return std::any_of(n.cajas.cbegin(), n.cajas.cend(),
                       [&](const Registro& c) { return c.datos["device_id"] == id.toStdString(); });
}

} // namespace

void registerDispositivosRoutes(QHttpServer& server, Negocios& negocios, const DemoShop& shop)
{
    // Only the business's administrators manage its devices.
    const auto soloAdministrador = [&shop](const QHttpServerRequest& request) -> std::optional<QHttpServerResponse> {
        // Each step depends on the one before, so a missing session, user or membership ends as a
        // null membership and is refused like a user without the role.
        const auto session = shop.session(request);
        const DemoUser* user = session ? shop.user(session->userId) : nullptr;
        const Membership* m = user ? shop.membership(*user, session->tenantId) : nullptr;
        if (m && std::any_of(m->roles.cbegin(), m->roles.cend(), [](const auto& r) { return r.first == QLatin1String("admin_comercio"); }))
            return std::nullopt;
        return http::json(Json{{"message", "Solo un administrador puede administrar los dispositivos."}}, 403);
    };

    // The handlers copy the check, but the copy still refers to the shop, so the shop must outlive
    // the server's routes.
    server.route("/api/dispositivos", Method::Get,
                 negocios.conNegocio([soloAdministrador](Negocio& n, const QHttpServerRequest& request) {
                     if (auto rechazo = soloAdministrador(request))
                         return std::move(*rechazo);
                     Json lista = Json::array();
                     for (const Dispositivo& d : dispositivos(n))
                         lista.push_back(dispositivoJson(n, d));
                     return http::json(lista);
                 }));
    server.route("/api/dispositivos/<arg>/desactivar", Method::Post,
                 negocios.conNegocioId([soloAdministrador](Negocio& n, const QString& id, const QHttpServerRequest& request) {
                     if (auto rechazo = soloAdministrador(request))
                         return std::move(*rechazo);
                     if (!conocido(n, id))
                         return http::notFound("No encontramos ese dispositivo.");
                     // The open register has to be closed first, by the device itself or through
                     // the cerrar-caja route below; until then the answer is a 422.
                     if (n.cajaAbierta(id))
                         return http::invalid({{"dispositivo", QStringLiteral("Cerrá la caja de este dispositivo antes de desactivarlo.")}});
                     // Deactivating again succeeds and keeps the first date.
                     if (!n.dispositivosDesactivados.contains(id))
                         n.dispositivosDesactivados.insert(id, QDateTime::currentDateTimeUtc());
                     return http::json(Json{{"ok", true}});
                 }));
    server.route("/api/dispositivos/<arg>/reactivar", Method::Post,
                 negocios.conNegocioId([soloAdministrador](Negocio& n, const QString& id, const QHttpServerRequest& request) {
                     if (auto rechazo = soloAdministrador(request))
                         return std::move(*rechazo);
                     if (!conocido(n, id))
                         return http::notFound("No encontramos ese dispositivo.");
                     // Removing an absent id does nothing, so reactivating an active device also
                     // answers ok.
                     n.dispositivosDesactivados.remove(id);
                     return http::json(Json{{"ok", true}});
                 }));
    server.route("/api/dispositivos/<arg>/cerrar-caja", Method::Post,
                 negocios.conNegocioId([soloAdministrador](Negocio& n, const QString& id, const QHttpServerRequest& request) {
                     if (auto rechazo = soloAdministrador(request))
                         return std::move(*rechazo);
                     const auto body = http::body(request);
                     if (!body)
                         return http::noJson();
                     // The amount is checked before the device is looked up, so a bad amount gives
                     // 422 even for an unknown device. Zero is accepted, as an empty drawer is a
                     // valid count; negative numbers and non-integers are not.
                     const auto monto = http::integer(*body, "monto_final_declarado");
                     if (!monto || *monto < 0)
                         return http::invalid({{"monto_final_declarado", QStringLiteral("El monto declarado no es válido.")}});
                     if (!conocido(n, id))
                         return http::notFound("No encontramos ese dispositivo.");
                     Registro* caja = n.cajaAbierta(id);
                     if (!caja)
                         return http::invalid({{"caja", QStringLiteral("Ese dispositivo no tiene una caja abierta.")}});
                     return http::json(cerrarCaja(n, *caja, *monto, QDateTime::currentDateTimeUtc()));
                 }));
}
