/*
 * Drives the session controller through restore, sign-in, tenant choice, refresh and sign-out,
 * with a fake HTTP server on one side and an in-memory token store on the other. Each test that
 * needs a session builds its own Sesion, scripts the server's answers, awaits the controller's
 * coroutines and then compares the places that must agree: the controller's state, the stored
 * auth_token, the client's Authorization header and the pending choice. The first read of the
 * controller starts the restore, so a stored token and the answer to GET /me have to be in place
 * before it. Tests about later steps let that restore settle first, so that its result cannot mix
 * with theirs.
 */
#include "controllers/auth_controller.h"
#include "providers/auth_providers.h"
#include "providers/core_providers.h"

#include "support/await.h"
#include "support/fake_api_server.h"
#include "support/memory_protected_store.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A user the controller accepts. Tests that want a format error build their own JSON without the
// e-mail instead of calling this.
Json usuario(const char* id = "u1", const char* name = "Ana")
{
    return Json{{"id", id}, {"name", name}, {"email", "ana@ejemplo.com"}};
}

// The order counts: passwordLoginWithBusinessChoice expects t2 at index 1 of the parsed list.
Json tenants()
{
    return Json::array({Json{{"id", "t1"}, {"nombre_comercio", "Almacén Uno"}}, Json{{"id", "t2"}, {"nombre_comercio", "Kiosco Dos"}}});
}

// The flag is a JSON boolean on purpose of the protocol: tenantSelectionAsTextIsNotAChoice shows
// that the text "true" is not accepted in its place.
Json pideEleccion()
{
    return Json{{"requires_tenant_selection", true}, {"tenants", tenants()}};
}

// The answer of a finished sign-in. Passing an incomplete user gives a valid token beside a user
// that cannot be read.
Json ingreso(const char* token, const Json& user = usuario())
{
    return Json{{"token", token}, {"user", user}};
}

// Something of one shop, to see it dropped when the session changes hands.
const Provider<QObject> datosDelComercio("datosDelComercio", [](Ref&) { return std::make_shared<QObject>(); });

// The real session layers over the fake API and an in-memory protected store; the restore's
// wait is recorded, and lasts `esperaReal` (nothing, unless a test wants it pending).
struct Sesion {
    FakeApiServer server;
    std::shared_ptr<MemoryProtectedStore> store = std::make_shared<MemoryProtectedStore>();
    std::shared_ptr<ApiClient> client = std::make_shared<ApiClient>(server.clientSettings());
    // Every delay the controller asked for, in order. An empty list means that no retry was ever
    // scheduled.
    QList<std::chrono::milliseconds> esperas;
    // What the controller is told to wait instead of the delay it asked for. Zero lets a retry go
    // ahead without spending its 500 ms.
    std::chrono::milliseconds esperaReal{0};
    // Declared last, so it is destroyed first, while the server, store, client and wait list that
    // its overrides use are still alive.
    ProviderContainer container;

    // The overrides are set before anything is read, so the controller is built over the fakes.
    // The lambdas capture this, so a Sesion must stay at one address: do not copy or move it.
    Sesion()
    {
        container.overrideWithValue(apiClientProvider, client);
        // The provider gets the pointer as its base type, while the member keeps the concrete one
        // so that tests can reach values and failDeletes.
        container.overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(store));
        container.overrideWith(authControllerProvider, [this](Ref& ref) {
            return std::make_shared<AuthController>(ref.container(), [this](std::chrono::milliseconds d) {
                esperas.append(d);
                return esperaReal;
            });
        });
    }
    std::shared_ptr<AuthController> controller() { return container.read(authControllerProvider); }
    std::shared_ptr<PendingTenantSelectionNotifier> pending() { return container.read(pendingTenantSelectionProvider); }
    // Reads the controller (which starts the restore) and waits until it has settled.
    bool restaurada()
    {
        // The lambda below holds its own shared_ptr, so the controller stays alive for the whole
        // wait.
        auto c = controller();
        // Gives false after five seconds, so a restore that never settles fails the caller's
        // QVERIFY instead of hanging the run.
        return QTest::qWaitFor([c] { return !c->state().isLoading; }, 5000);
    }
    // Restores with no token: signed out, nothing sent.
    bool sinSesion() { return restaurada() && server.requests.isEmpty(); }
    // Reads the client's default headers, not a request already sent. An empty result stands for a
    // missing header as well as for an empty one.
    QByteArray authorization() const
    {
        for (const auto& [name, value] : client->defaultHeaders())
            if (name == "Authorization")
                return value;
        return {};
    }
    // Signs in through the real login path and leaves tok-1 as the session's token. The answer set
    // for POST /login stays in place, so a test that needs another one must set it after this
    // call.
    void ingresarComo(const Json& user)
    {
        server.on("POST", "/login", FakeAnswer::json(ingreso("tok-1", user)));
        await(controller()->login(QStringLiteral("ana@ejemplo.com"), QStringLiteral("secreta")));
    }
};

// Expected bodies go through json::dump and are compared as bytes, so a missing, extra or
// differently typed field fails the test.
QByteArray cuerpo(const Json& j)
{
    return json::dump(j);
}

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which fill the table of
// rows for the slot of the same name.
class TestSessionController : public QObject {
    Q_OBJECT
private slots:
    void restore_data();
    void restore();
    void restoreStartsLoadingAndSettlesLater();
    void malformedUserIsRetriedOnceAfter500ms();
    void controllerGoneDuringTheRetryWait();
    void retryPolicy_data();
    void retryPolicy();

    void passwordLogin();
    void passwordLoginWithBusinessChoice();
    void choiceAskedAgainEndsSignedOut();
    void selectTenantWithoutPendingChoiceDoesNothing();
    void tenantSelectionAsTextIsNotAChoice();
    void failedChoiceKeepsTheChoice_data();
    void failedChoiceKeepsTheChoice();
    void googleChoiceUsesTheTicket();
    void googleTokenCompletesSignIn();
    void registerWithMalformedUserKeepsToken();
    void loadingAndErrorKeepThePreviousUser();

    void logoutWithServerUnreachable();
    void logoutWithStoreFailureStillSignsOut();
    void logoutForgetsPendingChoice_data();
    void logoutForgetsPendingChoice();
    void newSessionAndLogoutDropShopData();

    void refreshFailureKeepsUser();
    void actualizarPerfilFailureReachesCaller();
    void refreshAnsweredAfterLogoutDoesNotSignIn();
    void aceptarContratoReplacesUser();
};

// The first two columns set the scene: whether a token is stored and what GET /me answers. The
// other three are the outcome: a user in the state, the token still stored, and the header left on
// the client. Among the failing rows only 401 drops the token; a closed connection or a 500 ends
// without a user but keeps token and header.
void TestSessionController::restore_data()
{
    QTest::addColumn<bool>("tieneToken");
    QTest::addColumn<FakeAnswer>("respuesta");
    QTest::addColumn<bool>("conUsuario");
    QTest::addColumn<bool>("tokenGuardado");
    QTest::addColumn<QByteArray>("encabezado");

    // The server would accept this user, so ending without one shows that the controller did not
    // ask.
    QTest::newRow("sin token") << false << FakeAnswer::json(usuario()) << false << false << QByteArray();
    QTest::newRow("token válido") << true << FakeAnswer::json(usuario()) << true << true << QByteArray("Bearer guardado");
    QTest::newRow("401") << true << FakeAnswer::json(401, Json{{"message", "Unauthenticated."}}) << false << false << QByteArray();
    QTest::newRow("sin red") << true << FakeAnswer::closeConnection() << false << true << QByteArray("Bearer guardado");
    QTest::newRow("500") << true << FakeAnswer::json(500, Json::object()) << false << true << QByteArray("Bearer guardado");
}

void TestSessionController::restore()
{
    QFETCH(bool, tieneToken);
    QFETCH(FakeAnswer, respuesta);
    QFETCH(bool, conUsuario);
    QFETCH(bool, tokenGuardado);
    QFETCH(QByteArray, encabezado);

    Sesion s;
    // The token has to be stored before restaurada(), which makes the first read and so starts the
    // restore.
    if (tieneToken)
        s.store->values.insert(QStringLiteral("auth_token"), QStringLiteral("guardado"));
    s.server.on("GET", "/me", respuesta);
    QVERIFY(s.restaurada());

    const auto& state = s.controller()->state();
    // Holds for all rows: a refused token, a lost connection and a 500 settle as a state without a
    // user, not as an error.
    QVERIFY(!state.hasError());
    QCOMPARE(usuarioDe(state) != nullptr, conUsuario);
    if (conUsuario)
        QCOMPARE(usuarioDe(state)->id, QStringLiteral("u1"));
    // Over a closed connection the network layer may resend a GET once on its own.
    QCOMPARE(s.server.count("GET", "/me") > 0, tieneToken);
    if (tieneToken)
        QCOMPARE(s.server.requests.first().header("Authorization"), QByteArray("Bearer guardado"));
    QCOMPARE(s.store->values.contains(QStringLiteral("auth_token")), tokenGuardado);
    QCOMPARE(s.authorization(), encabezado);
    // Even the closed connection asks for no wait here, although retryPolicy gives 500 ms for a
    // request without an answer: the restore turns that failure into a plain state, so no error is
    // left to retry.
    QVERIFY(s.esperas.isEmpty());
}

void TestSessionController::restoreStartsLoadingAndSettlesLater()
{
    // Whoever subscribes right after the first read must still see the restore end.
    Sesion s;
    auto c = s.controller();
    QVERIFY(c->state().isLoading);
    // The spy is attached only after the first read. If the restore settled during that read, its
    // signal would already be gone and the count below would stay at 0.
    QSignalSpy changes(c.get(), &Notifier::changed);
    QVERIFY(QTest::qWaitFor([&] { return !c->state().isLoading; }, 5000));
    QVERIFY(changes.count() >= 1);
    // Being signed out is a value too: the state holds one, with no user in it.
    QVERIFY(c->state().hasValue());
}

void TestSessionController::malformedUserIsRetriedOnceAfter500ms()
{
    Sesion s;
    s.store->values.insert(QStringLiteral("auth_token"), QStringLiteral("guardado"));
    // A successful answer whose user lacks the e-mail. It is given to every request, so the retry
    // fails the same way.
    s.server.on("GET", "/me", FakeAnswer::json(Json{{"id", "u1"}, {"name", "Ana"}}));
    QVERIFY(s.restaurada());

    // The first attempt plus a single retry. The second failure asks for no further wait, which is
    // why esperas holds one entry.
    QCOMPARE(s.server.count("GET", "/me"), 2);
    // This is the delay requested; the time really spent is esperaReal, which is zero here.
    QCOMPARE(s.esperas, QList<std::chrono::milliseconds>{500ms});
    const auto& state = s.controller()->state();
    QVERIFY(state.hasError());
    QVERIFY(!usuarioDe(state));
    QVERIFY_THROWS_EXCEPTION(FormatoError, std::rethrow_exception(state.error));
    // Not a refusal: the token stays for the next start.
    QVERIFY(s.store->values.contains(QStringLiteral("auth_token")));
}

void TestSessionController::controllerGoneDuringTheRetryWait()
{
    auto s = std::make_unique<Sesion>();
    // Long enough that neither wait can end by itself during the test, so only the destruction of
    // the controller can end them.
    s->esperaReal = std::chrono::hours(1);
    s->store->values.insert(QStringLiteral("auth_token"), QStringLiteral("guardado"));
    s->server.on("GET", "/me", FakeAnswer::json(Json{{"id", "u1"}, {"name", "Ana"}})); // no e-mail: retried
    auto c = s->controller();
    // The restore the constructor started waits for its retry; one more, started here, too.
    QTRY_COMPARE(s->esperas.size(), 1);
    // Calling build() directly gives the test a task of its own to watch; the one started by the
    // constructor is not reachable from here.
    auto restauracion = c->build();
    QTRY_COMPARE(s->esperas.size(), 2);
    QVERIFY(!restauracion.isReady());
    // Drops the test's own reference. Otherwise the controller would outlive the container and the
    // waits would not end in s.reset().
    c.reset();

    // The application closes: both waits end with the controller, at once, without another turn
    // of the event loop, so no coroutine stays suspended.
    s.reset();
    QVERIFY(restauracion.isReady());
}

// intento counts from zero: at 0 a failure may still be retried, at 1 the single retry is already
// spent. An HTTP answer is not retried even at 0, since the server did reply.
void TestSessionController::retryPolicy_data()
{
    QTest::addColumn<int>("intento");
    QTest::addColumn<int>("tipo"); // 0 answer 503, 1 no answer, 2 format, 3 store
    QTest::addColumn<int>("esperaMs"); // -1: no retry

    QTest::newRow("respuesta HTTP") << 0 << 0 << -1;
    QTest::newRow("sin respuesta, primero") << 0 << 1 << 500;
    QTest::newRow("sin respuesta, segundo") << 1 << 1 << -1;
    QTest::newRow("formato, primero") << 0 << 2 << 500;
    QTest::newRow("almacén, primero") << 0 << 3 << 500;
    QTest::newRow("almacén, segundo") << 1 << 3 << -1;
}

void TestSessionController::retryPolicy()
{
    QFETCH(int, intento);
    QFETCH(int, tipo);
    QFETCH(int, esperaMs);

    std::exception_ptr error;
    switch (tipo) {
    case 0: error = std::make_exception_ptr(RequestError::withResponse(ApiResponse{503, Json(), {}, {}})); break;
    case 1: error = std::make_exception_ptr(RequestError::noResponse(QStringLiteral("rechazada"))); break;
    case 2: error = std::make_exception_ptr(FormatoError(QStringLiteral("x"))); break;
    default: error = std::make_exception_ptr(ProtectedStoreError(QStringLiteral("x"))); break;
    }
    // The policy is a static function of the attempt and the error, so no Sesion or server is
    // needed.
    const auto delay = AuthController::_reintentoDeSesion(intento, error);
    // With esperaMs at -1 the right side is false and the delay must be absent; with 500 it is
    // true and the count is compared as well.
    QCOMPARE(delay.has_value(), esperaMs >= 0);
    if (delay)
        QCOMPARE(delay->count(), esperaMs);
}

void TestSessionController::passwordLogin()
{
    Sesion s;
    QVERIFY(s.sinSesion());
    s.server.on("POST", "/login", FakeAnswer::json(ingreso("tok-1")));
    // The spaces around the password are part of it: the body checked below must carry them
    // untrimmed.
    await(s.controller()->login(QStringLiteral("ana@ejemplo.com"), QStringLiteral(" secreta ")));

    const auto requests = s.server.requestsTo("POST", "/login");
    QCOMPARE(requests.size(), 1);
    // No tenant_id key at all in a first login; it appears only when a choice is being answered.
    QCOMPARE(requests[0].body, cuerpo(Json{{"email", "ana@ejemplo.com"}, {"password", " secreta "},
                                           {"device_name", "app-ordavio"}, {"producto", "ordavio"}}));
    const auto& state = s.controller()->state();
    QVERIFY(!state.isLoading && !state.hasError());
    QCOMPARE(usuarioDe(state)->name, QStringLiteral("Ana"));
    QCOMPARE(s.store->values.value(QStringLiteral("auth_token")), QStringLiteral("tok-1"));
    QCOMPARE(s.authorization(), QByteArray("Bearer tok-1"));
    QVERIFY(!s.pending()->state());
    // The server asked for no choice, so there is no chosen tenant to report, even with a session
    // open.
    QCOMPARE(s.controller()->tenantElegido(), std::nullopt);
}

void TestSessionController::passwordLoginWithBusinessChoice()
{
    Sesion s;
    QVERIFY(s.sinSesion());
    // The answers are used in order: the first login gets the choice, the one sent by selectTenant
    // gets the session.
    s.server.onSequence("POST", "/login", {FakeAnswer::json(pideEleccion()), FakeAnswer::json(ingreso("tok-2"))});
    QSignalSpy pendingChanges(s.pending().get(), &Notifier::changed);

    await(s.controller()->login(QStringLiteral("ana@ejemplo.com"), QStringLiteral("secreta")));
    const auto& state = s.controller()->state();
    // A choice to be made is neither an error nor a session: the state has a value but no user,
    // and no token is stored yet.
    QVERIFY(!state.isLoading && !state.hasError() && state.hasValue());
    QVERIFY(!usuarioDe(state));
    QVERIFY(!s.store->values.contains(QStringLiteral("auth_token")));
    QCOMPARE(pendingChanges.count(), 1);
    const auto* choice = std::get_if<PendingPasswordSelection>(&*s.pending()->state());
    QVERIFY(choice);
    QCOMPARE(choice->email, QStringLiteral("ana@ejemplo.com"));
    // The password is held with the pending choice because selectTenant has to send the whole
    // login again, this time with tenant_id.
    QCOMPARE(choice->password, QStringLiteral("secreta"));
    QCOMPARE(choice->tenants.size(), 2);
    QCOMPARE(choice->tenants[1], (TenantOption{QStringLiteral("t2"), QStringLiteral("Kiosco Dos")}));

    await(s.controller()->selectTenant(QStringLiteral("t2")));
    const auto requests = s.server.requestsTo("POST", "/login");
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[1].body, cuerpo(Json{{"email", "ana@ejemplo.com"}, {"password", "secreta"}, {"device_name", "app-ordavio"},
                                           {"producto", "ordavio"}, {"tenant_id", "t2"}}));
    QVERIFY(usuarioDe(s.controller()->state()));
    QCOMPARE(s.store->values.value(QStringLiteral("auth_token")), QStringLiteral("tok-2"));
    QVERIFY(!s.pending()->state());
    // The chosen business goes with the session, for the local data of two businesses of one name.
    QCOMPARE(s.controller()->tenantElegido(), QStringLiteral("t2"));
}

void TestSessionController::choiceAskedAgainEndsSignedOut()
{
    Sesion s;
    QVERIFY(s.sinSesion());
    // The same answer goes to every login, so the request that carries tenant_id is also told to
    // choose.
    s.server.on("POST", "/login", FakeAnswer::json(pideEleccion()));
    await(s.controller()->login(QStringLiteral("ana@ejemplo.com"), QStringLiteral("secreta")));
    QVERIFY(s.pending()->state());

    await(s.controller()->selectTenant(QStringLiteral("t1")));
    // One login and one choice. The second demand is not stored as a new pending choice, so the
    // user starts over instead of going round in a loop.
    QCOMPARE(s.server.count("POST", "/login"), 2);
    const auto& state = s.controller()->state();
    QVERIFY(!state.isLoading && !state.hasError() && !usuarioDe(state));
    QVERIFY(!s.pending()->state());
}

void TestSessionController::selectTenantWithoutPendingChoiceDoesNothing()
{
    Sesion s;
    QVERIFY(s.sinSesion());
    auto c = s.controller();
    QSignalSpy changes(c.get(), &Notifier::changed);
    await(c->selectTenant(QStringLiteral("t1")));
    // Zero signals means that not even a passing loading state was published.
    QCOMPARE(changes.count(), 0);
    QVERIFY(s.server.requests.isEmpty());
    QVERIFY(!c->state().isLoading && !usuarioDe(c->state()));
}

void TestSessionController::tenantSelectionAsTextIsNotAChoice()
{
    Sesion s;
    QVERIFY(s.sinSesion());
    // With the flag as text the answer is not taken as a choice, and it has no token or user to be
    // a session, so it ends in FormatoError with nothing pending and nothing stored.
    s.server.on("POST", "/login", FakeAnswer::json(Json{{"requires_tenant_selection", "true"}, {"tenants", tenants()}}));
    await(s.controller()->login(QStringLiteral("ana@ejemplo.com"), QStringLiteral("secreta")));
    const auto& state = s.controller()->state();
    QVERIFY(state.hasError());
    QVERIFY_THROWS_EXCEPTION(FormatoError, std::rethrow_exception(state.error));
    QVERIFY(!s.pending()->state());
    QVERIFY(!s.store->values.contains(QStringLiteral("auth_token")));
}

// Two ways to fail: the server refuses with a body, or the connection closes without any answer.
void TestSessionController::failedChoiceKeepsTheChoice_data()
{
    QTest::addColumn<FakeAnswer>("fallo");
    QTest::newRow("422") << FakeAnswer::json(422, Json{{"message", "No pertenecés a ese negocio."}});
    QTest::newRow("sin respuesta") << FakeAnswer::closeConnection();
}

void TestSessionController::failedChoiceKeepsTheChoice()
{
    QFETCH(FakeAnswer, fallo);
    Sesion s;
    QVERIFY(s.sinSesion());
    // Choices fail until `aceptar` (the network layer may resend a request over a closed connection).
    bool aceptar = false;
    // Answers by content, not by turn: a body without tenant_id gets the choice, one with it gets
    // fallo until aceptar is set. A fixed sequence would be thrown off by a resent request, which
    // would use up an answer.
    s.server.on("POST", "/login", [&](const RecordedRequest& r) {
        if (!r.json().contains("tenant_id"))
            return FakeAnswer::json(pideEleccion());
        return aceptar ? FakeAnswer::json(ingreso("tok-2")) : fallo;
    });
    await(s.controller()->login(QStringLiteral("ana@ejemplo.com"), QStringLiteral("secreta")));
    QVERIFY(s.pending()->state());

    // The failed choice leaves the choice, password included, for another try.
    await(s.controller()->selectTenant(QStringLiteral("t1")));
    QVERIFY(s.controller()->state().hasError());
    const auto* choice = std::get_if<PendingPasswordSelection>(&*s.pending()->state());
    QVERIFY(choice);
    QCOMPARE(choice->password, QStringLiteral("secreta"));
    QCOMPARE(choice->tenants.size(), 2);

    aceptar = true;
    await(s.controller()->selectTenant(QStringLiteral("t2")));
    // Takes the last request because the number of failed ones before it can vary with resends.
    const auto last = s.server.requestsTo("POST", "/login").last();
    QCOMPARE(last.body, cuerpo(Json{{"email", "ana@ejemplo.com"}, {"password", "secreta"}, {"device_name", "app-ordavio"},
                                    {"producto", "ordavio"}, {"tenant_id", "t2"}}));
    QVERIFY(usuarioDe(s.controller()->state()));
    QVERIFY(!s.pending()->state());
}

void TestSessionController::googleChoiceUsesTheTicket()
{
    Sesion s;
    QVERIFY(s.sinSesion());
    s.server.onSequence("POST", "/auth/google/select-tenant",
                        {FakeAnswer::json(422, Json{{"message", "Ticket vencido"}}), FakeAnswer::json(ingreso("tok-g"))});
    // Starts where the browser part ends: the ticket and its tenants are handed over directly,
    // with no request to the server.
    s.controller()->pendingGoogleTenantSelectionDesktop(QStringLiteral("ticket-1"),
                                                        {TenantOption{QStringLiteral("t1"), QStringLiteral("Uno")}});
    QVERIFY(std::holds_alternative<PendingGoogleDesktopSelection>(*s.pending()->state()));

    // A failed choice keeps it; the next one signs in.
    await(s.controller()->selectTenant(QStringLiteral("t1")));
    QVERIFY(s.controller()->state().hasError());
    QVERIFY(s.pending()->state());
    await(s.controller()->selectTenant(QStringLiteral("t1")));

    const auto requests = s.server.requestsTo("POST", "/auth/google/select-tenant");
    QCOMPARE(requests.size(), 2);
    // The ticket takes the place of e-mail and password, and unlike the password login this body
    // has no producto.
    QCOMPARE(requests[1].body, cuerpo(Json{{"ticket", "ticket-1"}, {"tenant_id", "t1"}, {"device_name", "app-ordavio"}}));
    QVERIFY(usuarioDe(s.controller()->state()));
    QCOMPARE(s.store->values.value(QStringLiteral("auth_token")), QStringLiteral("tok-g"));
    QVERIFY(!s.pending()->state());
    QCOMPARE(s.controller()->tenantElegido(), QStringLiteral("t1"));
}

void TestSessionController::googleTokenCompletesSignIn()
{
    Sesion s;
    QVERIFY(s.sinSesion());
    s.controller()->pendingGoogleTenantSelectionDesktop(QStringLiteral("ticket-1"),
                                                        {TenantOption{QStringLiteral("t1"), QStringLiteral("Uno")}});
    // This path receives only a token, so the user has to come from GET /me, asked with that new
    // token.
    s.server.on("GET", "/me", FakeAnswer::json(usuario("u9", "Beto")));
    await(s.controller()->completeGoogleLoginDesktop(QStringLiteral("tok-b")));
    QCOMPARE(s.server.requestsTo("GET", "/me").value(0).header("Authorization"), QByteArray("Bearer tok-b"));
    QCOMPARE(usuarioDe(s.controller()->state())->name, QStringLiteral("Beto"));
    QCOMPARE(s.store->values.value(QStringLiteral("auth_token")), QStringLiteral("tok-b"));
    // Signed in: a choice left waiting is forgotten.
    QVERIFY(!s.pending()->state());
}

void TestSessionController::registerWithMalformedUserKeepsToken()
{
    Sesion s;
    QVERIFY(s.sinSesion());
    // The token is good but the user has only an id. The state ends in error, yet token and header
    // are kept, so the session is not lost with the unreadable user.
    s.server.on("POST", "/register", FakeAnswer::json(ingreso("tok-r", Json{{"id", "u1"}})));
    const Json body{{"nombre_comercio", "Almacén"}, {"email", "a@b.c"}};
    await(s.controller()->registrar(body));
    // The caller's JSON is sent as it is, with no fields added by the controller.
    QCOMPARE(s.server.requestsTo("POST", "/register").value(0).body, cuerpo(body));
    QVERIFY(s.controller()->state().hasError());
    QCOMPARE(s.store->values.value(QStringLiteral("auth_token")), QStringLiteral("tok-r"));
    QCOMPARE(s.authorization(), QByteArray("Bearer tok-r"));
}

void TestSessionController::loadingAndErrorKeepThePreviousUser()
{
    Sesion s;
    QVERIFY(s.sinSesion());
    s.ingresarComo(usuario("u1", "Ana"));
    s.server.on("POST", "/login", FakeAnswer::json(429, Json{{"message", "Too Many Attempts."}}));

    // The call runs up to its first suspension before it returns, so the loading state can be
    // checked here without a turn of the event loop.
    auto task = s.controller()->login(QStringLiteral("otra@ejemplo.com"), QStringLiteral("x"));
    QVERIFY(s.controller()->state().isLoading);
    QCOMPARE(usuarioDe(s.controller()->state())->name, QStringLiteral("Ana"));
    await(std::move(task));
    const auto& state = s.controller()->state();
    QVERIFY(state.hasError() && !state.isLoading);
    // The failed login of another account leaves Ana in the state beside the error, so a screen
    // can go on showing her.
    QCOMPARE(usuarioDe(state)->name, QStringLiteral("Ana"));
}

void TestSessionController::logoutWithServerUnreachable()
{
    Sesion s;
    QVERIFY(s.sinSesion());
    s.ingresarComo(usuario());
    s.server.on("POST", "/logout", FakeAnswer::closeConnection());
    await(s.controller()->logout());
    // At least one, not exactly one, because a request over a closed connection may be sent again.
    QVERIFY(s.server.count("POST", "/logout") >= 1);
    QVERIFY(!s.store->values.contains(QStringLiteral("auth_token")));
    QVERIFY(s.authorization().isEmpty());
    const auto& state = s.controller()->state();
    QVERIFY(!state.isLoading && !state.hasError() && !usuarioDe(state));
}

void TestSessionController::logoutWithStoreFailureStillSignsOut()
{
    Sesion s;
    QVERIFY(s.sinSesion());
    s.ingresarComo(usuario());
    s.server.on("POST", "/logout", FakeAnswer::json(204, Json()));
    // From here on the stored token cannot be removed. The failure must reach the caller of
    // logout(), but only after the header and the user have been cleared.
    s.store->failDeletes = true;
    QVERIFY_THROWS_EXCEPTION(ProtectedStoreError, await(s.controller()->logout()));
    QVERIFY(s.authorization().isEmpty());
    QVERIFY(!usuarioDe(s.controller()->state()));
    QVERIFY(!s.controller()->state().isLoading);
}

// The pending choice can come from a password login or from the browser sign-in; the sign-out must
// forget either kind.
void TestSessionController::logoutForgetsPendingChoice_data()
{
    QTest::addColumn<bool>("conPassword");
    QTest::newRow("password") << true;
    QTest::newRow("navegador") << false;
}

void TestSessionController::logoutForgetsPendingChoice()
{
    QFETCH(bool, conPassword);
    Sesion s;
    QVERIFY(s.sinSesion());
    if (conPassword) {
        s.server.on("POST", "/login", FakeAnswer::json(pideEleccion()));
        await(s.controller()->login(QStringLiteral("ana@ejemplo.com"), QStringLiteral("secreta")));
    } else {
        s.controller()->pendingGoogleTenantSelectionDesktop(QStringLiteral("ticket-1"),
                                                            {TenantOption{QStringLiteral("t1"), QStringLiteral("Uno")}});
    }
    QVERIFY(s.pending()->state());
    // There is no session yet and this test sets no answer for /logout; the choice must go all the
    // same.
    await(s.controller()->logout());
    QVERIFY(!s.pending()->state());
}

void TestSessionController::newSessionAndLogoutDropShopData()
{
    Sesion s;
    QVERIFY(s.sinSesion());
    // Shop data is told apart by pointer, as the provider makes a new object each time it is
    // rebuilt. Keeping the old pointers alive matters: a freed address could be reused and make
    // two different objects look equal.
    auto antes = s.container.read(datosDelComercio);
    s.ingresarComo(usuario("u1"));
    auto primero = s.container.read(datosDelComercio);
    QVERIFY(primero != antes);

    // Refreshing the same user keeps the shop's data.
    s.server.on("GET", "/me", FakeAnswer::json(usuario("u1", "Ana María")));
    await(s.controller()->refrescarUsuario());
    QCOMPARE(usuarioDe(s.controller()->state())->name, QStringLiteral("Ana María"));
    QCOMPARE(s.container.read(datosDelComercio), primero);

    // The session's token belongs to one business: a new business name is a rename of the same
    // shop, whose data stays.
    Json renombrado = usuario("u1", "Ana María");
    renombrado["tenant"] = Json{{"nombre_comercio", "Kiosco Dos"}};
    s.server.on("GET", "/me", FakeAnswer::json(renombrado));
    await(s.controller()->refrescarUsuario());
    QCOMPARE(*usuarioDe(s.controller()->state())->nombreComercio, QStringLiteral("Kiosco Dos"));
    QCOMPARE(s.container.read(datosDelComercio), primero);

    // Another account under the same session token is not the same shop's session any more.
    s.server.on("GET", "/me", FakeAnswer::json(usuario("u2")));
    await(s.controller()->refrescarUsuario());
    auto segundo = s.container.read(datosDelComercio);
    QVERIFY(segundo != primero);

    s.server.on("POST", "/logout", FakeAnswer::json(200, Json::object()));
    await(s.controller()->logout());
    QVERIFY(s.container.read(datosDelComercio) != segundo);
}

void TestSessionController::refreshFailureKeepsUser()
{
    Sesion s;
    QVERIFY(s.sinSesion());
    s.ingresarComo(usuario());
    auto c = s.controller();
    // The spy starts after the sign-in, so the zero below covers the refresh alone: a failed one
    // publishes neither loading nor error, unlike a failed login.
    QSignalSpy changes(c.get(), &Notifier::changed);
    s.server.on("GET", "/me", FakeAnswer::json(500, Json::object()));
    await(c->refrescarUsuario());
    QCOMPARE(changes.count(), 0);
    QCOMPARE(usuarioDe(c->state())->id, QStringLiteral("u1"));
}

void TestSessionController::actualizarPerfilFailureReachesCaller()
{
    Sesion s;
    QVERIFY(s.sinSesion());
    s.ingresarComo(usuario());
    s.server.on("PUT", "/me", FakeAnswer::json(422, Json{{"errors", Json{{"name", Json::array({"Muy corto"})}}}}));
    // The validation error is thrown to the caller, who can show it beside the field, while the
    // session state keeps the old name and no error.
    QVERIFY_THROWS_EXCEPTION(RequestError, await(s.controller()->actualizarPerfil(QStringLiteral("A"))));
    QCOMPARE(s.server.requestsTo("PUT", "/me").value(0).body, cuerpo(Json{{"name", "A"}}));
    const auto& state = s.controller()->state();
    QVERIFY(!state.hasError());
    QCOMPARE(usuarioDe(state)->name, QStringLiteral("Ana"));
}

void TestSessionController::refreshAnsweredAfterLogoutDoesNotSignIn()
{
    Sesion s;
    QVERIFY(s.sinSesion());
    s.ingresarComo(usuario());
    auto c = s.controller();
    s.server.on("POST", "/logout", FakeAnswer::json(200, Json::object()));
    // The refresh's answer is held back until the sign-out has finished.
    std::optional<QCoro::Task<void>> logout;
    bool cerrada = false;
    // Runs while the refresh waits for its answer. It starts the sign-out, turns the event loop
    // until both token and user are gone, and only then returns a valid user, so the answer surely
    // arrives too late.
    s.server.on("GET", "/me", FakeApiServer::Handler([&](const RecordedRequest&) {
        logout.emplace(c->logout());
        cerrada = QTest::qWaitFor([&] { return !s.store->values.contains(QStringLiteral("auth_token")) && !usuarioDe(c->state()); }, 5000);
        return FakeAnswer::json(usuario());
    }));
    await(c->refrescarUsuario());
    // Shows that the handler did run; without it the last check could pass with no refresh sent.
    QVERIFY(logout);
    QVERIFY(cerrada);
    await(std::move(*logout));
    // The late answer holds a good user, so an empty state here means that the controller
    // discarded it.
    QVERIFY(!usuarioDe(c->state()));
}

void TestSessionController::aceptarContratoReplacesUser()
{
    Sesion s;
    QVERIFY(s.sinSesion());
    Json pendiente = usuario();
    // The user signs in with version 2 still to be accepted. The answer to the acceptance is a
    // user without this field, and contratoPendiente becomes empty only if that user replaces the
    // old one.
    pendiente["contrato_pendiente"] = "2";
    s.ingresarComo(pendiente);
    s.server.on("POST", "/contrato/aceptar", FakeAnswer::json(usuario()));
    await(s.controller()->aceptarContrato(QStringLiteral("2")));
    QCOMPARE(s.server.requestsTo("POST", "/contrato/aceptar").value(0).body, cuerpo(Json{{"version", "2"}}));
    QVERIFY(!usuarioDe(s.controller()->state())->contratoPendiente);
}

// Supplies a QCoreApplication, and so the event loop that network and timers need, without
// requiring a display.
QTEST_GUILESS_MAIN(TestSessionController)
#include "tst_session_controller.moc"
