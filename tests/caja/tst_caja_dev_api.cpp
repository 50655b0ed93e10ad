// The cash register worked offline and replayed by the synchronisation against the stand-in API
// process: the server finds the register opened offline before its movements and its closing.

#include "offline/offline_fixture.h"
#include "support/await.h"
#include "support/dev_api_proceso.h"
#include "support/memory_protected_store.h"
#include "support/sin_servidor.h"

#include "core/offline/sync_service.h"
#include "services/caja_repository.h"
#include "services/dispositivos_repository.h"
#include "services/sync_api_service.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The stand-in API with a signed-in client, and a client that reaches nobody: every request
// it sends gets no answer.
struct ConDevApi {
    DevApiProceso api;
    QString fallo = api.iniciar();
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<ApiClient> desconectado;

    ConDevApi()
    {
        if (!fallo.isEmpty())
            return;
        ApiClientSettings ajustes;
        ajustes.connectTimeout = std::chrono::milliseconds(5000);
        ajustes.receiveTimeout = std::chrono::milliseconds(5000);
        client = api.cliente(ajustes);
        DevApiProceso::ingresar(*client);
        ajustes.baseUrl = urlSinServidor();
        desconectado = std::make_shared<ApiClient>(ajustes);
    }
};
} // namespace

class TstCajaDevApi : public QObject {
    Q_OBJECT

private slots:
    void cajaSinConexionSeReproduceEnOrden()
    {
        ConDevApi s;
        if (!s.fallo.isEmpty())
            QSKIP(qPrintable(s.fallo));
        const auto client = s.client;
        const auto desconectado = s.desconectado;

        QTemporaryDir dir;
        auto db = std::make_shared<AppDatabase>(dir.path());
        auto storage = std::make_shared<SecureStorageService>(std::make_shared<MemoryProtectedStore>(),
                                                              [] { return QByteArray("maquina-caja"); });
        CajaRepository enLinea{std::make_shared<CajaApiService>(client), storage, db};
        CajaRepository sinConexion{std::make_shared<CajaApiService>(desconectado), storage, db};
        SyncService sync{db, std::make_shared<SyncApiService>(client), storage, client};
        const auto cuantas = [&](const QString& sql) { return consulta(*db, sql).size(); };

        // Opened and worked without a connection.
        const CajaModel abierta = await(sinConexion.abrir(1000000));
        await(sinConexion.registrarMovimiento(50000, u"Cambio"_s, u"ingreso"_s));
        // Back online before the queue went out: the server does not know the register yet, but
        // it is this device's register, and a withdrawal queues behind its opening.
        const auto actual = await(enLinea.actual());
        QVERIFY(actual && actual->offline);
        QCOMPARE(actual->id, abierta.id);
        QVERIFY(settle(enLinea.abrir(1000)).failure<CajaYaAbiertaError>());
        await(enLinea.registrarMovimiento(20000, u"Proveedor"_s, u"retiro"_s));
        QCOMPARE(cuantas(u"SELECT id FROM operaciones_pendientes"_s), size_t(3));

        await(sync.sincronizar());
        // Every operation was accepted: none is left, failed or pending.
        QCOMPARE(cuantas(u"SELECT id FROM operaciones_pendientes"_s), size_t(0));
        QCOMPARE(cuantas(u"SELECT id FROM local_cajas WHERE pendiente_sync = 1"_s), size_t(0));
        QCOMPARE(cuantas(u"SELECT id FROM local_caja_movimientos WHERE pendiente_sync = 1"_s), size_t(0));

        const auto enServidor = await(enLinea.actual());
        QVERIFY(enServidor && !enServidor->offline);
        QCOMPARE(enServidor->id, abierta.id);
        QCOMPARE(enServidor->resumen->ingresos, qint64(50000));
        QCOMPARE(enServidor->resumen->retiros, qint64(20000));
        QCOMPARE(enServidor->resumen->totalEfectivo, qint64(1030000));

        // Closed offline, the closing reaches the register once replayed; a retry changes nothing.
        const CajaModel cerrada = await(sinConexion.cerrar(1029000));
        QCOMPARE(cerrada.id, abierta.id);
        await(sync.sincronizar());
        QCOMPARE(cuantas(u"SELECT id FROM operaciones_pendientes"_s), size_t(0));
        QVERIFY(!await(enLinea.actual()));
        const auto historial = await(enLinea.historial());
        QCOMPARE(historial.data.size(), 1);
        QCOMPARE(historial.data[0].id, abierta.id);
        QCOMPARE(historial.data[0].estado, u"cerrada"_s);
        QCOMPARE(historial.data[0].diferencia, std::optional<qint64>(-1000));
        // The pull brought the server's figures into the local row.
        QCOMPARE(consulta(*db, u"SELECT diferencia FROM local_cajas WHERE id = ?"_s, SqlParams{abierta.id})
                     .front().values().front().toString().toLongLong(),
                 qint64(-1000));

        // A new register opens online now.
        const CajaModel nueva = await(enLinea.abrir(0));
        QVERIFY(!nueva.offline && nueva.id != abierta.id);
        // Its online closing answers the server's figures and totals.
        await(enLinea.registrarMovimiento(5000, u"Fondo"_s, u"ingreso"_s));
        const CajaModel cierre = await(enLinea.cerrar(5000));
        QVERIFY(!cierre.offline && cierre.resumen);
        QCOMPARE(cierre.montoFinalCalculado, std::optional<qint64>(5000));
        QCOMPARE(cierre.diferencia, std::optional<qint64>(0));
        QCOMPARE(cierre.resumen->ingresos, qint64(5000));
    }

    // A till whose local copy did not know the register the server has open for it opens one
    // offline. The replay is refused, the pull brings the server's register, and the refused
    // opening is closed with it: offline work goes on against the server's register.
    void aperturaRechazadaSeCierraConLaDelServidor()
    {
        ConDevApi s;
        if (!s.fallo.isEmpty())
            QSKIP(qPrintable(s.fallo));
        const auto client = s.client;
        const auto desconectado = s.desconectado;

        auto storage = std::make_shared<SecureStorageService>(std::make_shared<MemoryProtectedStore>(),
                                                              [] { return QByteArray("maquina-caja"); });
        // Opened online from a copy this till no longer has.
        QTemporaryDir otraCopia;
        CajaRepository antes{std::make_shared<CajaApiService>(client), storage, std::make_shared<AppDatabase>(otraCopia.path())};
        const CajaModel delServidor = await(antes.abrir(200000));

        QTemporaryDir dir;
        auto db = std::make_shared<AppDatabase>(dir.path());
        CajaRepository enLinea{std::make_shared<CajaApiService>(client), storage, db};
        CajaRepository sinConexion{std::make_shared<CajaApiService>(desconectado), storage, db};
        SyncService sync{db, std::make_shared<SyncApiService>(client), storage, client};
        const CajaModel local = await(sinConexion.abrir(1000));
        QVERIFY(local.offline && local.id != delServidor.id);

        const QString rechazo = settle(sync.sincronizar()).message();
        QVERIFY2(rechazo.contains(u"Ya hay una caja abierta en este dispositivo."_s), qPrintable(rechazo));
        const auto abiertas = consulta(*db, u"SELECT id FROM local_cajas WHERE estado = 'abierta'"_s);
        QCOMPARE(abiertas.size(), size_t(1));
        QCOMPARE(abiertas.front().values().front().toString(), delServidor.id);

        // Without a connection the register is the server's, and a movement goes on it.
        const auto actual = await(sinConexion.actual());
        QVERIFY(actual);
        QCOMPARE(actual->id, delServidor.id);
        const auto movimiento = settle(sinConexion.registrarMovimiento(5000, u"Cambio"_s, u"ingreso"_s));
        if (movimiento.error)
            QFAIL(qPrintable(movimiento.message()));
        QCOMPARE(consulta(*db, u"SELECT caja_id FROM local_caja_movimientos"_s).front().values().front().toString(), delServidor.id);
        await(sync.sincronizar());
        QCOMPARE(await(enLinea.actual())->resumen->ingresos, qint64(5000));
    }

    // The devices are those that opened a register in the demo shop: an administrator sees them,
    // closes the register one left open, and deactivates one only once its register is closed.
    void dispositivosDeLasCajasAbiertas()
    {
        DevApiProceso api;
        const QString fallo = api.iniciar();
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto client = api.cliente();
        DevApiProceso::ingresar(*client);
        QTemporaryDir dir;
        auto db = std::make_shared<AppDatabase>(dir.path());
        const auto almacen = [](const char* maquina) {
            return std::make_shared<SecureStorageService>(std::make_shared<MemoryProtectedStore>(),
                                                          [maquina] { return QByteArray(maquina); });
        };
        auto almacenMostrador = almacen("maquina-mostrador");
        auto almacenDeposito = almacen("maquina-deposito");
        await(almacenMostrador->saveDeviceNombre(u"Mostrador"_s));
        const QString idMostrador = await(almacenMostrador->getOrCreateDeviceId());
        const QString idDeposito = await(almacenDeposito->getOrCreateDeviceId());
        CajaRepository mostrador{std::make_shared<CajaApiService>(client), almacenMostrador, db};
        CajaRepository deposito{std::make_shared<CajaApiService>(client), almacenDeposito, db};
        DispositivosRepository dispositivos{std::make_shared<DispositivosApiService>(client)};
        const auto buscar = [&](const QString& id) {
            for (const DispositivoModel& d : await(dispositivos.listar()))
                if (d.id == id)
                    return std::optional(d);
            return std::optional<DispositivoModel>();
        };
        const auto estado = [](auto&& tarea) {
            const auto error = settle(std::move(tarea)).template failure<RequestError>();
            return error ? error->statusCode().value_or(0) : 200;
        };

        QVERIFY(await(dispositivos.listar()).isEmpty());
        await(deposito.abrir(0));
        await(deposito.cerrar(0));
        const CajaModel abierta = await(mostrador.abrir(100000));
        await(mostrador.registrarMovimiento(20000, u"Proveedor"_s, u"retiro"_s));

        QCOMPARE(await(dispositivos.listar()).size(), 2);
        auto enMostrador = buscar(idMostrador);
        QVERIFY(enMostrador && enMostrador->tieneCajaAbierta && enMostrador->abiertaAt && enMostrador->activo());
        QCOMPARE(enMostrador->nombre, std::optional(u"Mostrador"_s));
        QCOMPARE(enMostrador->resumen->totalEfectivo, qint64(80000));
        const auto enDeposito = buscar(idDeposito);
        QVERIFY(enDeposito && !enDeposito->tieneCajaAbierta && !enDeposito->nombre && !enDeposito->resumen);

        // Not while its register is open.
        QCOMPARE(estado(dispositivos.desactivar(idMostrador)), 422);
        const CajaModel cerrada = await(dispositivos.cerrarCaja(idMostrador, 79000));
        QCOMPARE(cerrada.id, abierta.id);
        QCOMPARE(cerrada.estado, u"cerrada"_s);
        QCOMPARE(cerrada.montoFinalCalculado, std::optional<qint64>(80000));
        QCOMPARE(cerrada.diferencia, std::optional<qint64>(-1000));
        // That device has no register open any more, and the history has the closing.
        QVERIFY(!await(mostrador.actual()));
        QCOMPARE(await(mostrador.historial()).data.front().diferencia, std::optional<qint64>(-1000));
        QCOMPARE(estado(dispositivos.cerrarCaja(idMostrador, 0)), 422);

        await(dispositivos.desactivar(idMostrador));
        QVERIFY(buscar(idMostrador)->desactivadoAt);
        await(dispositivos.reactivar(idMostrador));
        QVERIFY(!buscar(idMostrador)->desactivadoAt);
        QCOMPARE(estado(dispositivos.reactivar(u"otro"_s)), 404);

        // Only an administrator manages the devices.
        auto empleado = api.cliente();
        DevApiProceso::ingresar(*empleado, "empleado@demo.ordavio", "demo-empleado");
        DispositivosRepository ajenos{std::make_shared<DispositivosApiService>(empleado)};
        QCOMPARE(estado(ajenos.listar()), 403);
        QCOMPARE(estado(ajenos.desactivar(idDeposito)), 403);
        QVERIFY(!buscar(idDeposito)->desactivadoAt);
    }
};

QTEST_GUILESS_MAIN(TstCajaDevApi)
#include "tst_caja_dev_api.moc"
