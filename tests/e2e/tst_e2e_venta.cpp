// A day at the counter against the real stand-in API (tools/dev_api) as its own process: a sale
// online, the server goes away, a sale offline, the server comes back and the offline sale
// arrives there once.
//
// As in the sign-in flow, the window is built by the start-up function main() runs and typed
// into with QTest on the offscreen platform; only the protected store is replaced. The server is
// stopped and started again on the same port with the same sessions file, so the cashier's token
// still holds.
#include "app/main_app.h"
#include "app/navigator.h"
#include "controllers/auth_controller.h"
#include "controllers/sync_controller.h"
#include "core/navigation/app_section.h"
#include "core/widgets/app_text_field.h"
#include "providers/auth_providers.h"
#include "providers/cart_providers.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"
#include "providers/sync_providers.h"
#include "screens/home/home_screen.h"
#include "screens/login/login_screen.h"
#include "screens/ventas/pos_screen.h"
#include "screens/ventas/widgets/articulo_search_field.h"
#include "screens/ventas/widgets/efectivo_pago_dialog.h"
#include "screens/ventas/widgets/venta_resultado_dialog.h"

#include "support/await.h"
#include "support/captura.h"
#include "support/dev_api_proceso.h"
#include "support/memory_protected_store.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

template <class T>
T* dialogoVisible(QWidget* app)
{
    for (T* d : app->findChildren<T*>())
        if (d->isVisible())
            return d;
    return nullptr;
}

} // namespace

class TestE2eVenta : public QObject {
    Q_OBJECT

    QTemporaryDir datos;
    QString sesiones() const { return datos.filePath(u"sesiones.txt"_s); }

    // One sale by keyboard: the code typed into the search field, Enter, F12, the cash and Enter.
    // Answers the result dialog that came up.
    VentaResultadoDialog* venderConElTeclado(MainApp* app, PosScreen* pos, const QString& codigo, const QString& efectivo)
    {
        auto* buscador = pos->findChild<ArticuloSearchField*>(u"posBuscador"_s);
        auto* cuerpo = pos->findChild<QWidget*>(u"posCuerpo"_s);
        QTest::keyClick(cuerpo, Qt::Key_F2);
        if (!QTest::qWaitFor([&] { return buscador->input()->hasFocus(); }, 5000)) {
            qWarning("F2 no llevó al buscador");
            return nullptr;
        }
        QTest::keyClicks(buscador->input(), codigo);
        QTest::keyClick(buscador->input(), Qt::Key_Return);
        if (!QTest::qWaitFor([&] { return pos->totalACobrar() > 0; }, 10000)) {
            qWarning("el artículo no llegó al carrito");
            return nullptr;
        }
        QTest::keyClick(buscador->input(), Qt::Key_F12);
        EfectivoPagoDialog* efectivoDialogo = nullptr;
        if (!QTest::qWaitFor([&] { return (efectivoDialogo = dialogoVisible<EfectivoPagoDialog>(app)) != nullptr; }, 5000)) {
            qWarning("F12 no abrió el pago en efectivo");
            return nullptr;
        }
        QLineEdit* campo = efectivoDialogo->findChild<AppTextField*>(u"efectivoMonto"_s)->lineEdit();
        QTest::keyClicks(campo, efectivo);
        QTest::keyClick(campo, Qt::Key_Return);
        VentaResultadoDialog* resultado = nullptr;
        if (!QTest::qWaitFor([&] { return (resultado = dialogoVisible<VentaResultadoDialog>(app)) != nullptr; }, 20000)) {
            qWarning("no apareció el resultado");
            return nullptr;
        }
        return resultado;
    }

private slots:
    void ventaEnLineaYSinConexion()
    {
        auto api = std::make_unique<DevApiProceso>();
        QString fallo = api->iniciar({u"--sesiones"_s, sesiones()});
        QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
        const QString puerto = QString::number(api->base.port());
        qputenv("ORDAVIO_API_URL", api->base.toString().toUtf8());
        qputenv(Arranque::kVariablePuerto, "0");

        // The article sold, as the API knows it.
        auto lector = api->cliente();
        DevApiProceso::ingresar(*lector);
        const Json articulo = await(lector->get(u"/articulos/art-1"_s)).data;
        const QString codigo = json::str(articulo.at("codigo_barras"));
        const qint64 precio = articulo.at("precio_vigente").get<qint64>();
        const QString efectivo = QString::number(precio / 100) + u',' + QStringLiteral("%1").arg(precio % 100, 2, 10, QLatin1Char('0'));

        auto store = std::make_shared<MemoryProtectedStore>();
        QTemporaryDir documentos;
        ProviderContainer container;
        container.overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(store));
        container.overrideWithValue(appDocumentsDirectoryProvider, std::make_shared<QString>(documentos.path()));
        const auto arranque = await(Arranque::arrancar(container));
        QVERIFY2(arranque.app, qPrintable(arranque.error));
        std::unique_ptr<MainApp> app(arranque.app);
        app->resize(1280, 800);
        Navigator* nav = app->navigator();

        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginScreen*>(nav->top()), 10000);
        auto* email = nav->top()->findChild<AppTextField*>(u"loginEmail"_s);
        auto* password = nav->top()->findChild<AppTextField*>(u"loginPassword"_s);
        QTest::keyClicks(email->lineEdit(), u"admin@demo.ordavio"_s);
        QTest::keyClicks(password->lineEdit(), u"demo-admin"_s);
        QTest::keyClick(password->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<HomeScreen*>(nav->top()), 10000);
        auto sync = container.read(syncControllerProvider);
        QTRY_VERIFY_WITH_TIMEOUT(sync->state().estado != SyncEstado::sincronizando && sync->state().estado != SyncEstado::desconocido, 15000);

        // The "Nueva Venta" section, as the sidebar opens it.
        auto* pos = qobject_cast<PosScreen*>(appSectionEntry(AppSection::nuevaVenta).builder(container));
        QVERIFY(pos);
        nav->push(pos);
        pos->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(pos->window()));

        // Online.
        VentaResultadoDialog* resultado = venderConElTeclado(app.get(), pos, codigo, efectivo);
        QVERIFY(resultado);
        QVERIFY(!resultado->venta().offline);
        QCOMPARE(resultado->findChild<QLabel*>(u"resultadoTitulo"_s)->text(), u"¡Venta registrada!"_s);
        guardarCaptura(resultado, u"flujo_venta_1_en_linea"_s);
        QTest::keyClick(resultado, Qt::Key_Escape);
        QTRY_VERIFY(!dialogoVisible<VentaResultadoDialog>(app.get()));
        // The window manager gives the main window back its activation; offscreen, the test does.
        app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.get()));

        // The server goes away: the sale is kept on this machine.
        api.reset();
        resultado = venderConElTeclado(app.get(), pos, codigo, efectivo);
        QVERIFY(resultado);
        QVERIFY(resultado->venta().offline);
        const QString idSinConexion = resultado->venta().id;
        QCOMPARE(resultado->findChild<QLabel*>(u"resultadoTitulo"_s)->text(), u"Venta guardada sin conexión"_s);
        guardarCaptura(resultado, u"flujo_venta_2_sin_conexion"_s);
        QTest::keyClick(resultado, Qt::Key_Escape);
        QTRY_VERIFY(!dialogoVisible<VentaResultadoDialog>(app.get()));
        // The window manager gives the main window back its activation; offscreen, the test does.
        app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.get()));

        // Back on the same port with the same sessions: the next synchronisation sends the sale.
        api = std::make_unique<DevApiProceso>();
        fallo = api->iniciar({u"--sesiones"_s, sesiones(), u"--port"_s, puerto});
        QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
        await(sync->sincronizar());
        QTRY_COMPARE_WITH_TIMEOUT(sync->state().estado, SyncEstado::sincronizado, 15000);
        // Once more: nothing is sent twice.
        await(sync->sincronizar());
        QCOMPARE(sync->state().estado, SyncEstado::sincronizado);

        auto db = container.read(appDatabaseProvider);
        const auto pendientes = await(db->run([](Tx& tx) { return tx.query(u"SELECT id FROM operaciones_pendientes"_s); }));
        QCOMPARE(pendientes.size(), size_t(0));
        auto nuevo = api->cliente();
        nuevo->setToken(*await(store->read(u"auth_token"_s)));
        const Json ventas = await(nuevo->get(u"/ventas"_s)).data.at("data");
        int veces = 0;
        for (const Json& v : ventas)
            veces += json::str(v.at("id")) == idSinConexion ? 1 : 0;
        QCOMPARE(veces, 1);

        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestE2eVenta)
#include "tst_e2e_venta.moc"
