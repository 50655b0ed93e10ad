/*
 * Runs the session code end to end against a separate API process: password login, choice of
 * business, restoring and revoking a token, and sign-in through a browser. Demo starts the
 * listener and the API, then builds a container whose providers are overridden to use them.
 * Replacing the container imitates a restart, while the store, listener and URL opener are shared
 * and live on.
 */
#include "controllers/auth_controller.h"
#include "providers/auth_providers.h"
#include "providers/core_providers.h"

#include "support/await.h"
#include "support/dev_api_proceso.h"
#include "support/memory_protected_store.h"
#include "support/recording_url_opener.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTest>

// The whole session against the stand-in API program, including the browser sign-in.
namespace {

// Members end in reverse order: the application's container first, the API process last.
struct Demo {
    DevApiProceso api;
    std::shared_ptr<MemoryProtectedStore> store = std::make_shared<MemoryProtectedStore>();
    std::shared_ptr<DeepLinkService> escucha = std::make_shared<DeepLinkService>(0);
    std::shared_ptr<RecordingUrlOpener> navegador = std::make_shared<RecordingUrlOpener>();
    std::unique_ptr<ProviderContainer> container;

    QString iniciar()
    {
        // The listener starts first because its port, picked by the system, is passed to the API
        // on its command line.
        QCoro::waitFor(escucha->initialize());
        // An empty string means success; otherwise the text is the reason, which the tests use as
        // their skip message.
        if (QString fallo = api.iniciar({QStringLiteral("--listener-port"), QString::number(escucha->port())});
            !fallo.isEmpty())
            return fallo;
        nuevaEjecucion();
        return {};
    }
    // A fresh run of the application over the same protected store.
    void nuevaEjecucion()
    {
        // The overrides are set before anything is read from the new container, so the controller
        // is built on them.
        container = std::make_unique<ProviderContainer>();
        ApiClientSettings settings;
        settings.baseUrl = api.base;
        container->overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(settings));
        container->overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(store));
        container->overrideWithValue(deepLinkServiceProvider, escucha);
        container->overrideWithValue(urlOpenerProvider, std::shared_ptr<UrlOpener>(navegador));
    }
    std::shared_ptr<AuthController> controller()
    {
        auto c = container->read(authControllerProvider);
        // Waits for the stored session to be restored. A timeout only warns and returns the
        // controller still loading, so the caller's own checks have to fail.
        if (!QTest::qWaitFor([c] { return !c->state().isLoading; }, 5000))
            qWarning("La sesión no terminó de restaurarse.");
        return c;
    }
};

} // namespace

class TestSessionDevApi : public QObject {
    Q_OBJECT
private slots:
    void demoAccounts_data();
    void demoAccounts();
    void businessChoiceAndRevokedToken();
    void browserSignIn();
};

void TestSessionDevApi::demoAccounts_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("ventas");
    QTest::addColumn<bool>("caja");

    QTest::newRow("administradora") << "admin@demo.ordavio" << "demo-admin" << true << true << true;
    QTest::newRow("empleado") << "empleado@demo.ordavio" << "demo-empleado" << false << true << false;
}

void TestSessionDevApi::demoAccounts()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(bool, admin);
    QFETCH(bool, ventas);
    QFETCH(bool, caja);

    Demo demo;
    // If the API cannot be started the test is skipped, not failed.
    if (const QString falla = demo.iniciar(); !falla.isEmpty())
        QSKIP(qPrintable(falla));
    auto c = demo.controller();
    QVERIFY(!usuarioDe(c->state()));
    await(c->login(email, password));
    const UserModel* user = usuarioDe(c->state());
    QVERIFY(user);
    QCOMPARE(user->hasRole(QStringLiteral("admin_comercio")), admin);
    QCOMPARE(user->hasPermission(QStringLiteral("ingresar_ventas")), ventas);
    QCOMPARE(user->hasPermission(QStringLiteral("abrir_caja")), caja);
    QCOMPARE(user->nombreComercio, std::optional<QString>(QStringLiteral("Almacén Don Demo")));

    // A wrong password must end in an error state even when someone is already signed in.
    await(c->login(email, QStringLiteral("equivocada")));
    QVERIFY(c->state().hasError());
}

void TestSessionDevApi::businessChoiceAndRevokedToken()
{
    Demo demo;
    if (const QString falla = demo.iniciar(); !falla.isEmpty())
        QSKIP(qPrintable(falla));
    auto c = demo.controller();
    // This account has two businesses, so login leaves a pending selection to be answered by
    // selectTenant.
    await(c->login(QStringLiteral("dos@demo.ordavio"), QStringLiteral("demo-dos")));
    const auto pending = demo.container->read(pendingTenantSelectionProvider);
    QVERIFY(pending->state());
    const auto tenants = tenantsDe(*pending->state());
    QCOMPARE(tenants.size(), 2);
    // Choosing the second entry shows that the choice is honoured; a fallback to the first would
    // give another name.
    await(c->selectTenant(tenants[1].id));
    QCOMPARE(usuarioDe(c->state())->nombreComercio, std::optional<QString>(tenants[1].nombreComercio));
    const QString token = demo.store->values.value(QStringLiteral("auth_token"));

    // The next start restores the session; after signing out the old token is refused.
    demo.nuevaEjecucion();
    c = demo.controller();
    QVERIFY(usuarioDe(c->state()));
    await(c->logout());
    // Puts the signed-out token back to imitate a stale one. The next start must end signed out,
    // without an error, and must remove it from the store.
    demo.store->values.insert(QStringLiteral("auth_token"), token);
    demo.nuevaEjecucion();
    c = demo.controller();
    QVERIFY(!usuarioDe(c->state()) && !c->state().hasError());
    QVERIFY(!demo.store->values.contains(QStringLiteral("auth_token")));
}

void TestSessionDevApi::browserSignIn()
{
    Demo demo;
    if (const QString falla = demo.iniciar(); !falla.isEmpty())
        QSKIP(qPrintable(falla));
    auto c = demo.controller();
    // Connects the listener to the controller, so a token arriving over HTTP completes the login.
    // It has to be set before the request that brings the token.
    demo.escucha->onToken = [c](const QString& token) { c->completeGoogleLoginDesktop(token); };
    await(c->loginWithGoogleDesktop());
    QCOMPARE(demo.navegador->opened.size(), 1);
    QCOMPARE(demo.navegador->opened[0].path(), QStringLiteral("/api/auth/google/redirect"));

    // The person picks the administrator on the API's page; the browser follows the redirect.
    QNetworkAccessManager browser;
    // Resolving a relative address replaces the last path segment and drops the query:
    // /api/auth/google/redirect becomes /api/auth/google/demo/u-1.
    QNetworkRequest request(demo.navegador->opened[0].resolved(QUrl(QStringLiteral("demo/u-1"))));
    std::unique_ptr<QNetworkReply> reply(browser.get(request));
    QVERIFY(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
    QVERIFY(reply->readAll().contains("Listo"));
    // The page can arrive before the login has finished, so the user is awaited separately.
    QVERIFY(QTest::qWaitFor([c] { return usuarioDe(c->state()) != nullptr; }, 5000));
    QCOMPARE(usuarioDe(c->state())->email, QStringLiteral("admin@demo.ordavio"));
    QVERIFY(!demo.escucha->esperando());
}

QTEST_GUILESS_MAIN(TestSessionDevApi)
#include "tst_session_dev_api.moc"
