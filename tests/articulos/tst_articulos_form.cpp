// The article form over the fake API: the body it sends when creating and editing, what it
// refuses before sending, the server's field errors, the barcode lookup and the VAT choice.
#include "articulo_pantalla_fixture.h"

#include "core/widgets/app_text_field.h"
#include "core/widgets/primary_button.h"
#include "providers/arca_providers.h"
#include "providers/articulos_providers.h"
#include "screens/articulos/articulo_form_screen.h"
#include "screens/articulos/widgets/fecha_dialog.h"
#include "support/captura.h"
#include "support/rueda.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
// The answer to /arca/estado under which the VAT combo is shown: registration active and this
// exact condition. The data rows of ivaSoloParaUnResponsableInscripto change one or the other and
// expect the combo hidden.
const Json kInscripto{{"activo", true}, {"condicion_iva", "responsable_inscripto"}};

// Adds typing, saving and body lookup for the article form on top of the shared screen fixture.
// The form member is a plain pointer and is not reset when the screen closes, so a test that waits
// for closing copies it into a QPointer before saving.
struct Formulario : PantallaArticulo {
    ArticuloFormScreen* form = nullptr;

    // Signs in first and returns false if that fails, leaving form null. Answers that a test needs
    // while the form opens, such as /arca/estado, must be registered on the server before this
    // call. Without an article the form creates; with one it edits.
    bool abrirForm(std::optional<ArticuloModel> articulo = std::nullopt, QSize tamano = {1280, 800})
    {
        if (!ingresar())
            return false;
        form = abrir(new ArticuloFormScreen(container, std::move(articulo)), tamano);
        return true;
    }
    // Inputs are found by object name, so campo("marca") looks for articulo_marca. A key the form
    // does not show gives null, which the edit test uses to prove that stock_inicial is absent;
    // escribir needs a key that exists.
    AppTextField* campo(const char* clave) const { return hijo<AppTextField>(u"articulo_"_s + QLatin1String(clave)); }
    // Replaces the whole text instead of adding to it, since the input is cleared before the keys
    // are sent. An empty text types nothing and so just leaves the input empty.
    void escribir(const char* clave, const QString& texto)
    {
        campo(clave)->lineEdit()->clear();
        QTest::keyClicks(campo(clave)->lineEdit(), texto);
    }
    PrimaryButton* guardar() const { return hijo<PrimaryButton>(u"articuloGuardar"_s); }
    void clickGuardar() { QTest::mouseClick(guardar(), Qt::LeftButton); }
    // Gives the body of the last request to that route, dumped again as text, or an empty array if
    // none arrived. Tests compare it as text, so key order counts, as does 21.0 against 21.
    QByteArray cuerpo(const QByteArray& metodo, const QString& ruta) const
    {
        const auto r = server.requestsTo(metodo, ruta);
        return r.isEmpty() ? QByteArray() : json::dump(r.last().json());
    }
    // Picks a day in the date picker that the button opens.
    bool elegirFecha(const char* boton, QDate dia)
    {
        QTest::mouseClick(hijo<QPushButton>(QString::fromLatin1(boton)), Qt::LeftButton);
        FechaDialog* d = nullptr;
        // The dialog is looked up again on each turn of the wait because it may appear only after
        // the click has been processed. If it never shows, the result is false and the calendar is
        // not touched.
        if (!QTest::qWaitFor([&] { return (d = app->findChild<FechaDialog*>()) && d->isVisible(); }))
            return false;
        d->calendario()->setSelectedDate(dia);
        QTest::mouseClick(d->findChild<QPushButton*>(u"elegirButton"_s), Qt::LeftButton);
        // Waits until the dialog is no longer among the window's children, not just hidden, so
        // that a later call cannot find this one.
        return QTest::qWaitFor([&] { return !app->findChild<FechaDialog*>(); });
    }
    // Visibility is asked relative to the form, so a combo scrolled out of view still counts as
    // visible and one hidden by the form does not. A missing combo counts as not visible.
    bool ivaVisible() const
    {
        auto* combo = hijo<QComboBox>(u"articuloAlicuotaIva"_s);
        return combo && combo->isVisibleTo(form);
    }
};

// An article with a promotion, both of its dates and a VAT rate of 19, which is not among the six
// the combo offers. Amounts are in cents: 382500 appears in the input as 3825.00.
ArticuloModel editado()
{
    Json a = articuloJson("a1", "Yerba mate suave 1 kg");
    a["precio_promocional"] = 382500;
    a["promocion_desde"] = "2026-03-01T00:00:00";
    a["promocion_hasta"] = "2026-03-10T00:00:00";
    a["alicuota_iva"] = 19;
    return ArticuloModel::fromJson(a);
}
} // namespace

// Each test builds its own Formulario, so routes, request counts and typed text do not carry over
// from one to the next. Those that save successfully also wait for what follows the save before
// returning.
class TstArticulosForm : public QObject {
    Q_OBJECT

private slots:
    void crearEnviaElFormulario()
    {
        Formulario f;
        f.server.on("POST", u"/articulos"_s, FakeAnswer::json(201, articuloJson("a9", "Yerba")));
        QVERIFY(f.abrirForm());
        QCOMPARE(f.hijo<QLabel>(u"appTitleBarTitle"_s)->text(), u"Nuevo artículo"_s);
        QVERIFY(f.campo("descripcion")->lineEdit()->hasFocus());
        // Blanks around a text are dropped before sending: this goes out as "Yerba" and the code
        // below as "7791234". The category, made only of blanks, is left out of the body
        // altogether.
        f.escribir("descripcion", u"  Yerba  "_s);
        f.escribir("codigo_barras", u"7791234 "_s);
        f.escribir("marca", u"Campo Verde"_s);
        f.escribir("rubro", u"   "_s);
        // Prices are typed in pesos and sent as whole cents: 1000 becomes 100000, 12,5 becomes
        // 1250 and 9,99 becomes 999.
        f.escribir("precio_costo", u"1000"_s);
        f.escribir("precio_venta", u"12,5"_s);
        f.escribir("precio_promocional", u"9,99"_s);
        // Letters typed in the stock inputs do not stop the save, unlike letters in a price. The
        // initial stock then goes out as 0 and the minimum as null, because a minimum may be
        // missing.
        f.escribir("stock_inicial", u"abc"_s);
        f.escribir("stock_minimo", u"x"_s);
        // The picked day, the expected label and the expected body all use this same year, so the
        // test does not depend on when it runs.
        const int anio = QDate::currentDate().year();
        QVERIFY(f.elegirFecha("articuloVigenciaDesde", QDate(anio, 3, 1)));
        QCOMPARE(f.hijo<QPushButton>(u"articuloVigenciaDesde"_s)->text(), u"Desde: 01/03/%1"_s.arg(anio));
        // The end date was not picked: its button keeps the prompt and the body carries
        // promocion_hasta as null. One date alone is enough to show the button that removes them.
        QCOMPARE(f.hijo<QPushButton>(u"articuloVigenciaHasta"_s)->text(), u"Vigencia hasta"_s);
        QVERIFY(f.hijo<QPushButton>(u"articuloQuitarFechas"_s)->isVisibleTo(f.form));

        // Taken before the click because the form is destroyed once the save succeeds; the
        // QPointer then turns null, while f.form would dangle.
        QPointer<ArticuloFormScreen> form = f.form;
        f.clickGuardar();
        QTRY_COMPARE(f.server.count("POST", u"/articulos"_s), 1);
        // The body has no key for the blank category but keeps explicit nulls for the end date and
        // the minimum stock. The VAT rate is sent as 21.0 although nobody touched the combo. The
        // %1 is the year.
        QCOMPARE(f.cuerpo("POST", u"/articulos"_s),
                 u"{\"descripcion\":\"Yerba\",\"codigo_barras\":\"7791234\",\"marca\":\"Campo Verde\",\"precio_costo\":100000,"
                 "\"precio_venta\":1250,\"precio_promocional\":999,\"promocion_desde\":\"%1-03-01\",\"promocion_hasta\":null,"
                 "\"stock_inicial\":0,\"stock_minimo\":null,\"alicuota_iva\":21.0}"_s.arg(anio).toUtf8());
        // Saved: the form closes.
        QTRY_VERIFY(!form);
    }

    void editarEnviaLoQueQueda()
    {
        Formulario f;
        f.server.on("GET", u"/arca/estado"_s, FakeAnswer::json(kInscripto));
        f.server.on("PUT", u"/articulos/a1"_s, FakeAnswer::json(articuloJson("a1", "Yerba")));
        f.server.on("GET", u"/articulos/a1"_s, FakeAnswer::json(articuloJson("a1", "Yerba")));
        QVERIFY(f.ingresar());
        // The detail of the article is cached: the edit reads it again.
        auto detalle = f.container.listen(articuloDetailProvider(u"a1"_s), nullptr, [] {});
        // Waiting for the first reading fixes the count at 1 before the form exists, so the second
        // one expected at the end can only come after it.
        QTRY_COMPARE(f.server.count("GET", u"/articulos/a1"_s), 1);
        f.form = f.abrir(new ArticuloFormScreen(f.container, editado()));
        QCOMPARE(f.hijo<QLabel>(u"appTitleBarTitle"_s)->text(), u"Editar artículo"_s);
        // The initial stock belongs to creation only: the edit form has no such input and the PUT
        // body has no such key.
        QVERIFY(!f.campo("stock_inicial"));
        // Stored cents are shown with a point and two decimals, 270000 as 2700.00. The same text
        // must be readable on saving, or an untouched price would be refused; the body below shows
        // it return as 270000.
        QCOMPARE(f.campo("precio_costo")->text(), u"2700.00"_s);
        QCOMPARE(f.campo("precio_promocional")->text(), u"3825.00"_s);
        QCOMPARE(f.campo("stock_minimo")->text(), u"5"_s);
        QCOMPARE(f.hijo<QPushButton>(u"articuloVigenciaDesde"_s)->text(), u"Desde: 01/03/2026"_s);
        // A stored rate that is not offered shows as 21 % and is sent unchanged.
        QTRY_VERIFY(f.ivaVisible());
        QCOMPARE(f.hijo<QComboBox>(u"articuloAlicuotaIva"_s)->currentText(), u"21 %"_s);

        // Emptying an input acts differently by field: the brand's key disappears from the body,
        // while the promotional price is sent as null, as are the two dates after they are
        // removed.
        f.escribir("marca", QString());
        f.escribir("precio_promocional", QString());
        QTest::mouseClick(f.hijo<QPushButton>(u"articuloQuitarFechas"_s), Qt::LeftButton);
        QVERIFY(!f.hijo<QPushButton>(u"articuloQuitarFechas"_s)->isVisibleTo(f.form));
        QCOMPARE(f.hijo<QPushButton>(u"articuloVigenciaDesde"_s)->text(), u"Vigencia desde"_s);
        f.clickGuardar();
        QTRY_COMPARE(f.server.count("PUT", u"/articulos/a1"_s), 1);
        // Fields not touched are sent again with their stored values, among them the rate 19.0
        // that the combo cannot show. The two escaped bytes are the UTF-8 form of é; the n after
        // them is no hexadecimal digit, so the escape ends there.
        QCOMPARE(f.cuerpo("PUT", u"/articulos/a1"_s),
                 QByteArray("{\"descripcion\":\"Yerba mate suave 1 kg\",\"codigo_barras\":\"7790000000017\",\"rubro\":\"Almac\xc3\xa9n\","
                            "\"precio_costo\":270000,\"precio_venta\":450000,\"precio_promocional\":null,\"promocion_desde\":null,"
                            "\"promocion_hasta\":null,\"stock_minimo\":5,\"alicuota_iva\":19.0}"));
        // The listener above keeps the detail in use, so once the save marks it as out of date it
        // is requested a second time.
        QTRY_COMPARE(f.server.count("GET", u"/articulos/a1"_s), 2);
    }

    void eligeAlicuota()
    {
        Formulario f;
        f.server.on("GET", u"/arca/estado"_s, FakeAnswer::json(kInscripto));
        f.server.on("POST", u"/articulos"_s, FakeAnswer::json(201, articuloJson("a9", "Yerba")));
        QVERIFY(f.abrirForm());
        QTRY_VERIFY(f.ivaVisible());
        auto* combo = f.hijo<QComboBox>(u"articuloAlicuotaIva"_s);
        QStringList etiquetas;
        for (int i = 0; i < combo->count(); ++i)
            etiquetas << combo->itemText(i);
        // The order matters as well as the texts: 21 % comes first and is the default, so a single
        // Down key lands on 10,5 %.
        QCOMPARE(etiquetas, (QStringList{u"21 %"_s, u"10,5 %"_s, u"27 %"_s, u"5 %"_s, u"2,5 %"_s, u"0 %"_s}));
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down); // 10,5 %
        f.escribir("descripcion", u"Pan"_s);
        QPointer<ArticuloFormScreen> form = f.form;
        f.clickGuardar();
        QTRY_COMPARE(f.server.count("POST", u"/articulos"_s), 1);
        // The rate is the last key of the body, so checking the ending is enough and the other
        // fields need not be spelled out.
        QVERIFY(f.cuerpo("POST", u"/articulos"_s).endsWith("\"alicuota_iva\":10.5}"));
        // The save ends here, not in the next test after this one's providers are gone.
        QTRY_VERIFY(!form);
    }

    // The wheel over the VAT rate, on its way down the form, scrolls the form and leaves the rate
    // that goes on the invoice.
    void ruedaNoCambiaLaAlicuota()
    {
        Formulario f;
        f.server.on("GET", u"/arca/estado"_s, FakeAnswer::json(kInscripto));
        f.server.on("POST", u"/articulos"_s, FakeAnswer::json(201, articuloJson("a9", "Yerba")));
        // The low window makes the page taller than its view, so there is something to scroll.
        QVERIFY(f.abrirForm(std::nullopt, {800, 500}));
        QTRY_VERIFY(f.ivaVisible());
        auto* combo = f.hijo<QComboBox>(u"articuloAlicuotaIva"_s);
        auto* pagina = f.form->findChild<QScrollArea*>();
        // Without room to scroll, the check after the wheel could not tell an ignored turn from
        // one passed on to the page.
        QVERIFY(pagina && pagina->verticalScrollBar()->maximum() > 0);
        girarRueda(combo);
        QCOMPARE(combo->currentText(), u"21 %"_s);
        // The page moved, so the turn over the combo reached the scroll area instead of being
        // swallowed by the combo.
        QVERIFY(pagina->verticalScrollBar()->value() > 0);
        f.escribir("descripcion", u"Pan"_s);
        QPointer<ArticuloFormScreen> form = f.form;
        f.clickGuardar();
        QTRY_COMPARE(f.server.count("POST", u"/articulos"_s), 1);
        QVERIFY(f.cuerpo("POST", u"/articulos"_s).endsWith("\"alicuota_iva\":21.0}"));
        QTRY_VERIFY(!form);
    }

    // Only the first row shows the combo. The others cover another tax condition, inactive
    // invoicing, a condition with the wrong JSON type and a closed connection: whenever the state
    // cannot be read as registered, the choice stays hidden.
    void ivaSoloParaUnResponsableInscripto_data()
    {
        QTest::addColumn<FakeAnswer>("estado");
        QTest::addColumn<bool>("visible");
        QTest::newRow("responsable inscripto") << FakeAnswer::json(kInscripto) << true;
        QTest::newRow("monotributista") << FakeAnswer::json(Json{{"activo", true}, {"condicion_iva", "monotributista"}}) << false;
        QTest::newRow("sin facturación") << FakeAnswer::json(Json{{"activo", false}}) << false;
        QTest::newRow("estado ilegible") << FakeAnswer::json(Json{{"condicion_iva", 3}}) << false;
        QTest::newRow("sin respuesta") << FakeAnswer::closeConnection() << false;
    }
    void ivaSoloParaUnResponsableInscripto()
    {
        QFETCH(FakeAnswer, estado);
        QFETCH(bool, visible);
        Formulario f;
        f.server.on("GET", u"/arca/estado"_s, estado);
        QVERIFY(f.abrirForm());
        QVERIFY(!f.ivaVisible()); // while the state is read
        // The combo is hidden while the state loads, so the rows that expect false would pass too
        // early without this wait. Loading also ends when the answer is an error.
        QTRY_VERIFY(f.container.read(arcaEstadoProvider)->state().isLoading == false);
        QCOMPARE(f.ivaVisible(), visible);
    }

    // Typed amounts: what reads as a number is sent in cents; what does not is refused under the
    // input and nothing is sent (it used to go out as $ 0).
    void precioDeVenta_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QVariant>("centavos"); // invalid: refused
        QTest::newRow("coma decimal") << u"12,5"_s << QVariant(1250);
        QTest::newRow("punto decimal") << u"19.99"_s << QVariant(1999);
        // Extra decimals are rounded to the nearest cent, with the half going up: 1,005 pesos are
        // 100.5 cents and are sent as 101.
        QTest::newRow("más de dos decimales") << u"1,005"_s << QVariant(101);
        QTest::newRow("blancos alrededor") << u" 7 "_s << QVariant(700);
        QTest::newRow("negativo, se envía") << u"-3"_s << QVariant(-300);
        // An empty sale price is accepted and sent as 0, unlike text that cannot be read, which
        // blocks the save.
        QTest::newRow("vacío es cero") << QString() << QVariant(0);
        QTest::newRow("miles con punto") << u"1.234,56"_s << QVariant();
        // The app writes a thousand pesos as "$ 1.234": read as 1,234 pesos it would be a price a
        // thousand times too low.
        QTest::newRow("miles con punto, sin centavos") << u"1.234"_s << QVariant();
        QTest::newRow("miles con punto, negativo") << u"-12.500"_s << QVariant();
        QTest::newRow("miles con punto y blancos") << u" 1.000 "_s << QVariant();
        // Only a point followed by exactly three digits is taken for a thousands separator and
        // refused. With four digits it is a decimal point: 1.2345 gives 123.45 cents, sent as 123.
        // A comma is always decimal, so 1,234 also gives 123.
        QTest::newRow("punto y cuatro decimales") << u"1.2345"_s << QVariant(123);
        QTest::newRow("coma y tres decimales") << u"1,234"_s << QVariant(123);
        QTest::newRow("letras") << u"abc"_s << QVariant();
        QTest::newRow("exponente") << u"1e3"_s << QVariant();
        QTest::newRow("signo solo") << u"-"_s << QVariant();
    }
    // Each row takes one of two paths: with a valid expected value the body must carry those cents
    // and the form closes; with an invalid one the text is tried first as sale price and then as
    // promotional price.
    void precioDeVenta()
    {
        QFETCH(QString, texto);
        QFETCH(QVariant, centavos);
        Formulario f;
        f.server.on("POST", u"/articulos"_s, FakeAnswer::json(201, articuloJson("a9", "Pan")));
        QVERIFY(f.abrirForm());
        f.escribir("descripcion", u"Pan"_s);
        f.escribir("precio_venta", texto);
        QPointer<ArticuloFormScreen> form = f.form;
        f.clickGuardar();
        if (centavos.isValid()) {
            QTRY_COMPARE(f.server.count("POST", u"/articulos"_s), 1);
            QCOMPARE(f.server.requestsTo("POST", u"/articulos"_s)[0].json()["precio_venta"].get<qint64>(), centavos.toLongLong());
            QTRY_VERIFY(!form);
            return;
        }
        QTRY_COMPARE(f.campo("precio_venta")->errorText(), u"No es un importe: escribilo sin puntos, con coma para los centavos (1234,50)."_s);
        // Lets the events still queued run before counting, so that a request sent just after the
        // error appeared would be noticed.
        QCoreApplication::processEvents();
        QCOMPARE(f.server.count("POST", u"/articulos"_s), 0);
        QVERIFY(f.guardar()->isEnabled());
        // The promotional price is read the same way.
        f.escribir("precio_venta", u"10"_s);
        f.escribir("precio_promocional", texto);
        f.clickGuardar();
        QTRY_VERIFY(!f.campo("precio_promocional")->errorText().isEmpty());
        // The sale price was corrected to 10, so its earlier error must be gone: each try judges
        // the inputs afresh.
        QVERIFY(f.campo("precio_venta")->errorText().isEmpty());
        QCOMPARE(f.server.count("POST", u"/articulos"_s), 0);
    }

    // These refusals appear in the snack bar, not under an input. The promotion must be strictly
    // lower than the sale price, so 10 against 10 is refused; an empty sale price counts as 0, and
    // a promotion of 0 is not lower than that either.
    void seRechazaAntesDeEnviar_data()
    {
        QTest::addColumn<QString>("descripcion");
        QTest::addColumn<QString>("venta");
        QTest::addColumn<QString>("promocional");
        QTest::addColumn<QString>("aviso");
        const QString promo = u"El precio promocional debe ser menor al precio de venta"_s;
        QTest::newRow("descripción en blanco") << u"   "_s << u"10"_s << QString() << u"La descripción es obligatoria"_s;
        QTest::newRow("promoción igual al precio") << u"Pan"_s << u"10"_s << u"10"_s << promo;
        QTest::newRow("sin precio, promoción cero") << u"Pan"_s << QString() << u"0"_s << promo;
    }
    void seRechazaAntesDeEnviar()
    {
        QFETCH(QString, descripcion);
        QFETCH(QString, venta);
        QFETCH(QString, promocional);
        QFETCH(QString, aviso);
        Formulario f;
        QVERIFY(f.abrirForm());
        f.escribir("descripcion", descripcion);
        f.escribir("precio_venta", venta);
        f.escribir("precio_promocional", promocional);
        f.clickGuardar();
        QTRY_COMPARE(f.snack(), aviso);
        QCOMPARE(f.server.count("POST", u"/articulos"_s), 0);
    }

    void erroresDelServidorBajoSusCampos()
    {
        Formulario f;
        // The answer carries a general message and, under errors, a list of texts for each field.
        // The first goes to the snack bar after a prefix and the others go under the input whose
        // key matches.
        Json errores{{"message", "Ya existe un artículo con ese código."},
                     {"errors", {{"codigo_barras", {"Ya existe un artículo con ese código."}}, {"precio_venta", {"Debe ser mayor a cero."}}}}};
        // The first POST gets the 422 and the second the 201, so the same form can fail and then
        // succeed.
        f.server.onSequence("POST", u"/articulos"_s, {FakeAnswer::json(422, errores), FakeAnswer::json(201, articuloJson("a9", "Pan"))});
        QVERIFY(f.abrirForm({}, {800, 700}));
        f.escribir("descripcion", u"Pan"_s);
        f.escribir("codigo_barras", u"7790000000017"_s);
        f.clickGuardar();
        QTRY_COMPARE(f.snack(), u"Error al guardar: Ya existe un artículo con ese código."_s);
        QCOMPARE(f.campo("codigo_barras")->errorText(), u"Ya existe un artículo con ese código."_s);
        QCOMPARE(f.campo("precio_venta")->errorText(), u"Debe ser mayor a cero."_s);
        QVERIFY(f.campo("descripcion")->errorText().isEmpty());
        // After a refusal the button works again and the typed text stays, so the user can correct
        // and retry without starting over.
        QVERIFY(f.guardar()->isEnabled());
        QCOMPARE(f.campo("descripcion")->text(), u"Pan"_s);
        QVERIFY(guardarCaptura(f.app.get(), u"articulo_form_errores_800x700"_s));

        // The next try clears them.
        QPointer<ArticuloFormScreen> form = f.form;
        f.clickGuardar();
        // The second click sends the same text and the save goes through, so field errors left by
        // the server do not block a new try as unreadable amounts do.
        QTRY_VERIFY(!form);
    }

    void sinConexionQuedaElFormulario()
    {
        Formulario f;
        f.server.on("POST", u"/articulos"_s, FakeAnswer::closeConnection());
        QVERIFY(f.abrirForm());
        f.escribir("descripcion", u"Pan"_s);
        f.clickGuardar();
        QTRY_VERIFY(f.snack().startsWith(u"Error al guardar: "_s));
        // A failed save must not close the form, or what was typed would be lost; it is still the
        // top screen.
        QCOMPARE(f.nav()->top(), f.form);
        QVERIFY(f.guardar()->isEnabled());
    }

    void unGuardadoALaVez()
    {
        Formulario f;
        // The request is left without an answer, which keeps the save running while the checks
        // below are made.
        f.server.on("POST", u"/articulos"_s, FakeAnswer::stall());
        QVERIFY(f.abrirForm());
        f.escribir("descripcion", u"Pan"_s);
        f.clickGuardar();
        QTRY_VERIFY(f.guardar()->busy());
        QVERIFY(!f.guardar()->isEnabled());
        // Nor can a phone scan start meanwhile.
        QVERIFY(!f.hijo<QToolButton>(u"articuloEscanearCelular"_s)->isEnabled());
        // Enter in an input is ignored while the save runs.
        QTest::keyClick(f.campo("descripcion")->lineEdit(), Qt::Key_Return);
        // Reaching 1 is not enough, since a second request might come a moment later; hence the
        // events are processed and the count is checked again.
        QTRY_COMPARE(f.server.count("POST", u"/articulos"_s), 1);
        QCoreApplication::processEvents();
        QCOMPARE(f.server.count("POST", u"/articulos"_s), 1);
    }

    void buscarCodigo_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<QString>("descripcion");
        QTest::addColumn<QString>("marca");
        QTest::newRow("desconocido") << FakeAnswer::json(404, Json{{"message", "No encontrado"}})
                                     << u"No se encontró información para este código."_s << u"Escrita"_s << QString();
        // A suggestion fills only empty inputs: the typed description "Escrita" stays, while the
        // empty brand takes "Campo".
        QTest::newRow("sugerencia, solo lo vacío")
            << FakeAnswer::json(Json{{"origen", "catalogo"}, {"sugerencia", {{"descripcion", "Yerba sugerida"}, {"marca", "Campo"}}}})
            << u"Datos completados automáticamente."_s << u"Escrita"_s << u"Campo"_s;
        QTest::newRow("error del servidor") << FakeAnswer::json(500, Json{{"message", "Caído"}})
                                            << u"Error al buscar el código: Caído"_s << u"Escrita"_s << QString();
    }
    void buscarCodigo()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, aviso);
        QFETCH(QString, descripcion);
        QFETCH(QString, marca);
        Formulario f;
        // The route shows how the code is cleaned: from " 779 123 " the outer blanks are dropped
        // and the inner one is encoded as %20.
        f.server.on("GET", u"/articulos/buscar-codigo/779%20123"_s, respuesta);
        QVERIFY(f.abrirForm());
        f.escribir("descripcion", u"Escrita"_s);
        // A blank code asks nothing.
        QTest::mouseClick(f.hijo<QToolButton>(u"articuloBuscarCodigo"_s), Qt::LeftButton);
        f.escribir("codigo_barras", u" 779 123 "_s);
        // Enter in the barcode input starts the lookup, not the save; the last check of this test
        // confirms that no POST went out.
        QTest::keyClick(f.campo("codigo_barras")->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(f.snack(), aviso);
        QCOMPARE(f.server.count("GET", u"/articulos/buscar-codigo/779%20123"_s), 1);
        // Adding up the expected routes and comparing with all requests proves that the click with
        // a blank code sent nothing, whatever route it might have used.
        QCOMPARE(f.server.requests.size(), f.server.count("GET", u"/articulos/buscar-codigo/779%20123"_s) +
                                               f.server.count("GET", u"/arca/estado"_s) + f.server.count("POST", u"/login"_s));
        QCOMPARE(f.campo("descripcion")->text(), descripcion);
        QCOMPARE(f.campo("marca")->text(), marca);
        QVERIFY(f.hijo<QToolButton>(u"articuloBuscarCodigo"_s)->isEnabled());
        // Nothing was sent to save.
        QCOMPARE(f.server.count("POST", u"/articulos"_s), 0);
    }

    void codigoDeUnArticuloPropioLoEdita()
    {
        Formulario f;
        Json propio = articuloJson("a1", "Yerba mate suave 1 kg");
        f.server.on("GET", u"/articulos/buscar-codigo/7790000000017"_s, FakeAnswer::json(Json{{"origen", "comercio"}, {"articulo", propio}}));
        QVERIFY(f.abrirForm());
        f.escribir("descripcion", u"Se pierde"_s);
        f.escribir("codigo_barras", u"7790000000017"_s);
        QTest::mouseClick(f.hijo<QToolButton>(u"articuloBuscarCodigo"_s), Qt::LeftButton);
        QTRY_VERIFY(f.nav()->top() != f.form);
        // The edit form takes the place of the creation form instead of being stacked on it, so
        // the depth is still 1 and going back does not return to the abandoned text.
        QCOMPARE(f.nav()->depth(), 1);
        QCOMPARE(f.hijo<QLabel>(u"appTitleBarTitle"_s)->text(), u"Editar artículo"_s);
        // The inputs hold the article the server returned, not the "Se pierde" typed before; its
        // 450000 cents appear as 4500.00.
        QCOMPARE(f.hijo<AppTextField>(u"articulo_descripcion"_s)->text(), u"Yerba mate suave 1 kg"_s);
        QCOMPARE(f.hijo<AppTextField>(u"articulo_precio_venta"_s)->text(), u"4500.00"_s);
    }

    // The barcode row reads field, phone, search; brand and category one under the other.
    void ordenDeLosCampos()
    {
        Formulario f;
        QVERIFY(f.abrirForm());
        // Translates each widget's rectangle to window coordinates. Positions relative to
        // different parents could not be compared with each other.
        const auto enLaCarta = [&f](const QString& nombre) {
            QWidget* w = f.hijo<QWidget>(nombre);
            return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
        };
        const QRect codigo = enLaCarta(u"articulo_codigo_barras"_s), celular = enLaCarta(u"articuloEscanearCelular"_s),
                    buscar = enLaCarta(u"articuloBuscarCodigo"_s);
        QVERIFY(codigo.right() < celular.left());
        QVERIFY(celular.right() < buscar.left());
        // The search button must lie within the height of the phone button, which keeps them in
        // one row even if their heights differ.
        QVERIFY(buscar.top() >= celular.top() && buscar.bottom() <= celular.bottom());
        const QRect marca = enLaCarta(u"articulo_marca"_s), rubro = enLaCarta(u"articulo_rubro"_s);
        QCOMPARE(rubro.left(), marca.left());
        QCOMPARE(rubro.width(), marca.width());
        QVERIFY(rubro.top() > marca.bottom());
    }

    void tabSigueElOrdenDeLectura()
    {
        Formulario f;
        QVERIFY(f.abrirForm());
        QStringList recorrido;
        // Stops after ten inputs, or after 30 Tab presses if the focus never reaches them all, so
        // a broken order fails the comparison instead of looping forever. It starts from the
        // description, which has the focus when the form opens.
        for (int i = 0; i < 30 && recorrido.size() < 10; ++i) {
            // The focused line edit sits two levels below its AppTextField, hence the two parents.
            // For buttons and other widgets the cast gives null and they are passed over, so the
            // list holds only text inputs.
            if (auto* campo = qobject_cast<AppTextField*>(QApplication::focusWidget()->parentWidget()->parentWidget()))
                if (recorrido.isEmpty() || recorrido.last() != campo->objectName())
                    recorrido << campo->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(recorrido, (QStringList{u"articulo_descripcion"_s, u"articulo_codigo_barras"_s, u"articulo_marca"_s,
                                         u"articulo_rubro"_s, u"articulo_imagen_url"_s, u"articulo_precio_costo"_s,
                                         u"articulo_precio_venta"_s, u"articulo_precio_promocional"_s,
                                         u"articulo_stock_inicial"_s, u"articulo_stock_minimo"_s}));
    }

    void capturas()
    {
        for (const QSize tamano : {QSize(1280, 800), QSize(800, 700)}) {
            Formulario f;
            f.server.on("GET", u"/arca/estado"_s, FakeAnswer::json(kInscripto));
            QVERIFY(f.abrirForm(editado(), tamano));
            QTRY_VERIFY(f.ivaVisible());
            QVERIFY(guardarCaptura(f.app.get(), u"articulo_form_%1x%2"_s.arg(tamano.width()).arg(tamano.height())));
            // The form may not fit in the window, so the second picture is taken after scrolling
            // down to the save button.
            f.hijo<QScrollArea>(u"articuloFormScroll"_s)->ensureWidgetVisible(f.guardar());
            QVERIFY(guardarCaptura(f.app.get(), u"articulo_form_fin_%1x%2"_s.arg(tamano.width()).arg(tamano.height())));
        }
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here for
// its slots to be found and linked.
QTEST_MAIN(TstArticulosForm)
#include "tst_articulos_form.moc"
