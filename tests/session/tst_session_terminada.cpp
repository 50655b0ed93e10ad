// A session the server ends while the shop works: any request refused with 401 signs out here
// as sign-out does, keeps the queue for the next sign-in and tells the cashier on the login screen.

#include "core/offline/operaciones_pendientes.h"
#include "home/home_pantalla.h"
#include "providers/offline_providers.h"
#include "screens/home/home_screen.h"
#include "screens/login/login_screen.h"
#include "controllers/sync_controller.h"

#include <QLabel>
#include <QTest>

namespace {

const FakeAnswer kNoAutenticado = FakeAnswer::json(401, Json{{"message", "Unauthenticated."}});

// The home screen of a signed-in administrator who may sell.
struct Caja : HomePantalla {
    bool ingresarYAbrir()
    {
        return ingresar({u"admin_comercio"_s}, {u"ingresar_ventas"_s}) && abrir(new HomeScreen(s.container));
    }
    QLabel* aviso() const { return arriba()->findChild<QLabel*>(u"loginSesionTerminada"_s); }
    qint64 pendientes() { return s.container.read(operacionesPendientesCountProvider)->state().value.value_or(-1); }
};

} // namespace

class TstSessionTerminada : public QObject {
    Q_OBJECT

private slots:
    // Whatever request the server refuses, the till gives way to the login screen, which says
    // why; the token is forgotten here, and the next sign-in starts clean.
    void un401TerminaLaSesion_data()
    {
        QTest::addColumn<QString>("ruta");
        QTest::newRow("the register") << u"/caja/actual"_s;
        QTest::newRow("the notices") << u"/notificaciones"_s;
    }
    void un401TerminaLaSesion()
    {
        QFETCH(QString, ruta);
        Caja c;
        QVERIFY(c.ingresarYAbrir());
        QTRY_VERIFY(c.server().count("GET", ruta) > 0);

        const FakeAnswer antes = FakeAnswer::json(404, Json{{"message", "Sin datos"}});
        c.server().on("GET", ruta, kNoAutenticado);
        QTest::keyClick(c.arriba(), Qt::Key_F5);
        QTRY_VERIFY(qobject_cast<LoginScreen*>(c.arriba()));
        QVERIFY(c.aviso());
        QCOMPARE(c.aviso()->text(), u"Tu sesión terminó. Ingresá de nuevo."_s);
        QVERIFY(c.aviso()->isVisible());
        QCOMPARE(c.app->navigator()->depth(), 1);
        QVERIFY(!c.s.client->hasToken());
        QVERIFY(!c.s.store->values.contains(u"auth_token"_s));
        // Signed out as sign-out does: the server is told once; its own 401 ends nothing more.
        QCOMPARE(c.server().count("POST", u"/logout"_s), 1);

        c.server().on("GET", ruta, antes);
        QVERIFY(c.ingresarYAbrir());
        QVERIFY(!c.s.controller()->state().hasError());
        QVERIFY(c.s.client->hasToken());
    }

    // A 401 to the sign-in itself is a wrong password, a 403 is a refusal, and a late 401 to a
    // request of an earlier token says nothing about the current one: none of them ends a session.
    void otrasRespuestasNoTerminanNada()
    {
        Caja c;
        QVERIFY(c.s.sinSesion());
        c.server().on("POST", u"/login"_s, FakeAnswer::json(401, Json{{"message", "Credenciales inválidas"}}));
        await(c.s.controller()->login(u"ana@ejemplo.com"_s, u"mala"_s));
        QCoreApplication::processEvents();
        QVERIFY(c.s.controller()->state().hasError());
        QVERIFY(!esSesionTerminada(c.s.controller()->state().error));
        QVERIFY(c.abrir(new LoginScreen(c.s.container)));
        QVERIFY(!c.aviso());

        QVERIFY(c.ingresarYAbrir());
        c.server().on("GET", u"/caja/actual"_s, FakeAnswer::json(403, Json{{"message", "Sin permiso"}}));
        int pedidos = c.server().count("GET", u"/caja/actual"_s);
        QTest::keyClick(c.arriba(), Qt::Key_F5);
        QTRY_VERIFY(c.server().count("GET", u"/caja/actual"_s) > pedidos);
        QTRY_VERIFY(!c.s.container.read(cajaControllerProvider)->state().isLoading);
        QCoreApplication::processEvents();
        QVERIFY(usuarioDe(c.s.controller()->state()));

        c.server().holdAnswers(true);
        c.server().on("GET", u"/caja/actual"_s, kNoAutenticado);
        pedidos = c.server().count("GET", u"/caja/actual"_s);
        QTest::keyClick(c.arriba(), Qt::Key_F5);
        QTRY_VERIFY(c.server().count("GET", u"/caja/actual"_s) > pedidos);
        c.s.client->setToken(u"tok-nuevo"_s);
        c.server().holdAnswers(false);
        c.server().releaseAnswers();
        QTRY_VERIFY(!c.s.container.read(cajaControllerProvider)->state().isLoading);
        QCoreApplication::processEvents();
        QVERIFY(usuarioDe(c.s.controller()->state()));
        QVERIFY(qobject_cast<HomeScreen*>(c.arriba()));
        QCOMPARE(c.server().count("POST", u"/logout"_s), 0);
    }

    // The replay refused with 401 stops, the session ends, and the queue waits for the next
    // sign-in of the same business.
    void laColaQuedaParaElProximoIngreso()
    {
        Caja c;
        c.server().on("POST", u"/clientes"_s, kNoAutenticado);
        QVERIFY(c.ingresarYAbrir());
        // The first run (nothing queued yet) is over before the operation is queued.
        auto sync = c.s.container.read(syncControllerProvider);
        QTRY_VERIFY(sync->state().estado != SyncEstado::desconocido && sync->state().estado != SyncEstado::sincronizando);
        auto db = c.s.container.read(appDatabaseProvider);
        const QDateTime ahora = QDateTime::currentDateTimeUtc();
        await(encolarOperacion(*db, TipoOperacion::crearCliente, u"cli-1"_s, ahora,
                               payloadConIdentidad(Json{{"nombre", "Rosa"}}, u"cli-1"_s, ahora)));
        db.reset();
        await(sync->sincronizar());
        sync.reset();
        QCOMPARE(c.server().count("POST", u"/clientes"_s), 1);
        QTRY_VERIFY(qobject_cast<LoginScreen*>(c.arriba()));
        QVERIFY(c.aviso());

        c.server().on("POST", u"/clientes"_s, FakeAnswer::closeConnection());
        QVERIFY(c.ingresarYAbrir());
        QTRY_COMPARE(c.pendientes(), 1);
    }
};

QTEST_MAIN(TstSessionTerminada)
#include "tst_session_terminada.moc"
