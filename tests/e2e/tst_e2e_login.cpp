// The whole sign-in against the real stand-in API (tools/dev_api) running as its own process.
//
// The sign-in itself is driven inside this process: the window is built by the same start-up
// function that main() runs, on the offscreen platform, and typed into with QTest. Only the
// protected store is replaced (the test machine has no unlocked keychain). The real `ordavio`
// executable is started too, to prove that the shipped program gets through start-up; it is not
// typed into, so it needs no hidden test entry point or credentials on its command line.
#include "app/main_app.h"
#include "app/navigator.h"
#include "controllers/auth_controller.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/primary_button.h"
#include "providers/auth_providers.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"
#include "providers/sync_providers.h"
#include "screens/home/home_screen.h"
#include "screens/login/login_screen.h"
#include "screens/login/select_business_screen.h"

#include "support/await.h"
#include "support/dev_api_proceso.h"
#include "support/memory_protected_store.h"
#include "support/captura.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString binDir()
{
    return qEnvironmentVariable("ORDAVIO_BIN_DIR");
}

// A picture of each step of the flow, for a person to look at.
void foto(QWidget* window, const QString& name)
{
    guardarCaptura(window, QStringLiteral("flujo_") + name);
}

} // namespace

class TestE2eLogin : public QObject {
    Q_OBJECT

    DevApiProceso api;

private slots:
    void initTestCase()
    {
        QVERIFY2(!binDir().isEmpty(), "ORDAVIO_BIN_DIR no está definida (la define CTest).");
        const QString fallo = api.iniciar();
        QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
        qputenv("ORDAVIO_API_URL", api.base.toString().toUtf8());
        qputenv(Arranque::kVariablePuerto, "0");
    }

    void ingresoConEleccionDeNegocio()
    {
        auto store = std::make_shared<MemoryProtectedStore>();
        QTemporaryDir documentos;
        ProviderContainer container;
        container.overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(store));
        container.overrideWithValue(appDocumentsDirectoryProvider, std::make_shared<QString>(documentos.path()));

        const auto arranque = await(Arranque::arrancar(container));
        QVERIFY2(arranque.app, qPrintable(arranque.error));
        std::unique_ptr<MainApp> app(arranque.app);
        Navigator* nav = app->navigator();

        // Splash, then login (nobody has signed in on this machine).
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginScreen*>(nav->top()), 10000);
        foto(app.get(), QStringLiteral("1_login"));
        auto* email = nav->top()->findChild<AppTextField*>(QStringLiteral("loginEmail"));
        auto* password = nav->top()->findChild<AppTextField*>(QStringLiteral("loginPassword"));
        QTest::keyClicks(email->lineEdit(), QStringLiteral(" dos@demo.ordavio "));
        QTest::keyClicks(password->lineEdit(), QStringLiteral("demo-dos"));
        QTest::keyClick(password->lineEdit(), Qt::Key_Return);

        // The account has two businesses: the choice, then home.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SelectBusinessScreen*>(nav->top()), 10000);
        QAbstractButton* kiosco = nullptr;
        QTRY_VERIFY((kiosco = nav->top()->findChild<QAbstractButton*>(QStringLiteral("tenant_t-2"))));
        QCOMPARE(kiosco->text(), QStringLiteral("Kiosco La Esquina"));
        foto(app.get(), QStringLiteral("2_eleccion"));
        QVERIFY(nav->top()->findChild<QAbstractButton*>(QStringLiteral("tenant_t-3")));
        QTest::mouseClick(kiosco, Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<HomeScreen*>(nav->top()), 10000);
        QCOMPARE(nav->depth(), 1);
        foto(app.get(), QStringLiteral("3_inicio"));
        const UserModel* user = usuarioDe(container.read(authControllerProvider)->state());
        QVERIFY(user);
        QCOMPARE(user->email, QStringLiteral("dos@demo.ordavio"));
        QVERIFY(!store->values.value(QStringLiteral("auth_token")).isEmpty());
        QVERIFY(!container.read(pendingTenantSelectionProvider)->state());

        // Home's top bar starts synchronisation: the first run brings the business's catalogue.
        // (A machine whose network layer reports no connection skips the run; the server is not asked.)
        auto sync = container.read(syncControllerProvider);
        const auto terminado = [&] {
            const SyncEstado e = sync->state().estado;
            return e == SyncEstado::sincronizado || e == SyncEstado::sinConexion || e == SyncEstado::error;
        };
        QTRY_VERIFY_WITH_TIMEOUT(terminado(), 10000);
        QVERIFY2(sync->state().estado != SyncEstado::error, qPrintable(sync->state().error.value_or(QString())));
        if (sync->state().estado == SyncEstado::sincronizado) {
            auto db = container.read(appDatabaseProvider);
            const auto articulos = await(db->run([](Tx& tx) { return tx.query(QStringLiteral("SELECT id FROM local_articulos")); }));
            QVERIFY(articulos.size() > 0);
            foto(app.get(), QStringLiteral("4_sincronizado"));
        }

        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The shipped program passes its start-up checks and keeps running against the same API. A
    // second launch on the same profile only brings the first one's window forward; once the
    // first dies without cleaning up, the next launch starts.
    void elEjecutableArranca()
    {
        QTemporaryDir perfil;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ORDAVIO_API_URL"), api.base.toString());
        env.insert(QString::fromLatin1(Arranque::kVariablePuerto), QStringLiteral("0"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("ordavio.arranque.info=true;ordavio.instancia.info=true"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), perfil.path());
        const auto arrancar = [&](QProcess& ordavio) {
            ordavio.setProcessEnvironment(env);
            ordavio.setProcessChannelMode(QProcess::MergedChannels);
            ordavio.start(binDir() + QStringLiteral("/ordavio"), {});
            return ordavio.waitForStarted(10000);
        };
        const auto esperar = [](QProcess& ordavio, QByteArray& salida, const char* texto) {
            while (!salida.contains(texto) && ordavio.waitForReadyRead(15000))
                salida += ordavio.readAllStandardOutput();
            return salida.contains(texto);
        };

        QProcess ordavio;
        QVERIFY(arrancar(ordavio));
        QByteArray salida;
        QVERIFY2(esperar(ordavio, salida, "Ordavio iniciado."), salida.constData());
        QCOMPARE(ordavio.state(), QProcess::Running);

        QProcess segundo;
        QVERIFY(arrancar(segundo));
        QVERIFY(segundo.waitForFinished(15000));
        QCOMPARE(segundo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(segundo.exitCode(), 0);
        const QByteArray salidaDelSegundo = segundo.readAllStandardOutput();
        QVERIFY2(!salidaDelSegundo.contains("Ordavio iniciado."), salidaDelSegundo.constData());
        QVERIFY2(esperar(ordavio, salida, "Otra ejecución pidió la ventana."), salida.constData());
        QCOMPARE(ordavio.state(), QProcess::Running);

        ordavio.kill();
        QVERIFY(ordavio.waitForFinished(5000));
        QProcess tercero;
        QVERIFY(arrancar(tercero));
        QByteArray salidaDelTercero;
        QVERIFY2(esperar(tercero, salidaDelTercero, "Ordavio iniciado."), salidaDelTercero.constData());
        tercero.kill();
        QVERIFY(tercero.waitForFinished(5000));
    }
};

QTEST_MAIN(TestE2eLogin)
#include "tst_e2e_login.moc"
