// The quote screens in the main window over the fake API: the form (lines and their dialog, typed
// prices, discount and totals, the body sent, field errors, lines that cannot be kept), the list's
// new quote and taps, and the detail (conversion that takes the page's place, cancellation and
// duplication bodies, one action at a time, links opened only over https, what shows by state).
#include "ventas/ventas_pantalla.h"

#include "core/formato/formato.h"
#include "core/widgets/desplegable.h"
#include "core/widgets/primary_button.h"
#include "screens/presupuestos/presupuesto_detail_screen.h"
#include "screens/presupuestos/presupuesto_form_screen.h"
#include "screens/presupuestos/presupuesto_list_item.h"
#include "screens/presupuestos/presupuestos_list_screen.h"
#include "screens/presupuestos/widgets/linea_presupuesto_dialog.h"
#include "screens/ventas/venta_detail_screen.h"
#include "screens/ventas/widgets/articulo_search_field.h"
#include "screens/ventas/widgets/cliente_buscador_dialog.h"
#include "screens/ventas/widgets/cliente_selector_field.h"
#include "screens/ventas/widgets/forma_pago_selector.h"
#include "services/documentos/archivo_de_documento.h"
#include "support/captura.h"
#include "support/teclado.h"
#include "support/impresion_de_prueba.h"
#include "support/recording_url_opener.h"

#include <QClipboard>
#include <QMessageBox>
#include <QPlainTextEdit>

namespace {
// The rights to consult sales, enter sales and enter returns. It is the default of the fixture;
// `acciones` removes one to see which buttons go with it.
const QStringList kTodos{u"consultar_ventas"_s, u"ingresar_ventas"_s, u"ingresar_devoluciones"_s};

// A single complete page, so the list has nothing more to ask for.
Json paginaDe(const Json& items)
{
    return Json{{"data", items}, {"current_page", 1}, {"last_page", 1}, {"total", items.size()}};
}

// Prices are in cents: a `precio` of 1250 is typed and shown as 12,50.
Json articuloJson(const char* id, const char* descripcion, qint64 precio)
{
    return Json{{"id", id}, {"descripcion", descripcion}, {"precio_costo", 10}, {"precio_venta", precio}};
}

// A null `articulo` gives a line whose article id is null but which keeps its description, the
// kind the form cannot save. The subtotal is worked out here, so it always agrees with quantity
// and price.
Json itemJson(const char* articulo, const char* descripcion, qint64 cantidad, qint64 precio)
{
    return Json{{"articulo_id", articulo ? Json(articulo) : Json()},
                {"articulo", {{"descripcion", descripcion}}},
                {"cantidad", cantidad},
                {"precio_unitario", precio},
                {"subtotal", cantidad * precio}};
}

// A current quote that adds up: 3 x 1000 plus 2 x 500 is 4000 cents. `cambios` replaces top-level
// keys and nothing is recalculated, so a test that changes the lines or the discount gives
// matching totals itself. It has no customer, which `cuentaCorrienteSinCliente` depends on.
Json presupuestoJson(const Json& cambios = Json::object())
{
    Json p{{"id", "pre-1"},
           {"numero", 12},
           {"total", 4000},
           {"subtotal", 4000},
           {"descuento", 0},
           {"estado", "vigente"},
           {"created_at", "2026-03-05T12:30:00"},
           {"vendedor", {{"name", "Ana"}}},
           {"items", Json::array({itemJson("art-1", "Yerba 1 kg", 3, 1000), itemJson("art-2", "Azúcar", 2, 500)})}};
    p.update(cambios);
    return p;
}

// List prices of 12,50 and 0,99. A line typed at another price becomes a special one, so the tests
// choose their prices against these two.
const Json kYerba = articuloJson("art-1", "Yerba 1 kg", 1250);
const Json kChicle = articuloJson("art-2", "Chicle", 99);

// The main window with a URL opener and a printer that only record what they are asked, plus
// helpers that walk through the screens as a user would. The helpers use QVERIFY and QTRY macros,
// which on failure return from the helper alone: the calling test goes on, already marked as
// failed.
struct Presupuestos : VentasPantalla {
    // Raw pointers kept only to read what was recorded. The shared_ptr built from each in the
    // constructor owns the object, so neither may be deleted here.
    RecordingUrlOpener* opener = new RecordingUrlOpener;
    ImpresionDePrueba* impresion = new ImpresionDePrueba;

    explicit Presupuestos(const QStringList& permisos = kTodos, QSize tamano = {1280, 800}) : VentasPantalla(permisos, tamano)
    {
        // The base constructor has already run with this container, so both providers are
        // invalidated once they have been overridden.
        s.container.overrideWithValue(urlOpenerProvider, std::shared_ptr<UrlOpener>(opener));
        s.container.overrideWithValue(impresionDeDocumentosProvider, std::shared_ptr<ImpresionDeDocumentos>(impresion));
        s.container.invalidate(urlOpenerProvider);
        s.container.invalidate(impresionDeDocumentosProvider);
    }

    // Calling it again changes what the next reading gets. Tests use that to prove that the list
    // was read again and not just shown as it was.
    void conLista(const Json& presupuestos) { s.server.on("GET", u"/presupuestos"_s, FakeAnswer::json(paginaDe(presupuestos))); }
    void conPresupuesto(const Json& p)
    {
        // The route comes from the quote's own id, so a quote with another id needs its own call
        // before its page is opened.
        s.server.on("GET", u"/presupuestos/"_s + QString::fromStdString(p.at("id").get<std::string>()), FakeAnswer::json(p));
    }

    // The list, then the quote's page opened from its row.
    void abrirDetalle(const Json& p = presupuestoJson())
    {
        // Both answers are in place before anything is opened, as the list asks as soon as it
        // shows and the detail when its row is clicked.
        conLista(Json::array({p}));
        conPresupuesto(p);
        push(new PresupuestosListScreen(s.container));
        const QString nombre = u"presupuesto_"_s + QString::fromStdString(p.at("id").get<std::string>());
        QTRY_VERIFY(arriba()->findChild<PresupuestoListItem*>(nombre));
        QTest::mouseClick(arriba()->findChild<PresupuestoListItem*>(nombre), Qt::LeftButton);
        // The page is on top before its quote has arrived, so this also waits for the title, which
        // shows that the content is there.
        QTRY_VERIFY(qobject_cast<PresupuestoDetailScreen*>(arriba()) && visible("presupuestoTitulo"));
    }
    // The list, then the form from "Nuevo presupuesto".
    void abrirForm()
    {
        // The list starts empty, so a quote seen in it later can only come from a new reading.
        conLista(Json::array());
        push(new PresupuestosListScreen(s.container));
        QTRY_VERIFY(visible("nuevoPresupuestoButton"));
        hijo<QPushButton>("nuevoPresupuestoButton")->click();
        QVERIFY(form());
    }
    // Null when another page is on top, so it also serves to check that the form is still open.
    PresupuestoFormScreen* form() const { return qobject_cast<PresupuestoFormScreen*>(arriba()); }

    // Picks the article through the search field (Enter takes the first match): its line dialog.
    LineaPresupuestoDialog* elegir(const Json& articulo)
    {
        // The server offers this article alone, which makes it the first match that Enter takes.
        s.server.on("GET", u"/articulos"_s, FakeAnswer::json(paginaDe(Json::array({articulo}))));
        auto* campo = hijo<ArticuloSearchField>("presupuestoBuscador");
        QTest::keyClicks(campo->input(), QString::fromStdString(articulo.at("descripcion").get<std::string>()));
        QTest::keyClick(campo->input(), Qt::Key_Return);
        // The QTRY macros contain a bare `return` and cannot be used in a function that returns a
        // value. It waits up to five seconds and gives back null, which the caller has to check.
        return QTest::qWaitFor([this] { return dialogo<LineaPresupuestoDialog>() != nullptr; }, 5000)
                   ? dialogo<LineaPresupuestoDialog>()
                   : nullptr;
    }
    // Replaces whatever the fields held and presses the confirm button. It does not wait for the
    // dialog to close: with valid values the caller does, through `sigue`.
    static void responder(LineaPresupuestoDialog* d, const QString& cantidad, const QString& precio)
    {
        d->cantidad()->lineEdit()->setText(cantidad);
        d->precio()->lineEdit()->setText(precio);
        d->findChild<QPushButton*>(u"confirmarLineaButton"_s)->click();
    }
    void agregar(const Json& articulo, const QString& cantidad, const QString& precio)
    {
        LineaPresupuestoDialog* d = elegir(articulo);
        QVERIFY(d);
        responder(d, cantidad, precio);
        // First the dialog has to be gone, then the rows on screen have to match the form's lines,
        // since they are rebuilt from the event loop. Without the second wait, a test could take a
        // row about to be replaced.
        QTRY_VERIFY(!sigue("lineaPresupuestoDialog"));
        QTRY_COMPARE(filas().size(), form()->lineas().size());
    }
    // Works on the form and on the detail, whose rows share the object name. Hidden rows are
    // skipped, so rows on their way out are not counted.
    QList<QWidget*> filas() const
    {
        QList<QWidget*> r;
        for (QWidget* w : arriba()->findChildren<QWidget*>(u"lineaDePresupuesto"_s))
            if (w->isVisibleTo(app.get()))
                r.append(w);
        return r;
    }
    QString en(QWidget* fila, const char* nombre) const
    {
        // A missing row or label gives an empty text, not a crash, so QTRY_COMPARE can keep trying
        // while the rows are rebuilt.
        auto* l = fila ? fila->findChild<QLabel*>(QString::fromLatin1(nombre)) : nullptr;
        return l ? l->text() : QString();
    }
    // Row `i` as shown now (rebuilt rows appear from the event loop), or null.
    QWidget* fila(int i) const { return filas().value(i); }
    // True as long as the dialog object exists, even if hidden. Waiting for it to be false ensures
    // that the next search cannot find the previous dialog.
    bool sigue(const char* dialogo) const { return app->findChild<QDialog*>(QString::fromLatin1(dialogo)) != nullptr; }
    QAbstractButton* boton(const char* nombre) const { return hijo<QAbstractButton>(nombre); }
    // A button that was never created counts as not shown, so the tests need not know whether a
    // page hides it or leaves it out.
    bool muestra(const char* nombre) const { return boton(nombre) && boton(nombre)->isVisibleTo(app.get()); }
    int envios(const QString& ruta) const { return s.server.count("POST", ruta); }
    void guardar() { hijo<PrimaryButton>("guardarPresupuestoButton")->click(); }

    // Goes through the conversion dialog and presses the button named by `respuesta`. Each opening
    // must start at "efectivo", whatever was chosen the time before. It returns once the dialog is
    // gone, not when the server has answered, so the callers wait for the request or the page
    // themselves.
    void convertir(const QString& forma, const char* respuesta = "confirmarButton")
    {
        boton("convertirButton")->click();
        QTRY_VERIFY(dialogo<QDialog>());
        auto* d = dialogo<QDialog>();
        QCOMPARE(d->objectName(), u"convertirPresupuestoDialog"_s);
        auto* selector = d->findChild<FormaPagoSelector*>();
        QCOMPARE(selector->value(), u"efectivo"_s);
        selector->boton(forma)->click();
        d->findChild<QPushButton*>(QString::fromLatin1(respuesta))->click();
        QTRY_VERIFY(!sigue("convertirPresupuestoDialog"));
    }
    // Types the reason exactly as given, spaces included, so the trimming is left to the code
    // under test. The dialog has to close whichever button is pressed, even with a blank reason.
    void anular(const QString& motivo, const char* respuesta = "anularButton")
    {
        boton("anularPresupuestoButton")->click();
        QTRY_VERIFY(dialogo<QDialog>());
        auto* d = dialogo<QDialog>();
        QCOMPARE(d->objectName(), u"anularPresupuestoDialog"_s);
        d->findChild<AppTextField*>(u"motivoField"_s)->lineEdit()->setText(motivo);
        d->findChild<QPushButton*>(QString::fromLatin1(respuesta))->click();
        QTRY_VERIFY(!sigue("anularPresupuestoDialog"));
    }
};
} // namespace

// Every test builds its own window and fake server, so nothing passes from one to the next.
// Answers are set before the step that asks for them, and whatever depends on the event loop is
// waited for with the QTRY macros.
class TstPresupuestosPantallas : public QObject {
    Q_OBJECT

private slots:
    // ---- Form ----

    // Add, re-pick (the same line's dialog, "Listo"), cancel a new line, edit by tapping, remove.
    void lineas()
    {
        Presupuestos f;
        f.abrirForm();
        QVERIFY(f.visible("presupuestoSinLineas"));
        LineaPresupuestoDialog* d = f.elegir(kYerba);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), u"Yerba 1 kg"_s);
        QCOMPARE(d->cantidad()->text(), u"1"_s);
        // A new line starts with one unit at list price: 1250 cents appear as "12,50".
        QCOMPARE(d->precio()->text(), u"12,50"_s);
        QCOMPARE(d->findChild<QPushButton*>(u"confirmarLineaButton"_s)->text(), u"Agregar"_s);
        d->findChild<QPushButton*>(u"cancelarButton"_s)->click();
        QTRY_VERIFY(!f.sigue("lineaPresupuestoDialog"));
        // Cancelling the dialog of a new line must leave no line behind.
        QVERIFY(f.form()->lineas().isEmpty());

        f.agregar(kYerba, u"3"_s, u"12,50"_s);
        // The dot groups thousands here: "1.500" is 1500 pesos, far from the list price of 0,99,
        // so the line is marked as special.
        f.agregar(kChicle, u"2"_s, u"1.500"_s);
        QCOMPARE(f.filas().size(), 2);
        QCOMPARE(f.en(f.fila(0), "subtitulo"), u"3 x "_s + pesos(12.50));
        QVERIFY(f.en(f.fila(1), "subtitulo").contains(u"precio especial"_s));
        QCOMPARE(f.en(f.fila(1), "monto"), pesos(3000));
        // 3 x 12.50 is 37.50, and with the 3000 of the other line the total is 3037.50.
        QCOMPARE(f.texto("totalMonto"), pesos(3037.50));

        // The same article again: its own line's dialog, changed in place.
        d = f.elegir(kYerba);
        QVERIFY(d);
        // "Listo" in place of "Agregar" tells that an existing line is being edited, and the
        // quantity starts at its 3.
        QCOMPARE(d->findChild<QPushButton*>(u"confirmarLineaButton"_s)->text(), u"Listo"_s);
        QCOMPARE(d->cantidad()->text(), u"3"_s);
        f.responder(d, u"4"_s, u"12,50"_s);
        QTRY_VERIFY(!f.sigue("lineaPresupuestoDialog"));
        // Still two lines, with the change in the first: picking an article twice neither adds a
        // line nor moves the old one.
        QCOMPARE(f.form()->lineas().size(), 2);
        QCOMPARE(f.form()->lineas().at(0).cantidad, 4);
        // The rows are rebuilt after the change, so the click below has to wait for the new ones.
        QTRY_COMPARE(f.filas().size(), 2);

        // A tap on a row edits it; the price typed back to the list price is no longer special.
        QTest::mouseClick(f.fila(1), Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(f.dialogo<LineaPresupuestoDialog>());
        // The price comes back without separators or decimals, as "1500" and not in the "1.500"
        // form that was typed.
        QCOMPARE(f.dialogo<LineaPresupuestoDialog>()->precio()->text(), u"1500"_s);
        f.responder(f.dialogo<LineaPresupuestoDialog>(), u"2"_s, u"0,99"_s);
        QTRY_VERIFY(!f.form()->lineas().at(1).precioEspecial());
        QTRY_COMPARE(f.en(f.fila(1), "subtitulo"), u"2 x "_s + pesos(0.99));

        f.fila(0)->findChild<QToolButton*>(u"quitarButton"_s)->click();
        // The removed row disappears from the event loop. The other line moves up to index 0, and
        // the total left is 2 x 0.99 = 1.98.
        QTRY_COMPARE(f.filas().size(), 1);
        QCOMPARE(f.form()->lineas().at(0).articuloId, u"art-2"_s);
        QCOMPARE(f.texto("totalMonto"), pesos(1.98));
    }

    // With the keyboard alone: Tab stops on each line, which shows it has the focus; Enter opens
    // its dialog, whose fields lead to its buttons; Enter in the price confirms and the focus
    // comes back to the line.
    void tecladoEnLasLineas()
    {
        Presupuestos f;
        f.abrirForm();
        f.agregar(kYerba, u"3"_s, u"12,50"_s);
        f.agregar(kChicle, u"2"_s, u"1.500"_s);
        // The line dialogs have just closed. The window has to be active again, or QApplication
        // would report no focus widget.
        QVERIFY(reactivar(f.app.get()));
        // Drawn while the row lacks the focus, to prove below that the focus can be seen.
        const QImage sinFoco = f.fila(0)->grab().toImage();
        // In reading order: the lines right after the article search, each with its close button.
        QCOMPARE(recorridoDeTab(f.hijo<ArticuloSearchField>("presupuestoBuscador")->input(), 4),
                 (QStringList{u"articuloSearchInput"_s, u"lineaDePresupuesto"_s, u"quitarButton"_s, u"lineaDePresupuesto"_s,
                              u"quitarButton"_s}));
        // The walk above moved the focus along, so it is put back on the search field before a
        // single real Tab.
        f.hijo<ArticuloSearchField>("presupuestoBuscador")->input()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* linea = QApplication::focusWidget();
        QCOMPARE(linea, f.fila(0));
        QVERIFY(linea->grab().toImage() != sinFoco);
        QVERIFY(guardarCaptura(f.app.get(), u"presupuesto_form_linea_con_foco"_s));

        enterEnElFoco();
        LineaPresupuestoDialog* d = nullptr;
        // The assignment is part of the condition, so each retry searches again and `d` ends up
        // holding the dialog found.
        QTRY_VERIFY((d = f.dialogo<LineaPresupuestoDialog>()));
        QTRY_VERIFY(QApplication::focusWidget() == d->cantidad()->lineEdit());
        // Three steps give four names, as the starting field is the first one.
        QCOMPARE(recorridoDeTab(d->cantidad()->lineEdit(), 3),
                 (QStringList{d->cantidad()->objectName(), d->precio()->objectName(), u"cancelarButton"_s, u"confirmarLineaButton"_s}));
        d->cantidad()->lineEdit()->setText(u"5"_s);
        d->precio()->lineEdit()->setFocus();
        enterEnElFoco();
        QTRY_VERIFY(!f.sigue("lineaPresupuestoDialog"));
        QCOMPARE(f.form()->lineas().at(0).cantidad, 5);
        QVERIFY(reactivar(f.app.get()));
        // The line was rebuilt on confirming, so the focus is compared with the row of now and not
        // with `linea`. The first half keeps two null pointers from passing as equal.
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() == f.fila(0));
    }

    // The line dialog closes only with a quantity of 1 or more and a readable price.
    void dialogoDeLinea_data()
    {
        QTest::addColumn<QString>("cantidad");
        QTest::addColumn<QString>("precio");
        QTest::addColumn<QString>("error");    // empty: closes
        QTest::addColumn<qint64>("centavos"); // the price taken
        // A dot followed by groups of three digits separates thousands, so "1.500" is 150000
        // cents; otherwise it is the decimal mark, so "1.5" is 150. The comma is always decimal.
        QTest::newRow("miles con coma") << u"2"_s << u"1.500,50"_s << QString() << qint64(150050);
        QTest::newRow("miles con punto") << u"2"_s << u"1.500"_s << QString() << qint64(150000);
        QTest::newRow("varios grupos") << u"1"_s << u"1.234.567"_s << QString() << qint64(123456700);
        QTest::newRow("punto decimal") << u"1"_s << u"1.5"_s << QString() << qint64(150);
        QTest::newRow("coma decimal") << u"1"_s << u"1,5"_s << QString() << qint64(150);
        // Half a cent rounds up: 0,005 is taken as 1 cent.
        QTest::newRow("mitad de centavo") << u"1"_s << u"0,005"_s << QString() << qint64(1);
        // A price of zero is allowed; a quantity of zero is not.
        QTest::newRow("cero") << u"1"_s << u"0"_s << QString() << qint64(0);
        QTest::newRow("coma sola") << u"1"_s << u","_s << LineaPresupuestoDialog::kPrecioInvalido << qint64(0);
        QTest::newRow("punto solo") << u"1"_s << u"."_s << LineaPresupuestoDialog::kPrecioInvalido << qint64(0);
        QTest::newRow("vacío") << u"1"_s << QString() << LineaPresupuestoDialog::kPrecioInvalido << qint64(0);
        // Both values are wrong here, and the message is the quantity's: it is checked before the
        // price.
        QTest::newRow("cantidad cero") << u"0"_s << u","_s << LineaPresupuestoDialog::kCantidadInvalida << qint64(0);
        QTest::newRow("cantidad vacía") << QString() << u"10"_s << LineaPresupuestoDialog::kCantidadInvalida << qint64(0);
    }
    void dialogoDeLinea()
    {
        QFETCH(QString, cantidad);
        QFETCH(QString, precio);
        QFETCH(QString, error);
        QFETCH(qint64, centavos);
        // Tested without the main window, so no fixture is needed, only a line of one unit at its
        // list price.
        LineaPresupuestoDialog d({u"art-1"_s, u"Yerba"_s, 1250, 1250, 1}, true);
        d.show();
        d.cantidad()->lineEdit()->setText(cantidad);
        d.precio()->lineEdit()->setText(precio);
        // Enter in the price confirms.
        QTest::keyClick(d.precio()->lineEdit(), Qt::Key_Return);
        // Messages about the quantity are read from the price field too, as both kinds appear
        // there.
        QCOMPARE(d.precio()->errorText(), error);
        // Until it is accepted, the dialog's result stays at its initial value, which is not
        // Accepted, so the rows with an error compare false on both sides.
        QCOMPARE(d.result() == QDialog::Accepted, error.isEmpty());
        // Only a confirmed dialog has a line to give, so it is read in this case alone.
        if (error.isEmpty()) {
            QCOMPARE(d.resultado()->precioUnitario, centavos);
            QCOMPARE(d.resultado()->cantidad, cantidad.toLongLong());
        }
    }

    // Discount percent with decimals, clamped to 0..100, rounded to whole cents, halves away from zero.
    void descuento_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("precio"); // one line, one unit
        QTest::addColumn<qint64>("descuento");
        QTest::addColumn<qint64>("total");
        QTest::newRow("sin descuento") << QString() << u"9,99"_s << qint64(0) << qint64(999);
        // 10% of 999 cents is 99.9, which rounds to 100 and leaves 899.
        QTest::newRow("10 de 9,99") << u"10"_s << u"9,99"_s << qint64(100) << qint64(899);
        QTest::newRow("12,5 con coma") << u"12,5"_s << u"100"_s << qint64(1250) << qint64(8750);
        QTest::newRow("12.5 con punto") << u"12.5"_s << u"100"_s << qint64(1250) << qint64(8750);
        // 50% of 5 cents is 2.5. The discount rounds up to 3 and the total is what remains, 2, so
        // both always add up to the subtotal.
        QTest::newRow("mitad hacia arriba") << u"50"_s << u"0,05"_s << qint64(3) << qint64(2);
        // Anything above 100 is cut to 100, so the discount equals the subtotal and the total is
        // never negative.
        QTest::newRow("150 es 100") << u"150"_s << u"20"_s << qint64(2000) << qint64(0);
        // Unlike in a price, the dot is always decimal here: "1.000" is 1%, which on 10000 cents
        // gives 100.
        QTest::newRow("1.000 es 1") << u"1.000"_s << u"100"_s << qint64(100) << qint64(9900);
        QTest::newRow("ilegible es 0") << u"1,2,3"_s << u"100"_s << qint64(0) << qint64(10000);
    }
    void descuento()
    {
        QFETCH(QString, texto);
        QFETCH(QString, precio);
        QFETCH(qint64, descuento);
        QFETCH(qint64, total);
        Presupuestos f;
        f.abrirForm();
        f.agregar(kYerba, u"1"_s, precio);
        QTest::keyClicks(f.hijo<AppTextField>("descuentoField")->lineEdit(), texto);
        QCOMPARE(f.form()->montoDescuento(), descuento);
        // The amounts are in cents while `pesos` takes pesos, hence the division by 100.0.
        QCOMPARE(f.texto("totalMonto"), pesos(total / 100.0));
        QCOMPARE(f.visible("descuentoMonto"), descuento > 0);
        if (descuento > 0) {
            // The label repeats the text as typed, not the percentage applied: with "150" it says
            // 150% although 100% is taken off.
            QCOMPARE(f.texto("descuentoEtiqueta"), u"Descuento "_s + texto + u"%"_s);
            QCOMPARE(f.texto("descuentoMonto"), u"- "_s + pesos(descuento / 100.0));
        }
    }

    // A new quote: list-price lines go without a price, the special one with it; the validity and
    // the percent as chosen; then the list shows the new quote's page over itself.
    void nuevoPresupuesto()
    {
        Presupuestos f;
        f.abrirForm();
        // No lines: nothing sent.
        f.guardar();
        // With no lines the form answers with a notice and stays open. No answer for the POST has
        // been set at this point.
        QTRY_COMPARE(f.snack(), PresupuestoFormScreen::kSinLineas);
        f.agregar(kYerba, u"2"_s, u"12,50"_s);
        // 1,10 is not the list price of 0,99, so this line has to travel with its own price, 110
        // cents.
        f.agregar(kChicle, u"1"_s, u"1,10"_s);
        auto* validez = f.hijo<Desplegable>("validezCombo");
        QCOMPARE(validez->currentText(), u"15 días"_s);
        // The entry whose data is 0 stands for no expiry and is sent as a null `dias_validez`.
        validez->setCurrentIndex(validez->findData(0));
        QTest::keyClicks(f.hijo<AppTextField>("descuentoField")->lineEdit(), u"12,5"_s);
        // Observations made only of spaces have to be sent as null.
        f.hijo<QPlainTextEdit>("observacionesField")->setPlainText(u"   "_s);
        const Json guardado = presupuestoJson({{"id", "pre-9"}, {"numero", 13}});
        // Saving sets off a chain: the POST, the reading of the new quote for its page and later
        // the list again. All three answers are set before the click.
        f.s.server.on("POST", u"/presupuestos"_s, FakeAnswer::json(201, guardado));
        f.conPresupuesto(guardado);
        f.conLista(Json::array({guardado}));
        f.guardar();
        QTRY_VERIFY(qobject_cast<PresupuestoDetailScreen*>(f.arriba()));
        QCOMPARE(qobject_cast<PresupuestoDetailScreen*>(f.arriba())->presupuestoId(), u"pre-9"_s);
        // Compared as text, so the order of the keys and the form of the numbers count too: the
        // "12,5" typed goes out as 12.5. The first line kept its list price and has no
        // `precio_unitario`.
        QCOMPARE(QString::fromUtf8(json::dump(f.s.server.requestsTo("POST", u"/presupuestos"_s).at(0).json())),
                 u"{\"cliente_id\":null,\"dias_validez\":null,\"observaciones\":null,\"descuento_porcentaje\":12.5,"
                 u"\"items\":[{\"articulo_id\":\"art-1\",\"cantidad\":2},{\"articulo_id\":\"art-2\",\"cantidad\":1,\"precio_unitario\":110}]}"_s);
        // Back from the new quote: the list, read again.
        f.hijo<QToolButton>("volverButton")->click();
        QTRY_VERIFY(qobject_cast<PresupuestosListScreen*>(f.arriba()));
        // The list was empty when first read, so this row proves a second reading.
        QTRY_VERIFY(f.arriba()->findChild<PresupuestoListItem*>(u"presupuesto_pre-9"_s));
    }

    // A customer's own discount fills an empty field and never replaces a typed one; the
    // customer's id travels.
    void clienteConDescuento_data()
    {
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("queda");
        QTest::newRow("vacío") << QString() << u"10"_s;
        QTest::newRow("ya escrito") << u"5"_s << u"5"_s;
    }
    void clienteConDescuento()
    {
        QFETCH(QString, tecleado);
        QFETCH(QString, queda);
        Presupuestos f;
        f.abrirForm();
        // An empty text types nothing, which leaves the field as the first row needs it.
        QTest::keyClicks(f.hijo<AppTextField>("descuentoField")->lineEdit(), tecleado);
        f.s.server.on("GET", u"/clientes"_s,
                      FakeAnswer::json(paginaDe(Json::array({Json{{"id", "cli-7"}, {"nombre", "Ferretería Sur"},
                                                                  {"condicion_iva", "consumidor_final"},
                                                                  {"porcentaje_descuento", 10}}}))));
        // Clicking in the customer field opens the search dialog; the name is typed there and not
        // in the form.
        QTest::mouseClick(f.arriba()->findChild<ClienteSelectorField*>()->findChild<AppTextField*>()->lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(f.app->findChild<ClienteBuscadorDialog*>());
        auto* buscador = f.app->findChild<ClienteBuscadorDialog*>();
        // Shortens the wait between the last key and the search so that the test does not have to
        // sit through it.
        buscador->setDebounce(std::chrono::milliseconds(10));
        QTest::keyClicks(buscador->findChild<QLineEdit*>(u"clienteBuscarInput"_s), u"ferre"_s);
        QTRY_COMPARE(buscador->resultados().size(), 1);
        auto* resultados = buscador->findChild<QListView*>(u"clienteBuscarResultados"_s);
        // A QListView receives the mouse in its viewport, so the click goes to the centre of the
        // first result in viewport coordinates.
        QTest::mouseClick(resultados->viewport(), Qt::LeftButton, {}, resultados->visualRect(resultados->model()->index(0, 0)).center());
        QTRY_VERIFY(!f.app->findChild<ClienteBuscadorDialog*>());
        // The customer's 10% goes into the empty field, while the 5 already typed stays.
        QCOMPARE(f.hijo<AppTextField>("descuentoField")->text(), queda);
        f.agregar(kYerba, u"1"_s, u"12,50"_s);
        f.s.server.on("POST", u"/presupuestos"_s, FakeAnswer::json(201, presupuestoJson()));
        f.conPresupuesto(presupuestoJson());
        f.guardar();
        QTRY_COMPARE(f.envios(u"/presupuestos"_s), 1);
        const Json body = f.s.server.requestsTo("POST", u"/presupuestos"_s).at(0).json();
        QCOMPARE(body.at("cliente_id").get<std::string>(), "cli-7");
        // The percentage is sent as a number, and it is the one left in the field, not always the
        // customer's own.
        QCOMPARE(body.at("descuento_porcentaje").get<double>(), queda.toDouble());
    }

    // Refused by the server: its field errors under the inputs, its message in the snack bar,
    // every input kept; a second try clears the old error.
    void erroresDelServidor()
    {
        Presupuestos f;
        f.abrirForm();
        f.agregar(kYerba, u"1"_s, u"12,50"_s);
        QTest::keyClicks(f.hijo<AppTextField>("descuentoField")->lineEdit(), u"99"_s);
        // The same text comes as the general message and as the field's error, so it has to appear
        // in two places: after the prefix in the snack bar and under the input.
        f.s.server.on("POST", u"/presupuestos"_s,
                      FakeAnswer::json(422, {{"message", "El descuento es muy alto."},
                                             {"errors", {{"descuento_porcentaje", {"El descuento es muy alto."}}}}}));
        f.guardar();
        QTRY_COMPARE(f.snack(), u"No se pudo guardar: El descuento es muy alto."_s);
        QCOMPARE(f.hijo<AppTextField>("descuentoField")->errorText(), u"El descuento es muy alto."_s);
        QVERIFY(f.form());
        QCOMPARE(f.form()->lineas().size(), 1);
        // The button has to work again after a refusal, or the corrected form could not be sent.
        QVERIFY(f.hijo<PrimaryButton>("guardarPresupuestoButton")->isEnabled());
        // A failure with no body, so the generic text is used. As it names no field, the old error
        // can only have gone because the new attempt cleared it.
        f.s.server.on("POST", u"/presupuestos"_s, FakeAnswer::raw(500, {}, {}));
        f.guardar();
        QTRY_COMPARE(f.snack(), u"No se pudo guardar: Ocurrió un error. Intentá de nuevo."_s);
        QCOMPARE(f.hijo<AppTextField>("descuentoField")->errorText(), QString());
    }

    // Editing: lines without an article are announced on opening and confirmed before a save
    // leaves them out; the other starting values come from the quote.
    void edicionConLineasSinArticulo()
    {
        Presupuestos f;
        // The discount comes as an amount and the form works in percent: 1234 of 10000 is 12.34%,
        // shown with one decimal as 12.3. "Flete" has no article id and is the line to be dropped.
        const Json p = presupuestoJson(
            {{"created_at", "2026-03-05T12:30:00"},
             {"valido_hasta", "2026-03-15"},
             {"subtotal", 10000},
             {"descuento", 1234},
             {"total", 8766},
             {"cliente_id", "cli-1"},
             {"cliente", {{"nombre", "Ana"}, {"telefono", "11-5555"}}},
             {"observaciones", "Entrega en 48 h"},
             {"items", Json::array({itemJson("art-1", "Yerba 1 kg", 3, 1000), itemJson(nullptr, "Flete", 1, 7000)})}});
        f.abrirDetalle(p);
        f.boton("editarButton")->click();
        QTRY_VERIFY(f.form());
        QVERIFY(f.visible("avisoDescartadas"));
        QVERIFY(f.texto("avisoDescartadasTexto").contains(u"Flete"_s));
        // Only the line with an article becomes a row; the other is just named in the notice.
        QCOMPARE(f.filas().size(), 1);
        QCOMPARE(f.hijo<AppTextField>("descuentoField")->text(), u"12.3"_s);
        QCOMPARE(f.hijo<Desplegable>("validezCombo")->currentText(), u"15 días"_s); // 10 days is not a choice
        QCOMPARE(f.hijo<QPlainTextEdit>("observacionesField")->toPlainText(), u"Entrega en 48 h"_s);
        // The price saved in the quote is not marked as special on opening, but it is still sent
        // when saving, as the body below shows.
        QVERIFY(!f.en(f.fila(0), "subtitulo").contains(u"precio especial"_s));

        // Presses save and answers the confirmation with the given button. It waits until the
        // dialog is destroyed, so that the second call does not find the first one.
        const auto responder = [&](const char* boton) {
            f.guardar();
            QTRY_VERIFY(f.dialogo<QMessageBox>());
            QVERIFY(f.dialogo<QMessageBox>()->text().contains(u"Flete"_s));
            f.dialogo<QMessageBox>()->findChild<QAbstractButton*>(QString::fromLatin1(boton))->click();
            QTRY_VERIFY(!f.sigue("confirmarDescarteDialog"));
        };
        responder("cancelarButton");
        // Cancelling sends nothing and leaves the form open, so the same save can be tried again.
        QCOMPARE(f.s.server.count("PUT", u"/presupuestos/pre-1"_s), 0);
        f.s.server.on("PUT", u"/presupuestos/pre-1"_s, FakeAnswer::json(p));
        responder("guardarIgualButton");
        QTRY_COMPARE(f.s.server.count("PUT", u"/presupuestos/pre-1"_s), 1);
        // "Flete" is gone, the percentage is the rounded 12.3, and the 15 days are those the form
        // chose in place of the original 10.
        QCOMPARE(QString::fromUtf8(json::dump(f.s.server.requestsTo("PUT", u"/presupuestos/pre-1"_s).at(0).json())),
                 u"{\"cliente_id\":\"cli-1\",\"dias_validez\":15,\"observaciones\":\"Entrega en 48 h\",\"descuento_porcentaje\":12.3,"
                 u"\"items\":[{\"articulo_id\":\"art-1\",\"cantidad\":3,\"precio_unitario\":1000}]}"_s);
        // Back on the detail, read again.
        QTRY_VERIFY(qobject_cast<PresupuestoDetailScreen*>(f.arriba()));
        // At least two readings: the one that opened the detail and the one after saving.
        QTRY_VERIFY(f.s.server.count("GET", u"/presupuestos/pre-1"_s) >= 2);
    }

    // ---- Detail ----

    // Who sees what, by state and rights.
    void acciones_data()
    {
        QTest::addColumn<Json>("cambios");
        QTest::addColumn<QStringList>("permisos");
        QTest::addColumn<QStringList>("visibles");
        const QStringList todos{u"editarButton"_s,  u"duplicarButton"_s,    u"imprimirButton"_s,
                                u"compartirPdfButton"_s, u"whatsappButton"_s, u"copiarEnlaceButton"_s,
                                u"convertirButton"_s, u"anularPresupuestoButton"_s};
        QTest::newRow("vigente") << Json::object() << kTodos << todos;
        // Once accepted, a quote can no longer be edited, but it can still be converted, cancelled
        // and shared.
        QStringList aceptado = todos;
        aceptado.removeOne(u"editarButton"_s);
        QTest::newRow("aceptado") << Json{{"respuesta", "aceptado"}} << kTodos << aceptado;
        // A converted or cancelled quote is closed: it can be copied, printed or shared as a PDF,
        // but there is no link to send and nothing left to change.
        const QStringList cerrado{u"duplicarButton"_s, u"imprimirButton"_s, u"compartirPdfButton"_s};
        QTest::newRow("convertido") << Json{{"estado", "convertido"}} << kTodos << cerrado;
        QTest::newRow("anulado") << Json{{"estado", "anulado"}, {"motivo_anulacion", "No"}} << kTodos << cerrado;
        // Without the right to enter sales, editing, duplicating and converting disappear.
        // Cancelling stays with the right to enter returns, and printing and sharing need neither.
        QTest::newRow("solo devoluciones")
            << Json::object() << QStringList{u"consultar_ventas"_s, u"ingresar_devoluciones"_s}
            << QStringList{u"imprimirButton"_s, u"compartirPdfButton"_s, u"whatsappButton"_s, u"copiarEnlaceButton"_s,
                           u"anularPresupuestoButton"_s};
    }
    void acciones()
    {
        QFETCH(Json, cambios);
        QFETCH(QStringList, permisos);
        QFETCH(QStringList, visibles);
        Presupuestos f(permisos);
        f.abrirDetalle(presupuestoJson(cambios));
        // Goes through all eight buttons and not just the expected ones, so a button that shows
        // when it should not fails as well. The name is passed on as the failure message.
        for (const char* nombre : {"editarButton", "duplicarButton", "imprimirButton", "compartirPdfButton", "whatsappButton",
                                   "copiarEnlaceButton", "convertirButton", "anularPresupuestoButton"})
            QVERIFY2(f.muestra(nombre) == visibles.contains(QString::fromLatin1(nombre)), nombre);
        // The reason appears only in the "anulado" row, recognised by its tag to save a data
        // column.
        QCOMPARE(f.visible("motivoAnulacion"), QByteArray(QTest::currentDataTag()) == "anulado");
    }

    // The customer notice, first match wins.
    void aviso_data()
    {
        QTest::addColumn<Json>("cambios");
        QTest::addColumn<QString>("frase"); // empty: no notice
        // Formatted by the screen's own function, so the test does not depend on how the date is
        // written. The JSON times have no zone and are read as local, like this one.
        const QString cuando = PresupuestoDetailScreen::cuando(QDateTime(QDate(2026, 3, 5), QTime(14, 7)));
        QTest::newRow("aceptado vigente") << Json{{"respuesta", "aceptado"}, {"respondido_at", "2026-03-05T14:07:00"}}
                                          << u"El cliente lo aceptó el "_s + cuando + u". Ya podés convertirlo en venta."_s;
        // Already converted, so the sentence inviting to convert is left out.
        QTest::newRow("aceptado convertido")
            << Json{{"respuesta", "aceptado"}, {"estado", "convertido"}, {"respondido_at", "2026-03-05T14:07:00"}}
            << u"El cliente lo aceptó el "_s + cuando + u"."_s;
        // The customer's answer comes before the expiry, so the flag changes nothing here.
        QTest::newRow("rechazado") << Json{{"respuesta", "rechazado"}, {"respondido_at", "2026-03-05T14:07:00"}, {"vencido", true}}
                                   << u"El cliente lo rechazó el "_s + cuando + u"."_s;
        // For a quote still current, having expired counts for more than having been opened.
        QTest::newRow("vencido y visto") << Json{{"vencido", true}, {"visto_at", "2026-03-05T14:07:00"}}
                                         << u"Está vencido. Duplicalo para mandarle uno con los precios de hoy."_s;
        // Once converted, the expiry no longer matters and the notice goes back to when it was
        // opened.
        QTest::newRow("convertido visto") << Json{{"estado", "convertido"}, {"vencido", true}, {"visto_at", "2026-03-05T14:07:00"}}
                                          << u"El cliente lo abrió el "_s + cuando + u"."_s;
        // A link that has not been opened yet is what tells a sent quote from one never sent,
        // which has no notice.
        QTest::newRow("enviado") << Json{{"enlace", "https://x/p/1"}} << u"Enviado: el cliente todavía no lo abrió."_s;
        QTest::newRow("sin enlace") << Json::object() << QString();
        // With an answer but no date, the phrase keeps its shape and says "(sin fecha)". Being
        // cancelled, it does not invite to convert either.
        QTest::newRow("aceptado sin fecha") << Json{{"respuesta", "aceptado"}, {"estado", "anulado"}}
                                            << u"El cliente lo aceptó el (sin fecha)."_s;
    }
    void aviso()
    {
        QFETCH(Json, cambios);
        QFETCH(QString, frase);
        // The notice depends on the model alone, so neither window nor server is needed.
        QCOMPARE(PresupuestoDetailScreen::avisoCliente(PresupuestoModel::fromJson(presupuestoJson(cambios))), frase);
    }

    void archivo_data()
    {
        QTest::addColumn<Json>("cambios");
        QTest::addColumn<QString>("nombre");
        // Characters not allowed in file names are removed, not replaced: "Taller/Obra" becomes
        // "TallerObra".
        QTest::newRow("con cliente") << Json{{"cliente", {{"nombre", "Taller/Obra"}}}} << u"Presupuesto 12 - TallerObra.pdf"_s;
        QTest::newRow("sin cliente") << Json::object() << u"Presupuesto 12.pdf"_s;
        // After the C++ escapes the name is a\b:c*d?e"f<g>h|i, and only its nine letters remain.
        QTest::newRow("prohibidos") << Json{{"cliente", {{"nombre", "a\\b:c*d?e\"f<g>h|i"}}}} << u"Presupuesto 12 - abcdefghi.pdf"_s;
    }
    void archivo()
    {
        QFETCH(Json, cambios);
        QFETCH(QString, nombre);
        QCOMPARE(PresupuestoDetailScreen::archivo(PresupuestoModel::fromJson(presupuestoJson(cambios))), nombre);
    }

    // The detail's content: lines, totals with the discount, the customer, the observations; printing
    // names the job after the file.
    void contenido()
    {
        Presupuestos f;
        // The amounts agree with each other: 4000 less 400 is 3600 cents, shown as 36 pesos.
        f.abrirDetalle(presupuestoJson({{"subtotal", 4000}, {"descuento", 400}, {"total", 3600},
                                        {"cliente", {{"nombre", "Ana"}}}, {"observaciones", "Retira el lunes"}}));
        QCOMPARE(f.texto("presupuestoTitulo"), u"Presupuesto #12"_s);
        QCOMPARE(f.texto("presupuestoCliente"), u"Cliente: Ana"_s);
        QCOMPARE(f.filas().size(), 2);
        QCOMPARE(f.en(f.fila(0), "subtitulo"), u"3 x "_s + pesos(10));
        // The discount and total rows both call their amount "monto", so each one is looked up
        // inside its own row.
        QCOMPARE(f.en(f.hijo<QWidget>("presupuestoDescuento"), "monto"), u"- "_s + pesos(4));
        QCOMPARE(f.en(f.hijo<QWidget>("presupuestoTotal"), "monto"), pesos(36));
        QCOMPARE(f.texto("presupuestoObservaciones"), u"Retira el lunes"_s);
        f.boton("imprimirButton")->click();
        // The job takes the name of the file, customer included, and one press must hand over
        // exactly one file.
        QTRY_COMPARE(f.impresion->trabajos, QStringList{u"Presupuesto 12 - Ana.pdf"_s});
        QCOMPARE(f.impresion->archivos.size(), 1);
    }

    // Converted: the sale's page takes the quote's place; back from it is the list, read again.
    void convertidaReemplazaLaPagina()
    {
        Presupuestos f;
        // The customer is needed because the conversion below goes to the current account; its
        // name is enough for that.
        f.abrirDetalle(presupuestoJson({{"cliente", {{"nombre", "Ana"}}}}));
        // The sale's page reads its own data when it opens, so its answer is set together with
        // that of the conversion.
        f.conVenta(Presupuestos::venta());
        f.s.server.on("POST", u"/presupuestos/pre-1/convertir-venta"_s, FakeAnswer::json(201, Presupuestos::venta()));
        f.convertir(u"tarjeta"_s, "cancelarButton");
        // Leaving through cancel sends nothing, even with another payment method chosen.
        QCOMPARE(f.envios(u"/presupuestos/pre-1/convertir-venta"_s), 0);
        // Changed after the list was first read, so going back finds the quote as converted.
        f.conLista(Json::array({presupuestoJson({{"estado", "convertido"}})}));
        f.convertir(u"cuenta_corriente"_s);
        QTRY_VERIFY(qobject_cast<VentaDetailScreen*>(f.arriba()));
        QCOMPARE(qobject_cast<VentaDetailScreen*>(f.arriba())->ventaId(), u"ven-1"_s);
        const Json body = f.s.server.requestsTo("POST", u"/presupuestos/pre-1/convertir-venta"_s).at(0).json();
        QCOMPARE(body.at("forma_pago").get<std::string>(), "cuenta_corriente");
        QCOMPARE(body.at("tipo_comprobante").get<std::string>(), "X");
        QVERIFY(body.contains("device_id"));
        // The sale replaced the quote's page, so a single step back has to reach the list and not
        // the quote already converted.
        f.hijo<QToolButton>("volverButton")->click();
        QTRY_VERIFY(qobject_cast<PresupuestosListScreen*>(f.arriba()));
        // Exactly two readings: the one on opening and the one on coming back.
        QTRY_COMPARE(f.s.server.count("GET", u"/presupuestos"_s), 2);
    }

    // Current account needs a customer: refused before any request.
    void cuentaCorrienteSinCliente()
    {
        Presupuestos f;
        f.abrirDetalle();
        // The dialog accepts the choice and closes; the refusal comes afterwards, from the page.
        f.convertir(u"cuenta_corriente"_s);
        QTRY_COMPARE(f.snack(), PresupuestoDetailScreen::kSinClienteParaCuenta);
        QCOMPARE(f.envios(u"/presupuestos/pre-1/convertir-venta"_s), 0);
    }

    // A reason of spaces cancels nothing; a real one is sent trimmed and the page shows the quote
    // read again. Duplicating opens the copy's page in this one's place.
    void anularYDuplicar()
    {
        Presupuestos f;
        f.abrirDetalle();
        // The blank reason is sent off with the cancel button itself, and the good one in the next
        // line with the button that gives up. Neither may reach the server.
        f.anular(u"   "_s);
        f.anular(u"Algo"_s, "cancelarButton");
        QCOMPARE(f.envios(u"/presupuestos/pre-1/anular"_s), 0);
        const Json anulado = presupuestoJson({{"estado", "anulado"}, {"motivo_anulacion", "Pidió otra marca"}});
        // The page reads the quote again after cancelling it, so the detail's answer has to be the
        // cancelled one too.
        f.s.server.on("POST", u"/presupuestos/pre-1/anular"_s, FakeAnswer::json(anulado));
        f.conPresupuesto(anulado);
        f.anular(u" Pidió otra marca  "_s);
        // The reason on screen comes from that new reading, so finding it proves that the page was
        // refreshed.
        QTRY_COMPARE(f.texto("motivoAnulacion"), u"Motivo de anulación: Pidió otra marca"_s);
        QCOMPARE(QString::fromUtf8(json::dump(f.s.server.requestsTo("POST", u"/presupuestos/pre-1/anular"_s).at(0).json())),
                 u"{\"motivo\":\"Pidió otra marca\"}"_s);
        QVERIFY(!f.muestra("convertirButton"));

        const Json copia = presupuestoJson({{"id", "pre-2"}, {"numero", 13}});
        f.s.server.on("POST", u"/presupuestos/pre-1/duplicar"_s, FakeAnswer::json(201, copia));
        f.conPresupuesto(copia);
        // The copy opens in a page of the same class, so the type alone could not tell it from
        // this one. The old pointer is only compared, as its page may already be gone.
        QWidget* anterior = f.arriba();
        f.boton("duplicarButton")->click();
        QTRY_VERIFY(f.arriba() != anterior && qobject_cast<PresupuestoDetailScreen*>(f.arriba()));
        QCOMPARE(qobject_cast<PresupuestoDetailScreen*>(f.arriba())->presupuestoId(), u"pre-2"_s);
        QTRY_COMPARE(f.snack(), u"Se creó el presupuesto #13 con los precios de hoy."_s);
        // The server makes the copy by itself, from the id in the route: the request has no body.
        QCOMPARE(f.s.server.requestsTo("POST", u"/presupuestos/pre-1/duplicar"_s).at(0).body, QByteArray());
        // The copy took the page's place: back is the list.
        f.hijo<QToolButton>("volverButton")->click();
        QTRY_VERIFY(qobject_cast<PresupuestosListScreen*>(f.arriba()));
    }

    // A double click asks once; while one action is in flight the other buttons are off and
    // nothing more is sent; a failure brings them back with the action's prefix.
    void unaAccionPorVez()
    {
        Presupuestos f;
        f.abrirDetalle();
        f.boton("convertirButton")->click();
        // The second press comes before the event loop has run, which is how a double click can
        // reach the page.
        f.boton("convertirButton")->click();
        QTRY_VERIFY(f.dialogo<QDialog>());
        int abiertos = 0;
        // Counts the dialogs on screen, where a second one would be added to the first.
        for (QDialog* d : f.app->findChildren<QDialog*>(u"convertirPresupuestoDialog"_s))
            abiertos += d->isVisible();
        QCOMPARE(abiertos, 1);
        // An answer that never comes keeps the action in flight for the checks that follow.
        f.s.server.on("POST", u"/presupuestos/pre-1/convertir-venta"_s, FakeAnswer::stall());
        f.dialogo<QDialog>()->findChild<QPushButton*>(u"confirmarButton"_s)->click();
        QTRY_COMPARE(f.envios(u"/presupuestos/pre-1/convertir-venta"_s), 1);
        for (const char* nombre : {"convertirButton", "anularPresupuestoButton", "editarButton", "duplicarButton"})
            QVERIFY2(!f.boton(nombre)->isEnabled(), nombre);
        // `click()` on a disabled button does nothing, so no dialog or request may come out of
        // these two.
        f.boton("duplicarButton")->click();
        f.boton("anularPresupuestoButton")->click();
        QVERIFY(!f.dialogo<QDialog>());
        QCOMPARE(f.envios(u"/presupuestos/pre-1/duplicar"_s), 0);

        // The first window stays waiting for its answer, so the failure is tried in a fresh one.
        Presupuestos g;
        g.abrirDetalle();
        g.s.server.on("POST", u"/presupuestos/pre-1/duplicar"_s, FakeAnswer::json(422, {{"message", "No se puede."}}));
        g.boton("duplicarButton")->click();
        QTRY_COMPARE(g.snack(), u"No se pudo duplicar: No se puede."_s);
        // A refused action leaves the page as it was, with its buttons on again, including those
        // it had not used.
        QTRY_VERIFY(g.boton("duplicarButton")->isEnabled());
        QVERIFY(g.boton("convertirButton")->isEnabled());
    }

    // Every press asks the server for the link again; WhatsApp opens only an https address.
    void enlaces_data()
    {
        QTest::addColumn<QString>("whatsapp");
        QTest::addColumn<bool>("abierto");
        QTest::newRow("https") << u"https://wa.me/?text=Hola"_s << true;
        QTest::newRow("http") << u"http://wa.me/?text=Hola"_s << false;
        QTest::newRow("otro esquema") << u"whatsapp://send?text=Hola"_s << false;
    }
    void enlaces()
    {
        QFETCH(QString, whatsapp);
        QFETCH(bool, abierto);
        Presupuestos f;
        f.abrirDetalle();
        f.s.server.on("POST", u"/presupuestos/pre-1/enlace"_s,
                      FakeAnswer::json(Json{{"enlace", "https://127.0.0.1/p/abc"}, {"texto", "Hola"}, {"whatsapp", whatsapp.toStdString()}}));
        // Copying uses only the link from the answer; the WhatsApp address in the same answer is
        // not checked for it.
        f.boton("copiarEnlaceButton")->click();
        QTRY_COMPARE(f.snack(), PresupuestoDetailScreen::kEnlaceCopiado);
        QCOMPARE(QApplication::clipboard()->text(), u"https://127.0.0.1/p/abc"_s);
        f.boton("whatsappButton")->click();
        // Two requests for two presses: the link from the first one is not reused. Each of them
        // also makes the page read the quote again, which with the opening gives the three
        // readings checked below, even when the address is refused.
        QTRY_COMPARE(f.envios(u"/presupuestos/pre-1/enlace"_s), 2);
        if (abierto) {
            // The address goes to the opener just as the server gave it, with its query.
            QTRY_COMPARE(f.opener->opened, QList<QUrl>{QUrl(whatsapp)});
        } else {
            // The notice names the scheme that was expected, and nothing may have been opened.
            QTRY_VERIFY(f.snack().contains(u"https"_s));
            QVERIFY(f.opener->opened.isEmpty());
        }
        // The link was sent: the quote is read again.
        QTRY_COMPARE(f.s.server.count("GET", u"/presupuestos/pre-1"_s), 3);

        // This answer lacks `texto`, which makes it invalid even for copying, although the link
        // itself is there.
        f.s.server.on("POST", u"/presupuestos/pre-1/enlace"_s, FakeAnswer::json(Json{{"enlace", "https://x"}, {"whatsapp", "https://y"}}));
        f.boton("copiarEnlaceButton")->click();
        QTRY_VERIFY(f.snack().startsWith(u"No se pudo crear el enlace: "_s));
    }

    // ---- Screenshots ----

    void capturas_data()
    {
        QTest::addColumn<QSize>("tamano");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("800x700") << QSize(800, 700);
    }
    void capturas()
    {
        // The whole set is repeated at each size, and the suffix keeps one size from overwriting
        // the pictures of the other.
        QFETCH(QSize, tamano);
        const QString sufijo = u"_%1x%2"_s.arg(tamano.width()).arg(tamano.height());
        Presupuestos f(kTodos, tamano);
        f.conLista(Json::array({presupuestoJson({{"id", "pre-2"}, {"numero", 13}, {"cliente", {{"nombre", "Bar La Esquina"}}}}),
                                presupuestoJson({{"enlace", "https://x/p"}, {"visto_at", "2026-03-06T10:00:00"}})}));
        f.push(new PresupuestosListScreen(f.s.container));
        // The row shows that the list has loaded; a picture taken earlier would catch it halfway.
        QTRY_VERIFY(f.arriba()->findChild<PresupuestoListItem*>(u"presupuesto_pre-2"_s));
        QVERIFY(guardarCaptura(f.app.get(), u"presupuestos_lista_vendedor"_s + sufijo));
        f.hijo<QPushButton>("nuevoPresupuestoButton")->click();
        QVERIFY(f.form());
        f.agregar(kYerba, u"3"_s, u"12,50"_s);
        // 0,90 is below the list price, so the form also shows a special line. With the discount:
        // 37.50 plus 9.00 is 46.50, less 4.65 leaves 41.85.
        f.agregar(kChicle, u"10"_s, u"0,90"_s);
        QTest::keyClicks(f.hijo<AppTextField>("descuentoField")->lineEdit(), u"10"_s);
        QVERIFY(guardarCaptura(f.app.get(), u"presupuesto_form"_s + sufijo));
        QTest::mouseClick(f.fila(0), Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(f.dialogo<LineaPresupuestoDialog>());
        // A lone comma is no price, so Enter leaves the dialog open with its error, which is what
        // the picture is meant to show.
        f.dialogo<LineaPresupuestoDialog>()->precio()->lineEdit()->setText(u","_s);
        QTest::keyClick(f.dialogo<LineaPresupuestoDialog>()->precio()->lineEdit(), Qt::Key_Return);
        QVERIFY(guardarCaptura(f.dialogo<LineaPresupuestoDialog>(), u"presupuesto_linea"_s + sufijo));
        f.dialogo<LineaPresupuestoDialog>()->reject();
        QTRY_VERIFY(!f.sigue("lineaPresupuestoDialog"));

        // A second window, so the detail starts from its own list and quote and not from the
        // half-filled form.
        Presupuestos g(kTodos, tamano);
        // Fills every optional block at once: discount, validity, customer, answer with its
        // comment, and observations. It stays "vigente", so the buttons to convert and cancel are
        // there for the next two pictures.
        g.abrirDetalle(presupuestoJson({{"subtotal", 4000},
                                        {"descuento", 400},
                                        {"total", 3600},
                                        {"valido_hasta", "2026-03-20"},
                                        {"cliente", {{"nombre", "Bar La Esquina"}}},
                                        {"respuesta", "aceptado"},
                                        {"respondido_at", "2026-03-06T10:15:00"},
                                        {"respuesta_comentario", "Perfecto, lo paso a buscar el lunes."},
                                        {"observaciones", "Forma de pago: transferencia. Entrega en 48 h."}}));
        QVERIFY(guardarCaptura(g.app.get(), u"presupuesto_detalle"_s + sufijo));
        g.boton("convertirButton")->click();
        QTRY_VERIFY(g.dialogo<QDialog>());
        QVERIFY(guardarCaptura(g.dialogo<QDialog>(), u"presupuesto_convertir"_s + sufijo));
        // Closed without confirming, so nothing is sent and the quote can still be cancelled. The
        // wait that follows keeps the next search from finding this dialog.
        g.dialogo<QDialog>()->reject();
        QTRY_VERIFY(!g.sigue("convertirPresupuestoDialog"));
        g.boton("anularPresupuestoButton")->click();
        QTRY_VERIFY(g.dialogo<QDialog>());
        QVERIFY(guardarCaptura(g.dialogo<QDialog>(), u"presupuesto_anular"_s + sufijo));
        g.dialogo<QDialog>()->reject();
        QTRY_VERIFY(!g.sigue("anularPresupuestoDialog"));
    }
};

QTEST_MAIN(TstPresupuestosPantallas)
#include "tst_presupuestos_pantallas.moc"
