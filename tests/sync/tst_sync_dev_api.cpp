// The synchronisation engine against the stand-in API process: queued offline work reaches it once.

#include "offline/offline_fixture.h"
#include "support/await.h"
#include "support/dev_api_proceso.h"
#include "support/memory_protected_store.h"

#include "core/offline/operaciones_pendientes.h"
#include "core/offline/sync_service.h"
#include "models/cliente_model.h"
#include "services/secure_storage_service.h"
#include "services/sync_api_service.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A single long scenario whose stages build on each other: first pull, queued work, replay, later
// changes. Local rows are read with plain SQL and the server is asked through the same client the
// engine uses, so both sides can be compared.
class TstSyncDevApi : public QObject {
    Q_OBJECT

private slots:
    void colaOfflineLlegaYVuelveConElPull()
    {
        DevApiProceso api;
        const QString fallo = api.iniciar();
        // A server process that cannot start skips the test instead of failing it.
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));

        QTemporaryDir dir;
        auto db = std::make_shared<AppDatabase>(dir.path());
        ApiClientSettings ajustes;
        ajustes.connectTimeout = std::chrono::milliseconds(5000);
        ajustes.receiveTimeout = std::chrono::milliseconds(5000);
        auto client = api.cliente(ajustes);
        DevApiProceso::ingresar(*client);

        SyncService sync{db, std::make_shared<SyncApiService>(client),
                         std::make_shared<SecureStorageService>(std::make_shared<MemoryProtectedStore>(),
                                                                [] { return QByteArray("maquina-1"); }),
                         client};

        const auto filas = [&](const QString& sql) { return consulta(*db, sql); };
        const auto cuantas = [&](const QString& tabla) { return filas(QStringLiteral("SELECT id FROM ") + tabla).size(); };
        // Needs the row to exist, since front() on an empty result is undefined; the value goes
        // through text to a 64-bit number.
        const auto stockLocal = [&](const QString& id) {
            return filas(QStringLiteral("SELECT stock_actual FROM local_articulos WHERE id = '%1'").arg(id)).front().values().front().toString().toLongLong();
        };

        // The first run brings the whole catalogue and the customers.
        await(sync.sincronizar());
        QCOMPARE(cuantas(QStringLiteral("local_articulos")), size_t(36));
        QCOMPARE(cuantas(QStringLiteral("local_clientes")), size_t(5));
        // Read before anything is sold, so the later checks hold whatever stock the server starts
        // with.
        const qint64 stockAntes = stockLocal(QStringLiteral("art-1"));

        // Work done offline: a customer, a sale to them (no price travels) and the cash register.
        const QDateTime ahora = QDateTime::currentDateTimeUtc();
        Json cliente = Json::object();
        cliente["nombre"] = "Rosa Sincronizada";
        // Queued before the sale because the sale names cli-local-1 as its customer, and the
        // server must know that id by then.
        await(encolarOperacion(*db, TipoOperacion::crearCliente, QStringLiteral("cli-local-1"), ahora,
                              payloadConIdentidad(cliente, QStringLiteral("cli-local-1"), ahora)));
        // Amounts are whole hundredths: 1000000 here is an opening of 10 000.
        await(encolarOperacion(*db, TipoOperacion::abrirCaja, QStringLiteral("caja-local-1"), ahora,
                              payloadAbrirCaja(QStringLiteral("caja-local-1"), 1000000, QStringLiteral("disp-1"), std::nullopt, ahora)));
        Json item = Json::object();
        item["articulo_id"] = "art-1";
        item["cantidad"] = 2;
        Json venta = Json::object();
        venta["tipo_comprobante"] = "X";
        venta["forma_pago"] = "efectivo";
        venta["device_id"] = "disp-1";
        venta["cliente_id"] = "cli-local-1";
        venta["items"] = Json::array({item});
        await(encolarOperacion(*db, TipoOperacion::crearVenta, QStringLiteral("ven-local-1"), ahora,
                              payloadConIdentidad(venta, QStringLiteral("ven-local-1"), ahora)));
        await(encolarOperacion(*db, TipoOperacion::registrarMovimiento, QStringLiteral("mov-local-1"), ahora,
                              payloadRegistrarMovimiento(QStringLiteral("mov-local-1"), QStringLiteral("retiro"), 200000,
                                                         QStringLiteral("Cambio"), QStringLiteral("disp-1"), ahora)));
        // The declared amount equals opening plus cash sale minus withdrawal, 1000000 + 900000 -
        // 200000, so the difference must come out as zero.
        await(encolarOperacion(*db, TipoOperacion::cerrarCaja, QStringLiteral("caja-local-1"), ahora,
                              payloadCerrarCaja(1700000, QStringLiteral("disp-1"), ahora)));

        // Asks the server, not the local copy, how many customers carry this name; one means
        // neither lost nor doubled.
        const auto buscar = [&] {
            const QueryParams query{{QStringLiteral("search"), QStringLiteral("Rosa Sincronizada")}};
            const ApiResponse r = await(client->get(QStringLiteral("/clientes"), query));
            return r.data.at("data").size();
        };

        await(sync.sincronizar());
        // An empty queue shows that the server accepted all five operations, as a refused one
        // would stay behind marked as failed.
        QCOMPARE(cuantas(QStringLiteral("operaciones_pendientes")), size_t(0));
        QCOMPARE(buscar(), size_t(1));
        // The server priced the sale, took the units out of stock, and the same run pulled it all back.
        const auto ventaLocal = filas(QStringLiteral("SELECT numero, total FROM local_ventas WHERE id = 'ven-local-1'"));
        QCOMPARE(ventaLocal.size(), size_t(1));
        QVERIFY(!ventaLocal.front().values().at(0).isNull());
        // Two units of art-1 at 450000 apiece; the queued sale held the article and the quantity
        // but no price, so this total can only come from the server.
        QCOMPARE(ventaLocal.front().values().at(1).toString().toLongLong(), qint64(900000));
        QCOMPARE(stockLocal(QStringLiteral("art-1")), stockAntes - 2);
        // The five customers of the first run plus the queued one, present once.
        QCOMPARE(cuantas(QStringLiteral("local_clientes")), size_t(6));
        // Opening 10 000, cash sale 9 000, withdrawal 2 000: 17 000 expected, 17 000 declared.
        const auto caja = filas(QStringLiteral("SELECT estado, monto_final_calculado, diferencia FROM local_cajas WHERE id = 'caja-local-1'"));
        QCOMPARE(caja.size(), size_t(1));
        QCOMPARE(caja.front().values().at(0).toString(), QStringLiteral("cerrada"));
        QCOMPARE(caja.front().values().at(1).toString().toLongLong(), qint64(1700000));
        QCOMPARE(caja.front().values().at(2).toString().toLongLong(), qint64(0));
        // The withdrawal was queued as a positive 200000 and comes back negative, as money leaving
        // the register.
        QCOMPARE(filas(QStringLiteral("SELECT monto FROM local_caja_movimientos WHERE id = 'mov-local-1'")).front().values().front().toString().toLongLong(),
                 qint64(-200000));

        // A replay whose first answer was lost creates nothing twice.
        Json otra = cliente;
        // Posted directly, around the queue, with the same ids as before: the id is what lets the
        // server recognise the repeat. A sale applied twice would leave the stock at stockAntes -
        // 4.
        otra["id"] = "cli-local-1";
        await(client->post(QStringLiteral("/clientes"), otra));
        Json repetida = venta;
        repetida["id"] = "ven-local-1";
        await(client->post(QStringLiteral("/ventas"), repetida));
        QCOMPARE(buscar(), size_t(1));
        const ApiResponse articulo = await(client->get(QStringLiteral("/articulos/art-1")));
        QCOMPARE(articulo.data.at("stock_actual").get<qint64>(), stockAntes - 2);

        // The next pull sends back only what changed since the last one.
        const QString ultimo = filas(QStringLiteral("SELECT valor FROM sync_meta WHERE clave = 'last_pull_at'")).front().values().front().toString();
        // Asks for the changes directly and leaves the stored mark alone, so the same starting
        // point can be used twice.
        const auto desde = [&](const QString& since) {
            const QueryParams query{{QStringLiteral("since"), since}};
            return await(client->get(QStringLiteral("/sync/pull"), query)).data.at("changes");
        };
        // The sale's stock change came before this mark, so art-1 is not sent again.
        QCOMPARE(desde(ultimo).at("articulos").size(), size_t(0));
        Json precio = Json::object();
        precio["precio_venta"] = 470000;
        await(client->put(QStringLiteral("/articulos/art-4"), precio));
        const Json cambios = desde(ultimo);
        QCOMPARE(cambios.at("articulos").size(), size_t(1));
        QCOMPARE(cambios.at("articulos").at(0).at("id").get<std::string>(), std::string("art-4"));
        QCOMPARE(cambios.at("ventas").size(), size_t(0));
        // The engine starts from its own stored mark, still the one in ultimo, and so picks up the
        // new price.
        await(sync.sincronizar());
        QCOMPARE(filas(QStringLiteral("SELECT precio_venta FROM local_articulos WHERE id = 'art-4'")).front().values().front().toString().toLongLong(),
                 qint64(470000));

        // A customer created online is answered whole; an article without barcode breaks no listing.
        Json tito = Json::object();
        tito["nombre"] = "Tito En Línea";
        QCOMPARE(ClienteModel::fromJson(await(client->post(QStringLiteral("/clientes"), tito)).data).nombre, QStringLiteral("Tito En Línea"));
        Json sinCodigo = Json::object();
        // An explicit null removes the barcode; the export and the search by code must then cope
        // with an article that has none.
        sinCodigo["codigo_barras"] = nullptr;
        await(client->put(QStringLiteral("/articulos/art-1"), sinCodigo));
        QCOMPARE(await(client->get(QStringLiteral("/articulos/exportar"))).statusCode, 200);
        QCOMPARE(await(client->get(QStringLiteral("/articulos/buscar-codigo/7790000000004"))).statusCode, 200);
    }
};

// Runs with a QCoreApplication, so no display is needed, yet the network has the event loop it
// relies on.
QTEST_GUILESS_MAIN(TstSyncDevApi)
#include "tst_sync_dev_api.moc"
