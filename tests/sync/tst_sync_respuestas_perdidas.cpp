// Answers lost on their way back from the stand-in API process, through a proxy: the connection
// drops after the server applied the request, or the answer comes after the client gave up. The
// register opening, the cash movement and the new customer end up once on the server, the local
// copy agrees with it, and the cash operations made meanwhile without a connection still work.

#include "offline/offline_fixture.h"
#include "support/await.h"
#include "support/dev_api_proceso.h"
#include "support/memory_protected_store.h"
#include "support/proxy_con_fallas.h"

#include "core/offline/sync_service.h"
#include "services/caja_repository.h"
#include "services/clientes_repository.h"
#include "services/sync_api_service.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Paso = ProxyConFallas::Paso;
Q_DECLARE_METATYPE(ProxyConFallas::Paso)

namespace {
// How many elements of the pulled list `lista` satisfy `cumple`.
template <class F>
int cuantos(const Json& cambios, const char* lista, F cumple)
{
    int n = 0;
    for (const Json& r : cambios.at(lista))
        n += cumple(r) ? 1 : 0;
    return n;
}
qint64 numero(AppDatabase& db, const QString& sql, const SqlParams& params = {})
{
    return consulta(db, sql, params).front().values().front().toString().toLongLong();
}
} // namespace

class TstSyncRespuestasPerdidas : public QObject {
    Q_OBJECT

private slots:
    void unaSolaVezEnElServidor_data()
    {
        QTest::addColumn<QByteArray>("ruta");
        QTest::addColumn<Paso>("falla");
        for (const char* ruta : {"/api/caja/abrir", "/api/caja/movimiento", "/api/clientes"}) {
            QTest::newRow(qPrintable(QString::fromLatin1(ruta) + u" cortada tras llegar"_s)) << QByteArray(ruta) << Paso::cortarDespues;
            QTest::newRow(qPrintable(QString::fromLatin1(ruta) + u" respuesta tardía"_s)) << QByteArray(ruta) << Paso::tarde;
        }
    }
    void unaSolaVezEnElServidor()
    {
        QFETCH(QByteArray, ruta);
        QFETCH(Paso, falla);
        DevApiProceso api;
        const QString noArranco = api.iniciar();
        if (!noArranco.isEmpty())
            QSKIP(qPrintable(noArranco));
        auto directo = api.cliente();
        DevApiProceso::ingresar(*directo);

        bool fallando = false;
        ProxyConFallas proxy(quint16(api.base.port()), [&](const QByteArray& metodo, const QByteArray& r) {
            return fallando && metodo == "POST" && r == ruta ? falla : Paso::pasar;
        });
        ApiClientSettings ajustes;
        ajustes.baseUrl = proxy.base();
        ajustes.connectTimeout = std::chrono::milliseconds(5000);
        // Short enough for the late answer to come after the client gave up.
        ajustes.receiveTimeout = std::chrono::milliseconds(1500);
        auto client = std::make_shared<ApiClient>(ajustes);
        DevApiProceso::ingresar(*client);

        QTemporaryDir dir;
        auto db = std::make_shared<AppDatabase>(dir.path());
        auto storage = std::make_shared<SecureStorageService>(std::make_shared<MemoryProtectedStore>(),
                                                              [] { return QByteArray("maquina-perdida"); });
        const QString dispositivo = await(storage->getOrCreateDeviceId());
        CajaRepository caja{std::make_shared<CajaApiService>(client), storage, db};
        ClientesRepository clientes{std::make_shared<ClientesApiService>(client), storage, db};
        SyncService sync{db, std::make_shared<SyncApiService>(client), storage, client};

        const bool esCaja = ruta.startsWith("/api/caja/");
        QString cajaId;
        if (ruta == "/api/caja/movimiento")
            cajaId = await(caja.abrir(100000)).id;

        fallando = true;
        QString id;
        if (ruta == "/api/caja/abrir") {
            const CajaModel abierta = await(caja.abrir(100000));
            QVERIFY(abierta.offline);
            id = cajaId = abierta.id;
        } else if (ruta == "/api/caja/movimiento") {
            id = await(caja.registrarMovimiento(2500, u"Cambio"_s, u"ingreso"_s)).id;
        } else {
            id = await(clientes.crear(Json{{"nombre", "Cliente perdido"}})).id;
            QCOMPARE(numero(*db, u"SELECT COUNT(*) FROM local_clientes WHERE pendiente_sync = 1 AND id = ?"_s, {id}), qint64(1));
        }
        fallando = false;
        // The dropped connection makes Qt send the same POST once more by itself; a late answer
        // does not (the client gave up on it).
        QCOMPARE(proxy.veces("POST", ruta), falla == Paso::cortarDespues ? 2 : 1);

        QString retiro;
        if (esCaja) {
            // Meanwhile the register keeps working from the local copy, queued behind.
            retiro = await(caja.registrarMovimiento(1000, u"Proveedor"_s, u"retiro"_s)).id;
            const CajaModel cierre = await(caja.cerrar(101500));
            QVERIFY(cierre.offline);
            QCOMPARE(cierre.id, cajaId);
        }

        await(sync.sincronizar());
        QCOMPARE(numero(*db, u"SELECT COUNT(*) FROM operaciones_pendientes"_s), qint64(0));

        const Json cambios = await(directo->get(u"/sync/pull"_s)).data.at("changes");
        const auto conId = [](const QString& buscado) {
            return [buscado](const Json& r) { return json::str(r.at("id")) == buscado; };
        };
        if (esCaja) {
            const auto deEsteDispositivo = [&](const Json& r) { return json::str(r.at("device_id")) == dispositivo; };
            QCOMPARE(cuantos(cambios, "cajas", deEsteDispositivo), 1);
            QCOMPARE(cuantos(cambios, "cajas", conId(cajaId)), 1);
            const auto delRegistro = [&](const Json& r) { return json::str(r.at("caja_id")) == cajaId; };
            QCOMPARE(cuantos(cambios, "caja_movimientos", delRegistro), ruta == "/api/caja/movimiento" ? 2 : 1);
            QCOMPARE(cuantos(cambios, "caja_movimientos", conId(retiro)), 1);
            if (ruta == "/api/caja/movimiento")
                QCOMPARE(cuantos(cambios, "caja_movimientos", conId(id)), 1);
            // The closing reached the register, with the movements counted once.
            const auto cerrada = await(caja.historial()).data.front();
            QCOMPARE(cerrada.id, cajaId);
            QCOMPARE(cerrada.estado, u"cerrada"_s);
            QCOMPARE(cerrada.diferencia, std::optional<qint64>(ruta == "/api/caja/movimiento" ? 0 : 2500));

            QCOMPARE(numero(*db, u"SELECT COUNT(*) FROM local_cajas WHERE device_id = ?"_s, {dispositivo}), qint64(1));
            QCOMPARE(numero(*db, u"SELECT COUNT(*) FROM local_cajas WHERE estado = 'abierta'"_s), qint64(0));
            QCOMPARE(numero(*db, u"SELECT COUNT(*) FROM local_caja_movimientos WHERE caja_id = ? AND pendiente_sync = 0"_s, {cajaId}),
                     qint64(ruta == "/api/caja/movimiento" ? 2 : 1));
        } else {
            const auto llamado = [](const Json& r) { return json::str(r.at("nombre")) == u"Cliente perdido"_s; };
            QCOMPARE(cuantos(cambios, "clientes", llamado), 1);
            QCOMPARE(cuantos(cambios, "clientes", conId(id)), 1);
            QCOMPARE(numero(*db, u"SELECT COUNT(*) FROM local_clientes WHERE nombre = 'Cliente perdido' AND pendiente_sync = 0 AND id = ?"_s,
                            {id}),
                     qint64(1));
            QCOMPARE(numero(*db, u"SELECT COUNT(*) FROM local_clientes WHERE nombre = 'Cliente perdido'"_s), qint64(1));
        }
    }
};

QTEST_GUILESS_MAIN(TstSyncRespuestasPerdidas)
#include "tst_sync_respuestas_perdidas.moc"
