/*
 * Joins a repository and a provider container to the same database, HTTP client and secure
 * storage, so what a test does through one can be seen through the other. A test sets the server's
 * answers, acts through repo or container, and then reads the tables or the queue of pending
 * operations. The helpers wait for asynchronous work with await, so their effect is complete when
 * they return.
 */
#pragma once

// The cash-register tests run over real parts: a database file in a temporary folder, the fake
// REST server over HTTP and an in-memory protected store.

#include "offline/offline_fixture.h"
#include "support/await.h"
#include "support/fake_api_server.h"
#include "support/memory_protected_store.h"

#include "core/offline/operaciones_pendientes.h"
#include "core/state/provider.h"
#include "providers/caja_providers.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"

#include <QTemporaryDir>
#include <memory>

struct CajaFixture {
    // Members are built in the order they are declared and destroyed in reverse. The database
    // needs the folder, the client needs the server and the repository needs all of them, so
    // moving a line can break the setup; the folder goes last.
    QTemporaryDir dir;
    FakeApiServer server;
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(dir.path());
    std::shared_ptr<ApiClient> client = std::make_shared<ApiClient>(server.clientSettings(1000, 300));
    std::shared_ptr<MemoryProtectedStore> store = std::make_shared<MemoryProtectedStore>();
    std::shared_ptr<SecureStorageService> storage =
        std::make_shared<SecureStorageService>(store, [] { return QByteArray("maquina-caja"); });
    CajaRepository repo{std::make_shared<CajaApiService>(client), storage, db};
    ProviderContainer container;

    // The overrides go in before a test reads any provider, so nothing is built first with the
    // real services.
    CajaFixture()
    {
        container.overrideWithValue(apiClientProvider, client);
        container.overrideWithValue(appDatabaseProvider, db);
        container.overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(store));
        container.overrideWithValue(secureStorageServiceProvider, storage);
    }

    QString deviceId() { return await(storage->getOrCreateDeviceId()); }
    // Every request to the cash routes gets no answer at all.
    void sinConexion()
    {
        for (const QString& ruta : {QStringLiteral("/caja/actual"), QStringLiteral("/caja/abrir"),
                                    QStringLiteral("/caja/movimiento"), QStringLiteral("/caja/cerrar")}) {
            server.on("GET", ruta, FakeAnswer::closeConnection());
            server.on("POST", ruta, FakeAnswer::closeConnection());
        }
    }
    // A register row of this device as the pull or an offline opening leaves it.
    void cajaLocal(const QString& id, bool pendiente, const QString& estado = QStringLiteral("abierta"))
    {
        LocalCajasCompanion resto;
        resto.pendienteSync = pendiente;
        resto.nombreDispositivo = std::optional<QString>(QStringLiteral("Mostrador"));
        await(db->insert(LocalCajasCompanion::insert(id, 500000, estado, deviceId(), QDateTime::currentDateTime(), resto)));
    }
    // The leading :: picks the free function; without it the member of the same name would hide
    // it.
    std::vector<SqlRow> consulta(const QString& sql, const SqlParams& params = {}) { return ::consulta(*db, sql, params); }
    // The table name is joined to the SQL text as it comes, so pass a plain table name. COUNT(*)
    // returns one row even for an empty table, which makes front() valid.
    qint64 contar(const QString& tabla)
    {
        return std::get<qint64>(consulta(QStringLiteral("SELECT COUNT(*) FROM ") + tabla).front().values().front().data);
    }
    // The queue in order: type, entity id and payload.
    std::vector<OperacionesPendiente> cola()
    {
        return await(db->select<OperacionesPendiente>(QString(), SqlParams{}, QStringLiteral("id ASC")));
    }
};

// The cash total follows from the other amounts: 500000 + 120000 + 1000 - 2000 = 619000. Keep them
// in step when changing one.
inline Json cajaJson(const char* id, const char* estado = "abierta")
{
    return Json{{"id", id}, {"monto_inicial", 500000}, {"monto_final_declarado", nullptr},
                {"monto_final_calculado", nullptr}, {"diferencia", nullptr}, {"estado", estado},
                {"cerrada_at", nullptr}, {"usuario", {{"name", "Ana"}}}, {"nombre_dispositivo", "Caja 2"},
                {"resumen", {{"monto_inicial", 500000}, {"ventas", 120000}, {"ingresos", 1000}, {"retiros", 2000},
                             {"total_efectivo", 619000}, {"total_tarjeta", 0}}}};
}
