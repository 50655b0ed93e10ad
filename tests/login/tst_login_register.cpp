/*
 * Drives the registration form as a user does, by typing, clicking and tabbing, and checks what it
 * sends and what it shows. A test calls abrir() first, which builds a new fixture without a
 * session and pushes the form; the helpers then look widgets up by object name in the top route.
 * Answers for the fake server are set before the button is pressed, because sending starts there.
 * Results are read from the error texts, the snack bar, the recorded requests and the route stack.
 */
#include "login_fixture.h"

#include "core/app_settings.h"
#include "core/theme/app_theme.h"
#include "screens/home/home_screen.h"
#include "screens/register/register_screen.h"
#include "screens/register/tenant_registration_data.h"
#include "screens/register/widgets/condicion_iva_dropdown.h"
#include "screens/register/widgets/contrato_checkbox.h"
#include "support/captura.h"
#include "support/teclado.h"

#include <QLabel>

namespace {
// The order matters: the keyboard test takes it as the Tab order and splits it after the fifth
// key, cuit, where the VAT choice sits.
const QStringList kCampos = {"nombre_comercio", "titular", "rubro", "direccion", "cuit", "telefono_contacto",
                             "name", "email", "password", "password_confirmation"};
}

class TestLoginRegister : public QObject {
    Q_OBJECT

    std::unique_ptr<LoginFixture> f;

    // Has to come before the other helpers, which dereference f. Returns false if the signed-out
    // state is not reached, so that QVERIFY in the caller ends the test there.
    bool abrir()
    {
        f = std::make_unique<LoginFixture>();
        if (!f->sinSesion())
            return false;
        f->nav()->push(new RegisterScreen(f->container));
        return true;
    }
    AppTextField* campo(const QString& key) { return f->top<AppTextField>(QStringLiteral("register_") + key); }
    CondicionIvaDropdown* condicion() { return f->top<CondicionIvaDropdown>(QStringLiteral("condicionIvaDropdown")); }
    ContratoCheckbox* contrato() { return f->top<ContratoCheckbox>(QStringLiteral("contratoCheckbox")); }
    // Picks a VAT condition with the keyboard, as a user would.
    void elegir(int veces)
    {
        // The combo starts with no choice, so the first Down lands on the first entry: 1 gives
        // monotributista, 2 gives responsableInscripto.
        QComboBox* combo = condicion()->comboBox();
        combo->setFocus();
        for (int i = 0; i < veces; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
    }
    void crear() { QTest::mouseClick(f->top<PrimaryButton>(QStringLiteral("registerCrear")), Qt::LeftButton); }

private slots:
    // Also runs when a test stops at a failed check, so the window and the server go before the
    // next row builds its own.
    void cleanup() { f.reset(); }

    void ordenDeLasComprobaciones_data()
    {
        QTest::addColumn<bool>("conCondicion");
        QTest::addColumn<bool>("conContrato");
        QTest::addColumn<QString>("errorCondicion");
        QTest::addColumn<QString>("errorContrato");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<int>("enviados");
        // Both are missing, yet the contract error stays empty: the VAT condition is checked first
        // and ends the attempt.
        QTest::newRow("nada: solo la condición") << false << false << "Elegí tu condición frente al IVA." << ""
                                                 << "Revisá los datos ingresados." << 0;
        QTest::newRow("sin condición, con contrato") << false << true << "Elegí tu condición frente al IVA." << ""
                                                     << "Revisá los datos ingresados." << 0;
        // A missing contract shows its message under the box and leaves the snack bar empty,
        // unlike a missing condition.
        QTest::newRow("sin contrato") << true << false << ""
                                      << "Tenés que aceptar el contrato para crear tu negocio." << "" << 0;
        QTest::newRow("todo") << true << true << "" << "" << "" << 1;
    }
    void ordenDeLasComprobaciones()
    {
        QFETCH(bool, conCondicion);
        QFETCH(bool, conContrato);
        QFETCH(QString, errorCondicion);
        QFETCH(QString, errorContrato);
        QFETCH(QString, snack);
        QFETCH(int, enviados);
        QVERIFY(abrir());
        // The request is left without an answer, so the button is still busy when the last line of
        // the test looks at it.
        f->server.on("POST", "/register", FakeAnswer::stall());
        if (conCondicion)
            elegir(1);
        if (conContrato)
            contrato()->checkBox()->click();
        crear();
        QCOMPARE(condicion()->errorText(), errorCondicion);
        QCOMPARE(contrato()->errorText(), errorContrato);
        QCOMPARE(f->snack(), snack);
        // A request reaches the server through the event loop, so its arrival is waited for. When
        // none is expected there is nothing to wait for, and the controller not loading shows that
        // no sending began.
        if (enviados)
            QTRY_COMPARE(f->server.count("POST", "/register"), enviados);
        else
            QVERIFY(!f->controller()->state().isLoading);
        QCOMPARE(f->top<PrimaryButton>(QStringLiteral("registerCrear"))->busy(), enviados > 0);
    }

    void cuerpoRecortadoYEnOrden()
    {
        QVERIFY(abrir());
        Json user = LoginFixture::usuario();
        f->server.on("POST", "/register", FakeAnswer::json(Json{{"token", "tok-r"}, {"user", user}}));
        // Typed values carry blanks at both ends: "  cuit  " must be sent as "cuit", but " clave "
        // must keep its blanks, since they are part of a password. The values are not realistic
        // either; "email" is sent as it is, so judging the format is left to the server.
        for (const QString& key : kCampos)
            f->type(campo(key), key.startsWith("password") ? QStringLiteral(" clave ") : QStringLiteral("  ") + key + "  ");
        elegir(2);
        QCOMPARE(condicion()->value(), CondicionIva::responsableInscripto);
        contrato()->checkBox()->click();
        crear();
        QTRY_COMPARE(f->server.count("POST", "/register"), 1);
        // Compared byte by byte, so the key order counts as well as the values. The keys producto,
        // contrato_version and device_name come from the application, not from a field.
        const QByteArray esperado =
            R"({"nombre_comercio":"nombre_comercio","titular":"titular","rubro":"rubro","producto":"ordavio",)"
            R"("contrato_version":"1.0","direccion":"direccion","cuit":"cuit","condicion_iva":"responsable_inscripto",)"
            R"("telefono_contacto":"telefono_contacto","name":"name","email":"email","password":" clave ",)"
            R"("password_confirmation":" clave ","device_name":"app-ordavio"})";
        QCOMPARE(f->server.requestsTo("POST", "/register").first().body, esperado);
        // Registered and signed in: nothing stays below the home screen.
        QTRY_VERIFY(f->onTop<HomeScreen>());
        QCOMPARE(f->nav()->depth(), 1);
    }

    // The form with the keyboard alone: it opens on its first field, Tab goes through every field,
    // the VAT choice, the box and its link to "Crear negocio"; Space ticks the box and Enter on the
    // button sends.
    void conElTecladoSolo()
    {
        AppTheme::light().apply(*qApp);
        QVERIFY(abrir());
        // Keyboard focus is given only in an active window, so the focus checks below depend on
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(f->app.get()));
        QTRY_VERIFY(campo("nombre_comercio")->lineEdit()->hasFocus());
        QStringList esperado;
        // Expected stops: five fields, the VAT combo, the other five fields, then box, link and
        // button. That makes 14.
        for (const QString& key : kCampos.mid(0, 5))
            esperado << QStringLiteral("register_") + key;
        esperado << QStringLiteral("condicionIvaCombo");
        for (const QString& key : kCampos.mid(5))
            esperado << QStringLiteral("register_") + key;
        esperado << QStringLiteral("contratoBox") << QStringLiteral("contratoTexto") << QStringLiteral("registerCrear");
        // The starting field counts as the first stop, so 14 stops take 13 Tab presses.
        QCOMPARE(recorridoDeTab(campo("nombre_comercio")->lineEdit(), int(esperado.size()) - 1), esperado);
        // Shift+Tab from the button lands on the link too, and Enter there opens the contract.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), contrato()->textLabel());
        guardarCaptura(f->app.get(), QStringLiteral("registro_enlace_con_foco"));
        enterEnElFoco();
        QCOMPARE(f->opener->opened, QList<QUrl>{QUrl(QString::fromLatin1(AppSettings::contratoUrl))});

        f->server.on("POST", "/register", FakeAnswer::stall());
        QComboBox* combo = condicion()->comboBox();
        // Focus is on the link after the contract check, so it is moved back to the combo to fill
        // in the form by keys.
        combo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(condicion()->value(), CondicionIva::monotributista);
        contrato()->checkBox()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(contrato()->checkBox(), Qt::Key_Space);
        QVERIFY(contrato()->checkBox()->isChecked());
        f->top<PrimaryButton>(QStringLiteral("registerCrear"))->setFocus(Qt::TabFocusReason);
        enterEnElFoco();
        QTRY_COMPARE(f->server.count("POST", "/register"), 1);
    }

    void erroresDelServidorBajoLosCampos()
    {
        QVERIFY(abrir());
        // Answers are used in order: the first press gets the 422, the second a dropped
        // connection.
        f->server.onSequence(
            "POST", "/register",
            {FakeAnswer::json(422, Json{{"message", "Los datos no son válidos."},
                                        {"errors", Json{{"cuit", {"El CUIT no es válido.", "Otro."}},
                                                        {"email", {"Ese email ya está registrado."}}}}}),
             FakeAnswer::closeConnection()});
        // The text fields stay empty and the form is still sent, since the checks before sending
        // cover just the condition and the contract.
        elegir(1);
        contrato()->checkBox()->click();
        crear();
        QTRY_COMPARE(f->snack(), QStringLiteral("Los datos no son válidos."));
        // The server gives two messages for cuit and the field shows the first.
        QCOMPARE(campo("cuit")->errorText(), QStringLiteral("El CUIT no es válido."));
        QCOMPARE(campo("email")->errorText(), QStringLiteral("Ese email ya está registrado."));
        QCOMPARE(campo("titular")->errorText(), QString());

        // A retry without network: only the connection message, the field messages are gone.
        crear();
        QTRY_COMPARE(f->snack(), QStringLiteral("No se pudo conectar con el servidor. Revisá tu conexión."));
        QCOMPARE(campo("cuit")->errorText(), QString());
        QCOMPARE(campo("email")->errorText(), QString());
        QVERIFY(f->onTop<RegisterScreen>());
    }

    void otrasFallas_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("snack");
        QTest::newRow("429") << 429 << "Demasiados intentos. Esperá un minuto y probá de nuevo.";
        // A 200 is not enough: this user has nothing but an id and cannot be read, so the
        // registration counts as failed and the form stays open.
        QTest::newRow("usuario mal formado") << 200 << "No pudimos crear tu negocio. Probá de nuevo.";
    }
    void otrasFallas()
    {
        QFETCH(int, status);
        QFETCH(QString, snack);
        QVERIFY(abrir());
        // Both rows send the same body. Its message "x" is not shown in either case, as the form
        // uses its own sentences.
        f->server.on("POST", "/register",
                     FakeAnswer::json(status, Json{{"token", "tok-r"}, {"user", Json{{"id", "u1"}}}, {"message", "x"}}));
        elegir(3);
        contrato()->checkBox()->click();
        crear();
        QTRY_COMPARE(f->snack(), snack);
        QVERIFY(f->onTop<RegisterScreen>());
    }

    // The failure of a browser sign-in that completes while the form is open leaves the form alone.
    void fallaAjenaNoTocaElFormulario()
    {
        QVERIFY(abrir());
        elegir(1);
        crear(); // no contract: nothing sent, the contract error shows
        // The same shape of answer would put the text under the email field if it came from this
        // form's own request. Here it comes from the session check of another sign-in, so it may
        // appear in the snack bar only.
        f->server.on("GET", "/me", FakeAnswer::json(422, Json{{"message", "Datos inválidos."},
                                                             {"errors", Json{{"email", {"Email raro."}}}}}));
        await(f->controller()->completeGoogleLoginDesktop(QStringLiteral("tok-google")));
        QTRY_COMPARE(f->snack(), QStringLiteral("Email raro."));
        QCOMPARE(campo("email")->errorText(), QString());
        QVERIFY(f->onTop<RegisterScreen>());
    }

    void contratoMarcadoOcultaElError()
    {
        QVERIFY(abrir());
        elegir(1);
        crear();
        QVERIFY(!contrato()->errorText().isEmpty());
        QVERIFY(f->top<QLabel>(QStringLiteral("contratoError"))->isVisible());
        // Ticking the box clears the error at once, without another press of the button.
        contrato()->checkBox()->click();
        QCOMPARE(contrato()->errorText(), QString());
        QVERIFY(!f->top<QLabel>(QStringLiteral("contratoError"))->isVisible());
    }

    void indeterminadoNoCuentaComoMarcado()
    {
        QVERIFY(abrir());
        contrato()->checkBox()->setTristate(true);
        contrato()->checkBox()->click();
        // QCheckBox::isChecked() is also true for the partial state, so the form has to tell it
        // apart from a full tick before it accepts the contract.
        contrato()->checkBox()->setCheckState(Qt::PartiallyChecked);
        elegir(1);
        crear();
        QCOMPARE(contrato()->errorText(), QStringLiteral("Tenés que aceptar el contrato para crear tu negocio."));
        QCOMPARE(f->server.count("POST", "/register"), 0);
    }

    void enlaceAbreElContrato()
    {
        QVERIFY(abrir());
        // The signal is emitted directly, so this covers the link's handler without depending on
        // where the link text is drawn. The address opened is the one in AppSettings, not the
        // "contrato" passed here.
        emit contrato()->textLabel()->linkActivated(QStringLiteral("contrato"));
        QCOMPARE(f->opener->opened, QList<QUrl>{QUrl(QString::fromLatin1(AppSettings::contratoUrl))});
        QVERIFY(UrlOpener::esWeb(f->opener->opened.first()));
    }
};

QTEST_MAIN(TestLoginRegister)
#include "tst_login_register.moc"
