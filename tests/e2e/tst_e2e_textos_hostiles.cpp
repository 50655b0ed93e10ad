// A shop whose every free text is a piece of HTML that would load /dev/zero (which never ends):
// the stand-in API with --textos-hostiles, the real start-up and sign-in, then every section,
// the detail, form and dialogs of an article, a customer and a supplier, and the synchronisation
// indicator's message. Each must show the text as typed; parsing it would hang or crash the walk.
#include "app/main_app.h"
#include "app/navigator.h"
#include "controllers/auth_controller.h"
#include "controllers/sync_controller.h"
#include "core/navigation/app_section.h"
#include "core/theme/texto_plano.h"
#include "core/widgets/app_text_field.h"
#include "models/articulo_model.h"
#include "models/cliente_model.h"
#include "models/proveedor_model.h"
#include "providers/auth_providers.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"
#include "providers/sync_providers.h"
#include "screens/articulos/articulo_detail_screen.h"
#include "screens/articulos/articulo_form_screen.h"
#include "screens/clientes/cliente_detail_screen.h"
#include "screens/clientes/cliente_form_screen.h"
#include "screens/compras/compra_detail_screen.h"
#include "screens/home/home_screen.h"
#include "screens/home/home_top_bar.h"
#include "screens/login/login_screen.h"
#include "screens/proveedores/proveedor_detail_screen.h"
#include "screens/presupuestos/presupuesto_detail_screen.h"
#include "screens/proveedores/proveedor_form_screen.h"
#include "screens/remitos/remito_detail_screen.h"
#include "screens/ventas/venta_detail_screen.h"

#include "support/await.h"
#include "support/dev_api_proceso.h"
#include "support/memory_protected_store.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kHostil = u"<img src=\"/dev/zero\"><b>x</b>&amp;"_s;

bool enLaBarraDeArriba(const QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (qobject_cast<const HomeTopBar*>(w))
            return true;
    return false;
}

// Every label that shows in `raiz` (and the tooltip): none reads its text as markup unless our
// code marked it. Answers how many show the hostile text, as typed, outside the top bar (which
// shows the business and the user on every screen).
int revisar(QWidget* raiz, QStringList& fallas, const QString& donde, bool conLaBarra = false)
{
    QList<QLabel*> etiquetas = raiz->findChildren<QLabel*>();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<QLabel*>(w))
            etiquetas << l;
    int hostiles = 0;
    for (QLabel* l : etiquetas) {
        if (!l->isVisible())
            continue;
        if (l->textFormat() != Qt::PlainText && !tieneMarcado(l))
            fallas << donde + u": la etiqueta "_s + l->objectName() + u" interpreta su texto: "_s + l->text();
        if (l->text().contains(kHostil) && (conLaBarra || !enLaBarraDeArriba(l)))
            ++hostiles;
    }
    // A form's fields hold it as typed too.
    for (QLineEdit* e : raiz->findChildren<QLineEdit*>())
        if (e->isVisible() && e->text() == kHostil)
            ++hostiles;
    // Rows of the lists are painted as text by their delegates; their data is the outside text.
    for (QAbstractItemView* v : raiz->findChildren<QAbstractItemView*>())
        if (v->isVisible() && v->model())
            for (int i = 0; i < v->model()->rowCount(); ++i)
                if (v->model()->index(i, 0).data().toString().contains(kHostil))
                    ++hostiles;
    return hostiles;
}

QDialog* dialogoVisible()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

} // namespace

class TestE2eTextosHostiles : public QObject {
    Q_OBJECT

    DevApiProceso _api;
    std::shared_ptr<ApiClient> _lector;
    QTemporaryDir _documentos;
    ProviderContainer _container;
    std::unique_ptr<MainApp> _app;
    QStringList _fallas;
    QString _clienteId, _proveedorId, _ventaId, _presupuestoId, _remitoId, _compraId;

    Navigator* nav() { return _app->navigator(); }

    Json leer(const QString& ruta) { return await(_lector->get(ruta)).data; }

    // Shows `pantalla` on top until the outside text arrives, checks it and, when given, opens the
    // dialog behind `boton` and checks it too; then goes back.
    void visitar(QWidget* pantalla, const QString& donde, const char* boton = nullptr, bool muestraTextos = true)
    {
        nav()->push(pantalla);
        QPointer<QWidget> p(pantalla);
        if (!muestraTextos) {
            if (!QTest::qWaitFor([&] { return p && p->isVisible(); }, 5000))
                _fallas << donde + u": no se mostró"_s;
            revisar(_app.get(), _fallas, donde);
        } else if (!QTest::qWaitFor([&] { return p && revisar(_app.get(), _fallas, donde) > 0; }, 15000)) {
            _fallas << donde + u": no mostró ningún texto del negocio"_s;
        }
        if (boton) {
            auto* b = pantalla->findChild<QAbstractButton*>(QString::fromLatin1(boton));
            QDialog* d = nullptr;
            if (b && QTest::qWaitFor([&] { return b->isVisible() && b->isEnabled(); }, 10000)) {
                b->click();
                QTest::qWaitFor([&] { return (d = dialogoVisible()) != nullptr; }, 10000);
            }
            if (!d) {
                _fallas << donde + u": no se abrió el diálogo de "_s + QString::fromLatin1(boton);
            } else {
                revisar(d, _fallas, donde + u", diálogo"_s);
                d->reject();
            }
        }
        nav()->pop();
        QTest::qWaitFor([&] { return p.isNull() || !p->isVisible(); }, 5000);
    }

private slots:
    void initTestCase()
    {
        const QString fallo = _api.iniciar({u"--textos-hostiles"_s});
        QVERIFY2(fallo.isEmpty(), qPrintable(fallo));
        qputenv("ORDAVIO_API_URL", _api.base.toString().toUtf8());
        qputenv(Arranque::kVariablePuerto, "0");
        _lector = _api.cliente();
        DevApiProceso::ingresar(*_lector);
        // A sale, a quote, a delivery note and a purchase, so their lists and pages have rows.
        _clienteId = json::str(leer(u"/clientes"_s).at("data").at(0).at("id"));
        _proveedorId = json::str(leer(u"/proveedores"_s).at("data").at(0).at("id"));
        const Json items = Json::array({Json{{"articulo_id", "art-1"}, {"cantidad", 1}, {"precio_unitario", 100000}}});
        const auto crear = [&](const char* ruta, Json cuerpo) {
            cuerpo["items"] = items;
            return json::str(await(_lector->post(QString::fromLatin1(ruta), cuerpo)).data.at("id"));
        };
        _ventaId = crear("/ventas", {{"forma_pago", "efectivo"}, {"cliente_id", _clienteId.toStdString()}});
        _presupuestoId = crear("/presupuestos", {{"cliente_id", _clienteId.toStdString()}, {"dias_validez", 15},
                                                 {"descuento_porcentaje", 0}, {"observaciones", "Entrega en el local."}});
        _remitoId = crear("/remitos", {{"cliente_id", _clienteId.toStdString()}});
        _compraId = crear("/compras", {{"proveedor_id", _proveedorId.toStdString()}, {"forma_pago", "efectivo"}});

        _container.overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(std::make_shared<MemoryProtectedStore>()));
        _container.overrideWithValue(appDocumentsDirectoryProvider, std::make_shared<QString>(_documentos.path()));
        const auto arranque = await(Arranque::arrancar(_container));
        QVERIFY2(arranque.app, qPrintable(arranque.error));
        _app.reset(arranque.app);
        _app->resize(1280, 800);
        _app->show();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginScreen*>(nav()->top()), 10000);
        QTest::keyClicks(nav()->top()->findChild<AppTextField*>(u"loginEmail"_s)->lineEdit(), u"admin@demo.ordavio"_s);
        auto* password = nav()->top()->findChild<AppTextField*>(u"loginPassword"_s)->lineEdit();
        QTest::keyClicks(password, u"demo-admin"_s);
        QTest::keyClick(password, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<HomeScreen*>(nav()->top()), 15000);
    }

    void cleanupTestCase()
    {
        _app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The first pull brings the texts into the local store; the server's refusal of the next one
    // is shown by the indicator, in its tooltip.
    void inicioYSincronizacion()
    {
        QTRY_VERIFY_WITH_TIMEOUT(revisar(_app.get(), _fallas, u"inicio"_s, true) > 0, 15000);
        auto sync = _container.read(syncControllerProvider);
        QTRY_VERIFY_WITH_TIMEOUT(sync->state().estado == SyncEstado::sincronizado, 20000);
        // A run already under way fails the same way.
        sync->sincronizar();
        QTRY_COMPARE_WITH_TIMEOUT(sync->state().estado, SyncEstado::error, 20000);
        auto* indicador = _app->findChild<QWidget*>(u"syncStatusIndicator"_s);
        QVERIFY(indicador);
        QVERIFY(indicador->toolTip().contains(kHostil));
        _app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_app.get()));
        indicador->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(revisar(_app.get(), _fallas, u"indicador de sincronización"_s, true) > 0);
        indicador->clearFocus();
        QVERIFY2(_fallas.isEmpty(), qPrintable(_fallas.join(u'\n')));
    }

    void secciones()
    {
        const UserModel* user = usuarioDe(_container.read(authControllerProvider)->state());
        QVERIFY(user);
        // The counter and the register show no record of the business until they are used; the
        // delivery notes' rows are numbers, dates and amounts; the demo shop has no credit note.
        const QList<AppSection> sinTextos{AppSection::nuevaVenta, AppSection::caja, AppSection::remitos, AppSection::notasCredito};
        for (const AppSectionEntry& seccion : buildAppSections(user))
            if (seccion.visible)
                visitar(seccion.builder(_container), appSectionKey(seccion.section), nullptr, !sinTextos.contains(seccion.section));
        QVERIFY2(_fallas.isEmpty(), qPrintable(_fallas.join(u'\n')));
    }

    // The pages of an article, a customer, a supplier and each document, the forms and the
    // dialogs they open.
    void detallesFormulariosYDialogos()
    {
        const Json articulo = leer(u"/articulos/art-1"_s);
        const Json cliente = leer(u"/clientes/"_s + _clienteId);
        const Json proveedor = leer(u"/proveedores/"_s + _proveedorId);
        visitar(new ArticuloDetailScreen(_container, u"art-1"_s), u"detalle de artículo"_s, "articuloAjustarStock");
        visitar(new ArticuloFormScreen(_container, ArticuloModel::fromJson(articulo)), u"formulario de artículo"_s);
        visitar(new ClienteDetailScreen(_container, _clienteId), u"detalle de cliente"_s, "clienteRegistrarPago");
        visitar(new ClienteFormScreen(_container, ClienteModel::fromJson(cliente)), u"formulario de cliente"_s);
        visitar(new ProveedorDetailScreen(_container, _proveedorId), u"detalle de proveedor"_s, "proveedorRegistrarPago");
        visitar(new ProveedorFormScreen(_container, ProveedorModel::fromJson(proveedor)), u"formulario de proveedor"_s);
        visitar(new VentaDetailScreen(_container, _ventaId), u"detalle de venta"_s);
        visitar(new PresupuestoDetailScreen(_container, _presupuestoId), u"detalle de presupuesto"_s);
        visitar(new RemitoDetailScreen(_container, _remitoId), u"detalle de remito"_s);
        visitar(new CompraDetailScreen(_container, _compraId), u"detalle de compra"_s);
        QVERIFY2(_fallas.isEmpty(), qPrintable(_fallas.join(u'\n')));
    }
};

QTEST_MAIN(TestE2eTextosHostiles)
#include "tst_e2e_textos_hostiles.moc"
