// Screenshots of the sign-in screens at the two reference sizes, written only when
// ORDAVIO_SHOTS_DIR names a folder; otherwise it only checks that each screen builds and shows.
#include "login_fixture.h"

#include "screens/login/forgot_password_screen.h"
#include "screens/login/login_screen.h"
#include "screens/login/select_business_screen.h"
#include "screens/register/register_screen.h"
#include "screens/register/widgets/condicion_iva_dropdown.h"
#include "screens/register/widgets/contrato_checkbox.h"
#include "screens/splash/splash_screen.h"

#include "core/theme/app_theme.h"
#include "support/captura.h"

#include <QDir>
#include <QScrollArea>

// Each test brings one screen to a state worth seeing and passes it to shot(), which saves it at
// both sizes.
class TestLoginZShots : public QObject {
    Q_OBJECT

    void shot(LoginFixture& f, const QString& name)
    {
        // The size becomes part of the name, so "login" gives login_1280x800 and login_800x700 and
        // neither overwrites the other.
        for (const QSize size : {QSize(1280, 800), QSize(800, 700)}) {
            f.app->resize(size);
            // The pending layout work has to run before the grab, or the image could show the
            // previous size.
            QCoreApplication::processEvents();
            const QImage image = f.app->grab().toImage();
            // Fails if the window refuses the size, for example because its content needs more
            // than 800 pixels of width. A failure returns from shot() alone; the calling test goes
            // on but is marked as failed.
            QCOMPARE(image.size(), size);
            QVERIFY(guardarCaptura(image, QStringLiteral("%1_%2x%3").arg(name).arg(size.width()).arg(size.height())));
        }
    }

private slots:
    // Runs once before the tests, so every screen is built with the theme already applied to the
    // application.
    void initTestCase()
    {
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
            AppTheme::light().apply(*app);
    }

    void splash()
    {
        // sinSesion() is not called here, unlike in the other tests: a settled session would send
        // the splash on to the login before the image is taken.
        LoginFixture f;
        f.store->failReads = true; // the restore stays loading for a moment
        f.nav()->push(new SplashScreen(f.container));
        shot(f, QStringLiteral("splash"));
    }

    void login()
    {
        LoginFixture f;
        QVERIFY(f.sinSesion());
        f.nav()->push(new LoginScreen(f.container));
        // The fields are filled so that the image shows typed text and a hidden password.
        f.type(f.top<AppTextField>(QStringLiteral("loginEmail")), QStringLiteral("ana@ejemplo.com"));
        f.type(f.top<AppTextField>(QStringLiteral("loginPassword")), QStringLiteral("secreta"));
        shot(f, QStringLiteral("login"));
    }

    void eleccion()
    {
        LoginFixture f;
        QVERIFY(f.sinSesion());
        f.nav()->push(new LoginScreen(f.container));
        // Opening the choice through the listener needs no sign-in request, so no server answer is
        // scripted. Three businesses give the image a list of some length.
        f.listener->onTenantSelection(QStringLiteral("tk"), {{QStringLiteral("t1"), QStringLiteral("Almacén La Esquina")},
                                                            {QStringLiteral("t2"), QStringLiteral("Kiosco El Sol")},
                                                            {QStringLiteral("t3"), QStringLiteral("Librería Central")}});
        QTRY_VERIFY(f.onTop<SelectBusinessScreen>());
        shot(f, QStringLiteral("eleccion"));
    }

    void olvide()
    {
        LoginFixture f;
        QVERIFY(f.sinSesion());
        f.nav()->push(new ForgotPasswordScreen(f.container));
        shot(f, QStringLiteral("olvide"));
        // An empty object is enough, since the sent state depends on the request succeeding and
        // not on any text in the answer.
        f.server.on("POST", "/forgot-password", FakeAnswer::json(Json::object()));
        f.type(f.top<AppTextField>(QStringLiteral("forgotEmail")), QStringLiteral("ana@ejemplo.com"));
        QTest::mouseClick(f.top<PrimaryButton>(QStringLiteral("forgotEnviar")), Qt::LeftButton);
        // The second image must wait for the sent state, or it would show the form again.
        QTRY_VERIFY(qobject_cast<ForgotPasswordScreen*>(f.nav()->top())->enviado());
        shot(f, QStringLiteral("olvide_enviado"));
    }

    void registro()
    {
        LoginFixture f;
        QVERIFY(f.sinSesion());
        f.nav()->push(new RegisterScreen(f.container));
        shot(f, QStringLiteral("registro"));
        // With the local errors shown, scrolled down to the contract.
        QTest::mouseClick(f.top<PrimaryButton>(QStringLiteral("registerCrear")), Qt::LeftButton);
        // Chosen after the button was pressed, so the check of the form ran with the dropdown
        // untouched.
        f.top<CondicionIvaDropdown>(QStringLiteral("condicionIvaDropdown"))->setValue(CondicionIva::monotributista);
        auto* scroll = f.top<QScrollArea>(QStringLiteral("authScroll"));
        // The contract lies inside the scroll area, so it is brought into view before shot() grabs
        // the window.
        scroll->ensureWidgetVisible(f.top<ContratoCheckbox>(QStringLiteral("contratoCheckbox")));
        shot(f, QStringLiteral("registro_errores"));
    }
};

QTEST_MAIN(TestLoginZShots)
#include "tst_login_zshots.moc"
