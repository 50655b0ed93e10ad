/*
 * Checks that the splash moves on exactly once, to home or to the login, according to the session
 * being restored, and that its brand follows the window width. The stored token, the store's
 * failures and the answer of GET /me are set before the splash is pushed, because they decide the
 * outcome. Route changes are counted to catch a second move.
 */
#include "login_fixture.h"

#include "core/widgets/ordavio_brand.h"
#include "screens/home/home_screen.h"
#include "screens/login/login_screen.h"
#include "screens/splash/splash_screen.h"

#include <QSignalSpy>

class TestLoginSplash : public QObject {
    Q_OBJECT
private slots:
    void llevaAlDestinoSegunLaSesion_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status"); // answer of GET /me; 0: no answer at all
        QTest::addColumn<bool>("almacenFalla");
        QTest::addColumn<bool>("aHome");
        QTest::newRow("token válido") << "tok" << 200 << false << true;
        // With no token the status does not matter; the row expects the login even though /me
        // would answer 200.
        QTest::newRow("sin token (se resuelve enseguida)") << "" << 200 << false << false;
        QTest::newRow("token vencido: 401") << "tok" << 401 << false << false;
        QTest::newRow("sin conexión") << "tok" << 0 << false << false;
        // Token and server are both good here, so the failing store alone must lead to the login.
        QTest::newRow("restauración fallida") << "tok" << 200 << true << false;
    }
    void llevaAlDestinoSegunLaSesion()
    {
        QFETCH(QString, token);
        QFETCH(int, status);
        QFETCH(bool, almacenFalla);
        QFETCH(bool, aHome);
        LoginFixture f;
        // No token means the key is absent from the store, not present with an empty value.
        if (!token.isEmpty())
            f.store->values.insert(QStringLiteral("auth_token"), token);
        f.store->failReads = almacenFalla;
        if (status == 0)
            f.server.on("GET", "/me", FakeAnswer::closeConnection());
        else
            f.server.on("GET", "/me", FakeAnswer::json(status, status == 200 ? LoginFixture::usuario() : Json::object()));

        // The spy has to exist before the push, which is the first of the two changes counted.
        QSignalSpy rutas(f.nav(), &Navigator::routesChanged);
        f.nav()->push(new SplashScreen(f.container));
        // Waiting for either screen makes a wrong destination fail in the next line at once, not
        // after a timeout.
        QTRY_VERIFY(f.onTop<HomeScreen>() || f.onTop<LoginScreen>());
        QCOMPARE(f.onTop<HomeScreen>(), aHome);
        QCOMPARE(f.nav()->depth(), 1);
        // Never both: one push and one replacement, and a later change of the session moves nothing.
        QCOMPARE(rutas.count(), 2);
        QCOMPARE(f.find<HomeScreen>(QStringLiteral("homeScreen")) != nullptr, aHome);
        f.controller()->refrescarUsuario();
        // Waits for the old splash to be destroyed, so it has had its chance to react to the
        // refresh before the count is read again.
        QTRY_VERIFY(!f.find<SplashScreen>(QStringLiteral("splashScreen")));
        QCOMPARE(rutas.count(), 2);
        if (status == 401)
            QVERIFY(!f.store->values.contains(QStringLiteral("auth_token")));
    }

    // A session that settled before the splash subscribed does not leave it waiting.
    void sesionYaResuelta()
    {
        LoginFixture f;
        // The session settles here, before the splash exists, so the splash has to look at the
        // current state and not just wait for a change.
        QVERIFY(f.sinSesion());
        f.nav()->push(new SplashScreen(f.container));
        QTRY_VERIFY(f.onTop<LoginScreen>());
        QCOMPARE(f.nav()->depth(), 1);
    }

    void marcaSegunElAncho_data()
    {
        QTest::addColumn<int>("ancho");
        QTest::addColumn<qreal>("tamano");
        // The larger brand starts at 900 inclusive: 900 gives 112 and 800 gives 88. The qreal
        // casts are needed because a value's type must match its column exactly.
        QTest::newRow("escritorio") << 1280 << qreal(112);
        QTest::newRow("justo 900") << 900 << qreal(112);
        QTest::newRow("angosta") << 800 << qreal(88);
    }
    void marcaSegunElAncho()
    {
        QFETCH(int, ancho);
        QFETCH(qreal, tamano);
        LoginFixture f;
        f.store->failReads = true; // keeps the splash up for a moment
        auto* splash = new SplashScreen(f.container);
        f.nav()->push(splash);
        // The resize comes after the push, so the splash must adapt while showing; processEvents()
        // lets the new size reach it.
        f.app->resize(ancho, 700);
        QCoreApplication::processEvents();
        QCOMPARE(splash->marca()->brandSize(), tamano);
    }
};

QTEST_MAIN(TestLoginSplash)
#include "tst_login_splash.moc"
