// The synchronisation engine against the stand-in API process: queued offline work reaches it once.

#include "offline/offline_fixture.h"
#include "support/await.h"
#include "support/dev_api_proceso.h"
#include "support/memory_protected_store.h"

#include "core/offline/operaciones_pendientes.h"
#include "core/offline/sync_service.h"
#include "services/secure_storage_service.h"
#include "services/sync_api_service.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TstSyncDevApi : public QObject {
    Q_OBJECT

private slots:
    void colaOfflineLlegaUnaSolaVez()
    {
        QProcess proceso;
        QUrl base;
        const QString fallo = iniciarDevApi(proceso, {}, base);
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));

        QTemporaryDir dir;
        auto db = std::make_shared<AppDatabase>(dir.path());
        ApiClientSettings ajustes;
        ajustes.baseUrl = base;
        ajustes.connectTimeout = std::chrono::milliseconds(5000);
        ajustes.receiveTimeout = std::chrono::milliseconds(5000);
        auto client = std::make_shared<ApiClient>(ajustes);

        Json credenciales = Json::object();
        credenciales["email"] = "admin@demo.ordavio";
        credenciales["password"] = "demo-admin";
        const ApiResponse login = await(client->post(QStringLiteral("/login"), credenciales));
        client->setToken(QString::fromStdString(login.data.at("token").get<std::string>()));

        SyncService sync{db, std::make_shared<SyncApiService>(client),
                         std::make_shared<SecureStorageService>(std::make_shared<MemoryProtectedStore>(),
                                                                [] { return QByteArray("maquina-1"); }),
                         client};

        const QDateTime ahora = QDateTime::currentDateTimeUtc();
        Json cliente = Json::object();
        cliente["nombre"] = "Rosa Sincronizada";
        must(encolarOperacion(*db, TipoOperacion::crearCliente, QStringLiteral("cli-local-1"), ahora,
                              payloadConIdentidad(cliente, QStringLiteral("cli-local-1"), ahora)));
        Json item = Json::object();
        item["articulo_id"] = "art-1";
        item["cantidad"] = 2;
        item["precio_unitario"] = 450000;
        Json venta = Json::object();
        venta["forma_pago"] = "efectivo";
        venta["cliente_id"] = "cli-local-1";
        venta["items"] = Json::array({item});
        must(encolarOperacion(*db, TipoOperacion::crearVenta, QStringLiteral("ven-local-1"), ahora,
                              payloadConIdentidad(venta, QStringLiteral("ven-local-1"), ahora)));

        const auto buscar = [&] {
            const QueryParams query{{QStringLiteral("search"), QStringLiteral("Rosa Sincronizada")}};
            const ApiResponse r = await(client->get(QStringLiteral("/clientes"), query));
            return r.data.at("data").size();
        };
        const auto pendientes = [&] {
            return must(db->run([](Tx& tx) { return tx.query(QStringLiteral("SELECT id FROM operaciones_pendientes")); })).size();
        };

        await(sync.sincronizar());
        QCOMPARE(pendientes(), size_t(0));
        QCOMPARE(buscar(), size_t(1));

        // A second run finds nothing left to send and creates nothing again.
        await(sync.sincronizar());
        QCOMPARE(buscar(), size_t(1));
        QCOMPARE(pendientes(), size_t(0));

        proceso.terminate();
        proceso.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TstSyncDevApi)
#include "tst_sync_dev_api.moc"
