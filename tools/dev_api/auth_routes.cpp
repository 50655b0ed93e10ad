/*
 * Signs demo users in and answers with a token plus the user, after an email and password, a
 * Google ticket or a registration. A user with several businesses gets no token at first: login
 * answers with the list and expects a second call with tenant_id, while the Google path hands out
 * a ticket that select-tenant redeems. The remaining handlers look the session up from the request
 * before they read or change the user or the contract. The state lives in the one DemoShop that
 * the handlers capture by reference, so it must outlive the server.
 */
#include "auth_routes.h"

#include <QHttpServer>
#include <QUrl>

namespace {

using Method = QHttpServerRequest::Method;

// Asks the shop for a token on each call, so callers run it last, once the user and the membership
// have been checked.
Json loggedIn(DemoShop& shop, const DemoSession& session)
{
    return Json{{"token", shop.issueToken(session).toStdString()}, {"user", shop.userJson(session)}};
}

QString googlePage(const DemoShop& shop)
{
    // The links are relative: from /api/auth/google/redirect, "demo/x" resolves to
    // /api/auth/google/demo/x, the route that completes the sign-in. Moving either route breaks
    // them.
    QString links;
    // The three values go through a single arg() call, which replaces them in one pass, so a "%1"
    // inside a description is not taken for a placeholder. Each is escaped because it lands inside
    // HTML.
    for (const auto& u : shop.users())
        links += QStringLiteral("<li><a href=\"demo/%1\">%2</a> <small>%3</small></li>")
                     .arg(u.id.toHtmlEscaped(), u.email.toHtmlEscaped(), u.descripcion.toHtmlEscaped());
    // The demo route answers not_authorized for an id that shop.user does not find, which is what
    // this entry is there to show.
    links += QStringLiteral("<li><a href=\"demo/sin-negocio\">cuenta de Google sin negocio</a> <small>vuelve con not_authorized</small></li>");
    return QStringLiteral("<!DOCTYPE html><html lang=\"es\"><head><meta charset=\"utf-8\"><title>Google (demo)</title></head>"
                          "<body style=\"font-family:sans-serif;max-width:640px;margin:48px auto\"><h2>Ingreso con Google (demo)</h2>"
                          "<p>Elegí con qué cuenta volver a la aplicación:</p><ul>%1</ul></body></html>")
        .arg(links);
}

} // namespace

void registerAuthRoutes(QHttpServer& server, DemoShop& shop, AuthRoutesConfig config)
{
    server.route("/api/login", Method::Post, http::withBody([&shop](const QHttpServerRequest&, const Json& body) {
        const auto email = http::text(body, "email");
        const auto password = http::raw(body, "password");
        if (!email)
            return http::invalid({{"email", QStringLiteral("El email es obligatorio.")}});
        if (!password || password->isEmpty())
            return http::invalid({{"password", QStringLiteral("La contraseña es obligatoria.")}});
        DemoUser* user = shop.userByEmail(*email);
        // An unknown email and a wrong password share one answer, so the caller can't tell which
        // of the two failed.
        if (!user || user->password != *password)
            return http::invalid({{"email", QStringLiteral("Las credenciales no son correctas.")}});
        // This is the second call of a user with several businesses, with the credentials sent
        // again. A user with a single business may also send tenant_id, and it is checked the same
        // way.
        if (const auto tenantId = http::text(body, "tenant_id")) {
            if (!shop.membership(*user, *tenantId))
                return http::invalid({{"tenant_id", QStringLiteral("No pertenecés a ese negocio.")}});
            return http::json(loggedIn(shop, {user->id, *tenantId}));
        }
        // No token is issued here: the client has to repeat the login with one of these businesses
        // as tenant_id.
        if (user->memberships.size() > 1)
            return http::json(Json{{"requires_tenant_selection", true}, {"tenants", shop.tenantsJson(*user)}});
        // first() needs a non-empty list, so a user must have at least one membership to get here.
        return http::json(loggedIn(shop, {user->id, user->memberships.first().tenantId}));
    }));

    server.route("/api/auth/google/select-tenant", Method::Post, http::withBody([&shop](const QHttpServerRequest&, const Json& body) {
        const auto ticket = http::text(body, "ticket");
        const auto tenantId = http::text(body, "tenant_id");
        // Checked before the ticket is redeemed, so a request that forgot the business leaves the
        // ticket untouched.
        if (!tenantId)
            return http::invalid({{"tenant_id", QStringLiteral("Elegí un negocio.")}});
        // A missing ticket, one that can't be redeemed and one whose user is not found all end as
        // a null user and get the same answer.
        const auto userId = ticket ? shop.redeemGoogleTicket(*ticket) : std::nullopt;
        const DemoUser* user = userId ? shop.user(*userId) : nullptr;
        if (!user)
            return http::invalid({{"ticket", QStringLiteral("El ingreso con Google venció. Probá de nuevo.")}});
        // The business comes from the client and not from the ticket, so the membership has to be
        // checked here too.
        if (!shop.membership(*user, *tenantId))
            return http::invalid({{"tenant_id", QStringLiteral("No pertenecés a ese negocio.")}});
        return http::json(loggedIn(shop, {user->id, *tenantId}));
    }));

    server.route("/api/register", Method::Post, http::withBody([&shop](const QHttpServerRequest&, const Json& body) {
        // Stops at the first missing field. Passing this loop is also what allows the later reads
        // of email, nombre_comercio and name to be dereferenced without a check.
        for (const char* key : {"nombre_comercio", "titular", "rubro", "direccion", "cuit", "condicion_iva", "telefono_contacto", "name",
                                "email"}) {
            if (!http::text(body, key))
                return http::invalid({{key, QStringLiteral("Este campo es obligatorio.")}});
        }
        const QString email = *http::text(body, "email");
        if (!email.contains(QLatin1Char('@')))
            return http::invalid({{"email", QStringLiteral("El email no es válido.")}});
        if (shop.userByEmail(email))
            return http::invalid({{"email", QStringLiteral("Ya existe una cuenta con ese email.")}});
        // A missing password becomes an empty one and fails the length rule: 7 characters are
        // refused, 8 are accepted.
        const QString password = http::raw(body, "password").value_or(QString());
        if (password.size() < 8)
            return http::invalid({{"password", QStringLiteral("La contraseña debe tener al menos 8 caracteres.")}});
        // Compares an optional with a string, so a confirmation that was not sent counts as
        // different.
        if (http::raw(body, "password_confirmation") != password)
            return http::invalid({{"password", QStringLiteral("Las contraseñas no coinciden.")}});
        const DemoSession session = shop.registerTenant(*http::text(body, "nombre_comercio"), *http::text(body, "name"), email,
                                                        password, http::text(body, "contrato_version").value_or(QString()));
        // The new account is signed in at once: the 201 carries a token just as a login does.
        return http::json(loggedIn(shop, session), 201);
    }));

    server.route("/api/forgot-password", Method::Post, http::withBody([](const QHttpServerRequest&, const Json& body) {
        if (!http::text(body, "email"))
            return http::invalid({{"email", QStringLiteral("El email es obligatorio.")}});
        // Same answer whether the account exists or not.
        return http::json(Json{{"message", "Si el correo está registrado, te llegará un enlace."}});
    }));

    server.route("/api/me", Method::Get, [&shop](const QHttpServerRequest& request) {
        const auto session = shop.session(request);
        return session ? http::json(shop.userJson(*session)) : http::unauthenticated();
    });

    server.route("/api/me", Method::Put, [&shop](const QHttpServerRequest& request) {
        // The session is checked before the body is read, so a request without a session gets the
        // unauthenticated answer even when its JSON is broken.
        const auto session = shop.session(request);
        if (!session)
            return http::unauthenticated();
        const auto body = http::body(request);
        if (!body)
            return http::noJson();
        const auto name = http::text(*body, "name");
        if (!name || name->size() < 2)
            return http::invalid({{"name", QStringLiteral("El nombre debe tener al menos 2 caracteres.")}});
        // Relies on a session naming an existing user. userJson is built afterwards so that the
        // answer carries the new name.
        shop.user(session->userId)->name = *name;
        return http::json(shop.userJson(*session));
    });

    server.route("/api/logout", Method::Post, [&shop](const QHttpServerRequest& request) {
        if (!shop.session(request))
            return http::unauthenticated();
        // Only the token this request carries is passed to revoke.
        shop.revoke(http::bearer(request));
        return http::json(Json{{"message", "Sesión cerrada."}});
    });

    server.route("/api/contrato/aceptar", Method::Post, [&shop](const QHttpServerRequest& request) {
        const auto session = shop.session(request);
        if (!session)
            return http::unauthenticated();
        const auto body = http::body(request);
        if (!body)
            return http::noJson();
        const auto version = http::text(*body, "version");
        DemoTenant* tenant = shop.tenant(session->tenantId);
        // The pending version must be known to exist before it is dereferenced, so the order of
        // these tests matters. With "2" pending, sending "1" is refused.
        if (!version || !tenant->contratoPendiente || *tenant->contratoPendiente != *version)
            return http::invalid({{"version", QStringLiteral("Esa versión del contrato no está pendiente.")}});
        // Clears the pending version, so accepting it a second time gets the 422 above.
        tenant->contratoPendiente.reset();
        return http::json(shop.userJson(*session));
    });

    // The API's Google page, played locally: pick a demo account and go back to the application.
    server.route("/api/auth/google/redirect", Method::Get, [&shop](const QHttpServerRequest&) {
        return http::html(googlePage(shop));
    });

    // config is captured by value because the parameter is gone once registerAuthRoutes returns,
    // while the handler runs later.
    server.route("/api/auth/google/demo/<arg>", Method::Get, [&shop, config](const QString& cuenta, const QHttpServerRequest&) {
        QByteArray query;
        const DemoUser* user = shop.user(cuenta);
        if (!user) {
            query = "error=not_authorized";
        } else if (user->memberships.size() > 1) {
            // The list travels as JSON in base64 and is then percent-encoded, since base64 can
            // contain "+", "/" and "=", which have a meaning of their own in a query.
            const QByteArray tenants = QByteArray::fromStdString(shop.tenantsJson(*user).dump()).toBase64();
            query = "requires_tenant_selection=1&ticket=" + QUrl::toPercentEncoding(shop.issueGoogleTicket(user->id))
                + "&tenants=" + QUrl::toPercentEncoding(QString::fromLatin1(tenants));
        } else {
            query = "token=" + QUrl::toPercentEncoding(shop.issueToken({user->id, user->memberships.first().tenantId}));
        }
        return http::redirect("http://127.0.0.1:" + QByteArray::number(config.listenerPort) + "/?" + query);
    });
}
