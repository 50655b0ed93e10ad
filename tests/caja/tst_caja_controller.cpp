// The cash-register controller over the real repository, the fake server and a database file.

#include "caja_fixture.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {
// Runs the register's controller through its first read, a refresh, an opening, a movement and a
// closing, then checks its state and the requests that reached the server. Answers are registered
// by method and path on the fixture's server. The answer to the first GET has to be in place
// before controller() or leido() is called, because the read is already under way when the
// controller is handed over. Tests that need a different later answer register it again after
// leido().
struct ControllerFixture : CajaFixture {
    // The override is registered here, before a test can read the provider, so the controller a
    // test gets is the one with the zero waits. The "500" row of primeraLectura goes through ten
    // of those waits, and leido() allows 5 seconds for the whole read.
    ControllerFixture()
    {
        // Retries of the first read wait nothing here.
        container.overrideWith(cajaControllerProvider, [](Ref& ref) {
            return std::make_shared<CajaController>(ref.container(), [](std::chrono::milliseconds) {
                return std::chrono::milliseconds(0);
            });
        });
    }
    std::shared_ptr<CajaController> controller() { return container.read(cajaControllerProvider); }
    // The controller once its first read has settled.
    std::shared_ptr<CajaController> leido()
    {
        auto c = controller();
        // qWaitFor keeps the event loop running, which the pending read needs to finish. QVERIFY
        // cannot be used in a function that returns a value, so a timeout aborts the program
        // through qFatal.
        if (!QTest::qWaitFor([&] { return !c->state().isLoading; }, 5000))
            qFatal("La caja no terminó de leerse.");
        return c;
    }
};

// One of the three register operations, by the last segment of its path.
QCoro::Task<void> operar(CajaController& c, QString operacion)
{
    // The text is taken by value and lives in the coroutine's frame across each suspension. The
    // controller is only referenced, so the caller must keep it alive until the task ends. Any
    // text other than the first two closes the register.
    if (operacion == u"abrir"_s)
        co_await c.abrir(100);
    else if (operacion == u"movimiento"_s)
        co_await c.registrarMovimiento(100, u"Cambio"_s, u"ingreso"_s);
    else
        co_await c.cerrar(100);
}

// Rows shared by the two tests that run for each operation. The text serves both to choose the
// call in operar() and to build the path, as in "/caja/" + "abrir".
void operaciones()
{
    QTest::addColumn<QString>("operacion");
    QTest::newRow("abrir") << u"abrir"_s;
    QTest::newRow("movimiento") << u"movimiento"_s;
    QTest::newRow("cerrar") << u"cerrar"_s;
}
} // namespace

class TstCajaController : public QObject {
    Q_OBJECT

private slots:
    void primeraLectura_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("caja"); // id, "nada" or "error"
        QTest::addColumn<int>("pedidos");
        QTest::newRow("abierta") << FakeAnswer::json(cajaJson("srv-1")) << u"srv-1"_s << 1;
        // A 404 is an answer and not a failure: it means that no register is open, so it gives a
        // value with nothing inside and is asked only once.
        QTest::newRow("404") << FakeAnswer::json(404, {{"message", "No"}}) << u"nada"_s << 1;
        // Ten more attempts before the error shows.
        QTest::newRow("500") << FakeAnswer::json(500, {{"message", "No"}}) << u"error"_s << 11;
        // An answer of the wrong shape is not asked again.
        QTest::newRow("lista") << FakeAnswer::json(Json::array()) << u"error"_s << 1;
    }
    void primeraLectura()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, caja);
        QFETCH(int, pedidos);
        ControllerFixture f;
        f.server.on("GET", u"/caja/actual"_s, respuesta);
        auto c = f.controller();
        // Checked before the event loop runs again, while the read cannot have settled yet.
        QVERIFY(c->state().isLoading);
        c = f.leido();
        // The provider was read twice, by controller() and by leido(), yet a 404 still counts one
        // request: both calls share one controller and one read.
        QCOMPARE(f.server.count("GET", u"/caja/actual"_s), pedidos);
        QCOMPARE(c->state().hasError(), caja == u"error"_s);
        // The value is an optional inside an optional. The outer one says whether something was
        // read, the inner one whether a register is open.
        if (caja == u"nada"_s)
            QVERIFY(!c->state().value->has_value());
        else if (caja != u"error"_s)
            QCOMPARE((*c->state().value)->id, caja);
    }

    void refresh_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<bool>("error");
        QTest::newRow("404") << FakeAnswer::json(404, {{"message", "No"}}) << false;
        QTest::newRow("500") << FakeAnswer::json(500, {{"message", "No"}}) << true;
    }
    void refresh()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(bool, error);
        ControllerFixture f;
        f.server.on("GET", u"/caja/actual"_s, FakeAnswer::json(cajaJson("srv-1")));
        auto c = f.leido();
        f.server.on("GET", u"/caja/actual"_s, respuesta);
        // The spy starts after the first read has settled, so it counts only the changes of the
        // refresh: one to loading and one to the result.
        QSignalSpy cambios(c.get(), &Notifier::changed);
        // The task runs up to its first suspension before it is awaited, which is why the loading
        // state can be seen on the next line.
        auto t = c->refresh();
        // Loading keeps the register shown so far.
        QVERIFY(c->state().isLoading);
        QCOMPARE((*c->state().value)->id, u"srv-1"_s);
        await(std::move(t));
        QCOMPARE(c->state().hasError(), error);
        if (!error)
            QVERIFY(!c->state().value->has_value());
        QCOMPARE(f.server.count("GET", u"/caja/actual"_s), 2); // a refresh is not retried
        QCOMPARE(cambios.count(), 2);
    }

    void abrirSinConexionQuedaLaCajaLocal()
    {
        ControllerFixture f;
        f.sinConexion();
        auto c = f.leido();
        // With no connection and nothing stored, the first read still settles on "no register" and
        // not on an error.
        QVERIFY(!c->state().value->has_value());
        await(c->abrir(300000));
        const auto& caja = *c->state().value;
        QVERIFY(caja && caja->offline && caja->estaAbierta() && !caja->resumen);
        QCOMPARE(caja->montoInicial, qint64(300000));
    }

    void abrirEnLineaLeeLosTotales()
    {
        ControllerFixture f;
        f.server.on("GET", u"/caja/actual"_s, FakeAnswer::json(404, {{"message", "No"}}));
        auto c = f.leido();
        Json abierta = cajaJson("srv-1");
        // The totals are taken out of the opening's answer so that their presence tells which
        // request a state came from.
        abierta.erase("resumen");
        f.server.on("POST", u"/caja/abrir"_s, FakeAnswer::json(201, abierta));
        // Replaces the 404 of the first read, so the read that follows the opening finds the
        // register.
        f.server.on("GET", u"/caja/actual"_s, FakeAnswer::json(cajaJson("srv-1")));
        QList<bool> conResumen;
        // Changes without a register are skipped. The expected list is then the opened register
        // without totals, the same one kept while the refresh loads, and the refreshed one with
        // totals.
        connect(c.get(), &Notifier::changed, this, [&] {
            if (c->state().value && *c->state().value)
                conResumen.append((*c->state().value)->resumen.has_value());
        });
        await(c->abrir(500000));
        // The opened register first, then the refresh with the server's totals.
        QCOMPARE(conResumen, (QList<bool>{false, false, true}));
    }

    void operacionRechazadaDejaElEstado_data() { operaciones(); }
    void operacionRechazadaDejaElEstado()
    {
        QFETCH(QString, operacion);
        ControllerFixture f;
        f.server.on("GET", u"/caja/actual"_s, FakeAnswer::json(cajaJson("srv-1")));
        f.server.on("POST", u"/caja/"_s + operacion, FakeAnswer::json(422, {{"message", "Monto inválido"}}));
        auto c = f.leido();
        QVERIFY(settle(operar(*c, operacion)).error);
        QVERIFY(!c->state().isLoading && !c->state().hasError());
        QCOMPARE((*c->state().value)->id, u"srv-1"_s);
        // Still the single first read: a refused operation does not lead to a refresh.
        QCOMPARE(f.server.count("GET", u"/caja/actual"_s), 1);
    }

    // A double click: the second press fails at once and sends nothing; once the first ends,
    // the register takes operations again.
    void unaOperacionALaVez_data() { operaciones(); }
    void unaOperacionALaVez()
    {
        QFETCH(QString, operacion);
        ControllerFixture f;
        f.server.on("GET", u"/caja/actual"_s, FakeAnswer::json(cajaJson("srv-1")));
        f.server.on("POST", u"/caja/"_s + operacion, FakeAnswer::json(422, {{"message", "Monto inválido"}}));
        auto c = f.leido();
        const auto hacer = [&] { return operar(*c, operacion); };
        // The first operation is started but not awaited, so it is still in progress when the
        // second one is tried.
        auto primera = hacer();
        QVERIFY(c->operando());
        // The error types tell the two presses apart: CajaOcupadaError comes from the controller
        // itself, RequestError from the server's 422.
        QVERIFY(settle(hacer()).failure<CajaOcupadaError>());
        QVERIFY(settle(std::move(primera)).failure<RequestError>());
        QVERIFY(!c->operando());
        QCOMPARE(f.server.count("POST", u"/caja/"_s + operacion), 1);
        // The 422 must also release the controller. If operando() stayed true after a failure,
        // this press would fail as busy and the count would stay at 1.
        QVERIFY(settle(hacer()).failure<RequestError>());
        QCOMPARE(f.server.count("POST", u"/caja/"_s + operacion), 2);
    }

    // Which attempts share an id: a movement sent again after a failure with the same content
    // does; changed content, or the same content after a success, is another movement.
    void idDeLosMovimientos_data()
    {
        QTest::addColumn<FakeAnswer>("primera");
        QTest::addColumn<QString>("nota"); // of the second movement
        QTest::addColumn<bool>("mismoId");
        const FakeAnswer hecho = FakeAnswer::json(201, {{"id", "m1"}, {"tipo", "ingreso"}, {"monto", 100}});
        QTest::newRow("500, igual") << FakeAnswer::json(500, {{"message", "Caído"}}) << u"Cambio"_s << true;
        QTest::newRow("422, igual") << FakeAnswer::json(422, {{"message", "No"}}) << u"Cambio"_s << true;
        QTest::newRow("500, otro motivo") << FakeAnswer::json(500, {{"message", "Caído"}}) << u"Otro"_s << false;
        QTest::newRow("hecho, igual") << hecho << u"Cambio"_s << false;
    }
    void idDeLosMovimientos()
    {
        QFETCH(FakeAnswer, primera);
        QFETCH(QString, nota);
        QFETCH(bool, mismoId);
        ControllerFixture f;
        f.server.on("GET", u"/caja/actual"_s, FakeAnswer::json(cajaJson("srv-1")));
        f.server.onSequence("POST", u"/caja/movimiento"_s,
                            {primera, FakeAnswer::json(201, {{"id", "m2"}, {"tipo", "ingreso"}, {"monto", 100}})});
        auto c = f.leido();
        // Uses settle() because the first attempt fails in three of the four rows; the second one
        // has to succeed.
        settle(c->registrarMovimiento(100, u"Cambio"_s, u"ingreso"_s));
        await(c->registrarMovimiento(100, nota, u"ingreso"_s));
        const auto pedidos = f.server.requestsTo("POST", u"/caja/movimiento"_s);
        QCOMPARE(pedidos.size(), 2);
        const QString primero = json::str(pedidos[0].json().at("id"));
        // The id travels in the request, so it is chosen on this side. Checking that it is a real
        // UUID keeps the next comparison from passing on two empty texts.
        QVERIFY(!QUuid::fromString(primero).isNull());
        QCOMPARE(json::str(pedidos[1].json().at("id")) == primero, mismoId);
    }

    void movimientoRefresca()
    {
        ControllerFixture f;
        f.server.on("GET", u"/caja/actual"_s, FakeAnswer::json(cajaJson("srv-1")));
        f.server.on("POST", u"/caja/movimiento"_s,
                    FakeAnswer::json(201, {{"id", "m1"}, {"tipo", "ingreso"}, {"monto", 100}}));
        auto c = f.leido();
        await(c->registrarMovimiento(100, u"Cambio"_s, u"ingreso"_s));
        // One read at the start and one after the movement.
        QCOMPARE(f.server.count("GET", u"/caja/actual"_s), 2);
    }

    void cerrar_data()
    {
        QTest::addColumn<bool>("conConexion");
        QTest::newRow("en línea") << true;
        QTest::newRow("sin conexión") << false;
    }
    void cerrar()
    {
        QFETCH(bool, conConexion);
        ControllerFixture f;
        Json cerrada = cajaJson("srv-1", "cerrada");
        // The figures agree with the amount declared below: 619300 - 619000 = 300.
        cerrada["monto_final_calculado"] = 619000;
        cerrada["diferencia"] = 300;
        f.server.on("GET", u"/caja/actual"_s, FakeAnswer::json(cajaJson("srv-1")));
        auto c = f.leido();
        // The connection is lost only after the first read, so in both rows there is a known
        // register to close.
        if (conConexion)
            f.server.on("POST", u"/caja/cerrar"_s, FakeAnswer::json(cerrada));
        else
            f.sinConexion();
        const CajaModel r = await(c->cerrar(619300));
        QVERIFY(!c->state().isLoading);
        QVERIFY(!c->state().value->has_value());
        // The closing empties the state without asking the server again, so the count stays at the
        // first read.
        QCOMPARE(f.server.count("GET", u"/caja/actual"_s), 1);
        QCOMPARE(r.offline, !conConexion);
        // Offline the difference is left without a value, which is not the same as a difference of
        // 0.
        QCOMPARE(r.diferencia, conConexion ? std::optional<qint64>(300) : std::nullopt);
    }
};

// No widgets are used here, so an application without a GUI is enough to supply the event loop.
QTEST_GUILESS_MAIN(TstCajaController)
#include "tst_caja_controller.moc"
