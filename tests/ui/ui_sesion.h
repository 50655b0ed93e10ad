#pragma once

#include "controllers/auth_controller.h"
#include "providers/auth_providers.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"

#include "support/await.h"
#include "support/fake_api_server.h"
#include "support/memory_protected_store.h"

#include <QTemporaryDir>
#include <QTest>

// The real session layers over the fake API and an in-memory store, for screens of the frame.
struct UiSesion {
    FakeApiServer server;
    std::shared_ptr<MemoryProtectedStore> store = std::make_shared<MemoryProtectedStore>();
    std::shared_ptr<ApiClient> client = std::make_shared<ApiClient>(server.clientSettings());
    // Outlives the container: the top bar's synchronisation opens the local database here.
    QTemporaryDir datos;
    ProviderContainer container;

    UiSesion()
    {
        container.overrideWithValue(apiClientProvider, client);
        container.overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(store));
        container.overrideWithValue(appDocumentsDirectoryProvider, std::make_shared<QString>(datos.path()));
        server.on("POST", "/logout", FakeAnswer::json(Json::object()));
    }

    std::shared_ptr<AuthController> controller() { return container.read(authControllerProvider); }

    // Restores with no stored token and waits until the session has settled: signed out.
    bool sinSesion()
    {
        auto c = controller();
        return QTest::qWaitFor([c] { return !c->state().isLoading; }, 5000) && !usuarioDe(c->state());
    }

    // Signs in with the password form's request, answered with this user.
    bool ingresarComo(const Json& user)
    {
        if (!sinSesion())
            return false;
        server.on("POST", "/login", FakeAnswer::json(Json{{"token", "tok-ui"}, {"user", user}}));
        await(controller()->login(QStringLiteral("ana@ejemplo.com"), QStringLiteral("secreta")));
        return usuarioDe(controller()->state()) != nullptr;
    }

    static Json usuario(const QStringList& roles, const QStringList& permissions)
    {
        Json r = Json::array();
        for (const QString& s : roles)
            r.push_back(Json{{"slug", s.toStdString()}, {"name", s == "admin_comercio" ? "Administrador" : "Empleado"}});
        Json p = Json::array();
        for (const QString& s : permissions)
            p.push_back(Json{{"slug", s.toStdString()}});
        return Json{{"id", "u1"},
                    {"name", "Ana Pérez"},
                    {"email", "ana@ejemplo.com"},
                    {"roles", r},
                    {"permissions", p},
                    {"tenant", Json{{"nombre_comercio", "Almacén La Esquina"}}}};
    }
};
