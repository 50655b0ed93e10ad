/*
 * Answers the administration requests of a demo API: the shop's employees, its name and fiscal
 * printer, and its logo. Apart from the download of a logo, each route first asks one shared check
 * for the caller's session and stops with that check's refusal if there is one. The tenant in that
 * session then decides which shop is read or changed. Employees and shop settings live in the
 * `DemoShop`, while uploaded pictures live in a table in memory shared by the upload and download
 * routes. The handlers keep a reference to the shop, so it must outlive the server.
 */
#include "administracion_routes.h"

#include "demo_shop.h"

#include <QHash>
#include <QHttpServer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {

using Method = QHttpServerRequest::Method;

// In bytes, 2097152. A picture of exactly this size is accepted, since the upload refuses only
// larger ones.
constexpr qsizetype kLogoMaximo = 2 * 1024 * 1024;

// `tipo` is the MIME type found from the bytes at upload; the download sends it back as it stands.
struct Logo {
    QByteArray tipo;
    QByteArray bytes;
};

// Each role is a slug and a display name; only the slug is compared, so renaming a role for
// display changes nothing here.
bool esAdministrador(const Membership& m)
{
    return std::any_of(m.roles.cbegin(), m.roles.cend(), [](const auto& r) { return r.first == QLatin1String("admin_comercio"); });
}

// The membership is passed apart from the user because state, roles and commission belong to a
// person's place in one shop, and a user can have several.
Json empleadoJson(const DemoUser& u, const Membership& m)
{
    // Starting from an explicit array makes a membership without roles give [] and not null.
    Json roles = Json::array();
    for (const auto& [slug, name] : m.roles)
        roles.push_back(Json{{"slug", slug.toStdString()}, {"name", name.toStdString()}});
    // The commission is always present in the answer: a number, or null when none is set.
    return Json{{"id", u.id.toStdString()},
                {"name", u.name.toStdString()},
                {"email", u.email.toStdString()},
                {"status", m.status.toStdString()},
                {"roles", roles},
                {"comision_porcentaje", m.comisionPorcentaje ? Json(*m.comisionPorcentaje) : Json()}};
}

// The picture's type by its first bytes; none for anything that is not PNG, JPEG or WebP.
std::optional<QByteArray> tipoDeImagen(const QByteArray& b)
{
    // The whole eight-byte PNG signature is compared, including its line-ending bytes.
    if (b.startsWith("\x89PNG\r\n\x1a\n"))
        return QByteArrayLiteral("image/png");
    if (b.startsWith("\xff\xd8\xff"))
        return QByteArrayLiteral("image/jpeg");
    // RIFF is a container that other formats use too, so the form name at bytes 8 to 11 decides.
    // On shorter input `mid` returns fewer bytes and the comparison fails.
    if (b.startsWith("RIFF") && b.mid(8, 4) == "WEBP")
        return QByteArrayLiteral("image/webp");
    return std::nullopt;
}

// 0 to 100, or null; `ok` false for anything else.
std::optional<qint64> comisionDe(const Json& body, bool& ok)
{
    // An absent member and a null one both give no value with `ok` true, so callers must look at
    // `ok` and not at the result. For 101 the value does come back, but with `ok` false; 0 and 100
    // are both accepted.
    const auto it = body.find("comision_porcentaje");
    ok = true;
    if (it == body.end() || it->is_null())
        return std::nullopt;
    const auto valor = http::integer(body, "comision_porcentaje");
    ok = valor && *valor >= 0 && *valor <= 100;
    return valor;
}

QHttpServerResponse comisionInvalida()
{
    return http::invalid({{"comision_porcentaje", QStringLiteral("La comisión tiene que ser un número entero entre 0 y 100.")}});
}

} // namespace

void registerAdministracionRoutes(QHttpServer& server, DemoShop& shop)
{
    // The administrator's session and business; otherwise the answer to send.
    struct Admin {
        // Default-made when there is no session, so it is to be read only after `rechazo` has been
        // found empty.
        DemoSession sesion;
        std::optional<QHttpServerResponse> rechazo;
    };
    // The session is checked first and the role second. A session whose user no longer exists, or
    // has no membership in its shop, gets the same 403 as an employee who is not an administrator.
    // The lambda is copied into the handlers because they run after this function has returned.
    const auto administrador = [&shop](const QHttpServerRequest& request) {
        const auto sesion = shop.session(request);
        if (!sesion)
            return Admin{{}, http::unauthenticated()};
        const DemoUser* user = shop.user(sesion->userId);
        const Membership* m = user ? shop.membership(*user, sesion->tenantId) : nullptr;
        if (!m || !esAdministrador(*m))
            return Admin{*sesion, http::json(Json{{"message", "Solo un administrador puede hacer esto."}}, 403)};
        return Admin{*sesion, std::nullopt};
    };

    server.route("/api/empleados", Method::Get, [&shop, administrador](const QHttpServerRequest& request) {
        // Not const, because QHttpServerResponse can't be copied and the refusal has to be moved
        // out of it.
        Admin a = administrador(request);
        if (a.rechazo)
            return std::move(*a.rechazo);
        Json lista = Json::array();
        // Goes through the users of every shop and keeps those with a membership in the caller's.
        // The state is not looked at, so suspended employees are listed too.
        for (const DemoUser& u : shop.users())
            if (const Membership* m = shop.membership(u, a.sesion.tenantId))
                lista.push_back(empleadoJson(u, *m));
        return http::json(lista);
    });

    server.route("/api/empleados", Method::Post, [&shop, administrador](const QHttpServerRequest& request) {
        Admin a = administrador(request);
        if (a.rechazo)
            return std::move(*a.rechazo);
        const auto body = http::body(request);
        if (!body)
            return http::noJson();
        const auto name = http::text(*body, "name");
        const auto email = http::text(*body, "email");
        const auto password = http::raw(*body, "password");
        const auto role = http::text(*body, "role");
        // The fields are checked one at a time and the first one that fails is the answer, so a
        // request with several errors reports them one by one. Nothing is created until the last
        // check, the commission, has passed.
        if (!name)
            return http::invalid({{"name", QStringLiteral("El nombre es obligatorio.")}});
        if (!email || !email->contains(QLatin1Char('@')))
            return http::invalid({{"email", QStringLiteral("Ingresá un email válido.")}});
        if (shop.userByEmail(*email))
            return http::invalid({{"email", QStringLiteral("Ya hay una cuenta con ese email.")}});
        if (!password || password->size() < 6)
            return http::invalid({{"password", QStringLiteral("La contraseña debe tener al menos 6 caracteres.")}});
        if (!role || (*role != QLatin1String("admin_comercio") && *role != QLatin1String("cajero")))
            return http::invalid({{"role", QStringLiteral("Elegí un rol válido.")}});
        bool ok = false;
        const auto comision = comisionDe(*body, ok);
        if (!ok)
            return comisionInvalida();
        // The membership sent back is the new user's first, so this counts on `addEmployee` having
        // put the caller's shop there.
        DemoUser& nuevo = shop.addEmployee(a.sesion.tenantId, *name, *email, *password, *role, comision);
        return http::json(empleadoJson(nuevo, nuevo.memberships.first()), 201);
    });

    // One attribute per request: the role, the state or the commission.
    server.route("/api/empleados/<arg>", Method::Put, [&shop, administrador](const QString& id, const QHttpServerRequest& request) {
        Admin a = administrador(request);
        if (a.rechazo)
            return std::move(*a.rechazo);
        const auto body = http::body(request);
        if (!body)
            return http::noJson();
        DemoUser* u = shop.user(id);
        Membership* m = nullptr;
        // Searched by hand because `shop.membership` is used for reading, and here the membership
        // is changed in place. Someone who works only in another shop gets the same "not found" as
        // an unknown id.
        if (u)
            for (Membership& candidata : u->memberships)
                if (candidata.tenantId == a.sesion.tenantId)
                    m = &candidata;
        if (!m)
            return http::notFound("No encontramos ese empleado.");
        // Administrators can't take the role from themselves or suspend themselves, which would
        // shut them out of these same routes. Changing their own commission is allowed.
        const bool propia = id == a.sesion.userId;
        // The first member found wins, in the order role, status, commission: a body with both
        // "role" and "status" changes the role and ignores the state.
        if (body->contains("role")) {
            const auto role = http::text(*body, "role");
            if (!role || (*role != QLatin1String("admin_comercio") && *role != QLatin1String("cajero")))
                return http::invalid({{"role", QStringLiteral("Elegí un rol válido.")}});
            if (propia && *role != QLatin1String("admin_comercio"))
                return http::invalid({{"role", QStringLiteral("No podés quitarte el rol de administrador.")}});
            DemoShop::setRole(*m, *role);
        } else if (body->contains("status")) {
            const auto status = http::text(*body, "status");
            if (!status || (*status != QLatin1String("active") && *status != QLatin1String("suspended")))
                return http::invalid({{"status", QStringLiteral("El estado no es válido.")}});
            if (propia && *status != QLatin1String("active"))
                return http::invalid({{"status", QStringLiteral("No podés suspender tu propia cuenta.")}});
            m->status = *status;
        } else if (body->contains("comision_porcentaje")) {
            bool ok = false;
            const auto comision = comisionDe(*body, ok);
            if (!ok)
                return comisionInvalida();
            // A null in the body arrives here as no value and clears the commission.
            m->comisionPorcentaje = comision;
        } else {
            return http::invalid({{"role", QStringLiteral("No hay nada para cambiar.")}});
        }
        return http::json(empleadoJson(*u, *m));
    });

    // The shop's name and fiscal printer: only the members sent change; null clears a printer value.
    server.route("/api/tenant", Method::Put, [&shop, administrador](const QHttpServerRequest& request) {
        Admin a = administrador(request);
        if (a.rechazo)
            return std::move(*a.rechazo);
        const auto body = http::body(request);
        if (!body)
            return http::noJson();
        DemoTenant* t = shop.tenant(a.sesion.tenantId);
        if (body->contains("nombre_comercio")) {
            const auto nombre = http::text(*body, "nombre_comercio");
            if (!nombre)
                return http::invalid({{"nombre_comercio", QStringLiteral("El nombre del comercio es obligatorio.")}});
            t->nombreComercio = *nombre;
        }
        // An absent key leaves the stored value alone. A key that is there always writes, and when
        // `http::text` finds no text in it the setting is cleared.
        const auto textoONulo = [&body](const char* clave, std::optional<QString>& destino) {
            if (body->contains(clave))
                destino = http::text(*body, clave);
        };
        textoONulo("impresora_fiscal_marca", t->impresoraFiscalMarca);
        textoONulo("impresora_fiscal_puerto", t->impresoraFiscalPuerto);
        if (body->contains("impresora_fiscal_baud_rate")) {
            // `contains` has to come first: the body is const, and reading a missing key with []
            // on a const Json is undefined.
            const Json& v = (*body)["impresora_fiscal_baud_rate"];
            if (!v.is_null() && !http::integer(*body, "impresora_fiscal_baud_rate"))
                return http::invalid({{"impresora_fiscal_baud_rate", QStringLiteral("El baud rate tiene que ser un número entero.")}});
            // For null, `http::integer` gives no value, and storing that clears the rate.
            t->impresoraFiscalBaudRate = http::integer(*body, "impresora_fiscal_baud_rate");
        }
        // Answers with the shop as the session's user sees it, so the client gets the full
        // settings and not just the changed ones.
        return http::json(shop.userJson(a.sesion)["tenant"]);
    });

    // Held by both handlers through the shared pointer, so it lives on after this function
    // returns. The pictures are gone when the process ends.
    auto logos = std::make_shared<QHash<QString, Logo>>();
    server.route("/api/tenant/logo", Method::Post, [&shop, administrador, logos](const QHttpServerRequest& request) {
        Admin a = administrador(request);
        if (a.rechazo)
            return std::move(*a.rechazo);
        const auto bytes = http::parteMultipart(request, "logo");
        // A missing part and an empty one get the same answer.
        if (!bytes || bytes->isEmpty())
            return http::invalid({{"logo", QStringLiteral("Elegí una imagen para el logo.")}});
        if (bytes->size() > kLogoMaximo)
            return http::invalid({{"logo", QStringLiteral("El logo no puede pesar más de 2 MB.")}});
        // The type comes from the content, so a file name or a type declared by the client has no
        // say.
        const auto tipo = tipoDeImagen(*bytes);
        if (!tipo)
            return http::invalid({{"logo", QStringLiteral("El logo tiene que ser una imagen PNG, JPG o WebP.")}});
        // A new name per upload, so whoever cached the old picture asks for the new one.
        const QString nombre = a.sesion.tenantId + QLatin1Char('-') + QString::number(logos->size() + 1);
        // Nothing is removed from the table, so its size plus one is a number not yet used. The
        // count runs across shops: a first upload by shop A is "A-1", and one by shop B after it
        // is "B-2".
        logos->insert(nombre, {*tipo, *bytes});
        QUrl url;
        url.setScheme(QStringLiteral("http"));
        url.setHost(QStringLiteral("127.0.0.1"));
        // The port of the incoming request is reused, so the address leads back to this server
        // whichever port it was started on.
        url.setPort(request.url().port());
        url.setPath(QStringLiteral("/api/tenant/logos/") + nombre);
        // Stored in the shop as well, so later answers about the tenant can carry the new address.
        shop.tenant(a.sesion.tenantId)->logoUrl = url.toString();
        return http::json(Json{{"logo_url", url.toString().toStdString()}});
    });
    // The pictures are public, as a storage address would be: fetched without the API's token.
    server.route("/api/tenant/logos/<arg>", Method::Get, [logos](const QString& nombre, const QHttpServerRequest&) {
        // Looks up the exact name given at upload. Earlier logos stay available under their old
        // names after a new one is uploaded.
        const auto it = logos->constFind(nombre);
        if (it == logos->constEnd())
            return http::notFound("No encontramos ese logo.");
        return QHttpServerResponse(it->tipo, it->bytes);
    });
}
