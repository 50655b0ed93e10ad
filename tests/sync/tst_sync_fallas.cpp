// Offline work replayed against the stand-in API process through a proxy that fails on purpose:
// connections dropped before and after the request reaches the server, answers cut short, and
// 500 and 429 answered by the proxy itself. Run after run, nothing is lost or created twice, and
// no run that left operations waiting says "Sincronizado".

#include "offline/offline_fixture.h"
#include "support/await.h"
#include "support/dev_api_proceso.h"
#include "support/memory_protected_store.h"
#include "support/proxy_con_fallas.h"
#include "support/siempre_conectado.h"

#include "controllers/sync_controller.h"
#include "core/network/api_client.h"
#include "core/offline/operaciones_pendientes.h"
#include "core/offline/sync_service.h"
#include "providers/sync_providers.h"
#include "services/secure_storage_service.h"
#include "services/sync_api_service.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Paso = ProxyConFallas::Paso;

// Each request, in arrival order, gets a step drawn from a seeded generator: the same queue meets
// the same faults on every run of the test. About half the requests go through untouched; the
// rest share the faults evenly.
struct FallasAlAzar {
    // Every call advances this state, so the fault a request meets depends on how many requests
    // came through the proxy before it. It stays the first member because the test fills the
    // struct by position.
    QRandomGenerator azar;
    // How often each step met a replayed operation.
    QHash<Paso, int> enReplay;

    // Draws the step first and counts it afterwards, so requests left out of the tally still use
    // up a draw and shift the faults of those that follow.
    Paso operator()(const QByteArray& metodo, const QByteArray& ruta)
    {
        // Seven of the thirteen entries are pasar, about 54%, and each of the six faults has one,
        // about 8%. Adding, removing or reordering entries changes what the same seed produces.
        static constexpr Paso kPasos[] = {Paso::pasar,       Paso::pasar,         Paso::pasar,           Paso::pasar,
                                          Paso::pasar,       Paso::pasar,         Paso::pasar,           Paso::cortarAntes,
                                          Paso::cortarDespues, Paso::cabeceraCortada, Paso::cuerpoCortado, Paso::propio500,
                                          Paso::propio429};
        const Paso paso = kPasos[azar.bounded(int(std::size(kPasos)))];
        // Only POSTs outside /sync/ and /login are tallied, so a fault that hit nothing but a pull
        // or a login does not count as tested against queued work.
        if (metodo == "POST" && !ruta.contains("/sync/") && !ruta.contains("/login"))
            ++enReplay[paso];
        return paso;
    }
};

// Used for both the direct and the proxied client, so they differ only in base URL. The
// five-second limits bound how long a request can wait on a connection or an answer.
std::shared_ptr<ApiClient> clienteHacia(const QUrl& base)
{
    ApiClientSettings ajustes;
    ajustes.baseUrl = base;
    ajustes.connectTimeout = std::chrono::milliseconds(5000);
    ajustes.receiveTimeout = std::chrono::milliseconds(5000);
    return std::make_shared<ApiClient>(ajustes);
}

} // namespace

class TstSyncFallas : public QObject {
    Q_OBJECT

private slots:
    // Queues 31 operations offline, runs the sync through the proxy until none is pending, then
    // compares the server's records and stock with what was queued.
    void nadaSePierdeNiSeDuplica()
    {
        DevApiProceso api;
        const QString noArranco = api.iniciar();
        // An API process that cannot start skips the test with its reason instead of failing it.
        if (!noArranco.isEmpty())
            QSKIP(qPrintable(noArranco));

        // Bypasses the proxy, so the login, the stock readings and the final pull never meet an
        // injected fault and use up no draws.
        auto directo = clienteHacia(api.base);
        Json credenciales = Json::object();
        credenciales["email"] = "admin@demo.ordavio";
        credenciales["password"] = "demo-admin";
        const QString token = QString::fromStdString(await(directo->post(QStringLiteral("/login"), credenciales)).data.at("token").get<std::string>());
        directo->setToken(token);
        // Asks the server again on each call, which lets the same lambda give the figure before
        // and after the sync.
        const auto stock = [&] { return await(directo->get(QStringLiteral("/articulos/art-1"))).data.at("stock_actual").get<qint64>(); };
        const qint64 stockAntes = stock();

        // Shared between the proxy's callback and the test, which reads enReplay from this same
        // object at the end.
        auto fallas = std::make_shared<FallasAlAzar>(FallasAlAzar{QRandomGenerator(13), {}});
        ProxyConFallas proxy(quint16(api.base.port()), [fallas](const QByteArray& metodo, const QByteArray& ruta) {
            return (*fallas)(metodo, ruta);
        });
        auto client = clienteHacia(proxy.base());
        client->setToken(token);

        // Declared before the database and everything that holds it, so the folder is removed only
        // after they are destroyed.
        QTemporaryDir dir;
        auto db = std::make_shared<AppDatabase>(dir.path());
        const QDateTime ahora = QDateTime::currentDateTimeUtc();
        const QString dispositivo = QStringLiteral("disp-fallas");
        constexpr int kVueltas = 10;
        await(encolarOperacion(*db, TipoOperacion::abrirCaja, QStringLiteral("caja-f"), ahora,
                              payloadAbrirCaja(QStringLiteral("caja-f"), 100000, dispositivo, std::nullopt, ahora)));
        // Each turn queues a customer, a sale naming that customer by its offline id, and a cash
        // movement. Ten turns plus the opening of the caja make 31 operations.
        for (int k = 0; k < kVueltas; ++k) {
            const QString cliente = QStringLiteral("cli-f%1").arg(k);
            Json alta = Json::object();
            alta["nombre"] = "Cliente de fallas " + std::to_string(k);
            await(encolarOperacion(*db, TipoOperacion::crearCliente, cliente, ahora, payloadConIdentidad(alta, cliente, ahora)));
            Json item = Json::object();
            item["articulo_id"] = "art-1";
            item["cantidad"] = 1;
            Json venta = Json::object();
            venta["tipo_comprobante"] = "X";
            venta["forma_pago"] = "efectivo";
            venta["device_id"] = dispositivo.toStdString();
            venta["cliente_id"] = cliente.toStdString();
            venta["items"] = Json::array({item});
            const QString idVenta = QStringLiteral("ven-f%1").arg(k);
            await(encolarOperacion(*db, TipoOperacion::crearVenta, idVenta, ahora, payloadConIdentidad(venta, idVenta, ahora)));
            const QString idMovimiento = QStringLiteral("mov-f%1").arg(k);
            await(encolarOperacion(*db, TipoOperacion::registrarMovimiento, idMovimiento, ahora,
                                  payloadRegistrarMovimiento(idMovimiento, QStringLiteral("ingreso"), 1000, QStringLiteral("Cambio"),
                                                             dispositivo, ahora)));
        }

        ProviderContainer c;
        // SyncService and its API service share the proxied client, so all their traffic through
        // it is exposed to the faults.
        c.overrideWithValue(syncServiceProvider,
                            std::make_shared<SyncService>(db, std::make_shared<SyncApiService>(client),
                                                          std::make_shared<SecureStorageService>(std::make_shared<MemoryProtectedStore>(),
                                                                                                 [] { return QByteArray("maquina-1"); }),
                                                          client));
        SyncController controlador(c, std::make_shared<SiempreConectado>(), SyncController::Opciones{std::chrono::hours(1), {}});

        // Counts only rows in state 'pendiente'. A row in another state would end the loop
        // unnoticed, which is why the whole table is checked afterwards.
        const auto esperando = [&] {
            return consulta(*db, QStringLiteral("SELECT COUNT(*) FROM operaciones_pendientes WHERE estado = 'pendiente'"))
                .front()
                .values()
                .front()
                .toString()
                .toInt();
        };
        int corridas = 0, detenidas = 0;
        // The cap of 100 runs keeps a queue that never drains from looping forever; the check for
        // zero after the loop then fails.
        while (esperando() > 0 && corridas < 100) {
            ++corridas;
            await(controlador.sincronizar());
            const int quedan = esperando();
            if (quedan == 0)
                continue;
            ++detenidas;
            const SyncState estado = controlador.state();
            QVERIFY2(estado.estado == SyncEstado::error, qPrintable(QStringLiteral("corrida %1 con %2 esperando").arg(corridas).arg(quedan)));
            // The message must carry the exact number left: with 12 rows waiting it has to contain
            // "Quedan 12 operaciones sin enviar. ", while a single row takes the singular form.
            const QString cuantas = quedan == 1 ? QStringLiteral("Queda 1 operación sin enviar. ")
                                                : QStringLiteral("Quedan %1 operaciones sin enviar. ").arg(quedan);
            QVERIFY2(estado.error->contains(cuantas), qPrintable(*estado.error));
        }
        QCOMPARE(esperando(), 0);
        // At least one run must have stopped short, otherwise the state and message checks in the
        // loop never ran.
        QVERIFY(detenidas > 0);
        // Nothing refused either: every row is gone.
        QCOMPARE(consulta(*db, QStringLiteral("SELECT id FROM operaciones_pendientes")).size(), size_t(0));
        // A step never drawn for a replayed operation reads as 0 and fails here. A new seed, step
        // table or queue size can trip this with the sync itself unchanged.
        for (Paso paso : {Paso::pasar, Paso::cortarAntes, Paso::cortarDespues, Paso::cabeceraCortada, Paso::cuerpoCortado,
                          Paso::propio500, Paso::propio429})
            QVERIFY2(fallas->enReplay.value(paso) > 0, qPrintable(QStringLiteral("paso %1 sin probar").arg(int(paso))));

        // On the server: each offline record exactly once.
        const Json cambios = await(directo->get(QStringLiteral("/sync/pull"))).data.at("changes");
        // Tallies how often each id appears in a list of the pull; the prefix leaves out records
        // this test did not queue.
        const auto veces = [&](const char* lista, const QString& prefijo) {
            QHash<QString, int> n;
            for (const Json& r : cambios.at(lista)) {
                const QString id = QString::fromStdString(r.at("id").get<std::string>());
                if (id.startsWith(prefijo))
                    ++n[id];
            }
            return n;
        };
        // The size check catches losses and the loop catches duplicates: without ven-f3 there are
        // 9 ids instead of 10, while ven-f3 sent twice still gives 10 ids but a count of 2.
        const auto unaVezCada = [&](const char* lista, const QString& prefijo, int cuantos) {
            const auto n = veces(lista, prefijo);
            QCOMPARE(n.size(), qsizetype(cuantos));
            for (auto it = n.cbegin(); it != n.cend(); ++it)
                QVERIFY2(it.value() == 1, qPrintable(it.key()));
        };
        unaVezCada("cajas", QStringLiteral("caja-f"), 1);
        unaVezCada("clientes", QStringLiteral("cli-f"), kVueltas);
        unaVezCada("ventas", QStringLiteral("ven-f"), kVueltas);
        unaVezCada("caja_movimientos", QStringLiteral("mov-f"), kVueltas);
        // Each sale takes one unit of art-1, so ten sales lower the stock by exactly 10; a sale
        // applied twice would show here as 11.
        QCOMPARE(stock(), stockAntes - kVueltas);
    }
};

QTEST_GUILESS_MAIN(TstSyncFallas)
#include "tst_sync_fallas.moc"
