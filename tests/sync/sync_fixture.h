#pragma once

// A synchronisation engine over real parts: a database file in a temporary folder, the fake
// REST server over HTTP, an in-memory protected store.

#include "offline/offline_fixture.h"
#include "support/await.h"
#include "support/fake_api_server.h"
#include "support/memory_protected_store.h"

#include "core/offline/sync_service.h"
#include "services/secure_storage_service.h"
#include "services/sync_api_service.h"

#include <QTemporaryDir>
#include <memory>

struct SyncFixture {
    QTemporaryDir dir;
    FakeApiServer server;
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(dir.path());
    std::shared_ptr<ApiClient> client = std::make_shared<ApiClient>(server.clientSettings(1000, 1000));
    std::shared_ptr<MemoryProtectedStore> store = std::make_shared<MemoryProtectedStore>();
    SyncService sync{db, std::make_shared<SyncApiService>(client),
                     std::make_shared<SecureStorageService>(store, [] { return QByteArray("maquina-1"); }), client};

    SyncFixture() { client->setToken(QStringLiteral("tok")); }

    // Runs one synchronisation; the failure's text, or empty.
    QString correr(Reproduccion* reproduccion = nullptr)
    {
        auto s = settle(sync.sincronizar(reproduccion));
        return s.error ? s.message() : QString();
    }
    std::vector<SqlRow> consulta(const QString& sql, const SqlParams& params = {})
    {
        return ::consulta(*db, sql, params);
    }
    SqlValue valor(const QString& sql, const SqlParams& params = {})
    {
        const auto filas = consulta(sql, params);
        return filas.empty() ? SqlValue() : filas.front().values().front();
    }
};
