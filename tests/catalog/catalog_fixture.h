#pragma once

// Small helpers shared by the catalogue and customer tests.

#include "core/network/json.h"

// The JSON object `base` with the members of `extra` added or replaced.
inline Json con(const char* base, const char* extra)
{
    Json j = Json::parse(base);
    j.update(Json::parse(extra));
    return j;
}

#include "offline/offline_fixture.h"
#include "support/await.h"
#include "support/fake_api_server.h"
#include "support/memory_protected_store.h"

#include "core/state/provider.h"
#include "providers/articulos_providers.h"
#include "providers/clientes_providers.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"

#include <QTemporaryDir>
#include <memory>

// Repositories over real parts: a database file in a temporary folder, the fake REST server over
// HTTP and an in-memory protected store; the container hands them to the widgets.
struct CatalogFixture {
    QTemporaryDir dir;
    FakeApiServer server;
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(dir.path());
    std::shared_ptr<ApiClient> client = std::make_shared<ApiClient>(server.clientSettings(1000, 1000));
    std::shared_ptr<MemoryProtectedStore> store = std::make_shared<MemoryProtectedStore>();
    ArticulosRepository articulos{std::make_shared<ArticulosApiService>(client), db};
    ClientesRepository clientes{std::make_shared<ClientesApiService>(client),
                                std::make_shared<SecureStorageService>(store, [] { return QByteArray("maquina-1"); }),
                                db};
    ProviderContainer container;

    CatalogFixture()
    {
        container.overrideWithValue(apiClientProvider, client);
        container.overrideWithValue(appDatabaseProvider, db);
        container.overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(store));
    }

    void articuloLocal(LocalArticulosCompanion fila) { await(db->insert(fila)); }
    std::vector<SqlRow> consulta(const QString& sql, const SqlParams& params = {})
    {
        return ::consulta(*db, sql, params);
    }
    qint64 contar(const QString& tabla)
    {
        return std::get<qint64>(consulta(QStringLiteral("SELECT COUNT(*) FROM ") + tabla).front().values().front().data);
    }
};

// A page of the list endpoints holding `items`.
inline Json pagina(Json items)
{
    return Json{{"data", std::move(items)}, {"current_page", 1}, {"last_page", 1}, {"total", 0}};
}

#include "app/main_app.h"
#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/theme/app_theme.h"

#include <QApplication>

#include <QVBoxLayout>

// A light screen in a main window, for the embedded pickers: `contenido` sits at the top of a
// padded column, the way the sale screen places them.
struct PantallaDePrueba {
    MainApp app;
    QWidget* pantalla = new QWidget;

    PantallaDePrueba(ProviderContainer& container, QWidget* contenido, QSize tamano = {1280, 800}) : app(container)
    {
        // The application's look, as at start-up.
        AppTheme::light().apply(*qApp);
        pantalla->setObjectName(QStringLiteral("pantallaDePrueba"));
        pantalla->setStyleSheet(QStringLiteral("QWidget#pantallaDePrueba { background: #F3F4F8; }"));
        auto* columna = new QVBoxLayout(pantalla);
        columna->setContentsMargins(24, 24, 24, 24);
        columna->addWidget(contenido);
        columna->addStretch();
        app.navigator()->push(pantalla);
        app.resize(tamano);
        app.show();
    }
    QString snack() const { return app.snackBar()->isVisible() ? app.snackBar()->text() : QString(); }
};
