// The article form and detail requests against the stand-in API process: created articles with
// their opening stock, the form's rules as 422 field errors, and stock adjustments with their
// movements.
#include "support/await.h"
#include "support/dev_api_proceso.h"

#include "support/memory_protected_store.h"

#include "app/main_app.h"
#include "app/navigator.h"
#include "app/snack_bar.h"
#include "controllers/auth_controller.h"
#include "core/network/api_endpoints.h"
#include "core/network/validation_errors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/primary_button.h"
#include "providers/auth_providers.h"
#include "providers/core_providers.h"
#include "providers/offline_providers.h"
#include "screens/articulos/articulo_detail_screen.h"
#include "screens/articulos/articulo_form_screen.h"
#include "screens/articulos/widgets/ajustar_stock_dialog.h"
#include "services/articulos_repository.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Members are destroyed in reverse order, so the repository and the client go first, then the
// directory with the database, and the process they talk to goes last. Keep that order when adding
// members.
struct Api {
    DevApiProceso proceso;
    QTemporaryDir dir;
    std::shared_ptr<ApiClient> client;
    std::unique_ptr<ArticulosRepository> repo;

    // Returns an empty string on success and otherwise the reason, which the tests pass to QSKIP:
    // a machine that cannot start the process skips them instead of failing.
    QString iniciar()
    {
        if (const QString fallo = proceso.iniciar(); !fallo.isEmpty())
            return fallo;
        client = proceso.cliente();
        // The repository shares this client, so signing in here covers the requests made through
        // it as well.
        DevApiProceso::ingresar(*client);
        repo = std::make_unique<ArticulosRepository>(std::make_shared<ArticulosApiService>(client),
                                                     std::make_shared<AppDatabase>(dir.path()));
        return {};
    }
    // The field and message of the 422 that `tarea` fails with; empty when it did not.
    template <class T>
    QString campoRechazado(QCoro::Task<T> tarea)
    {
        // settle() runs the task to its end and keeps the failure as a value, so a rejection can
        // be examined without a try block.
        const auto s = settle(std::move(tarea));
        const auto e = s.template failure<RequestError>();
        // Success, another kind of failure and another status all give an empty string, which
        // never matches the field name a caller expects.
        if (!e || e->statusCode() != 422)
            return {};
        const auto errores = ValidationErrors::fromRequestError(*e);
        // Takes the name of the first rejected field, so each caller should send a body that
        // breaks a single rule.
        return errores.errors.isEmpty() ? QString() : errores.errors.first().first;
    }
};

// The promotion keys are present as null, which clears them on an update. The barcode, brand and
// opening stock are left out, and an update keeps what is left out; callers add those keys when
// they need them.
Json formulario(const char* descripcion, qint64 venta)
{
    return Json{{"descripcion", descripcion}, {"precio_costo", 100}, {"precio_venta", venta}, {"precio_promocional", nullptr},
                {"promocion_desde", nullptr},  {"promocion_hasta", nullptr}, {"stock_minimo", nullptr},  {"alicuota_iva", 21.0}};
}
} // namespace

class TstArticulosDevApi : public QObject {
    Q_OBJECT

private slots:
    void crearEditarYAjustar()
    {
        Api api;
        if (const QString fallo = api.iniciar(); !fallo.isEmpty())
            QSKIP(qPrintable(fallo));

        // Created with opening stock and a promotion that runs through today.
        Json nuevo = formulario("Mate de calabaza", 800000);
        nuevo["codigo_barras"] = "7791112223334";
        nuevo["precio_promocional"] = 700000;
        // The promotion starts and ends today, so it is in force only if both end dates are
        // inclusive.
        nuevo["promocion_desde"] = QDate::currentDate().toString(Qt::ISODate).toStdString();
        nuevo["promocion_hasta"] = QDate::currentDate().toString(Qt::ISODate).toStdString();
        nuevo["stock_inicial"] = 12;
        const ArticuloModel creado = await(api.repo->crear(nuevo));
        QCOMPARE(creado.stockActual, 12);
        QVERIFY(creado.promocionVigente);
        // The price in force is the promotional 700000 and not the sale price of 800000.
        QCOMPARE(creado.precioVigente, 700000);
        auto movimientos = await(api.repo->movimientos(creado.id));
        // The opening stock is recorded as a movement of its own, so the history already explains
        // the 12 units.
        QCOMPARE(movimientos.size(), 1);
        QCOMPARE(movimientos[0].cantidad, 12);

        // The edit keeps what it does not send and turns the promotion off.
        Json cambio = formulario("Mate de calabaza grande", 900000);
        cambio["marca"] = "Artesanal";
        // `cambio` says nothing of the barcode, which must survive, and carries a null promotional
        // price, which must end the promotion and bring the price in force back to the sale price.
        const ArticuloModel editado = await(api.repo->actualizar(creado.id, cambio));
        QCOMPARE(editado.descripcion, u"Mate de calabaza grande"_s);
        QCOMPARE(editado.codigoBarras, u"7791112223334"_s);
        QVERIFY(!editado.precioPromocional && !editado.promocionVigente);
        QCOMPARE(editado.precioVigente, 900000);

        // Out, then in: the stock and the history follow, newest first.
        await(api.repo->ajustarStock(creado.id, -5, u"Rotura"_s));
        await(api.repo->ajustarStock(creado.id, 2, u"Devolución"_s));
        // 12 - 5 + 2 = 9. The history then holds three movements, counting the one from the
        // opening stock.
        QCOMPARE(await(api.repo->ver(creado.id)).stockActual, 9);
        movimientos = await(api.repo->movimientos(creado.id));
        QCOMPARE(movimientos.size(), 3);
        QCOMPARE(movimientos[0].cantidad, 2);
        QCOMPARE(movimientos[0].nota, u"Devolución"_s);
        QCOMPARE(movimientos[1].cantidad, -5);
        // Each movement names who made it.
        QCOMPARE(movimientos[0].usuarioNombre, std::optional<QString>(u"Ana Administradora"_s));
    }

    void reglasDelFormulario()
    {
        Api api;
        if (const QString fallo = api.iniciar(); !fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        // A description made of spaces counts as empty.
        Json sinDescripcion = formulario("  ", 100);
        QCOMPARE(api.campoRechazado(api.repo->crear(sinDescripcion)), u"descripcion"_s);
        Json promoCara = formulario("Pan", 100);
        // Equal to the sale price of 100: a promotional price has to be lower, not just no higher.
        promoCara["precio_promocional"] = 100;
        QCOMPARE(api.campoRechazado(api.repo->crear(promoCara)), u"precio_promocional"_s);
        // The barcode of another article of the demo shop.
        const auto demo = await(api.repo->listar(std::nullopt)).data;
        // The checks below rely on the demo shop having at least two articles and on the first of
        // them having a barcode.
        const ArticuloModel primero = demo.value(0), segundo = demo.value(1);
        Json repetido = formulario("Pan", 100);
        repetido["codigo_barras"] = primero.codigoBarras.value_or(QString()).toStdString();
        QCOMPARE(api.campoRechazado(api.repo->crear(repetido)), u"codigo_barras"_s);
        // The rule holds when updating another article too. The same request is repeated further
        // down, once the code is free, and must then succeed.
        QCOMPARE(api.campoRechazado(api.repo->actualizar(segundo.id, repetido)), u"codigo_barras"_s);
        // Its own code is no conflict.
        QCOMPARE(await(api.repo->actualizar(primero.id, repetido)).descripcion, u"Pan"_s);
        // A code moves with its article: the old one is free again, the new one taken and found.
        Json otroCodigo = formulario("Pan", 100);
        otroCodigo["codigo_barras"] = "7799990000001";
        await(api.repo->actualizar(primero.id, otroCodigo));
        QCOMPARE(await(api.repo->actualizar(segundo.id, repetido)).codigoBarras, primero.codigoBarras);
        QCOMPARE(api.campoRechazado(api.repo->crear(otroCodigo)), u"codigo_barras"_s);
        // Asked directly of the client, since this checks the search by code: it must find the
        // first article under its new barcode.
        const Json hallado = await(api.client->get(ApiEndpoints::articuloBuscarCodigo(u"7799990000001"_s))).data;
        QCOMPARE(json::str(hallado.at("articulo").at("id")), primero.id);

        // The server applies the same rules as the dialog, no zero quantity and no blank reason,
        // and reports the reason under `nota`.
        QCOMPARE(api.campoRechazado(api.repo->ajustarStock(primero.id, 0, u"Nada"_s)), u"cantidad"_s);
        QCOMPARE(api.campoRechazado(api.repo->ajustarStock(primero.id, 3, u"  "_s)), u"nota"_s);
    }

    // The screens as a person uses them: the detail of a demo article, a stock exit through the
    // dialog, then an edit of its price through the form opened from the detail.
    void detalleAjusteYEdicion()
    {
        Api api;
        if (const QString fallo = api.iniciar(); !fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        // Read through the repository before any screen exists; a missing stock is taken as 0 for
        // the sums that follow.
        const ArticuloModel articulo = await(api.repo->listar(std::nullopt)).data.value(0);
        const qint64 stock = articulo.stockActual.value_or(0);

        AppTheme::light().apply(*qApp);
        QTemporaryDir datos;
        ProviderContainer container;
        ApiClientSettings ajustes;
        ajustes.baseUrl = api.proceso.base;
        // The screens get a client of their own on the same process, not yet signed in, so the
        // login below goes through the controller as it does in the application. The overrides
        // come before the first read, so that the providers are built on them. The store stays in
        // memory and the documents in a temporary directory.
        container.overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(ajustes));
        container.overrideWithValue(protectedStoreProvider, std::shared_ptr<ProtectedStore>(std::make_shared<MemoryProtectedStore>()));
        container.overrideWithValue(appDocumentsDirectoryProvider, std::make_shared<QString>(datos.path()));
        auto sesion = container.read(authControllerProvider);
        // The controller begins in a loading state, and the login waits until that is over.
        QVERIFY(QTest::qWaitFor([&] { return !sesion->state().isLoading; }));
        await(sesion->login(u"admin@demo.ordavio"_s, u"demo-admin"_s));

        auto app = std::make_unique<MainApp>(container);
        app->resize(1280, 800);
        auto* detalle = new ArticuloDetailScreen(container, articulo.id);
        app->navigator()->push(detalle);
        app->show();
        // Reads from whichever route is on top, so it gives an empty text while the form covers
        // the detail. That is why the price is checked only after the form has closed.
        const auto etiqueta = [&](const char* nombre) {
            auto* l = app->navigator()->top()->findChild<QLabel*>(QString::fromLatin1(nombre));
            return l ? l->text() : QString();
        };
        QTRY_COMPARE(etiqueta("articuloStock"), u"Stock actual: %1"_s.arg(stock));
        auto* lista = detalle->findChild<QListView*>(u"articuloMovimientos"_s);
        QTRY_VERIFY(lista->model()->rowCount() > 0);
        // The starting count is taken from the demo data, so the test expects one row more and not
        // a fixed number.
        const int movimientos = lista->model()->rowCount();

        QTest::mouseClick(detalle->findChild<QPushButton*>(u"articuloAjustarStock"_s), Qt::LeftButton);
        AjustarStockDialog* dialogo = nullptr;
        // The assignment inside the condition is repeated on each try, so `dialogo` ends up
        // pointing at the dialog once it is there.
        QTRY_VERIFY((dialogo = app->findChild<AjustarStockDialog*>()) && dialogo->isVisible());
        QTest::mouseClick(dialogo->findChild<QPushButton*>(u"ajusteSalida"_s), Qt::LeftButton);
        QTest::keyClicks(dialogo->findChild<AppTextField*>(u"ajusteCantidad"_s)->lineEdit(), u"2"_s);
        QTest::keyClicks(dialogo->findChild<AppTextField*>(u"ajusteMotivo"_s)->lineEdit(), u"Rotura"_s);
        // Return in the reason field confirms the dialog, a path that the other tests, which click
        // the button, do not take.
        QTest::keyClick(dialogo->findChild<AppTextField*>(u"ajusteMotivo"_s)->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(etiqueta("articuloStock"), u"Stock actual: %1"_s.arg(stock - 2));
        QTRY_COMPARE(lista->model()->rowCount(), movimientos + 1);
        // The title shows the kind of movement, "ajuste"; the typed "Rotura" is its note and does
        // not appear there.
        QCOMPARE(lista->model()->index(0, 0).data().toString(), u"-2 · ajuste"_s);
        QCOMPARE(app->snackBar()->text(), u"Stock ajustado"_s);

        QTest::mouseClick(detalle->findChild<QToolButton*>(u"articuloEditar"_s), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<ArticuloFormScreen*>(app->navigator()->top()));
        auto* venta = app->navigator()->top()->findChild<AppTextField*>(u"articulo_precio_venta"_s);
        venta->lineEdit()->clear();
        // The comma is the decimal separator: "9876,5" is stored as 987650 hundredths and shown as
        // $9876.50.
        QTest::keyClicks(venta->lineEdit(), u"9876,5"_s);
        QTest::mouseClick(app->navigator()->top()->findChild<PrimaryButton*>(u"articuloGuardar"_s), Qt::LeftButton);
        // Saving closes the form and brings back the same detail object. The cast gives both sides
        // of the comparison the same type.
        QTRY_COMPARE(app->navigator()->top(), static_cast<QWidget*>(detalle));
        QTRY_COMPARE(etiqueta("articuloVenta"), u"Precio de venta: $9876.50"_s);
        // Read again through the other client, so this checks what the server stored and not what
        // the screen remembers.
        QCOMPARE(await(api.repo->ver(articulo.id)).precioVenta, 987650);
        // The window goes first, and the deletions it left pending are carried out at once, while
        // the container and the temporary directory that the screens use still exist.
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Supplies the QApplication, which the test with screens needs even though the other two use no
// widgets.
QTEST_MAIN(TstArticulosDevApi)
#include "tst_articulos_dev_api.moc"
