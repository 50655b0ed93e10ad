// The supplier screens in the main window over the fake API: the list with its search that lives
// for the run, the detail with its current account, payments and purchases, the form (body,
// required name, the server's reasons under the inputs) and what "modificar_proveedores" allows.
#include "compras/compras_datos.h"
#include "ventas/ventas_pantalla.h"

#include "controllers/proveedores_controller.h"
#include "core/theme/app_colors.h"
#include "core/widgets/lista_de_filas.h"
#include "core/widgets/primary_button.h"
#include "screens/clientes/widgets/movimiento_cta_cte_item.h"
#include "screens/clientes/widgets/pago_cta_cte_dialog.h"
#include "screens/compras/compra_detail_screen.h"
#include "screens/proveedores/proveedor_detail_screen.h"
#include "screens/proveedores/proveedor_form_screen.h"
#include "screens/proveedores/proveedores_list_screen.h"
#include "screens/proveedores/widgets/proveedor_list_item.h"
#include "screens/ventas/widgets/forma_pago_selector.h"
#include "support/captura.h"

#include <QCheckBox>

namespace {
// Drives the supplier screens through a main window and checks both what they show and what they
// send. A test sets the fake server's answers, pushes a screen, acts on its widgets by object name
// and waits with the QTRY macros, because answers arrive through the event loop. Setting a route
// again replaces its answer, so the server's state is changed just before the action that should
// read it. Request counts then tell which data was read again and which was kept. Amounts travel
// in cents: 5000 is shown as $50.00.
const QStringList kModifica{u"modificar_proveedores"_s};

// Window fixture for supplier "p1". It starts with the permission to modify, so a test about
// missing permissions has to pass its own list.
struct Proveedores : VentasPantalla {
    explicit Proveedores(const QStringList& permisos = kModifica, QSize tamano = {1280, 800}) : VentasPantalla(permisos, tamano) {}

    // Sets the three separate reads behind the detail. Call it before the screen is pushed; a test
    // may then replace one route to make just that block differ.
    void servir(const Json& proveedor, const Json& cuenta, const Json& compras = Json::array())
    {
        s.server.on("GET", u"/proveedores/p1"_s, FakeAnswer::json(proveedor));
        s.server.on("GET", u"/proveedores/p1/cuenta-corriente"_s, FakeAnswer::json(cuenta));
        s.server.on("GET", u"/proveedores/p1/compras"_s, FakeAnswer::json(paginaDe(compras)));
    }
    // Waits for the name and the balance because they come from different requests. The purchases
    // are a third request and may still be pending on return, so tests that need them wait again.
    void abrirDetalle()
    {
        push(new ProveedorDetailScreen(s.container, u"p1"_s));
        QTRY_VERIFY(visible("proveedorNombre") && visible("proveedorSaldo"));
    }
    ListaDeFilas* lista() const { return hijo<ListaDeFilas>("proveedoresLista"); }
    PagoCtaCteDialog* pago() const { return dialogo<PagoCtaCteDialog>(); }
    // The payment dialog opened from the detail, filled and confirmed.
    void pagar(const QString& monto)
    {
        hijo<QPushButton>("proveedorRegistrarPago")->click();
        PagoCtaCteDialog* d = nullptr;
        // The dialog is looked up until it appears. If it never does, the macro returns from this
        // helper, so the null pointer isn't used below.
        QTRY_VERIFY((d = pago()));
        d->findChild<AppTextField*>(u"pagoMonto"_s)->lineEdit()->setText(monto);
        d->findChild<QPushButton*>(u"registrarButton"_s)->click();
    }
    // Object names are "proveedor_" plus the key of the field, so "cuit" finds "proveedor_cuit".
    // The temporary string lives until the full expression ends, which keeps its c_str() valid
    // during the lookup.
    AppTextField* campo(const char* clave) const { return hijo<AppTextField>((std::string("proveedor_") + clave).c_str()); }
    void escribir(const char* clave, const QString& texto) const { campo(clave)->lineEdit()->setText(texto); }
    void guardar() { hijo<PrimaryButton>("proveedorGuardar")->click(); }
    // Saves one image per window size, named like "proveedores_lista_800x700", and then returns to
    // the default size so that later steps run on the usual layout.
    void capturar(const QString& nombre)
    {
        for (QSize tamano : {QSize(1280, 800), QSize(800, 700)}) {
            app->resize(tamano);
            // Lets the resize and its layout events run before the window is grabbed.
            QCoreApplication::processEvents();
            QVERIFY(guardarCaptura(app.get(), u"%1_%2x%3"_s.arg(nombre).arg(tamano.width()).arg(tamano.height())));
        }
        app->resize(1280, 800);
    }
};
} // namespace

// Qt Test runs the private slots in order of declaration, and a slot ending in "_data" supplies
// the rows of the slot it is named after. Tests that need a window build their own fixture, so
// server answers, request counts and the stored search don't carry over.
class TstProveedoresPantallas : public QObject {
    Q_OBJECT

private slots:
    // The base supplier has both a CUIT and a phone. A row's changes set fields to null, and the
    // subtitle then drops that part together with the separator.
    void filaDeLaLista_data()
    {
        QTest::addColumn<Json>("cambios");
        QTest::addColumn<QString>("subtitulo");
        QTest::newRow("cuit y teléfono") << Json::object() << u"30-70111222-4 · 11 4777-1000"_s;
        QTest::newRow("solo teléfono") << Json{{"cuit", nullptr}} << u"11 4777-1000"_s;
        QTest::newRow("ninguno") << Json{{"cuit", nullptr}, {"telefono", nullptr}} << QString();
    }
    void filaDeLaLista()
    {
        QFETCH(Json, cambios);
        QFETCH(QString, subtitulo);
        QCOMPARE(ProveedorListItem::subtitulo(ProveedorModel::fromJson(proveedorJson("p1", "Sur", cambios))), subtitulo);
    }

    // Every keystroke asks the server; the search outlives the screen while its box starts empty.
    void listaYBusqueda()
    {
        // Expected traffic is three list requests: the first load, then "z" and "zz". Coming back
        // to the screen adds none.
        Proveedores f;
        f.s.server.on("GET", u"/proveedores"_s,
                      FakeAnswer::json(paginaDe(Json::array({proveedorJson("p1", "Distribuidora del Sur"),
                                                             proveedorJson("p2", "Lácteos La Pradera", {{"cuit", nullptr}}),
                                                             proveedorJson("p3", "Mayorista El Puerto", {{"activo", false}})}))));
        f.push(new ProveedoresListScreen(f.s.container));
        QTRY_COMPARE(f.lista()->model()->rowCount(), 3);
        QVERIFY(f.visible("nuevoProveedorButton"));
        f.capturar(u"proveedores_lista"_s);
        // Replaced before typing, so both searches find nothing and the empty message can only
        // come from them.
        f.s.server.on("GET", u"/proveedores"_s, FakeAnswer::json(paginaDe(Json::array())));
        QTest::keyClicks(f.hijo<QLineEdit>("proveedoresBuscar"), u"zz"_s);
        QTRY_VERIFY(f.visible("proveedoresVacio"));
        QCOMPARE(f.texto("proveedoresVacio"), u"No se encontraron proveedores"_s);
        const auto pedidos = f.s.server.requestsTo("GET", u"/proveedores"_s);
        QCOMPARE(pedidos.size(), 3);
        // Index 0 is the first load, so the two keystrokes are at 1 and 2.
        QCOMPARE(pedidos.at(1).query.queryItemValue(u"search"_s), u"z"_s);
        QCOMPARE(pedidos.at(2).query.queryItemValue(u"search"_s), u"zz"_s);

        // Popping removes the screen but not the state in the container. The new screen shows the
        // empty result of "zz" at once, without a fourth request, although its search box has no
        // text.
        f.nav()->pop();
        f.push(new ProveedoresListScreen(f.s.container));
        QTRY_VERIFY(f.visible("proveedoresVacio"));
        QCOMPARE(f.hijo<QLineEdit>("proveedoresBuscar")->text(), QString());
        QCOMPARE(f.s.server.count("GET", u"/proveedores"_s), 3);
    }

    void listaConError()
    {
        Proveedores f;
        // The row has only an id and can't be read as a supplier. The error view therefore comes
        // from reading the answer, with no error status from the server.
        f.s.server.on("GET", u"/proveedores"_s, FakeAnswer::json(paginaDe(Json::array({Json{{"id", "p1"}}}))));
        f.push(new ProveedoresListScreen(f.s.container));
        QTRY_VERIFY(f.visible("vistaError"));
        QVERIFY(f.texto("vistaError").startsWith(u"Error: "_s));
    }

    void abreElDetalle()
    {
        Proveedores f;
        f.s.server.on("GET", u"/proveedores"_s, FakeAnswer::json(paginaDe(Json::array({proveedorJson("p1", "Distribuidora del Sur")}))));
        // The detail starts loading as soon as the row is clicked, so its answers have to be in
        // place beforehand.
        f.servir(proveedorJson("p1", "Distribuidora del Sur"), cuentaProveedorJson(0));
        f.push(new ProveedoresListScreen(f.s.container));
        QTRY_COMPARE(f.lista()->model()->rowCount(), 1);
        f.clickFila(f.lista(), 0);
        QTRY_VERIFY(qobject_cast<ProveedorDetailScreen*>(f.arriba()));
    }

    // The rows sit around the colour boundary: from one cent owed the balance is amber, while zero
    // or a balance in the shop's favour is green. The minus sign goes after the currency sign, so
    // -1250 reads "$-12.50".
    void saldo_data()
    {
        QTest::addColumn<qint64>("saldo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<uint>("color");
        QTest::newRow("cero") << qint64(0) << u"Saldo: $0.00"_s << uint(AppColors::green);
        QTest::newRow("un centavo") << qint64(1) << u"Saldo: $0.01"_s << uint(AppColors::amber);
        QTest::newRow("a favor") << qint64(-1250) << u"Saldo: $-12.50"_s << uint(AppColors::green);
    }
    void saldo()
    {
        QFETCH(qint64, saldo);
        QFETCH(QString, texto);
        QFETCH(uint, color);
        Proveedores f;
        f.servir(proveedorJson("p1", "Sur"), cuentaProveedorJson(saldo));
        f.abrirDetalle();
        QCOMPARE(f.texto("proveedorSaldo"), texto);
        QCOMPARE(uint(ProveedorDetailScreen::colorDeSaldo(saldo)), color);
        // The function's result alone doesn't prove the label uses it, so the style sheet is
        // searched too. QColor::name() gives "#rrggbb" without alpha, the form expected in the
        // style.
        QVERIFY(f.hijo<QLabel>("proveedorSaldo")->styleSheet().contains(QColor::fromRgba(color).name()));
        QVERIFY(f.visible("proveedorSinMovimientos"));
    }

    void detalle()
    {
        Proveedores f;
        // The figures agree with each other: a purchase of 5850000 less a payment of 1000000
        // leaves 4850000. The cancelled purchase is listed as well, hence two rows below.
        f.servir(proveedorJson("p1", "Distribuidora del Sur", {{"activo", false}, {"email", "ventas@sur.test"}}),
                 cuentaProveedorJson(4850000, {movimientoJson("m2", "pago", -1000000), movimientoJson("m1", "compra", 5850000, "Fact. 1234")}),
                 Json::array({compraJson("com-1"), compraJson("com-2", {{"estado", "anulada"}, {"forma_pago", "efectivo"}})}));
        // Needed by the click on the first purchase at the end, which opens that purchase's own
        // screen.
        f.s.server.on("GET", u"/compras/com-1"_s, FakeAnswer::json(compraJson("com-1")));
        f.abrirDetalle();
        QCOMPARE(f.texto("proveedorNombre"), u"Distribuidora del Sur"_s);
        QVERIFY(f.visible("proveedorInactivo"));
        // One line per field that has a value; this supplier has no address, so no line for it
        // appears.
        QCOMPARE(f.texto("proveedorDatos"), u"CUIT: 30-70111222-4\nContacto: Marta Ríos\nTeléfono: 11 4777-1000\nEmail: ventas@sur.test"_s);
        QTRY_COMPARE(f.arriba()->findChildren<MovimientoCtaCteItem*>().size(), 2);
        // The movement item belongs to the customer screens and is reused here; it titles a
        // movement of type "compra" as "Ajuste".
        QCOMPARE(MovimientoCtaCteItem::titulo(CuentaCorrienteMovimientoModel::fromJson(movimientoJson("m1", "compra", 1))),
                 u"Ajuste"_s);
        QVERIFY(!f.visible("proveedorSinMovimientos"));
        auto* compras = f.hijo<ListaDeFilas>("proveedorCompras");
        // The list is filled by its own request, so its visibility is awaited before counting
        // rows.
        QTRY_VERIFY(compras->isVisibleTo(f.app.get()));
        QCOMPARE(compras->model()->rowCount(), 2);
        f.capturar(u"proveedor_detalle"_s);
        f.clickFila(compras, 0);
        QTRY_VERIFY(qobject_cast<CompraDetailScreen*>(f.arriba()));
    }

    // Account and purchases fail separately: a balance that isn't a number breaks one, a purchase
    // with a null total the other. Each shows its own message while the supplier's name stays on
    // screen.
    void bloquesQueFallan()
    {
        Proveedores f;
        f.servir(proveedorJson("p1", "Sur", {{"cuit", nullptr}, {"contacto", nullptr}, {"telefono", nullptr}}), Json{{"saldo", "x"}});
        f.s.server.on("GET", u"/proveedores/p1/compras"_s, FakeAnswer::json(paginaDe(Json::array({compraJson("c", {{"total", nullptr}})}))));
        // Pushed directly, since abrirDetalle() waits for a balance that this account answer can't
        // give.
        f.push(new ProveedorDetailScreen(f.s.container, u"p1"_s));
        QTRY_VERIFY(f.visible("proveedorCuentaError"));
        QVERIFY(f.texto("proveedorCuentaError").startsWith(u"Error al cargar cuenta corriente: "_s));
        QTRY_VERIFY(f.visible("proveedorComprasError"));
        QVERIFY(f.texto("proveedorComprasError").startsWith(u"Error al cargar compras: "_s));
        QVERIFY(f.visible("proveedorNombre"));
        QVERIFY(!f.visible("proveedorInactivo"));
        // With every contact field empty, the whole data block is hidden.
        QVERIFY(!f.visible("proveedorDatos"));
    }

    // The second row holds an unrelated permission, which shows that the screens look for the
    // specific one. Without it the list, the detail and the purchases can still be read; only
    // creating, editing and paying disappear.
    void permisos_data()
    {
        QTest::addColumn<QStringList>("permisos");
        QTest::addColumn<bool>("puede");
        QTest::newRow("con permiso") << kModifica << true;
        QTest::newRow("sin permiso") << QStringList{u"ingresar_compras"_s} << false;
    }
    void permisos()
    {
        QFETCH(QStringList, permisos);
        QFETCH(bool, puede);
        Proveedores f(permisos);
        f.s.server.on("GET", u"/proveedores"_s, FakeAnswer::json(paginaDe(Json::array())));
        f.push(new ProveedoresListScreen(f.s.container));
        QTRY_VERIFY(f.visible("proveedoresVacio"));
        QCOMPARE(f.visible("nuevoProveedorButton"), puede);
        f.servir(proveedorJson("p1", "Sur"), cuentaProveedorJson(100), Json::array({compraJson("com-1")}));
        f.abrirDetalle();
        QCOMPARE(f.botonVisible("proveedorEditar"), puede);
        QCOMPARE(f.visible("proveedorRegistrarPago"), puede);
        QTRY_VERIFY(f.visible("proveedorCompras"));
    }

    // The payment goes out once; while it is sent the button is off. An answer without the new
    // balance is still a registered payment: the account is read again.
    void pago_data()
    {
        // Both answers must lead to the same end: the message, a balance of $20.00 and a second
        // read of the account.
        QTest::addColumn<Json>("respuesta");
        QTest::newRow("con saldo") << Json{{"saldo", 2000}};
        QTest::newRow("sin saldo") << Json{{"ok", true}};
    }
    void pago()
    {
        QFETCH(Json, respuesta);
        Proveedores f;
        f.servir(proveedorJson("p1", "Sur"), cuentaProveedorJson(5000, {movimientoJson("m1", "compra", 5000)}), Json::array({compraJson("com-1")}));
        f.s.server.on("POST", u"/proveedores/p1/pagos"_s, FakeAnswer::json(respuesta));
        f.abrirDetalle();
        // Waits for the purchases so that their request is already counted; a later count of 1
        // then proves the payment didn't repeat it.
        QTRY_VERIFY(f.visible("proveedorCompras"));
        f.hijo<QPushButton>("proveedorRegistrarPago")->click();
        PagoCtaCteDialog* d = nullptr;
        QTRY_VERIFY((d = f.pago()));
        d->findChild<AppTextField*>(u"pagoMonto"_s)->lineEdit()->setText(u"30"_s);
        d->findChild<FormaPagoSelector*>()->boton(u"transferencia"_s)->click();
        d->findChild<AppTextField*>(u"pagoNota"_s)->lineEdit()->setText(u" anticipo "_s);
        QVERIFY(guardarCaptura(d, u"proveedor_pago_dialog"_s));
        // The account after the payment, 5000 - 3000 = 2000, is set before confirming because the
        // screen reads it as soon as the payment is answered.
        f.s.server.on("GET", u"/proveedores/p1/cuenta-corriente"_s,
                      FakeAnswer::json(cuentaProveedorJson(2000, {movimientoJson("m2", "pago", -3000), movimientoJson("m1", "compra", 5000)})));
        // Holding the answers keeps the payment in flight, which gives the test time to look at
        // the disabled button. The server still records the request.
        f.s.server.holdAnswers(true);
        d->findChild<QPushButton*>(u"registrarButton"_s)->click();
        QTRY_COMPARE(f.s.server.count("POST", u"/proveedores/p1/pagos"_s), 1);
        auto* boton = f.hijo<QPushButton>("proveedorRegistrarPago");
        QVERIFY(!boton->isEnabled());
        QTest::mouseClick(boton, Qt::LeftButton);
        QCoreApplication::processEvents();
        // No dialog may exist here: the first one has closed and the click on the disabled button
        // opened none.
        QVERIFY(!f.pago());
        const Json cuerpo = f.s.server.requestsTo("POST", u"/proveedores/p1/pagos"_s).at(0).json();
        // The typed "30" is sent as 3000 cents, and the note loses its surrounding spaces.
        QCOMPARE(cuerpo.at("monto").get<qint64>(), 3000);
        QCOMPARE(json::str(cuerpo.at("forma_pago")), u"transferencia"_s);
        QCOMPARE(json::str(cuerpo.at("nota")), u"anticipo"_s);
        // Holding is switched off before releasing, so the account read that follows the payment
        // is answered normally.
        f.s.server.holdAnswers(false);
        f.s.server.releaseAnswers();
        QTRY_COMPARE(f.snack(), u"Pago registrado"_s);
        QTRY_COMPARE(f.texto("proveedorSaldo"), u"Saldo: $20.00"_s);
        QTRY_COMPARE(f.arriba()->findChildren<MovimientoCtaCteItem*>().size(), 2);
        QVERIFY(boton->isEnabled());
        QCOMPARE(f.s.server.count("POST", u"/proveedores/p1/pagos"_s), 1);
        // Only the account is read again.
        QCOMPARE(f.s.server.count("GET", u"/proveedores/p1"_s), 1);
        QCOMPARE(f.s.server.count("GET", u"/proveedores/p1/compras"_s), 1);
        QCOMPARE(f.s.server.count("GET", u"/proveedores/p1/cuenta-corriente"_s), 2);
    }

    // Two refusals at different places: with a balance of 0 the dialog itself rejects the amount
    // and stays open; with 5000 owed, 1000 passes the dialog and the server turns it down.
    void pagoRechazadoOSinSaldo()
    {
        Proveedores f;
        f.servir(proveedorJson("p1", "Sur"), cuentaProveedorJson(0));
        f.s.server.on("POST", u"/proveedores/p1/pagos"_s, FakeAnswer::json(422, {{"message", "El pago supera el saldo adeudado."}}));
        f.abrirDetalle();
        // Nothing owed: the dialog takes no amount.
        f.pagar(u"1"_s);
        QCOMPARE(f.pago()->error(), u"El monto no puede superar el saldo adeudado."_s);
        f.pago()->reject();
        // The old dialog must be gone before the next payment, or pagar() could find it instead of
        // the new one.
        QTRY_VERIFY(!f.pago());
        f.s.server.on("GET", u"/proveedores/p1/cuenta-corriente"_s, FakeAnswer::json(cuentaProveedorJson(5000)));
        // Invalidating the provider makes the open detail read the account again, so the new
        // balance arrives without leaving the screen.
        f.s.container.invalidate(proveedorCuentaCorrienteProvider(u"p1"_s));
        QTRY_COMPARE(f.texto("proveedorSaldo"), u"Saldo: $50.00"_s);
        f.pagar(u"10"_s);
        QTRY_COMPARE(f.snack(), u"No se pudo registrar: El pago supera el saldo adeudado."_s);
        // The two reads are the first load and the invalidation; a rejected payment doesn't cause
        // another.
        QCOMPARE(f.s.server.count("GET", u"/proveedores/p1/cuenta-corriente"_s), 2);
    }

    // A new supplier is created with the trimmed name alone; a blank name sends nothing.
    void nuevo()
    {
        Proveedores f;
        f.s.server.on("GET", u"/proveedores"_s, FakeAnswer::json(paginaDe(Json::array())));
        f.push(new ProveedoresListScreen(f.s.container));
        QTRY_VERIFY(f.visible("proveedoresVacio"));
        f.hijo<QPushButton>("nuevoProveedorButton")->click();
        QTRY_VERIFY(qobject_cast<ProveedorFormScreen*>(f.arriba()));
        // The active checkbox belongs to editing only, so the lookup finds nothing in a new form.
        QVERIFY(!f.hijo<QCheckBox>("proveedor_activo"));
        f.escribir("nombre", u"   "_s);
        f.guardar();
        QTRY_COMPARE(f.snack(), u"El nombre es obligatorio"_s);
        QCOMPARE(f.s.server.count("POST", u"/proveedores"_s), 0);
        f.capturar(u"proveedor_form_nuevo"_s);

        f.escribir("nombre", u"  Sur  "_s);
        f.escribir("cuit", u"  "_s);
        f.s.server.on("POST", u"/proveedores"_s, FakeAnswer::json(201, proveedorJson("p9", "Sur")));
        // The list is read again after the creation, so its next answer must already contain the
        // new supplier.
        f.s.server.on("GET", u"/proveedores"_s, FakeAnswer::json(paginaDe(Json::array({proveedorJson("p9", "Sur")}))));
        f.s.server.holdAnswers(true);
        f.guardar();
        QTRY_COMPARE(f.s.server.count("POST", u"/proveedores"_s), 1);
        QVERIFY(f.hijo<PrimaryButton>("proveedorGuardar")->busy());
        // A second save while the first is in flight must send nothing; the count of 1 below
        // checks it once the answers are released.
        f.guardar();
        QCoreApplication::processEvents();
        f.s.server.holdAnswers(false);
        f.s.server.releaseAnswers();
        QTRY_VERIFY(qobject_cast<ProveedoresListScreen*>(f.arriba()));
        // The exact text shows that the blank CUIT and the untouched fields are left out, not sent
        // as null or empty strings.
        QCOMPARE(json::dump(f.s.server.requestsTo("POST", u"/proveedores"_s).at(0).json()), QByteArray(R"({"nombre":"Sur"})"));
        QCOMPARE(f.s.server.count("POST", u"/proveedores"_s), 1);
        QTRY_COMPARE(f.lista()->model()->rowCount(), 1);
    }

    // Editing sends every kept field and "activo"; the detail shows the new data, its account and
    // purchases stay as they were read.
    void editar()
    {
        Proveedores f;
        f.servir(proveedorJson("p1", "Sur", {{"email", "a@sur.test"}}), cuentaProveedorJson(0));
        f.abrirDetalle();
        f.boton("proveedorEditar")->click();
        QTRY_VERIFY(qobject_cast<ProveedorFormScreen*>(f.arriba()));
        QCOMPARE(f.campo("nombre")->text(), u"Sur"_s);
        QCOMPARE(f.campo("email")->text(), u"a@sur.test"_s);
        QVERIFY(f.hijo<QCheckBox>("proveedor_activo")->isChecked());
        f.capturar(u"proveedor_form_editar"_s);
        // Emptying a field removes its key from the body: "email" is missing from the expected
        // PUT.
        f.escribir("email", QString());
        f.escribir("direccion", u" Av. Siempre Viva 742 "_s);
        f.hijo<QCheckBox>("proveedor_activo")->setChecked(false);
        const Json editado = proveedorJson("p1", "Sur", {{"activo", false}, {"direccion", "Av. Siempre Viva 742"}});
        f.s.server.on("PUT", u"/proveedores/p1"_s, FakeAnswer::json(editado));
        // The edited supplier answers both the PUT and the later GET, so the detail can't fall
        // back to the old data.
        f.s.server.on("GET", u"/proveedores/p1"_s, FakeAnswer::json(editado));
        f.guardar();
        QTRY_VERIFY(qobject_cast<ProveedorDetailScreen*>(f.arriba()));
        // Compared as text, so the order of the keys counts as well as their values. The address
        // arrives trimmed.
        QCOMPARE(json::dump(f.s.server.requestsTo("PUT", u"/proveedores/p1"_s).at(0).json()),
                 QByteArray(R"({"nombre":"Sur","cuit":"30-70111222-4","contacto":"Marta Ríos","direccion":"Av. Siempre Viva 742","telefono":"11 4777-1000","activo":false})"));
        QTRY_VERIFY(f.visible("proveedorInactivo"));
        QVERIFY(f.texto("proveedorDatos").contains(u"Dirección: Av. Siempre Viva 742"_s));
        QCOMPARE(f.s.server.count("GET", u"/proveedores/p1/cuenta-corriente"_s), 1);
        QCOMPARE(f.s.server.count("GET", u"/proveedores/p1/compras"_s), 1);
    }

    // The server's reasons go under their inputs and the form keeps what was typed.
    void erroresDelServidor()
    {
        Proveedores f;
        // Pushed without a supplier, the form creates one, so saving goes to POST.
        f.push(new ProveedorFormScreen(f.s.container));
        QTRY_VERIFY(f.campo("nombre"));
        f.escribir("nombre", u"Sur"_s);
        f.escribir("email", u"sin arroba"_s);
        f.escribir("cuit", u"123"_s);
        f.s.server.on("POST", u"/proveedores"_s,
                      FakeAnswer::json(422, {{"message", "Revisá los datos."},
                                             {"errors", {{"email", {"El email no es válido."}}, {"cuit", {"El CUIT no es válido.", "Otro"}}}}}));
        f.guardar();
        QTRY_COMPARE(f.snack(), u"Error al guardar: Revisá los datos."_s);
        QCOMPARE(f.campo("email")->errorText(), u"El email no es válido."_s);
        // The server gives two reasons for the CUIT; only the first is shown under the input.
        QCOMPARE(f.campo("cuit")->errorText(), u"El CUIT no es válido."_s);
        QCOMPARE(f.campo("nombre")->errorText(), QString());
        QCOMPARE(f.campo("email")->text(), u"sin arroba"_s);
        QVERIFY(qobject_cast<ProveedorFormScreen*>(f.arriba()));
        f.capturar(u"proveedor_form_errores"_s);
        // The next attempt starts clean.
        f.s.server.on("POST", u"/proveedores"_s, FakeAnswer::json(422, {{"message", "Ya existe."}, {"errors", {{"nombre", {"Ya existe."}}}}}));
        f.guardar();
        QTRY_COMPARE(f.campo("nombre")->errorText(), u"Ya existe."_s);
        // Checked after the second answer has arrived. The email text hasn't changed, so its old
        // message went away because of the new attempt, not because of an edit.
        QCOMPARE(f.campo("email")->errorText(), QString());
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstProveedoresPantallas)
#include "tst_proveedores_pantallas.moc"
