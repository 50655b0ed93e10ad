// The purchase screens in the main window over the fake API: the section, the list and its rows,
// the line dialog's rules, the form (supplier search, lines added, edited and removed, totals,
// the body sent once, the server's reasons under the inputs) and the detail with its
// cancellation and who may cancel.
#include "compras/compras_datos.h"
#include "ventas/ventas_pantalla.h"

#include "core/navigation/app_section.h"
#include "core/widgets/lista_de_filas.h"
#include "core/widgets/primary_button.h"
#include "screens/compras/compra_detail_screen.h"
#include "screens/compras/compra_form_screen.h"
#include "screens/compras/compras_list_screen.h"
#include "screens/compras/widgets/compra_item_dialog.h"
#include "screens/compras/widgets/compra_list_item.h"
#include "screens/compras/widgets/proveedor_selector_field.h"
#include "screens/proveedores/proveedores_list_screen.h"
#include "screens/ventas/widgets/articulo_search_field.h"
#include "screens/ventas/widgets/forma_pago_selector.h"
#include "support/captura.h"
#include "support/teclado.h"

#include <QCheckBox>
#include <QListView>
#include <QPointer>
#include <QProxyStyle>
#include <QSignalSpy>

namespace {
// The default rights of the fixture. As quienPuedeQue shows, the first one brings the button for a
// new purchase and the second one the button that cancels a purchase, so a test that needs both
// takes this list as it is.
const QStringList kTodos{u"ingresar_compras"_s, u"ingresar_devoluciones"_s};

Json articuloJson(const char* id, const char* descripcion, qint64 costo)
{
    return Json{{"id", id}, {"descripcion", descripcion}, {"precio_costo", costo}, {"precio_venta", costo * 2}};
}
const Json kYerba = articuloJson("art-1", "Yerba mate suave 1 kg", 250);
const Json kAzucar = articuloJson("art-2", "Azúcar 1 kg", 120000);

// A style under which a single click also activates a row.
class UnClicActiva : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* ret) const override
    {
        // Only this one hint is changed; the rest go to the base style, so the view keeps its
        // usual look and behaviour.
        return hint == SH_ItemView_ActivateItemOnSingleClick ? 1 : QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// The fixture of the tests that need the main window. It adds to the base the paths that the
// purchase screens share: opening the form or the detail from the list, picking a supplier or an
// article, and reading the lines on screen. The default size is the one capturar goes back to.
struct Compras : VentasPantalla {
    explicit Compras(const QStringList& permisos = kTodos, QSize tamano = {1280, 800}) : VentasPantalla(permisos, tamano) {}

    // Can be called again in the middle of a test: the last answer given is the one the next
    // reading of the list gets. formulario and anular count on this to see the list change.
    void conLista(const Json& compras) { s.server.on("GET", u"/compras"_s, FakeAnswer::json(paginaDe(compras))); }
    // Goes through the list and its button instead of pushing the form directly, so the list lies
    // beneath and is what shows once the form closes. formulario checks exactly that.
    void abrirForm()
    {
        conLista(Json::array());
        push(new ComprasListScreen(s.container));
        QTRY_VERIFY(visible("comprasVacia"));
        hijo<QPushButton>("nuevaCompraButton")->click();
        QVERIFY(form());
    }
    // The same JSON serves as the only row of the list and as the answer for the detail. Its id
    // must be com-1, since that is the path registered here; with another id the click on the row
    // would ask for a path this helper did not set.
    void abrirDetalle(const Json& compra)
    {
        conLista(Json::array({compra}));
        s.server.on("GET", u"/compras/com-1"_s, FakeAnswer::json(compra));
        push(new ComprasListScreen(s.container));
        // The list is tested for null first because this expression is polled from the moment the
        // screen is pushed, when the view may not be there yet.
        QTRY_VERIFY(lista() && lista()->model()->rowCount() == 1);
        clickFila(lista(), 0);
        QTRY_VERIFY(qobject_cast<CompraDetailScreen*>(arriba()) && visible("compraTitulo"));
    }
    ListaDeFilas* lista() const { return hijo<ListaDeFilas>("comprasLista"); }
    CompraFormScreen* form() const { return qobject_cast<CompraFormScreen*>(arriba()); }
    // findChild ignores visibility, so this stays true until the dialog object is gone, not just
    // hidden. Waiting for it to turn false means that the next search cannot find the old dialog,
    // and also that a pointer to it must not be used afterwards.
    bool sigue(const char* dialogo) const { return app->findChild<QDialog*>(QString::fromLatin1(dialogo)) != nullptr; }

    // The supplier picked through the search dialog.
    void elegirProveedor(const char* id, const char* nombre)
    {
        // Registered before the dialog opens, so the search has its answer ready. The fake gives
        // this one supplier whatever text is typed.
        s.server.on("GET", u"/proveedores"_s, FakeAnswer::json(paginaDe(Json::array({proveedorJson(id, nombre)}))));
        QTest::mouseClick(hijo<ProveedorSelectorField>("proveedorSelectorField")->campo()->lineEdit(), Qt::LeftButton);
        ProveedorBuscadorDialog* d = nullptr;
        // The assignment is part of the polled expression: each try looks for the dialog again and
        // d keeps the one found by the try that succeeded.
        QTRY_VERIFY((d = dialogo<ProveedorBuscadorDialog>()));
        // Without the pause the search goes out as soon as the text is typed. It has to be set
        // before typing, or the keys would start the normal wait.
        d->setDebounce(std::chrono::milliseconds(0));
        QTest::keyClicks(d->findChild<QLineEdit*>(u"proveedorBuscarInput"_s), QString::fromLatin1(nombre).left(3));
        QTRY_COMPARE(d->resultados().size(), 1);
        auto* lista = d->findChild<QListView*>(u"proveedorBuscarResultados"_s);
        // Item views receive the mouse on their viewport, and visualRect gives the row in viewport
        // coordinates, so both must be used together. The row exists only after the wait for one
        // result above.
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(lista->model()->index(0, 0)).center());
        QTRY_VERIFY(!sigue("proveedorBuscadorDialog"));
    }
    // Picks the article through the search field (Enter takes the first match).
    CompraItemDialog* elegir(const Json& articulo)
    {
        s.server.on("GET", u"/articulos"_s, FakeAnswer::json(paginaDe(Json::array({articulo}))));
        auto* campo = hijo<ArticuloSearchField>("compraBuscador");
        QTest::keyClicks(campo->input(), QString::fromStdString(articulo.at("id").get<std::string>()));
        QTest::keyClick(campo->input(), Qt::Key_Return);
        // The QTRY macros leave the function with a bare return, which does not compile in one
        // that returns a value. Hence qWaitFor here, and a null result that the caller has to
        // check, as agregar does with QVERIFY.
        const bool abierto = QTest::qWaitFor([this] { return dialogo<CompraItemDialog>() != nullptr; }, 5000);
        return abierto ? dialogo<CompraItemDialog>() : nullptr;
    }
    // Static, like responder, so that dialogoDeLinea can use it on a dialog created without the
    // main window.
    static AppTextField* campo(QDialog* d, const char* nombre) { return d->findChild<AppTextField*>(QString::fromLatin1(nombre)); }
    static void responder(CompraItemDialog* d, const QString& cantidad, const QString& precio)
    {
        // setText replaces whatever the field held, so the numbers the dialog starts with do not
        // mix with the answer. Nothing is awaited here: the dialog may be accepted or may stay
        // open with its errors, and the caller checks which.
        campo(d, "cantidadField")->lineEdit()->setText(cantidad);
        campo(d, "precioField")->lineEdit()->setText(precio);
        d->findChild<QPushButton*>(u"agregarButton"_s)->click();
    }
    void agregar(const Json& articulo, const QString& cantidad, const QString& precio)
    {
        CompraItemDialog* d = elegir(articulo);
        QVERIFY(d);
        responder(d, cantidad, precio);
        QTRY_VERIFY(!sigue("compraItemDialog"));
        // The form changes its lines first and the rows on screen follow. Waiting until both
        // counts agree lets the caller index filas() right away. It compares the two sizes rather
        // than expecting one more, so it also holds when an existing line was replaced.
        QTRY_COMPARE(filas().size(), form()->lineas().size());
    }
    // Rows share one object name, which the detail screen uses too, so the search is limited to
    // the screen on top. Hidden rows are left out. Tests use the position in this list as the
    // position of the line in the form.
    QList<QWidget*> filas() const
    {
        QList<QWidget*> r;
        for (QWidget* w : arriba()->findChildren<QWidget*>(u"lineaDeCompra"_s))
            if (w->isVisibleTo(app.get()))
                r.append(w);
        return r;
    }
    // A text of the i-th line on screen; empty while the rows are rebuilt.
    QString enFila(int i, const char* nombre) const
    {
        // A missing row, a missing label and an empty label all give an empty text. That lets
        // QTRY_COMPARE poll this while rows are replaced, but a check for an empty text says
        // nothing about whether the row exists, so the number of rows has to be checked apart.
        const auto lineas = filas();
        auto* l = i < lineas.size() ? lineas.at(i)->findChild<QLabel*>(QString::fromLatin1(nombre)) : nullptr;
        return l ? l->text() : QString();
    }
    void registrar() { hijo<PrimaryButton>("registrarCompraButton")->click(); }
    // Saves the window in a wide and a narrow size, with the size in the name, such as
    // compras_lista_1280x800. The events are processed after each resize so that the layout is
    // settled before the picture is taken, and the first size is restored for the steps that
    // follow.
    void capturar(const QString& nombre)
    {
        for (QSize tamano : {QSize(1280, 800), QSize(800, 700)}) {
            app->resize(tamano);
            QCoreApplication::processEvents();
            QVERIFY(guardarCaptura(app.get(), u"%1_%2x%3"_s.arg(nombre).arg(tamano.width()).arg(tamano.height())));
        }
        app->resize(1280, 800);
    }
};
} // namespace

// Each private slot is a test, and a slot ending in _data fills the rows for the one of the same
// name. Tests that need the window build their own Compras, so answers, request counts and screens
// do not pass from one test to the next.
class TstComprasPantallas : public QObject {
    Q_OBJECT

private slots:
    void lasSeccionesAbrenSusPantallas()
    {
        Compras f;
        f.conLista(Json::array());
        f.s.server.on("GET", u"/proveedores"_s, FakeAnswer::json(paginaDe(Json::array())));
        // The builders are called directly with the container, without showing the window. The
        // screens are declared after the fixture and are therefore destroyed before the container
        // they were given.
        std::unique_ptr<QWidget> compras(appSectionEntry(AppSection::compras, nullptr).builder(f.s.container));
        QVERIFY(qobject_cast<ComprasListScreen*>(compras.get()));
        std::unique_ptr<QWidget> proveedores(appSectionEntry(AppSection::proveedores, nullptr).builder(f.s.container));
        QVERIFY(qobject_cast<ProveedoresListScreen*>(proveedores.get()));
    }

    // An empty texto marks the row where the purchases load; there the test counts the rows of the
    // list instead of comparing a message.
    void lista_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("visto");
        QTest::addColumn<QString>("texto");
        QTest::newRow("con compras") << FakeAnswer::json(paginaDe(Json::array({compraJson("com-1"), compraJson("com-2", {{"estado", "anulada"}})})))
                                     << u"comprasLista"_s << QString();
        QTest::newRow("vacía") << FakeAnswer::json(paginaDe(Json::array())) << u"comprasVacia"_s << u"Todavía no hay compras registradas"_s;
        // A single purchase with an unreadable date turns the whole list into an error. The good
        // one beside it is not shown alone, so nobody takes a partial list for a complete one.
        QTest::newRow("una ilegible") << FakeAnswer::json(paginaDe(Json::array({compraJson("com-1"), compraJson("x", {{"created_at", "ayer"}})})))
                                      << u"vistaError"_s << u"Error: "_s;
    }
    void lista()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, visto);
        QFETCH(QString, texto);
        Compras f;
        // The answer must be in place before the screen is pushed, because the screen reads the
        // list by itself once it is opened.
        f.s.server.on("GET", u"/compras"_s, respuesta);
        f.push(new ComprasListScreen(f.s.container));
        QTRY_VERIFY(f.visible(visto.toLatin1().constData()));
        if (!texto.isEmpty())
            QVERIFY(f.texto(visto.toLatin1().constData()).startsWith(texto));
        else {
            QCOMPARE(f.lista()->model()->rowCount(), 2);
            f.capturar(u"compras_lista"_s);
        }
    }

    // Each row gives only the fields that differ from the sample purchase. Missing parts of the
    // subtitle disappear together with their separator, except the date, which leaves a dash; an
    // unknown way of payment is shown just as it came.
    void filaDeLaLista_data()
    {
        QTest::addColumn<Json>("cambios");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("subtitulo");
        QTest::newRow("completa") << Json{{"created_at", "2026-03-05T15:00:00"}} << u"Distribuidora del Sur"_s
                                  << u"05/03/2026 · Cuenta corriente · Fact. A-0001-00000123"_s;
        QTest::newRow("sin proveedor ni factura") << Json{{"proveedor", nullptr}, {"numero_factura", nullptr}, {"forma_pago", "efectivo"}}
                                                  << u"Compra"_s << u"05/03/2026 · Efectivo"_s;
        QTest::newRow("sin fecha") << Json{{"created_at", nullptr}, {"forma_pago", "tarjeta"}, {"numero_factura", nullptr}}
                                   << u"Distribuidora del Sur"_s << u"- · Tarjeta"_s;
        QTest::newRow("forma desconocida") << Json{{"forma_pago", "cheque"}, {"numero_factura", nullptr}} << u"Distribuidora del Sur"_s
                                           << u"05/03/2026 · cheque"_s;
    }
    void filaDeLaLista()
    {
        QFETCH(Json, cambios);
        QFETCH(QString, titulo);
        QFETCH(QString, subtitulo);
        // No window is needed: the texts of a row come from static functions over the parsed
        // model, so the reading of the JSON is tested along with them.
        const CompraModel c = CompraModel::fromJson(compraJson("com-1", cambios));
        QCOMPARE(CompraListItem::titulo(c), titulo);
        QCOMPARE(CompraListItem::subtitulo(c), subtitulo);
    }

    // Both numbers are judged once read: a whole quantity of at least 1 and a cost above zero once
    // rounded to cents (halves away from zero); each refusal shows under its field.
    void dialogoDeLinea_data()
    {
        // The two expected numbers are independent. With a good quantity and a bad price, unidades
        // is still 1, which says that the quantity shows no error even though the dialog is
        // refused.
        QTest::addColumn<QString>("cantidad");
        QTest::addColumn<QString>("precio");
        QTest::addColumn<qint64>("unidades"); // 0: refused
        QTest::addColumn<qint64>("centavos"); // 0: refused
        QTest::newRow("coma decimal") << u"2"_s << u"12,5"_s << qint64(2) << qint64(1250);
        QTest::newRow("punto y espacios") << u" 3 "_s << u" 1234.50 "_s << qint64(3) << qint64(123450);
        // 0,005 is half a cent, which rounds up to 1 cent and so is accepted. The row with 0,004
        // is 0.4 cents, rounds to 0 and is refused: the cost is compared with zero after rounding,
        // not as typed.
        QTest::newRow("medio centavo sube") << u"1"_s << u"0,005"_s << qint64(1) << qint64(1);
        QTest::newRow("medio centavo de más") << u"1"_s << u"2,345"_s << qint64(1) << qint64(235);
        // 1,23456 is 123.456 cents and becomes 123. Extra decimals are rounded, not refused.
        QTest::newRow("muchos decimales") << u"1"_s << u"1,23456"_s << qint64(1) << qint64(123);
        QTest::newRow("redondea a cero") << u"1"_s << u"0,004"_s << qint64(1) << qint64(0);
        QTest::newRow("precio cero") << u"1"_s << u"0"_s << qint64(1) << qint64(0);
        QTest::newRow("precio negativo") << u"1"_s << u"-1"_s << qint64(1) << qint64(0);
        QTest::newRow("precio en letras") << u"1"_s << u"doce"_s << qint64(1) << qint64(0);
        QTest::newRow("precio vacío") << u"1"_s << QString() << qint64(1) << qint64(0);
        QTest::newRow("cantidad cero") << u"0"_s << u"10"_s << qint64(0) << qint64(1000);
        QTest::newRow("cantidad negativa") << u"-2"_s << u"10"_s << qint64(0) << qint64(1000);
        // A quantity with decimals is refused, not cut down to 1.
        QTest::newRow("cantidad decimal") << u"1.5"_s << u"10"_s << qint64(0) << qint64(1000);
        QTest::newRow("cantidad vacía") << QString() << u"10"_s << qint64(0) << qint64(1000);
        // Both fields are judged even when the first one fails, so the user sees the two errors at
        // once.
        QTest::newRow("ambas mal") << u"x"_s << u"0"_s << qint64(0) << qint64(0);
    }
    void dialogoDeLinea()
    {
        QFETCH(QString, cantidad);
        QFETCH(QString, precio);
        QFETCH(qint64, unidades);
        QFETCH(qint64, centavos);
        ArticuloModel a = ArticuloModel::fromJson(kYerba);
        // Without a previous line the dialog starts from the article: quantity 1 and its cost, 250
        // cents, written as 2.50. The two comparisons below check this before anything is typed.
        CompraItemDialog d(a, std::nullopt);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(Compras::campo(&d, "cantidadField")->text(), u"1"_s);
        QCOMPARE(Compras::campo(&d, "precioField")->text(), u"2.50"_s);
        Compras::responder(&d, cantidad, precio);
        const bool aceptado = unidades > 0 && centavos > 0;
        QCOMPARE(d.result() == QDialog::Accepted, aceptado);
        // Each error depends only on its own field, whatever the other one holds, and a good field
        // must have no error text at all.
        QCOMPARE(Compras::campo(&d, "cantidadField")->errorText(), unidades > 0 ? QString() : CompraItemDialog::kCantidadInvalida);
        QCOMPARE(Compras::campo(&d, "precioField")->errorText(), centavos > 0 ? QString() : CompraItemDialog::kPrecioInvalido);
        if (aceptado) {
            // The result is read only when the dialog was accepted; the refused rows have no line
            // to look at.
            QCOMPARE(d.resultado()->cantidad, unidades);
            QCOMPARE(d.resultado()->precioUnitario, centavos);
            QCOMPARE(d.resultado()->articulo.id, u"art-1"_s);
        }
    }

    // Enter in either field confirms the line; a cost typed "5.000" is refused under the field and
    // adds no line, typed "5000" it is five thousand.
    void lineaConElTeclado()
    {
        Compras f;
        f.abrirForm();
        CompraItemDialog* d = f.elegir(kYerba);
        QVERIFY(d);
        // The keys that follow go to whatever has the focus, so the test waits until the dialog
        // has given it to the quantity.
        QTRY_VERIFY(QApplication::focusWidget() == Compras::campo(d, "cantidadField")->lineEdit());
        // The field already holds a 1. Selecting it makes the typed 2 replace it instead of being
        // added to it.
        Compras::campo(d, "cantidadField")->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), u"2"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QLineEdit* precio = Compras::campo(d, "precioField")->lineEdit();
        QCOMPARE(QApplication::focusWidget(), precio);
        precio->selectAll();
        // Read with the point as a decimal sign this would be 5 pesos, and as a thousands
        // separator 5000. The dialog refuses to choose and explains how to write it.
        QTest::keyClicks(precio, u"5.000"_s);
        QTest::keyClick(precio, Qt::Key_Return);
        QCOMPARE(Compras::campo(d, "precioField")->errorText(), u"Ingresá un precio mayor a $0.00: escribilo sin puntos de miles."_s);
        QVERIFY(guardarCaptura(d, u"compra_item_con_punto_de_miles"_s));
        // Gives a dialog that had been closed by mistake the chance to act on it, so that the two
        // checks below do not pass just because nothing had run yet.
        QCoreApplication::processEvents();
        QVERIFY(f.sigue("compraItemDialog"));
        QVERIFY(f.form()->lineas().isEmpty());

        precio->selectAll();
        QTest::keyClicks(precio, u"5000"_s);
        QTest::keyClick(precio, Qt::Key_Return);
        QTRY_VERIFY(!f.sigue("compraItemDialog"));
        QTRY_COMPARE(f.form()->lineas().size(), 1);
        QCOMPARE(f.form()->lineas().at(0).cantidad, 2);
        // 5000 typed without a point is 500000 cents.
        QCOMPARE(f.form()->lineas().at(0).precioUnitario, 500000);
        QTRY_COMPARE(f.filas().size(), 1);

        // From the quantity too.
        QVERIFY(reactivar(f.app.get()));
        QTest::mouseClick(f.filas().at(0), Qt::LeftButton, {}, QPoint(20, 10));
        QTRY_VERIFY((d = f.dialogo<CompraItemDialog>()));
        QTRY_VERIFY(QApplication::focusWidget() == Compras::campo(d, "cantidadField")->lineEdit());
        Compras::campo(d, "cantidadField")->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), u"3"_s);
        // Qt tells the Enter key of the number pad from Key_Return, used above for the price.
        // Between the two fields the test covers both keys.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QTRY_VERIFY(!f.sigue("compraItemDialog"));
        QCOMPARE(f.form()->lineas().at(0).cantidad, 3);
        // Confirming a line with Enter must stay in the dialog and not reach the form's own
        // button, which would send the purchase.
        QCOMPARE(f.s.server.count("POST", u"/compras"_s), 0);
    }

    // Lines are added, edited (also by choosing the same article again) and removed; the total
    // follows; the purchase goes out once with its body and the screen closes.
    void formulario()
    {
        Compras f;
        f.abrirForm();
        QCOMPARE(f.texto("compraTotal"), u"$0.00"_s);
        QVERIFY(f.visible("compraSinLineas"));
        QCOMPARE(f.hijo<ProveedorSelectorField>("proveedorSelectorField")->textoMostrado(), u"Elegí un proveedor"_s);
        QCOMPARE(f.hijo<FormaPagoSelector>("compraFormaPago")->value(), u"efectivo"_s);
        QVERIFY(f.hijo<QCheckBox>("actualizaCosto")->isChecked());

        f.agregar(kYerba, u"3"_s, u"12,5"_s);
        // 0,125 is 12.5 cents and is rounded to 13 per unit before multiplying, so two units make
        // 26 cents, not 25. With the 3 x 1250 = 3750 of the first line the total is 3776, shown as
        // $37.76.
        f.agregar(kAzucar, u"2"_s, u"0,125"_s);
        QCOMPARE(f.enFila(0, "subtitulo"), u"3 x $12.50"_s);
        QCOMPARE(f.enFila(0, "monto"), u"$37.50"_s);
        QCOMPARE(f.enFila(1, "monto"), u"$0.26"_s);
        QCOMPARE(f.texto("compraTotal"), u"$37.76"_s);

        // The same article again opens its line, with its numbers, and replaces it.
        CompraItemDialog* d = f.elegir(kYerba);
        QVERIFY(d);
        QCOMPARE(Compras::campo(d, "cantidadField")->text(), u"3"_s);
        QCOMPARE(Compras::campo(d, "precioField")->text(), u"12.50"_s);
        QVERIFY(guardarCaptura(d, u"compra_item_dialog"_s));
        Compras::responder(d, u"4"_s, u"12,5"_s);
        QTRY_VERIFY(!f.sigue("compraItemDialog"));
        QTRY_COMPARE(f.enFila(0, "monto"), u"$50.00"_s);
        // The line was replaced where it stood: 4 x 1250 = 5000 in the first row, and still two
        // lines.
        QCOMPARE(f.form()->lineas().size(), 2);

        // A click on a row edits it; cancelling keeps it.
        QTest::mouseClick(f.filas().at(1), Qt::LeftButton, {}, QPoint(20, 10));
        QTRY_VERIFY((d = f.dialogo<CompraItemDialog>()));
        // The dialog shows the stored cost of 13 cents, not the 0,125 that was typed, so opening a
        // line again does not change its amount.
        QCOMPARE(Compras::campo(d, "precioField")->text(), u"0.13"_s);
        d->findChild<QPushButton*>(u"cancelarButton"_s)->click();
        QTRY_VERIFY(!f.sigue("compraItemDialog"));
        // 5000 of the first line plus the 26 of the second, unchanged by the cancelled edit.
        QCOMPARE(f.form()->total(), 5026);

        f.elegirProveedor("prov-1", "Distribuidora del Sur");
        QCOMPARE(f.hijo<ProveedorSelectorField>("proveedorSelectorField")->textoMostrado(), u"Distribuidora del Sur"_s);
        // The blanks around the number are there on purpose: the body compared below carries it
        // without them.
        f.hijo<AppTextField>("numeroFacturaField")->lineEdit()->setText(u"  A-0001-77  "_s);
        f.hijo<FormaPagoSelector>("compraFormaPago")->boton(u"cuenta_corriente"_s)->click();
        f.hijo<QCheckBox>("actualizaCosto")->setChecked(false);
        f.capturar(u"compra_form"_s);

        f.s.server.on("POST", u"/compras"_s, FakeAnswer::json(201, compraJson("com-9")));
        // Set before sending, because the list is read again when the form closes and must then
        // find the new purchase.
        f.conLista(Json::array({compraJson("com-9")}));
        // Holding the answers keeps the purchase in flight, so the busy button and the second
        // click can be checked without a race against the reply.
        f.s.server.holdAnswers(true);
        f.registrar();
        QTRY_COMPARE(f.s.server.count("POST", u"/compras"_s), 1);
        // While it is sent the button is busy: a double click records one purchase.
        QVERIFY(f.hijo<PrimaryButton>("registrarCompraButton")->busy());
        f.registrar();
        QCoreApplication::processEvents();
        // The device id is created at run time. It is read from the same storage and replaced by
        // DEV in the body so that the rest can be compared with a fixed text.
        const QString device = await(f.s.container.read(secureStorageServiceProvider)->getOrCreateDeviceId());
        // The whole body is compared as text, so the order of the keys counts as well as the
        // values. Costs travel as whole cents: 1250 for 12,5 and 13 for 0,125.
        QCOMPARE(json::dump(f.s.server.requestsTo("POST", u"/compras"_s).at(0).json()).replace(device.toUtf8(), "DEV"),
                 QByteArray(R"({"proveedor_id":"prov-1","forma_pago":"cuenta_corriente","actualiza_costo":false,"numero_factura":"A-0001-77","device_id":"DEV","items":[{"articulo_id":"art-1","cantidad":4,"precio_unitario":1250},{"articulo_id":"art-2","cantidad":2,"precio_unitario":13}]})"));
        // With holding turned off, the purchase gets its reply and the reading of the list that
        // follows gets its own without another release.
        f.s.server.holdAnswers(false);
        f.s.server.releaseAnswers();
        QTRY_VERIFY(qobject_cast<ComprasListScreen*>(f.arriba()));
        QTRY_COMPARE(f.lista()->model()->rowCount(), 1);
        // Counted again at the end, since a second click that had only been put off would show up
        // after the reply.
        QCOMPARE(f.s.server.count("POST", u"/compras"_s), 1);
    }

    void quitarLineas()
    {
        Compras f;
        f.abrirForm();
        f.agregar(kYerba, u"1"_s, u"10"_s);
        f.agregar(kAzucar, u"1"_s, u"5"_s);
        // Takes out the first of two lines, so the other one has to move up to position 0 with its
        // own article and amount.
        f.filas().at(0)->findChild<QToolButton*>(u"quitarButton"_s)->click();
        QTRY_COMPARE(f.filas().size(), 1);
        QCOMPARE(f.form()->lineas().at(0).articulo.id, u"art-2"_s);
        QCOMPARE(f.texto("compraTotal"), u"$5.00"_s);
        // The row is looked up again instead of being kept from before, because the rows are
        // rebuilt when the lines change.
        f.filas().at(0)->findChild<QToolButton*>(u"quitarButton"_s)->click();
        QTRY_VERIFY(f.visible("compraSinLineas"));
        QCOMPARE(f.texto("compraTotal"), u"$0.00"_s);
    }

    void antesDeEnviar()
    {
        Compras f;
        f.abrirForm();
        // With neither supplier nor lines, the message is about the supplier: that is checked
        // first, and the missing articles are named only once a supplier is chosen. Neither
        // attempt reaches the server.
        f.registrar();
        QTRY_COMPARE(f.snack(), u"Elegí un proveedor"_s);
        f.elegirProveedor("prov-1", "Distribuidora del Sur");
        f.registrar();
        QTRY_COMPARE(f.snack(), u"Agregá al menos un artículo"_s);
        QCOMPARE(f.s.server.count("POST", u"/compras"_s), 0);
    }

    // The server's reasons go under the supplier, the invoice number and the line they name;
    // everything typed stays; a change of the lines drops what pointed at them.
    void erroresDelServidor()
    {
        Compras f;
        f.abrirForm();
        f.elegirProveedor("prov-1", "Distribuidora del Sur");
        f.agregar(kYerba, u"1"_s, u"10"_s);
        f.agregar(kAzucar, u"1"_s, u"5"_s);
        f.hijo<AppTextField>("numeroFacturaField")->lineEdit()->setText(u"A-1"_s);
        // The index in items.1.precio_unitario counts from zero, so the reason belongs to the
        // second line, the sugar. The other two keys name fields of the form itself, and the
        // message goes to the snack bar.
        f.s.server.on("POST", u"/compras"_s,
                      FakeAnswer::json(422, {{"message", "Revisá la compra."},
                                             {"errors", {{"numero_factura", {"La factura ya fue cargada."}},
                                                         {"proveedor_id", {"El proveedor está inactivo."}},
                                                         {"items.1.precio_unitario", {"El costo es demasiado bajo."}}}}}));
        f.registrar();
        QTRY_COMPARE(f.snack(), u"No se pudo guardar: Revisá la compra."_s);
        QCOMPARE(f.hijo<AppTextField>("numeroFacturaField")->errorText(), u"La factura ya fue cargada."_s);
        QCOMPARE(f.hijo<ProveedorSelectorField>("proveedorSelectorField")->campo()->errorText(), u"El proveedor está inactivo."_s);
        // The rows are drawn anew to show the reasons. Waiting for both makes the empty error of
        // the first row mean a row without an error and not a missing row.
        QTRY_COMPARE(f.filas().size(), 2);
        QCOMPARE(f.enFila(0, "errorDeLinea"), QString());
        QCOMPARE(f.enFila(1, "errorDeLinea"), u"El costo es demasiado bajo."_s);
        QCOMPARE(f.hijo<AppTextField>("numeroFacturaField")->text(), u"A-1"_s);
        QVERIFY(f.form());
        f.capturar(u"compra_form_errores"_s);
        // After this removal the sugar moves from position 1 to 0, and an error kept by position
        // would point at the wrong place. The reasons for the lines are therefore dropped, while
        // the one for the invoice number, which did not change, stays.
        f.filas().at(0)->findChild<QToolButton*>(u"quitarButton"_s)->click();
        QTRY_COMPARE(f.filas().size(), 1);
        QCOMPARE(f.enFila(0, "errorDeLinea"), QString());
        QCOMPARE(f.hijo<AppTextField>("numeroFacturaField")->errorText(), u"La factura ya fue cargada."_s);
    }

    void detalle()
    {
        Compras f;
        f.abrirDetalle(compraJson("com-1", {{"created_at", "2026-03-05T15:07:00"}}));
        QCOMPARE(f.texto("compraTitulo"), u"Distribuidora del Sur"_s);
        // The detail shows the time too; the row in the list shows only the day.
        QCOMPARE(f.texto("compraFecha"), u"05/03/2026 15:07"_s);
        QCOMPARE(f.texto("compraDatos"), u"Cargada por: Ana\nFactura: A-0001-00000123\nForma de pago: Cuenta corriente"_s);
        QVERIFY(!f.hijo<QLabel>("anuladaChip"));
        // Here the total is a widget with its amount in a label inside, so the label is looked up
        // by name, in the same way as the text of the line.
        QCOMPARE(f.visto<QWidget>(u"lineaDeCompra"_s)->findChild<QLabel*>(u"subtitulo"_s)->text(), u"3 x $12.50"_s);
        QCOMPARE(f.visto<QWidget>(u"compraTotal"_s)->findChild<QLabel*>(u"monto"_s)->text(), u"$42.50"_s);
        QVERIFY(f.botonVisible("anularCompraButton"));
    }

    // Each missing value takes its whole line away instead of leaving an empty label: only the way
    // of payment remains, written as the server sent it. The date is left blank here, where the
    // list would show a dash.
    void detalleSinDatos()
    {
        Compras f;
        f.abrirDetalle(compraJson("com-1", {{"created_at", nullptr}, {"proveedor", nullptr}, {"usuario", nullptr},
                                            {"numero_factura", nullptr}, {"forma_pago", "cheque"}}));
        QCOMPARE(f.texto("compraTitulo"), u"Compra"_s);
        QCOMPARE(f.texto("compraFecha"), QString());
        QCOMPARE(f.texto("compraDatos"), u"Forma de pago: cheque"_s);
    }

    void detalleIlegible()
    {
        Compras f;
        f.s.server.on("GET", u"/compras/com-1"_s, FakeAnswer::json(compraJson("com-1", {{"created_at", "ayer"}})));
        // Pushed directly, without going through the list, because only the reading of the detail
        // matters here.
        f.push(new CompraDetailScreen(f.s.container, u"com-1"_s));
        QTRY_VERIFY(f.visible("vistaError"));
        QVERIFY(f.texto("vistaError").startsWith(u"Error: "_s));
        // With no readable purchase there is nothing to cancel, so the button is absent even for a
        // user with both rights.
        QVERIFY(!f.botonVisible("anularCompraButton"));
    }

    // The two rights are independent: one is enough to create and the other to cancel, and neither
    // is needed to see the list or the detail. The last row shows that the state counts as well,
    // since a purchase already cancelled cannot be cancelled again whatever the rights.
    void quienPuedeQue_data()
    {
        QTest::addColumn<QStringList>("permisos");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<bool>("nueva");
        QTest::addColumn<bool>("anular");
        QTest::newRow("todos") << kTodos << u"completada"_s << true << true;
        QTest::newRow("sin devoluciones") << QStringList{u"ingresar_compras"_s} << u"completada"_s << true << false;
        QTest::newRow("solo devoluciones") << QStringList{u"ingresar_devoluciones"_s} << u"completada"_s << false << true;
        QTest::newRow("ya anulada") << kTodos << u"anulada"_s << true << false;
    }
    void quienPuedeQue()
    {
        QFETCH(QStringList, permisos);
        QFETCH(QString, estado);
        QFETCH(bool, nueva);
        QFETCH(bool, anular);
        Compras f(permisos);
        f.conLista(Json::array());
        f.push(new ComprasListScreen(f.s.container));
        QTRY_VERIFY(f.visible("comprasVacia"));
        QCOMPARE(f.visible("nuevaCompraButton"), nueva);
        f.s.server.on("GET", u"/compras/com-1"_s, FakeAnswer::json(compraJson("com-1", {{"estado", estado.toStdString()}})));
        // The detail goes on top of the list that has just been checked, so a single window with
        // one set of rights answers both questions.
        f.push(new CompraDetailScreen(f.s.container, u"com-1"_s));
        QTRY_VERIFY(f.visible("compraTitulo"));
        QCOMPARE(f.botonVisible("anularCompraButton"), anular);
    }

    // A blank reason sends nothing; a reason cancels once, the page reads the purchase again and
    // shows it cancelled; the list is read again too.
    void anular()
    {
        Compras f;
        f.abrirDetalle(compraJson("com-1"));
        // Opens the dialog, writes the reason, presses the named button and waits until the dialog
        // is gone. That last wait lets the next call look for any QDialog without finding the
        // previous one.
        const auto motivo = [&f](const QString& texto, const char* boton) {
            f.boton("anularCompraButton")->click();
            QDialog* d = nullptr;
            QTRY_VERIFY((d = f.dialogo<QDialog>()));
            QCOMPARE(d->objectName(), u"anularCompraDialog"_s);
            Compras::campo(d, "motivoField")->lineEdit()->setText(texto);
            if (texto == u"captura"_s)
                QVERIFY(guardarCaptura(d, u"anular_compra_dialog"_s));
            d->findChild<QPushButton*>(QString::fromLatin1(boton))->click();
            QTRY_VERIFY(!f.sigue("anularCompraDialog"));
        };
        // Confirming with only blanks closes the dialog just as cancelling does, and the count
        // below covers both: nothing was sent.
        motivo(u"   "_s, "anularButton");
        motivo(u"captura"_s, "cancelarButton");
        QCOMPARE(f.s.server.count("POST", u"/compras/com-1/anular"_s), 0);

        const Json anulada = compraJson("com-1", {{"estado", "anulada"}, {"motivo_anulacion", "Vino fallada"}});
        f.s.server.on("POST", u"/compras/com-1/anular"_s, FakeAnswer::json(anulada));
        // From here on the server describes the purchase as cancelled, so what the page shows
        // after the reply comes from reading it again.
        f.s.server.on("GET", u"/compras/com-1"_s, FakeAnswer::json(anulada));
        f.conLista(Json::array({anulada}));
        // Taken before cancelling, so the later comparison counts only the readings of the list
        // that the cancellation caused.
        const int listas = f.s.server.count("GET", u"/compras"_s);
        f.s.server.holdAnswers(true);
        motivo(u" Vino fallada "_s, "anularButton");
        QTRY_COMPARE(f.s.server.count("POST", u"/compras/com-1/anular"_s), 1);
        // Seen while the reply is held: the button is off, so the cancellation cannot be sent
        // twice.
        QVERIFY(!f.boton("anularCompraButton")->isEnabled());
        f.s.server.holdAnswers(false);
        f.s.server.releaseAnswers();
        QTRY_COMPARE(f.snack(), u"Compra anulada"_s);
        QCOMPARE(json::dump(f.s.server.requestsTo("POST", u"/compras/com-1/anular"_s).at(0).json()), QByteArray(R"({"motivo":"Vino fallada"})"));
        QTRY_VERIFY(f.hijo<QLabel>("anuladaChip"));
        QCOMPARE(f.texto("motivoAnulacion"), u"Motivo de anulación: Vino fallada"_s);
        QVERIFY(!f.botonVisible("anularCompraButton"));
        // The list is read again while the detail is still on top; the test does not go back to
        // it.
        QTRY_VERIFY(f.s.server.count("GET", u"/compras"_s) > listas);
        f.capturar(u"compra_detalle_anulada"_s);
    }

    void anulacionRechazada()
    {
        Compras f;
        f.abrirDetalle(compraJson("com-1"));
        f.s.server.on("POST", u"/compras/com-1/anular"_s, FakeAnswer::json(422, {{"message", "La compra ya fue anulada."}}));
        f.boton("anularCompraButton")->click();
        QDialog* d = nullptr;
        QTRY_VERIFY((d = f.dialogo<QDialog>()));
        Compras::campo(d, "motivoField")->lineEdit()->setText(u"Error"_s);
        d->findChild<QPushButton*>(u"anularButton"_s)->click();
        QTRY_COMPARE(f.snack(), u"No se pudo anular: La compra ya fue anulada."_s);
        // After a refusal the button works again, so the user can retry without leaving the page.
        QVERIFY(f.boton("anularCompraButton")->isEnabled());
    }

    // With the keyboard alone: the supplier picker opens with Enter and its results are reached
    // with Tab; Tab stops on each line, which shows it has the focus, Enter edits it and the
    // focus comes back to it; its close button removes it and the focus stays among the lines.
    void teclado()
    {
        Compras f;
        f.abrirForm();
        // Qt reports no focus widget while no window of the application is active, so the checks
        // on the focus below need this first.
        QVERIFY(QTest::qWaitForWindowActive(f.app.get()));
        f.s.server.on("GET", u"/proveedores"_s, FakeAnswer::json(paginaDe(Json::array({proveedorJson("prov-1", "Distribuidora del Sur")}))));
        auto* selector = f.hijo<ProveedorSelectorField>("proveedorSelectorField");
        selector->campo()->lineEdit()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(selector->campo()->lineEdit(), Qt::Key_Return);
        ProveedorBuscadorDialog* buscador = nullptr;
        QTRY_VERIFY((buscador = f.dialogo<ProveedorBuscadorDialog>()));
        buscador->setDebounce(std::chrono::milliseconds(0));
        QTRY_VERIFY(QApplication::focusWidget() == buscador->findChild<QLineEdit*>(u"proveedorBuscarInput"_s));
        QTest::keyClicks(QApplication::focusWidget(), u"Dis"_s);
        QTRY_COMPARE(buscador->resultados().size(), 1);
        // recorridoDeTab returns one name more than the Tabs asked for: the widget it starts from
        // and then each stop. One Tab from the search box gives two names.
        QCOMPARE(recorridoDeTab(QApplication::focusWidget(), 1), (QStringList{u"proveedorBuscarInput"_s, u"proveedorBuscarResultados"_s}));
        enterEnElFoco();
        QTRY_VERIFY(!f.sigue("proveedorBuscadorDialog"));
        QCOMPARE(selector->textoMostrado(), u"Distribuidora del Sur"_s);

        f.agregar(kYerba, u"1"_s, u"10"_s);
        f.agregar(kAzucar, u"2"_s, u"5"_s);
        QVERIFY(reactivar(f.app.get()));
        // Taken before the line gets the focus, to compare with the same line once focused. The
        // two pictures have to differ, which is how the test knows that the focus can be seen.
        const QImage sinFoco = f.filas().at(0)->grab().toImage();
        // In reading order: the lines right after the article search, each with its close button.
        QCOMPARE(recorridoDeTab(f.hijo<ArticuloSearchField>("compraBuscador")->input(), 4),
                 (QStringList{u"articuloSearchInput"_s, u"lineaDeCompra"_s, u"quitarButton"_s, u"lineaDeCompra"_s, u"quitarButton"_s}));
        // The walk above moved the focus, so it is put back on the search before a single Tab
        // leads to the first line.
        f.hijo<ArticuloSearchField>("compraBuscador")->input()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* linea = QApplication::focusWidget();
        QCOMPARE(linea, f.filas().at(0));
        QVERIFY(linea->grab().toImage() != sinFoco);
        QVERIFY(guardarCaptura(f.app.get(), u"compra_form_linea_con_foco"_s));

        enterEnElFoco();
        CompraItemDialog* d = nullptr;
        QTRY_VERIFY((d = f.dialogo<CompraItemDialog>()));
        QTRY_VERIFY(QApplication::focusWidget() == Compras::campo(d, "cantidadField")->lineEdit());
        QCOMPARE(recorridoDeTab(Compras::campo(d, "cantidadField")->lineEdit(), 3),
                 (QStringList{u"cantidadField"_s, u"precioField"_s, u"cancelarButton"_s, u"agregarButton"_s}));
        Compras::campo(d, "cantidadField")->lineEdit()->setText(u"4"_s);
        d->findChild<QPushButton*>(u"agregarButton"_s)->setFocus();
        enterEnElFoco();
        QTRY_VERIFY(!f.sigue("compraItemDialog"));
        QCOMPARE(f.form()->lineas().at(0).cantidad, 4);
        QVERIFY(reactivar(f.app.get()));
        // The rows are rebuilt after the edit, so the focus has to be on the new first row.
        // value(0) gives null when there are no rows; the first half of the condition keeps two
        // nulls from passing as equal.
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() == f.filas().value(0));

        // Escape leaves the line as it was.
        enterEnElFoco();
        QTRY_VERIFY((d = f.dialogo<CompraItemDialog>()));
        QTRY_VERIFY(QApplication::focusWidget() == Compras::campo(d, "cantidadField")->lineEdit());
        Compras::campo(d, "cantidadField")->lineEdit()->setText(u"9"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!f.sigue("compraItemDialog"));
        // Still the 4 of the earlier edit; the 9 typed before Escape was thrown away.
        QCOMPARE(f.form()->lineas().at(0).cantidad, 4);

        QVERIFY(reactivar(f.app.get()));
        QTRY_VERIFY(QApplication::focusWidget() == f.filas().value(0));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), u"quitarButton"_s);
        enterEnElFoco();
        QTRY_COMPARE(f.form()->lineas().size(), 1);
        // The focused button disappears with its line. The focus must land on the line that is
        // left instead of being lost, so the user can go on with the keyboard.
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() == f.filas().value(0));
        QCOMPARE(f.form()->lineas().at(0).articulo.id, u"art-2"_s);
    }

    // A supplier is chosen once, by a click (also where a single click activates the row, as on
    // some desktops) or from the search box with Down, Down and Enter.
    void proveedorElegidoUnaVez_data()
    {
        QTest::addColumn<bool>("teclado");
        QTest::newRow("clic") << false;
        QTest::newRow("teclado") << true;
    }
    void proveedorElegidoUnaVez()
    {
        QFETCH(bool, teclado);
        // setStyle does not take ownership of the style, so this is declared before the fixture
        // and outlives the list that uses it.
        UnClicActiva estilo;
        Compras f;
        f.s.server.on("GET", u"/proveedores"_s,
                      FakeAnswer::json(paginaDe(Json::array({proveedorJson("p1", "Distribuidora del Sur"), proveedorJson("p2", "Mayorista Sur")}))));
        QStringList elegidos;
        // The callback keeps every id it receives. A supplier chosen twice would leave p2 two
        // times in the list and fail the comparison at the end.
        auto* d = new ProveedorBuscadorDialog(f.s.container, [&elegidos](const ProveedorModel& p) { elegidos << p.id; }, f.app.get());
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->setDebounce(std::chrono::milliseconds(0));
        auto* lista = d->findChild<QListView*>(u"proveedorBuscarResultados"_s);
        lista->setStyle(&estilo);
        d->open();
        QVERIFY(QTest::qWaitForWindowActive(d));
        auto* input = d->findChild<QLineEdit*>(u"proveedorBuscarInput"_s);
        QTest::keyClicks(input, u"Sur"_s);
        QTRY_COMPARE(d->resultados().size(), 2);
        // Becomes null by itself when the dialog is destroyed, which WA_DeleteOnClose brings about
        // on closing. The raw pointer could not be asked about that.
        const QPointer<QDialog> abierto(d);
        if (teclado) {
            // The first Down moves from the search box to the list, on its first row; the second
            // one goes to p2, and Enter chooses it.
            QTest::keyClick(input, Qt::Key_Down);
            QCOMPARE(QApplication::focusWidget(), lista);
            QTest::keyClick(lista, Qt::Key_Down);
            enterEnElFoco();
        } else {
            // The spy proves that the special style had its effect. Without an activation on top
            // of the click, the test would pass without trying the case it is for.
            QSignalSpy activada(lista, &QAbstractItemView::activated);
            QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(lista->model()->index(1, 0)).center());
            QCOMPARE(activada.size(), 1); // the click both clicks and activates the row
        }
        QCOMPARE(elegidos, QStringList{u"p2"_s});
        QTRY_VERIFY(!abierto);
    }

    // Erasing the text within the pause sends nothing; a search without a match shows the hint.
    void buscadorDeProveedores()
    {
        Compras f;
        f.abrirForm();
        f.s.server.on("GET", u"/proveedores"_s, FakeAnswer::json(paginaDe(Json::array())));
        QTest::mouseClick(f.hijo<ProveedorSelectorField>("proveedorSelectorField")->campo()->lineEdit(), Qt::LeftButton);
        ProveedorBuscadorDialog* d = nullptr;
        QTRY_VERIFY((d = f.dialogo<ProveedorBuscadorDialog>()));
        auto* input = d->findChild<QLineEdit*>(u"proveedorBuscarInput"_s);
        QTest::keyClicks(input, u"Sur"_s);
        // Done without letting the event loop run in between, so the text is gone before the pause
        // ends.
        input->clear();
        d->setDebounce(std::chrono::milliseconds(0));
        // With the pause at zero, a search still pending would have its chance to go out here,
        // before the count is compared with zero.
        QCoreApplication::processEvents();
        QCOMPARE(f.s.server.count("GET", u"/proveedores"_s), 0);
        QTest::keyClicks(input, u"z"_s);
        QTRY_COMPARE(f.s.server.count("GET", u"/proveedores"_s), 1);
        // The request is counted when it goes out, but the hint depends on its reply, so the test
        // waits until the dialog is idle.
        QTRY_VERIFY(!d->ocupado());
        QVERIFY(d->findChild<QLabel*>(u"proveedorBuscarVacio"_s)->isVisible());
        f.s.server.on("GET", u"/proveedores"_s,
                      FakeAnswer::json(paginaDe(Json::array({proveedorJson("p1", "Distribuidora del Sur"),
                                                             proveedorJson("p2", "Mayorista El Puerto", {{"cuit", nullptr}, {"activo", false}})}))));
        // The new letter starts another search, which gets the answer just registered. Its second
        // supplier has no cuit and is inactive, and is listed all the same.
        QTest::keyClicks(input, u"r"_s);
        QTRY_COMPARE(d->resultados().size(), 2);
        QVERIFY(guardarCaptura(d, u"proveedor_buscador_dialog"_s));
        d->findChild<QPushButton*>(u"cancelarButton"_s)->click();
        QTRY_VERIFY(!f.sigue("proveedorBuscadorDialog"));
        // Leaving with the cancel button chooses nothing: the field still shows its initial text,
        // although there were results to pick from.
        QCOMPARE(f.hijo<ProveedorSelectorField>("proveedorSelectorField")->textoMostrado(), u"Elegí un proveedor"_s);
    }
};

// Provides the main function with a QApplication, which widgets need. The include after it is
// required because the class with Q_OBJECT is declared in a .cpp file, so its generated code has
// to be compiled here.
QTEST_MAIN(TstComprasPantallas)
#include "tst_compras_pantallas.moc"
