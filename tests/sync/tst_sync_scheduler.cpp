// The scheduler, its state and the status indicator, over the real engine, database and HTTP.

#include "sync/sync_fixture.h"

#include "core/offline/operaciones_pendientes.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"
#include "providers/sync_providers.h"
#include "screens/home/widgets/sync_status_indicator.h"
#include "support/captura.h"

#include <QCoroSignal>
#include <QDir>
#include <QTest>

namespace {

// Reachability under the test's control; it can hold its answer to keep a run in progress.
class ConectividadDePrueba : public ConnectivityService {
public:
    ConectividadDePrueba() : ConnectivityService(SinPlataforma{}, nullptr) {}

    QCoro::Task<bool> tieneConexion() override
    {
        // Counted before any wait, so a test can tell that a run has reached this check while its
        // answer is still being held back.
        ++consultas;
        if (retener) {
            // The run stays suspended here until soltar() emits the signal. The answer is read
            // after that, so a change to `conectado` made meanwhile counts.
            auto espera = qCoro(this, &ConectividadDePrueba::soltado);
            co_await std::move(espera);
        }
        co_return conectado;
    }
    void soltar()
    {
        // Cleared before the signal goes out, so that a run started as a result of the release is
        // not held in its turn.
        retener = false;
        emit soltado();
    }

    bool conectado = true;
    bool retener = false;
    int consultas = 0;

    Q_OBJECT
signals:
    void soltado();
};

// One complete setup per test. The order of the members matters: the client takes its settings
// from the server, so the server comes first, and the container comes last so that it is destroyed
// first, while the directory, server and client it was given still exist.
struct Entorno {
    QTemporaryDir dir;
    FakeApiServer server;
    std::shared_ptr<ApiClient> client = std::make_shared<ApiClient>(server.clientSettings(1000, 1000));
    std::shared_ptr<ConectividadDePrueba> red = std::make_shared<ConectividadDePrueba>();
    ProviderContainer c;

    // With the default of 120 seconds no periodic run falls inside a test, so the only runs are
    // those caused by creating the controller or by an explicit trigger. A test about the ticks
    // passes a short period.
    explicit Entorno(std::chrono::milliseconds periodo = std::chrono::seconds(120))
    {
        // Signed in from the start, because without a token a run sends nothing, as
        // sinSesionNoSincroniza() checks.
        client->setToken(QStringLiteral("tok"));
        c.overrideWithValue(appDocumentsDirectoryProvider, std::make_shared<QString>(dir.path()));
        c.overrideWithValue(negocioLocalProvider, std::make_shared<std::optional<NegocioLocal>>(NegocioLocal{dir.filePath("negocio")}));
        c.overrideWithValue(apiClientProvider, client);
        c.overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(std::make_shared<MemoryProtectedStore>()));
        c.overrideWithValue(connectivityServiceProvider, std::shared_ptr<ConnectivityService>(red));
        // The period is captured by value because the container calls this function at the first
        // read, after the constructor's parameter is gone.
        c.overrideWith(syncControllerProvider, [periodo](Ref& ref) { return crearSyncController(ref, periodo); });
        // The plain successful pull. A test that wants another outcome replaces it before the
        // controller is first read.
        server.on("GET", "/sync/pull", FakeAnswer::json(Json::object({{"server_time", "t1"}})));
    }
    // The first read creates the controller, and with it the first run. Whatever that run should
    // meet (queued operations, server answers, reachability) has to be arranged before this call.
    std::shared_ptr<SyncController> controlador() { return c.read(syncControllerProvider); }
    SyncEstado estado() { return controlador()->state().estado; }
};


} // namespace

class TstSyncScheduler : public QObject {
    Q_OBJECT

private slots:
    void primeraCorridaAlCrearse()
    {
        Entorno e;
        SyncStatusIndicator indicador(e.c);
        QCOMPARE(indicador.toolTip(), QStringLiteral("Iniciando..."));
        QCOMPARE(indicador.color(), QColor::fromRgba(0xFFC9CFEE));
        QCOMPARE(e.server.count("GET", "/sync/pull"), 0); // started after build returns, not inside it
        QTRY_COMPARE(e.estado(), SyncEstado::sincronizado);
        QCOMPARE(indicador.toolTip(), QStringLiteral("Sincronizado"));
        QCOMPARE(indicador.color(), QColor::fromRgba(0xFF1E9E6F));
        QCOMPARE(e.server.count("GET", "/sync/pull"), 1);
    }

    // Holds the first run at its reachability check, fires one trigger through the signal and one
    // by a direct call, and then counts the checks: a second run would have raised the count to 2.
    void disparoDuranteUnaCorridaNoHaceNada()
    {
        Entorno e;
        e.red->retener = true;
        auto controlador = e.controlador();
        QTRY_COMPARE(e.red->consultas, 1);
        emit e.red->cambios(true);
        controlador->sincronizar();
        // Gives a second run the chance to start before the count is compared; without this the
        // check could pass just because nothing had been processed yet.
        QCoreApplication::processEvents();
        QCOMPARE(e.red->consultas, 1);
        // While the run waits for the reachability answer the state has not moved from its initial
        // value.
        QCOMPARE(controlador->state().estado, SyncEstado::desconocido);
        e.red->soltar();
        QTRY_COMPARE(controlador->state().estado, SyncEstado::sincronizado);
        QCOMPARE(e.server.count("GET", "/sync/pull"), 1);
    }

    void sinConexionHastaQueVuelve()
    {
        Entorno e;
        e.red->conectado = false;
        SyncStatusIndicator indicador(e.c);
        QTRY_COMPARE(e.estado(), SyncEstado::sinConexion);
        QCOMPARE(indicador.toolTip(), QStringLiteral("Sin conexión"));
        QCOMPARE(indicador.color(), QColor::fromRgba(0xFFE0505F));
        // The run stops at the reachability check, so not even the pull was tried.
        QCOMPARE(e.server.requests.size(), 0);
        // Set before the signal, because the run that the signal starts asks tieneConexion()
        // again.
        e.red->conectado = true;
        emit e.red->cambios(true);
        QTRY_COMPARE(e.estado(), SyncEstado::sincronizado);
    }

    void errorConSuTexto()
    {
        Entorno e;
        // The first run gets the 500 and ends in error. The second gets an answer that is held
        // back, which keeps it in progress long enough for the polling below to see
        // "Sincronizando...".
        e.server.onSequence("GET", "/sync/pull", {FakeAnswer::json(500, Json::object({{"message", "caído"}})), FakeAnswer::stall()});
        SyncStatusIndicator indicador(e.c);
        QTRY_COMPARE(e.estado(), SyncEstado::error);
        QCOMPARE(e.controlador()->state().error, std::optional<QString>(QStringLiteral("El servidor respondió 500: caído")));
        QCOMPARE(indicador.toolTip(), QStringLiteral("Error al sincronizar: El servidor respondió 500: caído"));
        QCOMPARE(indicador.color(), QColor::fromRgba(0xFFE0505F));
        QVERIFY(guardarCaptura(&indicador, QStringLiteral("sync_indicator_error")));
        // The next run that starts replaces it.
        emit e.red->cambios(true);
        QTRY_COMPARE(indicador.toolTip(), QStringLiteral("Sincronizando..."));
        QCOMPARE(indicador.color(), QColor::fromRgba(0xFFE8A23C));
    }

    void operacionRechazadaEsUnError()
    {
        Entorno e;
        auto db = e.c.read(appDatabaseProvider);
        // Queued before the controller exists, so the first run already finds the sale and sends
        // it.
        await(encolarOperacion(*db, TipoOperacion::crearVenta, "v1", QDateTime::currentDateTimeUtc(), Json::object({{"id", "v1"}})));
        e.server.on("POST", "/ventas", FakeAnswer::json(422, Json::object({{"message", "Sin stock"}})));
        auto controlador = e.controlador();
        QTRY_COMPARE(controlador->state().estado, SyncEstado::error);
        QVERIFY(controlador->state().error->contains(QStringLiteral("Sin stock")));
    }

    // A replay stopped by the server is no success: the state says how many wait and why, and
    // the next trigger sends them.
    void replayDetenidoEsUnErrorHastaLaProximaCorrida()
    {
        Entorno e;
        auto db = e.c.read(appDatabaseProvider);
        for (const char* id : {"c1", "c2", "c3"})
            await(encolarOperacion(*db, TipoOperacion::crearCliente, id, QDateTime::currentDateTimeUtc(),
                                  Json::object({{"nombre", "Ana"}, {"id", id}})));
        // The first run sends c1 (201) and stops at c2 (500), which leaves c2 and c3: the 2
        // operations of the message. The second run sends both of them.
        e.server.onSequence("POST", "/clientes",
                            {FakeAnswer::json(201, Json::object()), FakeAnswer::json(500, Json::object({{"message", "caído"}})),
                             FakeAnswer::json(201, Json::object())});
        SyncStatusIndicator indicador(e.c);
        QTRY_COMPARE(e.estado(), SyncEstado::error);
        QCOMPARE(e.controlador()->state().error, std::optional<QString>(QStringLiteral("Quedan 2 operaciones sin enviar. El servidor respondió 500: caído")));
        // Polled apart from the state, since the number of waiting operations in the second line
        // can reach the indicator later than the error does.
        QTRY_COMPARE(indicador.toolTip(), QStringLiteral("Error al sincronizar: Quedan 2 operaciones sin enviar. El servidor respondió 500: caído\n"
                                                         "2 operaciónes sin sincronizar"));
        emit e.red->cambios(true);
        QTRY_COMPARE(e.estado(), SyncEstado::sincronizado);
        QTRY_COMPARE(indicador.pendientes(), qint64(0));
        // Two requests in the first run (c1, c2) and two in the second (c2 again, c3). A fifth
        // would mean that c1, already accepted, was sent twice.
        QCOMPARE(e.server.count("POST", "/clientes"), 4);
    }

    void tooltip_data()
    {
        QTest::addColumn<int>("pendientes");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("0") << 0 << "Sincronizado";
        QTest::newRow("1") << 1 << "Sincronizado\n1 operación sin sincronizar";
        QTest::newRow("3") << 3 << "Sincronizado\n3 operaciónes sin sincronizar";
    }
    void tooltip()
    {
        QFETCH(int, pendientes);
        QFETCH(QString, esperado);
        Entorno e;
        auto db = e.c.read(appDatabaseProvider);
        SyncStatusIndicator indicador(e.c);
        // The first run has to be over before anything is queued; otherwise it would send the
        // operations and the count would drop back to 0.
        QTRY_COMPARE(e.estado(), SyncEstado::sincronizado);
        // Queued after the run: they wait for the next one.
        for (int i = 0; i < pendientes; ++i)
            await(encolarOperacion(*db, TipoOperacion::crearCliente, QString::number(i), QDateTime::currentDateTimeUtc(),
                                  Json::object({{"nombre", "Ana"}})));
        QTRY_COMPARE(indicador.pendientes(), qint64(pendientes));
        QCOMPARE(indicador.toolTip(), esperado);
        // The indicator asks for more than 10 pixels of width only when there is something waiting
        // to show.
        QCOMPARE(indicador.sizeHint().width() > 10, pendientes > 0);
        QVERIFY(guardarCaptura(&indicador, QStringLiteral("sync_indicator_%1").arg(pendientes)));
    }

    void sinSesionNoSincroniza()
    {
        // Ticks every 30 ms, so that the run after signing in comes from the timer: no trigger is
        // fired in this test.
        Entorno e(std::chrono::milliseconds(30));
        e.client->setToken(std::nullopt);
        auto controlador = e.controlador();
        QCoreApplication::processEvents();
        QCOMPARE(e.server.requests.size(), 0);
        QCOMPARE(controlador->state().estado, SyncEstado::desconocido);
        // Signed in again: the next tick runs. (Every state is kept: with ticks this close the
        // state moves on again before a poll could see it.)
        QList<SyncEstado> estados;
        QObject registro; // gone before `estados`
        // `registro` is the context of the connection, so its destruction cuts it and the lambda
        // cannot append to a list that no longer exists.
        QObject::connect(controlador.get(), &Notifier::changed, &registro, [&] { estados.append(controlador->state().estado); });
        e.client->setToken(QStringLiteral("tok"));
        QTRY_VERIFY(estados.contains(SyncEstado::sincronizado));
        // The very first request already carries the token, so none went out while there was no
        // session.
        QCOMPARE(e.server.requests.front().header("authorization"), QByteArray("Bearer tok"));
    }
};

QTEST_MAIN(TstSyncScheduler)
#include "tst_sync_scheduler.moc"
