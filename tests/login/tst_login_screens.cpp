/*
 * Drives the sign-in screens against a scripted fake server and checks the requests sent, the
 * snack text and the route left on top. A test opens a fresh login with abrirLogin(), scripts the
 * answers it needs, then acts through the mouse, the keyboard or the listener's callbacks. Answers
 * arrive through the event loop, so their effects are awaited with the QTRY_ macros, while plain
 * QVERIFY and QCOMPARE mark what must already hold when the action returns. The fixture in f is
 * shared by the helpers and the running test, and cleanup() destroys it before the next one.
 */
#include "login_fixture.h"

#include "screens/home/home_screen.h"
#include "screens/login/forgot_password_screen.h"
#include "screens/login/login_screen.h"
#include "screens/login/select_business_screen.h"
#include "screens/login/widgets/login_widgets.h"
#include "screens/register/register_screen.h"
#include "core/theme/app_theme.h"
#include "support/captura.h"
#include "support/teclado.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {
// Fills the login form and presses "Ingresar".
void ingresar(LoginFixture& f, const QString& email, const QString& password)
{
    // The widgets are looked up by object name at each call, so the helper works on whatever login
    // form is showing and keeps no pointers.
    f.type(f.top<AppTextField>(QStringLiteral("loginEmail")), email);
    f.type(f.top<AppTextField>(QStringLiteral("loginPassword")), password);
    QTest::mouseClick(f.top<PrimaryButton>(QStringLiteral("loginIngresar")), Qt::LeftButton);
}

// The answer that ends a sign-in: a token together with its user. LoginFixture::eleccion() is the
// other successful answer used here, and it opens the business choice instead.
FakeAnswer ingreso()
{
    return FakeAnswer::json(Json{{"token", "tok-1"}, {"user", LoginFixture::usuario()}});
}
} // namespace

// Holds one fixture at a time. Qt Test runs cleanup() after each data row too, so rows share no
// server answers, stored token or routes.
class TestLoginScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<LoginFixture> f;

    // Puts the login alone on the navigator, at depth 1, with the session already settled as
    // signed out. It returns null when that fails, because QVERIFY returns without a value and
    // cannot be used in a function with a result. Callers must therefore wrap the call in QVERIFY.
    LoginScreen* abrirLogin()
    {
        f = std::make_unique<LoginFixture>();
        if (!f->sinSesion())
            return nullptr;
        auto* login = new LoginScreen(f->container);
        f->nav()->push(login);
        return login;
    }

private slots:
    // A failed check returns from the test early, so the teardown has to be here and not at the
    // end of each test.
    void cleanup() { f.reset(); }

    // The two fields are treated differently: blanks around the email, tabs included, are dropped,
    // while the password goes out exactly as typed. Three spaces are therefore a valid password
    // here, though three spaces as an email count as empty in the next test.
    void enviaEmailRecortadoYPasswordTalCual_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailEnviado");
        QTest::newRow("blancos alrededor") << "  ana@ejemplo.com \t" << " clave con blancos " << "ana@ejemplo.com";
        QTest::newRow("password solo blancos") << "ana@ejemplo.com" << "   " << "ana@ejemplo.com";
    }
    void enviaEmailRecortadoYPasswordTalCual()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, emailEnviado);
        QVERIFY(abrirLogin());
        f->server.on("POST", "/login", ingreso());
        ingresar(*f, email, password);
        // The request has to be awaited before it is read, since first() on an empty list is not
        // allowed.
        QTRY_COMPARE(f->server.count("POST", "/login"), 1);
        const Json body = f->server.requestsTo("POST", "/login").first().json();
        QCOMPARE(QString::fromStdString(body["email"]), emailEnviado);
        QCOMPARE(QString::fromStdString(body["password"]), password);
        // Signed in: the login route is replaced by the home screen.
        QTRY_VERIFY(f->onTop<HomeScreen>());
        // Depth 1 shows that home took the place of the login; a push would have left 2.
        QCOMPARE(f->nav()->depth(), 1);
    }

    // One row has an email made of blanks and the other a password of length zero, the two ways a
    // field counts as missing.
    void camposVaciosNoEnvianNada_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::newRow("sin email") << "   " << "clave";
        QTest::newRow("sin password") << "ana@ejemplo.com" << "";
    }
    void camposVaciosNoEnvianNada()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QVERIFY(abrirLogin());
        ingresar(*f, email, password);
        // No wait is needed: the form is refused inside the click itself.
        QCOMPARE(f->snack(), QStringLiteral("Completá tu email y tu contraseña."));
        // The count below could still be 0 just after a request was started, so the loading state
        // is what shows that no sign-in began.
        QVERIFY(!f->controller()->state().isLoading);
        QCOMPARE(f->server.count("POST", "/login"), 0);
    }

    // Covers where the text shown comes from. A 422 with field errors shows the email's error over
    // the general message, and a 401 shows the server's message. A 429 and a lost connection show
    // the app's own text, whatever the server said.
    void fallaMuestraElMensaje_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("mensaje");
        // Three texts compete in this answer: "Datos inválidos.", the email error and "Corta.".
        // The email error is the one expected.
        QTest::newRow("422 email y password")
            << FakeAnswer::json(422, Json{{"message", "Datos inválidos."},
                                          {"errors", Json{{"email", {"El email no es válido."}}, {"password", {"Corta."}}}}})
            << "El email no es válido.";
        QTest::newRow("401 solo mensaje") << FakeAnswer::json(401, Json{{"message", "Credenciales incorrectas."}})
                                          << "Credenciales incorrectas.";
        QTest::newRow("429") << FakeAnswer::json(429, Json{{"message", "Too Many Attempts."}})
                             << "Demasiados intentos. Esperá un minuto y probá de nuevo.";
        QTest::newRow("sin red") << FakeAnswer::closeConnection()
                                 << "No se pudo conectar con el servidor. Revisá tu conexión.";
    }
    void fallaMuestraElMensaje()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, mensaje);
        QVERIFY(abrirLogin());
        f->server.on("POST", "/login", respuesta);
        ingresar(*f, QStringLiteral("ana@ejemplo.com"), QStringLiteral("clave"));
        // The snack appears once the answer has been handled. By then the login must still be on
        // top with its button no longer busy, so the user can try again.
        QTRY_COMPARE(f->snack(), mensaje);
        QVERIFY(f->onTop<LoginScreen>());
        QVERIFY(!f->top<PrimaryButton>(QStringLiteral("loginIngresar"))->busy());
    }

    void ocupadoMientrasCarga()
    {
        QVERIFY(abrirLogin());
        // A stalled answer keeps the sign-in running while both buttons are examined. There is no
        // wait after the click, so the busy state has to be set before the click returns.
        f->server.on("POST", "/login", FakeAnswer::stall());
        ingresar(*f, QStringLiteral("ana@ejemplo.com"), QStringLiteral("clave"));
        QVERIFY(f->top<PrimaryButton>(QStringLiteral("loginIngresar"))->busy());
        QVERIFY(!f->top<LoginGoogleButton>(QStringLiteral("loginGoogle"))->isEnabled());
    }

    void verYOcultarPassword()
    {
        QVERIFY(abrirLogin());
        auto* field = f->top<AppTextField>(QStringLiteral("loginPassword"));
        auto* ver = f->top<QToolButton>(QStringLiteral("loginVerPassword"));
        // The field starts hidden. The tooltip names what the next click will do and not the
        // present state, so it changes together with oculto().
        QVERIFY(field->oculto());
        QCOMPARE(ver->toolTip(), QStringLiteral("Ver contraseña"));
        QTest::mouseClick(ver, Qt::LeftButton);
        QVERIFY(!field->oculto());
        QCOMPARE(ver->toolTip(), QStringLiteral("Ocultar contraseña"));
    }

    // Tab follows the form in reading order, skipping the eye inside the password field, and Enter
    // acts on the focused link as a click would.
    void tecladoRecorreElFormulario()
    {
        AppTheme::light().apply(*qApp);
        QVERIFY(abrirLogin());
        // Qt reports a focus widget only while one of the application's windows is active, so the
        // keyboard checks have to wait for activation.
        QVERIFY(QTest::qWaitForWindowActive(f->app.get()));
        auto* email = f->top<AppTextField>(QStringLiteral("loginEmail"));
        // The count is of Tab presses and the starting field is listed as well, so 5 gives six
        // names. loginVerPassword must not be among them.
        QCOMPARE(recorridoDeTab(email->lineEdit(), 5),
                 (QStringList{"loginEmail", "loginPassword", "loginOlvide", "loginIngresar", "loginGoogle",
                              "loginRegistrar"}));
        f->type(email, QStringLiteral("ana@ejemplo.com"));
        // The focus is given with the Tab reason to stand for a user who arrived by keyboard;
        // Enter then goes to the focused link.
        f->top<QPushButton>(QStringLiteral("loginOlvide"))->setFocus(Qt::TabFocusReason);
        enterEnElFoco();
        QTRY_VERIFY(f->onTop<ForgotPasswordScreen>());
    }

    // Enter pressed again in the password field while the sign-in runs sends nothing more.
    void enterRepetidoMientrasIngresaEnviaUnaVez()
    {
        QVERIFY(abrirLogin());
        f->server.on("POST", "/login", ingreso());
        // Answers are held before the first Enter, so the sign-in is surely still running when the
        // second one is pressed.
        f->server.holdAnswers(true);
        f->type(f->top<AppTextField>(QStringLiteral("loginEmail")), QStringLiteral("ana@ejemplo.com"));
        auto* password = f->top<AppTextField>(QStringLiteral("loginPassword"));
        f->type(password, QStringLiteral("clave"));
        QTest::keyClick(password->lineEdit(), Qt::Key_Return);
        // The first request must have reached the server before the second Enter; otherwise the
        // test would not show that a repeat during a running sign-in is ignored.
        QTRY_COMPARE(f->server.count("POST", "/login"), 1);
        QTest::keyClick(password->lineEdit(), Qt::Key_Return);
        // There is no event to wait for when nothing should happen, so a short pause gives a wrong
        // second request time to arrive.
        QTest::qWait(20);
        f->server.holdAnswers(false);
        f->server.releaseAnswers();
        QTRY_VERIFY(f->onTop<HomeScreen>());
        // Counted again after home is reached, so a repeat sent when the answer was released would
        // show up too.
        QCOMPARE(f->server.count("POST", "/login"), 1);
    }

    // The business choice with the keyboard alone: it opens on the first card, Enter chooses the
    // focused one, and after a refused choice the focus is back on the card chosen.
    void eleccionConElTeclado()
    {
        AppTheme::light().apply(*qApp);
        QVERIFY(abrirLogin());
        QVERIFY(QTest::qWaitForWindowActive(f->app.get()));
        // Counts the posts that carry a tenant_id and leaves out the first sign-in, which has
        // none.
        int elecciones = 0;
        // One route serves both steps, told apart by tenant_id. The order in this test is: no
        // tenant_id gives the choice, t2 gives the 422, and t2 again gives the token.
        f->server.on("POST", "/login", [&elecciones](const RecordedRequest& r) {
            if (!r.json().contains("tenant_id"))
                return FakeAnswer::json(LoginFixture::eleccion());
            return ++elecciones == 1 ? FakeAnswer::json(422, Json{{"message", "No pertenecés a ese negocio."}}) : ingreso();
        });
        f->type(f->top<AppTextField>(QStringLiteral("loginEmail")), QStringLiteral("ana@ejemplo.com"));
        auto* password = f->top<AppTextField>(QStringLiteral("loginPassword"));
        f->type(password, QStringLiteral("clave"));
        QTest::keyClick(password->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(f->onTop<SelectBusinessScreen>());
        // The focus may reach the first card a little after the route is on top, hence the
        // retrying comparison.
        QTRY_COMPARE(QApplication::focusWidget(), f->top<QAbstractButton>(QStringLiteral("tenant_t1")));
        guardarCaptura(f->app.get(), QStringLiteral("eleccion_con_foco"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f->top<QAbstractButton>(QStringLiteral("tenant_t2")));

        enterEnElFoco();
        QTRY_COMPARE(f->snack(), QStringLiteral("No pertenecés a ese negocio."));
        // The card is looked up again on each try and not kept from before, because the cards are
        // rebuilt after a refused choice and an old pointer could be dangling.
        QTRY_COMPARE(QApplication::focusWidget(), f->top<QAbstractButton>(QStringLiteral("tenant_t2")));
        enterEnElFoco();
        QTRY_VERIFY(f->onTop<HomeScreen>());
        // QVERIFY with == is used because a Json value and a literal are different types, which
        // QCOMPARE does not take as they are.
        QVERIFY(f->server.requestsTo("POST", "/login").last().json()["tenant_id"] == "t2");
    }

    // After the link is sent, the focus waits on "Volver a ingresar": Enter in the field sends, Enter
    // again goes back to the login.
    void olvideConElTeclado()
    {
        AppTheme::light().apply(*qApp);
        QVERIFY(abrirLogin());
        QVERIFY(QTest::qWaitForWindowActive(f->app.get()));
        f->server.on("POST", "/forgot-password", FakeAnswer::json(Json{{"message", "ok"}}));
        f->top<QPushButton>(QStringLiteral("loginOlvide"))->setFocus(Qt::TabFocusReason);
        enterEnElFoco();
        QTRY_VERIFY(f->onTop<ForgotPasswordScreen>());
        auto* email = f->top<AppTextField>(QStringLiteral("forgotEmail"));
        // The screen must put the focus in its email field by itself; the test does not click
        // there.
        QTRY_VERIFY(email->lineEdit()->hasFocus());
        // Walking the Tab order leaves the focus on forgotEnviar, so it is put back in the field
        // below before typing.
        QCOMPARE(recorridoDeTab(email->lineEdit(), 1), (QStringList{"forgotEmail", "forgotEnviar"}));
        email->lineEdit()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(email->lineEdit(), QStringLiteral("ana@ejemplo.com"));
        QTest::keyClick(email->lineEdit(), Qt::Key_Return);
        // The focus is checked after enviado() turns true, since the button back to the login
        // belongs to the sent state.
        QTRY_VERIFY(qobject_cast<ForgotPasswordScreen*>(f->nav()->top())->enviado());
        QTRY_COMPARE(QApplication::focusWidget(), f->top<QPushButton>(QStringLiteral("forgotVolverAIngresar")));
        enterEnElFoco();
        QTRY_VERIFY(f->onTop<LoginScreen>());
    }

    // A focused button looks different from the same button without focus, on the light and the
    // dark screens alike (the sign-in screens are dark).
    void elFocoSeVe()
    {
        AppTheme::light().apply(*qApp);
        QVERIFY(abrirLogin());
        QVERIFY(QTest::qWaitForWindowActive(f->app.get()));
        auto* olvide = f->top<QPushButton>(QStringLiteral("loginOlvide"));
        auto* otro = f->top<QPushButton>(QStringLiteral("loginRegistrar"));
        // The focus is first parked on another button, so the reference image surely shows
        // loginOlvide without it.
        otro->setFocus(Qt::TabFocusReason);
        const QImage sinFoco = olvide->grab().toImage();
        olvide->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(olvide->hasFocus());
        // The images are compared whole: any visible difference will do, so the style of the ring
        // can change without touching this test.
        QVERIFY(olvide->grab().toImage() != sinFoco);

        // A separate window with the light theme, built without a screen. It has to be shown and
        // active, or its buttons could not take the focus.
        QWidget claro;
        AppTheme::light().applyTo(&claro);
        auto* boton = new QPushButton(QStringLiteral("Guardar"), &claro);
        auto* texto = new QPushButton(QStringLiteral("Cancelar"), &claro);
        texto->setProperty("variant", QStringLiteral("text"));
        texto->move(0, 60);
        claro.show();
        claro.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&claro));
        // For each button the other one takes the focus first. In the first round texto has it
        // while boton is grabbed, then boton gets it and is grabbed again; the second round swaps
        // them.
        for (QPushButton* b : {boton, texto}) {
            QPushButton* otroBoton = b == boton ? texto : boton;
            otroBoton->setFocus(Qt::TabFocusReason);
            const QImage antes = b->grab().toImage();
            b->setFocus(Qt::TabFocusReason);
            QVERIFY(b->grab().toImage() != antes);
        }

        // A page that scrolls is a Tab stop of its own (the arrows scroll it): it shows the ring
        // too, without its content moving.
        for (const AppTheme& tema : {AppTheme::light(), AppTheme::dark()}) {
            // A new window for each theme, so nothing from the light round carries over into the
            // dark one.
            QWidget host;
            tema.applyTo(&host);
            auto* pagina = new QScrollArea(&host);
            // setWidget() hands the label over to the scroll area, which deletes it.
            pagina->setWidget(new QLabel(QStringLiteral("Contenido")));
            pagina->resize(200, 100);
            auto* otroBoton = new QPushButton(QStringLiteral("Otro"), &host);
            otroBoton->move(0, 120);
            host.show();
            host.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&host));
            otroBoton->setFocus(Qt::TabFocusReason);
            const QImage antes = pagina->grab().toImage();
            // The viewport's place is kept because a ring drawn as extra border would shrink or
            // shift it, and the content would jump whenever the focus came or went.
            const QRect vista = pagina->viewport()->geometry();
            pagina->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(pagina->hasFocus());
            QVERIFY(pagina->grab().toImage() != antes);
            QCOMPARE(pagina->viewport()->geometry(), vista);
        }
    }

    void googleAbreElNavegador()
    {
        QVERIFY(abrirLogin());
        QTest::mouseClick(f->top<LoginGoogleButton>(QStringLiteral("loginGoogle")), Qt::LeftButton);
        // The opener records the addresses it is asked to open, so the test can read them back.
        // Path and query are compared apart, which leaves the host out of the check.
        QTRY_COMPARE(f->opener->opened.size(), 1);
        QCOMPARE(f->opener->opened.first().path(), QStringLiteral("/api/auth/google/redirect"));
        QCOMPARE(f->opener->opened.first().query(), QStringLiteral("producto=ordavio"));
    }

    void callbacksDelListenerSoloMientrasHayLogin()
    {
        QVERIFY(abrirLogin());
        // All three callbacks must be set as soon as the login has been pushed, since a browser
        // sign-in may report at any moment from then on.
        QVERIFY(f->listener->onToken && f->listener->onError && f->listener->onTenantSelection);
        // The callbacks are called directly, in the listener's place, so no browser or local
        // connection is involved.
        f->listener->onError(QStringLiteral("Google no pudo confirmar tu cuenta. Probá de nuevo."));
        QCOMPARE(f->snack(), QStringLiteral("Google no pudo confirmar tu cuenta. Probá de nuevo."));

        // onToken brings a token and no user, so the user is fetched from GET /me. That answer
        // must be scripted before the callback runs.
        f->server.on("GET", "/me", FakeAnswer::json(LoginFixture::usuario()));
        f->listener->onToken(QStringLiteral("tok-google"));
        QTRY_VERIFY(f->onTop<HomeScreen>());
        QCOMPARE(f->store->values.value(QStringLiteral("auth_token")), QStringLiteral("tok-google"));
        // The callbacks must go once the login is replaced, so the listener cannot call into a
        // screen that no longer exists. The wait leaves room for a removal that takes a turn of
        // the event loop.
        QTRY_VERIFY(!f->listener->onToken && !f->listener->onError && !f->listener->onTenantSelection);
    }

    void eleccionDeNegocio()
    {
        QVERIFY(abrirLogin());
        f->server.on("POST", "/login", [](const RecordedRequest& r) {
            return r.json().contains("tenant_id") ? ingreso() : FakeAnswer::json(LoginFixture::eleccion());
        });
        // The blank after the password is deliberate: the last check shows that it is still there
        // when the choice sends the password again.
        ingresar(*f, QStringLiteral("ana@ejemplo.com"), QStringLiteral("clave "));
        QTRY_VERIFY(f->onTop<SelectBusinessScreen>());
        // The choice sits above the login and does not replace it, so its back button has a screen
        // to return to.
        QCOMPARE(f->nav()->depth(), 2);
        QVERIFY(f->top<QAbstractButton>(QStringLiteral("tenant_t1")));
        QVERIFY(f->top<QAbstractButton>(QStringLiteral("tenant_t2")));

        // Going back forgets the choice and the typed password.
        QTest::mouseClick(f->top<QToolButton>(QStringLiteral("authVolver")), Qt::LeftButton);
        QVERIFY(f->onTop<LoginScreen>());
        QVERIFY(!f->container.read(pendingTenantSelectionProvider)->state());

        // A new login opens the choice again, once.
        QTest::mouseClick(f->top<PrimaryButton>(QStringLiteral("loginIngresar")), Qt::LeftButton);
        // The form below kept its email and password, so pressing the button was enough and
        // nothing was typed again.
        QTRY_VERIFY(f->onTop<SelectBusinessScreen>());
        // Still 2: a choice left over from the first sign-in, or the same one opened twice, would
        // make this 3.
        QCOMPARE(f->nav()->depth(), 2);

        QTest::mouseClick(f->top<QAbstractButton>(QStringLiteral("tenant_t2")), Qt::LeftButton);
        QTRY_VERIFY(f->onTop<HomeScreen>());
        // Home replaces both the choice and the login under it, taking the depth from 2 to 1.
        QCOMPARE(f->nav()->depth(), 1);
        const Json body = f->server.requestsTo("POST", "/login").last().json();
        QVERIFY(body["tenant_id"] == "t2");
        QVERIFY(body["email"] == "ana@ejemplo.com");
        QVERIFY(body["password"] == "clave ");
    }

    // After a refused choice the screen stays usable: the same cards, and no need to type the password again.
    void eleccionRechazadaDejaLaPantallaUsable()
    {
        QVERIFY(abrirLogin());
        int elecciones = 0;
        f->server.on("POST", "/login", [&elecciones](const RecordedRequest& r) {
            if (!r.json().contains("tenant_id"))
                return FakeAnswer::json(LoginFixture::eleccion());
            // The first choice is refused with both a message and a tenant_id error. The snack
            // expected below is the message, unlike the email error on the login, which wins over
            // it.
            return ++elecciones == 1 ? FakeAnswer::json(422, Json{{"message", "No pertenecés a ese negocio."},
                                                                  {"errors", Json{{"tenant_id", {"Negocio inválido."}}}}})
                                     : ingreso();
        });
        ingresar(*f, QStringLiteral("ana@ejemplo.com"), QStringLiteral("clave"));
        QTRY_VERIFY(f->onTop<SelectBusinessScreen>());

        QTest::mouseClick(f->top<QAbstractButton>(QStringLiteral("tenant_t1")), Qt::LeftButton);
        QTRY_COMPARE(f->snack(), QStringLiteral("No pertenecés a ese negocio."));
        QVERIFY(f->onTop<SelectBusinessScreen>());
        QCOMPARE(f->nav()->depth(), 2);
        // The cards shown while the choice ran are gone; the ones now shown can be tapped.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // With the deferred deletions carried out, a lookup by name cannot find a card from before
        // the refusal.
        QVERIFY(f->top<QAbstractButton>(QStringLiteral("tenant_t1")));
        auto* segundo = f->top<QAbstractButton>(QStringLiteral("tenant_t2"));
        QVERIFY(segundo->isEnabled());
        QVERIFY(!f->top<QWidget>(QStringLiteral("tenantCargando")));

        QTest::mouseClick(segundo, Qt::LeftButton);
        QTRY_VERIFY(f->onTop<HomeScreen>());
        QCOMPARE(f->nav()->depth(), 1);
        const auto pedidos = f->server.requestsTo("POST", "/login");
        // Three posts: the sign-in, the refused t1 and the accepted t2.
        QCOMPARE(pedidos.size(), 3);
        const Json body = pedidos.last().json();
        QVERIFY(body["tenant_id"] == "t2");
        // The password was typed once, so the pending choice must have kept it through the
        // refusal.
        QVERIFY(body["password"] == "clave");
        // After the sign-in completes, the pending choice and the password it carried must be
        // gone.
        QVERIFY(!f->container.read(pendingTenantSelectionProvider)->state());
    }

    void segundaEleccionDelNavegadorReemplazaLaLista()
    {
        QVERIFY(abrirLogin());
        f->listener->onTenantSelection(QStringLiteral("tk1"), {{QStringLiteral("t1"), QStringLiteral("Uno")}});
        QTRY_VERIFY(f->onTop<SelectBusinessScreen>());
        // This arrives while the choice is already open. The list must change in place, from t1 to
        // t3, without a second choice screen on the stack.
        f->listener->onTenantSelection(QStringLiteral("tk2"), {{QStringLiteral("t3"), QStringLiteral("Tres")}});
        QTRY_VERIFY(f->top<QAbstractButton>(QStringLiteral("tenant_t3")));
        QTRY_VERIFY(!f->top<QAbstractButton>(QStringLiteral("tenant_t1")));
        QCOMPARE(f->nav()->depth(), 2);

        // A failed choice is told on the choice screen, which stays.
        f->server.on("POST", "/auth/google/select-tenant", FakeAnswer::json(422, Json{{"message", "El ingreso venció."}}));
        QTest::mouseClick(f->top<QAbstractButton>(QStringLiteral("tenant_t3")), Qt::LeftButton);
        QTRY_COMPARE(f->snack(), QStringLiteral("El ingreso venció."));
        QVERIFY(f->onTop<SelectBusinessScreen>());
        // The ticket must belong to the list now shown. Sending tk1 would pair the chosen t3 with
        // an older sign-in.
        QVERIFY(f->server.requestsTo("POST", "/auth/google/select-tenant").first().json()["ticket"] == "tk2");
    }

    void olvideMiContrasena()
    {
        QVERIFY(abrirLogin());
        QTest::mouseClick(f->top<QPushButton>(QStringLiteral("loginOlvide")), Qt::LeftButton);
        QVERIFY(f->onTop<ForgotPasswordScreen>());
        // The pointer is good for as long as the screen stays on the stack, which is until the way
        // back to the login is pressed at the end.
        auto* screen = qobject_cast<ForgotPasswordScreen*>(f->nav()->top());
        auto* enviar = f->top<PrimaryButton>(QStringLiteral("forgotEnviar"));

        // Empty: nothing at all.
        f->type(f->top<AppTextField>(QStringLiteral("forgotEmail")), QStringLiteral("   "));
        QTest::mouseClick(enviar, Qt::LeftButton);
        // Unlike the login, which asks for the missing fields, this form ignores a blank email
        // silently: no request state and no snack.
        QVERIFY(!screen->ocupado());
        QCOMPARE(f->snack(), QString());

        // A failure keeps the form for another try.
        f->server.onSequence("POST", "/forgot-password",
                             {FakeAnswer::json(429, Json::object()), FakeAnswer::json(Json{{"message", "ok"}})});
        // The blanks around the address are there to be trimmed; the body compared below has the
        // address without them.
        f->type(f->top<AppTextField>(QStringLiteral("forgotEmail")), QStringLiteral(" ana@ejemplo.com "));
        QTest::mouseClick(enviar, Qt::LeftButton);
        // Busy must be set within the click, before any answer can arrive.
        QVERIFY(screen->ocupado());
        QTRY_COMPARE(f->snack(), QStringLiteral("Demasiados intentos. Esperá un minuto y probá de nuevo."));
        QVERIFY(!screen->ocupado());
        QVERIFY(!screen->enviado());

        // The second press takes the next answer of the sequence, the successful one, without the
        // email being typed again.
        QTest::mouseClick(enviar, Qt::LeftButton);
        QTRY_VERIFY(screen->enviado());
        // The whole body is compared, so any extra field would fail as well.
        QVERIFY(f->server.requestsTo("POST", "/forgot-password").last().json() == Json({{"email", "ana@ejemplo.com"}}));
        QTest::mouseClick(f->top<QPushButton>(QStringLiteral("forgotVolverAIngresar")), Qt::LeftButton);
        QVERIFY(f->onTop<LoginScreen>());
    }

    // A browser sign-in that completes while a screen above the login is on top still goes home.
    void ingresoDelNavegadorConOtraPantallaEncima_data()
    {
        // The column holds the object name of the button that opens the covering screen, so one
        // test body serves both.
        QTest::addColumn<QString>("boton");
        QTest::newRow("olvidé mi contraseña") << "loginOlvide";
        QTest::newRow("registro") << "loginRegistrar";
    }
    void ingresoDelNavegadorConOtraPantallaEncima()
    {
        QFETCH(QString, boton);
        QVERIFY(abrirLogin());
        QTest::mouseClick(f->top<QPushButton>(boton), Qt::LeftButton);
        QCOMPARE(f->nav()->depth(), 2);
        f->server.on("GET", "/me", FakeAnswer::json(LoginFixture::usuario()));
        // The login is covered but still on the stack, so its callbacks must still be set and able
        // to finish the sign-in.
        f->listener->onToken(QStringLiteral("tok-google"));
        QTRY_VERIFY(f->onTop<HomeScreen>());
        // Both the covering screen and the login below it must be gone; replacing just the top one
        // would leave depth 2.
        QCOMPARE(f->nav()->depth(), 1);
    }
};

// The class is declared in this source file, so its moc output has to be included here, after the
// class.
QTEST_MAIN(TestLoginScreens)
#include "tst_login_screens.moc"
