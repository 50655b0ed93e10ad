// The delivery-note screens in the main window over the fake API: the list and who may issue a
// note, the form (quantities, lines, the body sent, the confirmation, failures), and the detail
// (conversion into a sale that takes the page's place, cancellation with a reason, permissions,
// one action at a time).
#include "ventas/ventas_pantalla.h"

#include "controllers/remitos_controller.h"
#include "core/navigation/app_section.h"
#include "core/widgets/lista_de_filas.h"
#include "core/widgets/primary_button.h"
#include "screens/remitos/remito_detail_screen.h"
#include "screens/remitos/remito_form_screen.h"
#include "screens/remitos/remito_list_item.h"
#include "screens/remitos/remitos_list_screen.h"
#include "screens/ventas/venta_detail_screen.h"
#include "screens/ventas/widgets/articulo_search_field.h"
#include "screens/ventas/widgets/cliente_buscador_dialog.h"
#include "screens/ventas/widgets/cliente_selector_field.h"
#include "screens/ventas/widgets/forma_pago_selector.h"
#include "screens/ventas/widgets/item_cantidad_dialog.h"
#include "support/captura.h"
#include "support/teclado.h"

#include <QListView>
#include <QMessageBox>
#include <QStackedWidget>

namespace {
// The permissions these screens depend on. ingresar_ventas brings the new-note button and the
// conversion, ingresar_devoluciones brings the cancellation, and consultar_ventas alone leaves the
// notes readable without actions, as permisos_data spells out.
const QStringList kTodos{u"consultar_ventas"_s, u"ingresar_ventas"_s, u"ingresar_devoluciones"_s};

// Wraps the items as the one and only page: current_page equals last_page, so nothing tells the
// list that there is more to ask for.
Json paginaDe(const Json& items)
{
    return Json{{"data", items}, {"current_page", 1}, {"last_page", 1}, {"total", items.size()}};
}

// Prices are whole cents, so 1250 appears on screen as $12.50. The cost is the same for all
// articles, as no check here reads it.
Json articuloJson(const char* id, const char* descripcion, qint64 precio)
{
    return Json{{"id", id}, {"descripcion", descripcion}, {"precio_costo", 10}, {"precio_venta", precio}};
}

// A note whose cliente is null unless a test supplies one. That default matters: converting to
// "cuenta_corriente" is refused by the page without a customer. As the overlay is shallow, a given
// cliente or items value replaces the whole entry.
Json remitoJson(const Json& cambios = Json::object())
{
    Json r{{"id", "rem-1"},
           {"numero", 12},
           {"total", 3849},
           {"estado", "vigente"},
           {"created_at", "2026-03-05T12:30:00Z"},
           {"cliente", nullptr},
           {"vendedor", {{"name", "Ana"}}},
           {"items", Json::array({Json{{"articulo", {{"descripcion", "Yerba 1 kg"}}}, {"cantidad", 3}, {"precio_unitario", 1250},
                                       {"subtotal", 3750}},
                                  Json{{"articulo", {{"descripcion", "Chicle"}}}, {"cantidad", 1}, {"precio_unitario", 99},
                                       {"subtotal", 99}}})}};
    r.update(cambios);
    return r;
}

// Drives the note screens: it registers answers, opens pages and replies to dialogs, finding
// widgets by object name. The checks inside the helpers return only from the helper that fails, so
// the calling test goes on and the first failure printed is the one to look at.
struct Remitos : VentasPantalla {
    explicit Remitos(const QStringList& permisos = kTodos, QSize tamano = {1280, 800}) : VentasPantalla(permisos, tamano) {}

    // A later call changes what the next read of the list gives; rows already shown stay as they
    // are until the list asks again.
    void conLista(const Json& remitos) { s.server.on("GET", u"/remitos"_s, FakeAnswer::json(paginaDe(remitos))); }
    void conRemito(const Json& remito) { s.server.on("GET", u"/remitos/rem-1"_s, FakeAnswer::json(remito)); }

    // The list, then the note's page opened from its first row.
    void abrirDetalle(const Json& remito = remitoJson())
    {
        // One record serves both routes, so the row clicked and the page opened agree.
        conLista(Json::array({remito}));
        conRemito(remito);
        push(new RemitosListScreen(s.container));
        QTRY_VERIFY(lista() && lista()->model()->rowCount() == 1);
        clickFila(lista(), 0);
        // Being on top is not enough: the page can be there before its note has been read, so the
        // wait also asks for the title. Tests may then look at labels and buttons at once.
        QTRY_VERIFY(qobject_cast<RemitoDetailScreen*>(arriba()) && visible("remitoTitulo"));
    }
    // The list, then the form from its floating button.
    void abrirForm()
    {
        conLista(Json::array());
        push(new RemitosListScreen(s.container));
        // The empty text shows that the list has finished reading, so no answer is pending when
        // the form is opened.
        QTRY_VERIFY(visible("remitosVacia"));
        hijo<QPushButton>("nuevoRemitoButton")->click();
        // Checked without waiting, because the click itself puts the form on top.
        QVERIFY(qobject_cast<RemitoFormScreen*>(arriba()));
    }
    ListaDeFilas* lista() const { return hijo<ListaDeFilas>("remitosLista"); }
    // The cast is unchecked and holds as long as the list is filled with RemitoModel rows; a
    // change of row type in the screen has to be repeated here.
    const ModeloDeFilas<RemitoModel>* modelo() const
    {
        return static_cast<const ModeloDeFilas<RemitoModel>*>(lista()->model());
    }
    RemitoFormScreen* form() const { return qobject_cast<RemitoFormScreen*>(arriba()); }

    // Picks the article through the search field (Enter takes the first match).
    ItemCantidadDialog* elegir(const Json& articulo)
    {
        // The fake gives this one article whatever is typed, so the first match that Enter takes
        // is always the wanted one.
        s.server.on("GET", u"/articulos"_s, FakeAnswer::json(paginaDe(Json::array({articulo}))));
        auto* campo = hijo<ArticuloSearchField>("remitoBuscador");
        QTest::keyClicks(campo->input(), QString::fromStdString(articulo.at("descripcion").get<std::string>()));
        QTest::keyClick(campo->input(), Qt::Key_Return);
        // Gives null when no dialog has opened within five seconds, so callers should check the
        // result before using it.
        const bool abierto = QTest::qWaitFor([this] { return dialogo<ItemCantidadDialog>() != nullptr; }, 5000);
        return abierto ? dialogo<ItemCantidadDialog>() : nullptr;
    }
    // Puts the text in the field in one go and presses the named button. The dialog may still be
    // open afterwards: a refused quantity keeps it up, so waiting for it to close is left to the
    // caller.
    static void responder(ItemCantidadDialog* d, const QString& cantidad, const char* boton = "agregarButton")
    {
        d->campo()->lineEdit()->setText(cantidad);
        d->findChild<QPushButton*>(QString::fromLatin1(boton))->click();
    }
    // Adds one line from start to end and returns only when the dialog is gone and there are as
    // many visible rows as lines in the form. After that filas() can be indexed safely by
    // position. It suits accepted quantities only, since a refused one never closes the dialog.
    void agregar(const Json& articulo, const QString& cantidad)
    {
        ItemCantidadDialog* d = elegir(articulo);
        QVERIFY(d);
        responder(d, cantidad);
        QTRY_VERIFY(!sigue("itemCantidadDialog"));
        // New rows show from the event loop.
        QTRY_COMPARE(filas().size(), form()->lineas().size());
    }
    // Counts only rows that would show if the main window does, which leaves out those that are
    // hidden or not shown yet. It works for the form and for the detail page, since both name
    // their rows alike.
    QList<QWidget*> filas() const
    {
        QList<QWidget*> r;
        for (QWidget* w : arriba()->findChildren<QWidget*>(u"lineaDeRemito"_s))
            if (w->isVisibleTo(app.get()))
                r.append(w);
        return r;
    }
    QString en(QWidget* fila, const char* nombre) const { return fila->findChild<QLabel*>(QString::fromLatin1(nombre))->text(); }
    // Answers the confirmation of the form.
    void confirmar(const char* boton)
    {
        // Answers the question by the object name of its button, then waits until the dialog has
        // been deleted, so a following check for open dialogs cannot find this one.
        QTRY_VERIFY(dialogo<QMessageBox>());
        auto* pregunta = dialogo<QMessageBox>();
        QCOMPARE(pregunta->windowTitle(), u"Confirmar remito"_s);
        QCOMPARE(pregunta->text(), RemitoFormScreen::kConfirmacion);
        pregunta->findChild<QAbstractButton*>(QString::fromLatin1(boton))->click();
        QTRY_VERIFY(!sigue("confirmarRemitoDialog"));
    }
    QAbstractButton* boton(const char* nombre) const { return hijo<QAbstractButton>(nombre); }
    // False both when the button does not exist and when it is hidden, so tests need not know
    // which way a screen withholds an action.
    bool muestra(const char* nombre) const { return boton(nombre) && boton(nombre)->isVisibleTo(app.get()); }
    // The conversion dialog, with `forma` chosen, answered by `respuesta`.
    void convertir(const QString& forma, const char* respuesta = "confirmarButton")
    {
        boton("convertirButton")->click();
        QTRY_VERIFY(dialogo<QDialog>());
        auto* d = dialogo<QDialog>();
        // dialogo<QDialog>() takes any open dialog, so the name is checked before its children are
        // used.
        QCOMPARE(d->objectName(), u"convertirRemitoDialog"_s);
        auto* selector = d->findChild<FormaPagoSelector*>();
        // Each opening must begin at "efectivo". When a test calls this helper twice, the check
        // also shows that a choice made in a cancelled dialog was not kept.
        QCOMPARE(selector->value(), u"efectivo"_s);
        selector->boton(forma)->click();
        QCOMPARE(selector->value(), forma);
        d->findChild<QPushButton*>(QString::fromLatin1(respuesta))->click();
        QTRY_VERIFY(!sigue("convertirRemitoDialog"));
    }
    // The screen deletes its dialogs once it has read their answer.
    bool sigue(const char* dialogo) const { return app->findChild<QDialog*>(QString::fromLatin1(dialogo)) != nullptr; }
    // Hands the reason over as typed, since trimming it is up to the screen. The final wait holds
    // for a blank reason too: the dialog closes and the page just sends nothing.
    void anular(const QString& motivo, const char* respuesta = "anularButton")
    {
        boton("anularRemitoButton")->click();
        QTRY_VERIFY(dialogo<QDialog>());
        auto* d = dialogo<QDialog>();
        QCOMPARE(d->objectName(), u"anularRemitoDialog"_s);
        QCOMPARE(d->findChild<AppTextField*>(u"motivoField"_s)->text(), QString()); // each time empty
        d->findChild<AppTextField*>(u"motivoField"_s)->lineEdit()->setText(motivo);
        d->findChild<QPushButton*>(QString::fromLatin1(respuesta))->click();
        QTRY_VERIFY(!sigue("anularRemitoDialog"));
    }
    // Counts the POSTs that reached the fake so far, whether or not they have been answered, which
    // lets a test see a request that is still in flight.
    int envios(const char* ruta) const { return s.server.count("POST", QString::fromLatin1(ruta)); }
};

// Three of the first and one of the second come to 3 x 1250 + 99 = 3849, shown as $38.49, the same
// lines as in remitoJson.
const Json kYerba = articuloJson("art-1", "Yerba 1 kg", 1250);
const Json kChicle = articuloJson("art-2", "Chicle", 99);
} // namespace

class TstRemitosPantallas : public QObject {
    Q_OBJECT

private slots:
    void laSeccionAbreLaLista()
    {
        Remitos f;
        f.conLista(Json::array());
        // The pointer owns the screen and is declared after `f`, so the screen is destroyed before
        // the container it was built on.
        std::unique_ptr<QWidget> pantalla(appSectionEntry(AppSection::remitos, nullptr).builder(f.s.container));
        QVERIFY(qobject_cast<RemitosListScreen*>(pantalla.get()));
    }

    // `visto` is the object name of the widget that must appear and `texto` the start of its text.
    // An empty `texto` marks the case with rows, where the rows are counted instead.
    void lista_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("visto");
        QTest::addColumn<QString>("texto");
        QTest::newRow("con remitos") << FakeAnswer::json(paginaDe(Json::array({remitoJson(), remitoJson({{"id", "rem-2"}})})))
                                     << u"remitosLista"_s << QString();
        QTest::newRow("vacía") << FakeAnswer::json(paginaDe(Json::array())) << u"remitosVacia"_s << u"Todavía no hay remitos"_s;
        // A record with nothing but an id cannot be decoded, and the error view then takes the
        // place of the list.
        QTest::newRow("inválida") << FakeAnswer::json(paginaDe(Json::array({Json{{"id", "x"}}}))) << u"vistaError"_s << u"Error: "_s;
    }
    void lista()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, visto);
        QFETCH(QString, texto);
        Remitos f;
        f.s.server.on("GET", u"/remitos"_s, respuesta);
        f.push(new RemitosListScreen(f.s.container));
        QTRY_VERIFY(f.visible(visto.toLatin1().constData()));
        // Only the start of the text is compared, as the error view adds the cause after "Error:
        // ".
        if (!texto.isEmpty())
            QVERIFY(f.texto(visto.toLatin1().constData()).startsWith(texto));
        else
            QCOMPARE(f.lista()->model()->rowCount(), 2);
        QCOMPARE(f.s.server.requestsTo("GET", u"/remitos"_s).at(0).query.queryItemValue(u"page"_s), u"1"_s);
    }

    void filaDeLaLista_data()
    {
        QTest::addColumn<Json>("cambios");
        QTest::addColumn<QString>("fecha");
        // This time carries no zone, unlike the one in the base note, so the expected day does not
        // hang on where the test runs. With a Z, 15:00 would already be the 6th at UTC+9.
        QTest::newRow("con fecha") << Json{{"created_at", "2026-03-05T15:00:00"}} << u"05/03/2026"_s;
        QTest::newRow("sin fecha") << Json{{"created_at", nullptr}} << u"-"_s;
    }
    void filaDeLaLista()
    {
        QFETCH(Json, cambios);
        QFETCH(QString, fecha);
        // Title and date are static functions of the model, so no window is needed here.
        const RemitoModel r = RemitoModel::fromJson(remitoJson(cambios));
        QCOMPARE(RemitoListItem::titulo(r), u"Remito #12"_s);
        QCOMPARE(RemitoListItem::fecha(r), fecha);
    }

    // Who sees what: the floating button and the open note's actions each follow their permission.
    void permisos_data()
    {
        QTest::addColumn<QStringList>("permisos");
        QTest::addColumn<bool>("nuevo");
        QTest::addColumn<bool>("convertir");
        QTest::addColumn<bool>("anular");
        QTest::newRow("todos") << kTodos << true << true << true;
        QTest::newRow("solo consulta") << QStringList{u"consultar_ventas"_s} << false << false << false;
        // Cancelling goes with returns and not with sales: this user can undo a note but neither
        // issue nor convert one, and the next row is the exact reverse.
        QTest::newRow("devoluciones") << QStringList{u"consultar_ventas"_s, u"ingresar_devoluciones"_s} << false << false << true;
        QTest::newRow("ventas") << QStringList{u"consultar_ventas"_s, u"ingresar_ventas"_s} << true << true << false;
    }
    void permisos()
    {
        QFETCH(QStringList, permisos);
        QFETCH(bool, nuevo);
        QFETCH(bool, convertir);
        QFETCH(bool, anular);
        Remitos f(permisos);
        f.conLista(Json::array({remitoJson()}));
        f.conRemito(remitoJson());
        f.push(new RemitosListScreen(f.s.container));
        QTRY_VERIFY(f.lista() && f.lista()->model()->rowCount() == 1);
        QCOMPARE(f.muestra("nuevoRemitoButton"), nuevo);
        f.clickFila(f.lista(), 0);
        // The buttons are judged only once the note is on screen. Asked earlier, a check that a
        // button is absent could pass merely because the page was still empty.
        QTRY_VERIFY(f.visible("remitoTitulo"));
        QCOMPARE(f.muestra("convertirButton"), convertir);
        QCOMPARE(f.muestra("anularRemitoButton"), anular);
    }

    // Closed notes, and a state outside the three, offer nothing whatever the permissions.
    void estadosSinAcciones_data()
    {
        QTest::addColumn<Json>("cambios");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("color");
        // The colour is looked for in the style sheet of the chip, written there in lower case and
        // without the alpha part: 0xFF1E9E6F in the model is #1e9e6f here.
        QTest::newRow("convertido") << Json{{"estado", "convertido"}, {"venta_id", "ven-1"}} << u"Convertido"_s << u"#1e9e6f"_s;
        QTest::newRow("anulado") << Json{{"estado", "anulado"}, {"motivo_anulacion", "Se equivocó"}} << u"Anulado"_s << u"#e0505f"_s;
        // With a capital V the label reads like that of an open note, but the state is unknown, so
        // the chip takes the colour of a cancelled note and no action is offered.
        QTest::newRow("desconocido") << Json{{"estado", "Vigente"}} << u"Vigente"_s << u"#e0505f"_s;
    }
    void estadosSinAcciones()
    {
        QFETCH(Json, cambios);
        QFETCH(QString, chip);
        QFETCH(QString, color);
        Remitos f;
        f.abrirDetalle(remitoJson(cambios));
        QCOMPARE(f.texto("estadoChip"), chip);
        QVERIFY(f.hijo<QLabel>("estadoChip")->styleSheet().contains(color));
        QVERIFY(!f.muestra("convertirButton"));
        QVERIFY(!f.muestra("anularRemitoButton"));
        // The reason shows for the cancelled note alone. The row is recognised by its tag, so
        // renaming the tag "anulado" means changing this line as well.
        QCOMPARE(f.visible("motivoAnulacion"), QByteArray(QTest::currentDataTag()) == "anulado");
    }

    // Lines in order with their amounts, the total; no customer and no date leave their rows out.
    void detalle()
    {
        Remitos f;
        f.abrirDetalle(remitoJson({{"created_at", nullptr}}));
        QCOMPARE(f.texto("remitoTitulo"), u"Remito #12"_s);
        QCOMPARE(f.texto("remitoFecha"), QString());
        QVERIFY(!f.visible("remitoCliente"));
        const auto filas = f.filas();
        QCOMPARE(filas.size(), 2);
        // Amounts are cents divided by 100: three units at 1250 read "3 x $12.50" and make 3750,
        // or $37.50; the line of 99 shows as $0.99 with its leading zero.
        QCOMPARE(f.en(filas[0], "subtitulo"), u"3 x $12.50"_s);
        QCOMPARE(f.en(filas[0], "monto"), u"$37.50"_s);
        QCOMPARE(f.en(filas[1], "monto"), u"$0.99"_s);
        QCOMPARE(f.en(f.hijo<QWidget>("remitoTotal"), "monto"), u"$38.49"_s);
        // Opening the page costs exactly one read of the note.
        QCOMPARE(f.s.server.count("GET", u"/remitos/rem-1"_s), 1);
    }

    // The sale's page takes the note's place; back from it is the list, read again.
    void convertidaReemplazaLaPagina()
    {
        Remitos f;
        // The customer is needed for more than the label: "cuenta_corriente" is chosen further
        // down, and the page would refuse that without one.
        f.abrirDetalle(remitoJson({{"cliente", {{"nombre", "Ferretería Sur"}}}}));
        QCOMPARE(f.texto("remitoCliente"), u"Cliente: Ferretería Sur"_s);
        QWidget* lista = f.nav()->top();
        f.conVenta(Remitos::venta());
        f.s.server.on("POST", u"/remitos/rem-1/convertir-venta"_s, FakeAnswer::json(201, Remitos::venta()));
        // The new answers are in place before the conversion. The old row stays on the list until
        // it asks again, so seeing "convertido" at the end, together with the second GET, proves
        // the reread.
        f.conLista(Json::array({remitoJson({{"estado", "convertido"}})}));
        f.conRemito(remitoJson({{"estado", "convertido"}}));
        // A first choice cancelled leaves the next dialog at "efectivo" again.
        f.convertir(u"tarjeta"_s, "cancelarButton");
        // Cancelling the dialog must leave no request behind, so the body read below at index 0
        // belongs to the confirmed conversion.
        QCOMPARE(f.envios("/remitos/rem-1/convertir-venta"), 0);
        f.convertir(u"cuenta_corriente"_s);
        QTRY_VERIFY(qobject_cast<VentaDetailScreen*>(f.arriba()));
        QCOMPARE(qobject_cast<VentaDetailScreen*>(f.arriba())->ventaId(), u"ven-1"_s);
        const Json body = f.s.server.requestsTo("POST", u"/remitos/rem-1/convertir-venta"_s).at(0).json();
        QCOMPARE(body.at("forma_pago").get<std::string>(), "cuenta_corriente");
        QCOMPARE(body.at("tipo_comprobante").get<std::string>(), "X");
        // One step back from the sale reaches the list, which shows that the note's page is no
        // longer underneath.
        f.hijo<QToolButton>("volverButton")->click();
        QTRY_VERIFY(qobject_cast<RemitosListScreen*>(f.arriba()));
        Q_UNUSED(lista);
        QTRY_COMPARE(f.modelo()->at(0).estado, u"convertido"_s);
        QCOMPARE(f.s.server.count("GET", u"/remitos"_s), 2);
    }

    // With the keyboard alone on an open note: the reason dialog opens on its field, Tab leads to
    // its buttons and Escape closes it sending nothing; the conversion dialog opens on the chosen
    // method, Tab walks the methods and then "Cancelar" and "Confirmar", Enter picks and confirms.
    void tecladoEnElDetalle()
    {
        Remitos f;
        f.abrirDetalle();
        // Focus and key presses need an active window. This is done again further down because the
        // dialog, while open, took the activation away.
        QVERIFY(reactivar(f.app.get()));
        f.boton("anularRemitoButton")->setFocus(Qt::TabFocusReason);
        enterEnElFoco();
        QDialog* d = nullptr;
        QTRY_VERIFY((d = f.dialogo<QDialog>()));
        auto* motivo = d->findChild<AppTextField*>(u"motivoField"_s)->lineEdit();
        // The focus reaches the field once the dialog window is active, which takes a turn of the
        // event loop, so the check retries.
        QTRY_COMPARE(QApplication::focusWidget(), motivo);
        // The walk includes the widget it starts from, so two presses of Tab give three names.
        QCOMPARE(recorridoDeTab(motivo, 2), (QStringList{u"motivoField"_s, u"cancelarButton"_s, u"anularButton"_s}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!f.sigue("anularRemitoDialog"));
        QCOMPARE(f.envios("/remitos/rem-1/anular"), 0);

        QVERIFY(reactivar(f.app.get()));
        f.conVenta(Remitos::venta());
        f.s.server.on("POST", u"/remitos/rem-1/convertir-venta"_s, FakeAnswer::json(201, Remitos::venta()));
        f.boton("convertirButton")->setFocus(Qt::TabFocusReason);
        enterEnElFoco();
        // The dialog that `d` pointed to has been deleted by now; it must be set again before it
        // is used.
        QTRY_VERIFY((d = f.dialogo<QDialog>()));
        auto* efectivo = d->findChild<QPushButton*>(u"formaPago_efectivo"_s);
        QTRY_COMPARE(QApplication::focusWidget(), efectivo);
        QCOMPARE(recorridoDeTab(efectivo, 6),
                 (QStringList{u"formaPago_efectivo"_s, u"formaPago_tarjeta"_s, u"formaPago_transferencia"_s, u"formaPago_mercado_pago"_s,
                              u"formaPago_cuenta_corriente"_s, u"cancelarButton"_s, u"confirmarButton"_s}));
        // Enter on a method chooses it but does not confirm, so the focus has to be moved to the
        // confirming button before the second Enter.
        d->findChild<QPushButton*>(u"formaPago_tarjeta"_s)->setFocus(Qt::TabFocusReason);
        enterEnElFoco();
        QCOMPARE(d->findChild<FormaPagoSelector*>()->value(), u"tarjeta"_s);
        d->findChild<QPushButton*>(u"confirmarButton"_s)->setFocus(Qt::TabFocusReason);
        enterEnElFoco();
        QTRY_VERIFY(qobject_cast<VentaDetailScreen*>(f.arriba()));
        const Json body = f.s.server.requestsTo("POST", u"/remitos/rem-1/convertir-venta"_s).at(0).json();
        QCOMPARE(body.at("forma_pago").get<std::string>(), "tarjeta");
    }

    // Enter as soon as a question that would issue goods or a sale opens takes "Cancelar" (or,
    // on a focused method, picks it): generating the note and converting it are chosen on purpose.
    void enterNoGeneraNiConvierte_data()
    {
        // `donde` selects the screen and also where the key goes: "convertirDialogo" sends it to
        // the dialog itself, the other two to whichever widget has the focus.
        QTest::addColumn<QString>("donde");
        QTest::newRow("generar el remito") << u"generar"_s;
        QTest::newRow("convertir en venta, en el foco") << u"convertirFoco"_s;
        QTest::newRow("convertir en venta, en el diálogo") << u"convertirDialogo"_s;
    }
    void enterNoGeneraNiConvierte()
    {
        QFETCH(QString, donde);
        Remitos f;
        QDialog* d = nullptr;
        if (donde == u"generar"_s) {
            f.abrirForm();
            f.agregar(kYerba, u"3"_s);
            // A successful answer is ready, so an Enter that did confirm would go all the way
            // through and show up in the counts and in the page on top at the end.
            f.s.server.on("POST", u"/remitos"_s, FakeAnswer::json(201, remitoJson()));
            f.boton("generarRemitoButton")->click();
            QTRY_VERIFY((d = f.dialogo<QMessageBox>()));
        } else {
            f.abrirDetalle();
            f.s.server.on("POST", u"/remitos/rem-1/convertir-venta"_s, FakeAnswer::json(201, Remitos::venta()));
            f.boton("convertirButton")->click();
            QTRY_VERIFY((d = f.dialogo<QDialog>()));
        }
        QVERIFY(QTest::qWaitForWindowActive(d));
        if (donde == u"convertirDialogo"_s) {
            // Sent to the dialog rather than to the focused method, the key is answered by the
            // default button, and the dialog must close as rejected.
            QTest::keyClick(d, Qt::Key_Return);
        } else {
            // The focus has to be inside the dialog already, or Enter would be pressed on a widget
            // of the page behind it.
            QTRY_VERIFY(d->isAncestorOf(QApplication::focusWidget()));
            enterEnElFoco();
        }
        // Read at once: the screen deletes the dialog once it has its answer.
        if (auto* pregunta = qobject_cast<QMessageBox*>(d)) {
            QVERIFY(pregunta->clickedButton());
            QCOMPARE(pregunta->clickedButton()->objectName(), u"cancelarButton"_s);
        } else if (donde == u"convertirFoco"_s) {
            // Enter only picks the focused method, which was the chosen one anyway, so the dialog
            // is still open. It is rejected by hand so that the wait below can end.
            QVERIFY(d->isVisible());
            QCOMPARE(d->findChild<FormaPagoSelector*>()->value(), u"efectivo"_s);
            d->reject();
        } else {
            QVERIFY(!d->isVisible());
            QCOMPARE(d->result(), int(QDialog::Rejected));
        }
        // Only one of the two dialogs was opened; the other name is absent from the start, so one
        // wait serves all rows.
        QTRY_VERIFY(!f.sigue("confirmarRemitoDialog") && !f.sigue("convertirRemitoDialog"));
        QCOMPARE(f.envios("/remitos"), 0);
        QCOMPARE(f.envios("/remitos/rem-1/convertir-venta"), 0);
        // The page behind the question must still be there: the form with its line, or the note.
        QVERIFY(donde == u"generar"_s ? f.form() != nullptr : qobject_cast<RemitoDetailScreen*>(f.arriba()) != nullptr);
    }

    // Current account needs a customer: refused before any request; another method goes through.
    void cuentaCorrienteSinCliente()
    {
        Remitos f;
        // The default note has a null cliente, which is the case wanted here.
        f.abrirDetalle();
        f.convertir(u"cuenta_corriente"_s);
        QTRY_COMPARE(f.snack(), RemitoDetailScreen::kSinClienteParaCuenta);
        QCOMPARE(f.envios("/remitos/rem-1/convertir-venta"), 0);
        QVERIFY(qobject_cast<RemitoDetailScreen*>(f.arriba()));
        f.conVenta(Remitos::venta());
        f.s.server.on("POST", u"/remitos/rem-1/convertir-venta"_s, FakeAnswer::json(201, Remitos::venta()));
        // The refusal does not lock the page: the same open note takes a second attempt with
        // another method.
        f.convertir(u"transferencia"_s);
        QTRY_VERIFY(qobject_cast<VentaDetailScreen*>(f.arriba()));
    }

    // An empty `snack` means that only the prefix is compared. The 500 brings no message of its
    // own, so the wording after the prefix is left open.
    void fallas_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("snack");
        QTest::newRow("validación") << FakeAnswer::json(422, {{"message", "El remito ya fue convertido o anulado."}})
                                    << u"El remito ya fue convertido o anulado."_s;
        QTest::newRow("servidor") << FakeAnswer::raw(500, {}, {}) << QString();
    }
    // A failed action keeps the note and its buttons, and says why with the action's prefix.
    void fallas()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, snack);
        Remitos f;
        f.abrirDetalle();
        // The same failure serves both actions, so the prefix is what tells their messages apart.
        f.s.server.on("POST", u"/remitos/rem-1/convertir-venta"_s, respuesta);
        f.s.server.on("POST", u"/remitos/rem-1/anular"_s, respuesta);
        f.convertir(u"efectivo"_s);
        QTRY_VERIFY(f.snack().startsWith(u"No se pudo convertir: "_s));
        if (!snack.isEmpty())
            QCOMPARE(f.snack(), u"No se pudo convertir: "_s + snack);
        // The buttons come back only when the action has ended, and a click on a disabled one does
        // nothing, so this wait must come before the cancellation is tried.
        QTRY_VERIFY(f.boton("convertirButton")->isEnabled());
        f.anular(u"Error"_s);
        QTRY_VERIFY(f.snack().startsWith(u"No se pudo anular: "_s));
        QTRY_VERIFY(f.boton("anularRemitoButton")->isEnabled());
        QVERIFY(qobject_cast<RemitoDetailScreen*>(f.arriba()));
        // A failure does not make the page read its note again; the count is still the one from
        // opening it.
        QCOMPARE(f.s.server.count("GET", u"/remitos/rem-1"_s), 1);
    }

    // A reason of spaces cancels nothing; a real one is sent trimmed and the page shows the note
    // as read again: cancelled, with its reason, without actions.
    void anulacion()
    {
        Remitos f;
        f.abrirDetalle();
        // Two ways to send nothing: a blank reason with the cancelling button, and a good reason
        // with the dialog dismissed. The shared count below covers both.
        f.anular(u"   "_s);
        f.anular(u"Lo que sea"_s, "cancelarButton");
        QCOMPARE(f.envios("/remitos/rem-1/anular"), 0);
        const Json anulado = remitoJson({{"estado", "anulado"}, {"motivo_anulacion", "Cliente lo devolvió"}});
        f.s.server.on("POST", u"/remitos/rem-1/anular"_s, FakeAnswer::json(anulado));
        // The answer for the note itself changes as well, since the page reads it again after the
        // cancellation; with the old answer it would show an open note.
        f.conRemito(anulado);
        f.anular(u"  Cliente lo devolvió "_s);
        QTRY_COMPARE(f.texto("motivoAnulacion"), u"Motivo de anulación: Cliente lo devolvió"_s);
        QCOMPARE(json::dump(f.s.server.requestsTo("POST", u"/remitos/rem-1/anular"_s).at(0).json()),
                 QByteArray(R"({"motivo":"Cliente lo devolvió"})"));
        QVERIFY(!f.muestra("convertirButton"));
        QVERIFY(!f.muestra("anularRemitoButton"));
        QVERIFY(qobject_cast<RemitoDetailScreen*>(f.arriba()));
    }

    // A double click asks once; while one action is in flight both are off and nothing more is sent.
    void unaAccionPorVez()
    {
        Remitos f;
        f.abrirDetalle();
        f.boton("convertirButton")->click();
        // The second click follows with no turn of the event loop in between, so the page has to
        // refuse it by itself, before any dialog can cover the button.
        f.boton("convertirButton")->click();
        QTRY_VERIFY(f.dialogo<QDialog>());
        int abiertos = 0;
        // dialogo<QDialog>() gives back a single dialog and would not reveal a second one, so the
        // visible ones are counted by name.
        for (QDialog* d : f.app->findChildren<QDialog*>(u"convertirRemitoDialog"_s))
            abiertos += d->isVisible();
        QCOMPARE(abiertos, 1);
        // The stalled answer keeps the conversion in flight for the checks that follow.
        f.s.server.on("POST", u"/remitos/rem-1/convertir-venta"_s, FakeAnswer::stall());
        f.dialogo<QDialog>()->findChild<QPushButton*>(u"confirmarButton"_s)->click();
        QTRY_COMPARE(f.envios("/remitos/rem-1/convertir-venta"), 1);
        QVERIFY(!f.boton("convertirButton")->isEnabled());
        QVERIFY(!f.boton("anularRemitoButton")->isEnabled());
        // click() has no effect on a disabled button, so neither a dialog nor a request may come
        // of these two.
        f.boton("convertirButton")->click();
        f.boton("anularRemitoButton")->click();
        QVERIFY(!f.dialogo<QDialog>());
        QCOMPARE(f.envios("/remitos/rem-1/convertir-venta"), 1);
    }

    // Quantities: only whole numbers above zero leave the dialog; the rest stays with its error.
    void cantidades_data()
    {
        // The same rule as in the reading of typed quantities, tested here through the dialog:
        // spaces around a number are accepted, while zero, signs, fractions, words and nothing at
        // all are refused.
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<int>("cantidad"); // 0: refused
        QTest::newRow("siete con espacios") << u" 7 "_s << 7;
        QTest::newRow("cero") << u"0"_s << 0;
        QTest::newRow("negativo") << u"-3"_s << 0;
        QTest::newRow("decimal") << u"2.5"_s << 0;
        QTest::newRow("letras") << u"tres"_s << 0;
        QTest::newRow("nada") << QString() << 0;
    }
    void cantidades()
    {
        QFETCH(QString, tecleado);
        QFETCH(int, cantidad);
        Remitos f;
        f.abrirForm();
        ItemCantidadDialog* d = f.elegir(kYerba);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), u"Yerba 1 kg"_s);
        QCOMPARE(d->findChild<QLabel*>(u"itemCantidadPrecio"_s)->text(), u"Precio: $12.50"_s);
        // An article that is not in the form yet starts at one unit, so accepting the dialog
        // untouched adds a valid line.
        QCOMPARE(d->campo()->text(), u"1"_s);
        Remitos::responder(d, tecleado);
        // A refusal is visible in three places: the dialog stays open with its error, the form has
        // no lines, and its empty text still shows. No wait for the dialog to close follows, since
        // it will not.
        if (cantidad == 0) {
            QVERIFY(d->isVisible());
            QCOMPARE(d->campo()->errorText(), ItemCantidadDialog::kCantidadInvalida);
            QVERIFY(f.form()->lineas().isEmpty());
            QVERIFY(f.visible("remitoSinLineas"));
            return;
        }
        QTRY_VERIFY(!f.sigue("itemCantidadDialog"));
        QCOMPARE(f.form()->lineas().size(), 1);
        QCOMPARE(f.form()->lineas()[0].cantidad(), cantidad);
    }

    // With the keyboard alone: Tab stops on each line, which shows it has the focus; Enter opens
    // its quantity, Enter in the quantity confirms and the focus comes back to the line; its
    // close button removes it and the focus stays among the lines.
    void tecladoEnLasLineas()
    {
        // Order matters throughout: the lines must exist before the Tab order is read, and each
        // step starts from the focus that the previous one left.
        Remitos f;
        f.abrirForm();
        f.agregar(kYerba, u"3"_s);
        f.agregar(kChicle, u"1"_s);
        QVERIFY(reactivar(f.app.get()));
        // Taken while the focus is elsewhere; the later picture of the same row must differ, which
        // proves that the focus is drawn.
        const QImage sinFoco = f.filas().at(0)->grab().toImage();
        // In reading order: the lines right after the article search, each with its close button.
        QCOMPARE(recorridoDeTab(f.hijo<ArticuloSearchField>("remitoBuscador")->input(), 4),
                 (QStringList{u"articuloSearchInput"_s, u"lineaDeRemito"_s, u"quitarButton"_s, u"lineaDeRemito"_s, u"quitarButton"_s}));
        // The walk above has moved the focus away, so it is put back on the search before a single
        // Tab is tried.
        f.hijo<ArticuloSearchField>("remitoBuscador")->input()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* linea = QApplication::focusWidget();
        QCOMPARE(linea, f.filas().at(0));
        QVERIFY(linea->grab().toImage() != sinFoco);
        QVERIFY(guardarCaptura(f.app.get(), u"remito_form_linea_con_foco"_s));

        enterEnElFoco();
        ItemCantidadDialog* d = nullptr;
        QTRY_VERIFY((d = f.dialogo<ItemCantidadDialog>()));
        QTRY_VERIFY(QApplication::focusWidget() == d->campo()->lineEdit());
        QCOMPARE(recorridoDeTab(d->campo()->lineEdit(), 2), (QStringList{u"cantidadField"_s, u"cancelarButton"_s, u"agregarButton"_s}));
        // The walk ended on the confirming button. The focus returns to the field so that Enter is
        // pressed in the quantity, not on the button.
        d->campo()->lineEdit()->setFocus();
        d->campo()->lineEdit()->setText(u"6"_s);
        enterEnElFoco();
        QTRY_VERIFY(!f.sigue("itemCantidadDialog"));
        QCOMPARE(f.form()->lineas().at(0).cantidad(), 6);
        QVERIFY(reactivar(f.app.get()));
        // The row is looked up anew on each try, because the rows can be replaced when the lines
        // change. value(0) gives null when there is no row, and the first condition keeps a
        // missing focus from matching it.
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() == f.filas().value(0));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), u"quitarButton"_s);
        enterEnElFoco();
        QTRY_COMPARE(f.form()->lineas().size(), 1);
        // The removed line was the first, so the row now at index 0 is the other article, and the
        // focus has to land there instead of being lost.
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() == f.filas().value(0));
    }

    // Lines: one per article (choosing it again replaces its quantity), cancel changes nothing,
    // a click on a row edits it, the close button removes it; amounts and total follow.
    void lineas()
    {
        // Follows one form through adding, replacing, cancelling, editing and removing. Each step
        // relies on the lines left by the one before, so a step cannot be moved on its own.
        Remitos f;
        f.abrirForm();
        QCOMPARE(f.texto("remitoTotal"), u"$0.00"_s);
        f.agregar(kYerba, u"3"_s);
        f.agregar(kChicle, u"1"_s);
        auto filas = f.filas();
        QCOMPARE(filas.size(), 2);
        QCOMPARE(f.en(filas[0], "subtitulo"), u"3 x $12.50"_s);
        QCOMPARE(f.en(filas[0], "monto"), u"$37.50"_s);
        QCOMPARE(f.en(filas[1], "monto"), u"$0.99"_s);
        // 3 x 1250 + 1 x 99 = 3849.
        QCOMPARE(f.texto("remitoTotal"), u"$38.49"_s);
        QVERIFY(guardarCaptura(f.app.get(), u"remito_form"_s));

        ItemCantidadDialog* d = f.elegir(kYerba);
        // An article already in the form opens with its present quantity. The 5 then takes the
        // place of the 3 rather than adding up to 8, and there are still two lines.
        QCOMPARE(d->campo()->text(), u"3"_s);
        Remitos::responder(d, u"5"_s);
        QTRY_VERIFY(!f.sigue("itemCantidadDialog"));
        QCOMPARE(f.form()->lineas().size(), 2);
        QCOMPARE(f.form()->lineas()[0].cantidad(), 5);

        d = f.elegir(kChicle);
        Remitos::responder(d, u"9"_s, "cancelarButton");
        QTRY_VERIFY(!f.sigue("itemCantidadDialog"));
        // The 9 was typed but the dialog was dismissed, so the line keeps its single unit.
        QCOMPARE(f.form()->lineas()[1].cantidad(), 1);

        QTRY_COMPARE(f.filas().size(), 2);
        // The click has to land on the row itself and not on its close button, hence a point near
        // the corner.
        QTest::mouseClick(f.filas()[1], Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(f.dialogo<ItemCantidadDialog>());
        d = f.dialogo<ItemCantidadDialog>();
        QCOMPARE(d->campo()->text(), u"1"_s);
        Remitos::responder(d, u"2"_s);
        // 5 x 1250 + 2 x 99 = 6250 + 198 = 6448, so both the replaced and the edited quantity
        // count.
        QTRY_COMPARE(f.texto("remitoTotal"), u"$64.48"_s);
        QTRY_COMPARE(f.filas().size(), 2);

        // Removing the first line moves the second up to index 0, so the same index is used for
        // both removals but reaches a different article each time.
        f.filas()[0]->findChild<QToolButton*>(u"quitarButton"_s)->click();
        QTRY_COMPARE(f.filas().size(), 1);
        QCOMPARE(f.form()->lineas()[0].articulo().id, u"art-2"_s);
        f.filas()[0]->findChild<QToolButton*>(u"quitarButton"_s)->click();
        QTRY_VERIFY(f.visible("remitoSinLineas"));
        QCOMPARE(f.texto("remitoSinLineas"), u"Todavía no agregaste artículos"_s);
        QCOMPARE(f.texto("remitoTotal"), u"$0.00"_s);
    }

    // Nothing is asked without lines; a declined confirmation sends nothing; a confirmed one sends
    // the articles and quantities only, closes the form and the list reads its page again.
    void guardar()
    {
        // Three presses of the same button: with no lines, with the question declined, and with it
        // confirmed. The one body read at the end belongs to the third, as the count of zero after
        // the second shows.
        Remitos f;
        f.abrirForm();
        f.boton("generarRemitoButton")->click();
        QTRY_COMPARE(f.snack(), u"Agregá al menos un artículo"_s);
        QVERIFY(!f.dialogo<QMessageBox>());
        f.agregar(kYerba, u"3"_s);
        f.boton("generarRemitoButton")->click();
        f.confirmar("cancelarButton");
        QCOMPARE(f.envios("/remitos"), 0);
        QVERIFY(f.form());
        f.s.server.on("POST", u"/remitos"_s, FakeAnswer::json(201, remitoJson()));
        // Registered before confirming, because the list reads its page again as soon as the form
        // has closed.
        f.conLista(Json::array({remitoJson()}));
        f.boton("generarRemitoButton")->click();
        f.confirmar("confirmarButton");
        QTRY_VERIFY(qobject_cast<RemitosListScreen*>(f.arriba()));
        QCOMPARE(json::dump(f.s.server.requestsTo("POST", u"/remitos"_s).at(0).json()),
                 QByteArray(R"({"items":[{"articulo_id":"art-1","cantidad":3}]})"));
        QTRY_COMPARE(f.lista()->model()->rowCount(), 1);
    }

    // With a customer chosen, its id travels first.
    void guardarConCliente()
    {
        Remitos f;
        f.abrirForm();
        f.s.server.on("GET", u"/clientes"_s,
                      FakeAnswer::json(paginaDe(Json::array({Json{{"id", "cli-7"}, {"nombre", "Ferretería Sur"},
                                                                  {"condicion_iva", "consumidor_final"}}}))));
        // The customer is not typed in the form: a click on the field opens the search dialog,
        // where the rest happens.
        QTest::mouseClick(f.arriba()->findChild<ClienteSelectorField*>()->findChild<AppTextField*>()->lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(f.app->findChild<ClienteBuscadorDialog*>());
        auto* buscador = f.app->findChild<ClienteBuscadorDialog*>();
        // Shortens the pause between typing and searching so that the result comes quickly.
        buscador->setDebounce(std::chrono::milliseconds(10));
        QTest::keyClicks(buscador->findChild<QLineEdit*>(u"clienteBuscarInput"_s), u"ferre"_s);
        QTRY_COMPARE(buscador->resultados().size(), 1);
        auto* resultados = buscador->findChild<QListView*>(u"clienteBuscarResultados"_s);
        // An item view takes its mouse events on the viewport, and visualRect is in the viewport's
        // coordinates, so the click goes there and not to the view.
        QTest::mouseClick(resultados->viewport(), Qt::LeftButton, {}, resultados->visualRect(resultados->model()->index(0, 0)).center());
        QTRY_VERIFY(!f.app->findChild<ClienteBuscadorDialog*>());
        f.agregar(kChicle, u"2"_s);
        f.s.server.on("POST", u"/remitos"_s, FakeAnswer::json(201, remitoJson()));
        f.boton("generarRemitoButton")->click();
        f.confirmar("confirmarButton");
        QTRY_COMPARE(f.envios("/remitos"), 1);
        QCOMPARE(json::dump(f.s.server.requestsTo("POST", u"/remitos"_s).at(0).json()),
                 QByteArray(R"({"cliente_id":"cli-7","items":[{"articulo_id":"art-2","cantidad":2}]})"));
        // The save ends before the fixture does: an answer arriving later would resume it on a
        // container that is gone.
        QTRY_VERIFY(qobject_cast<RemitosListScreen*>(f.arriba()));
    }

    // As with the actions on the page, an empty `snack` asks for the prefix alone; the 422 shows
    // that the server's own message is passed on after it.
    void guardadoFallido_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("snack");
        QTest::newRow("validación") << FakeAnswer::json(422, {{"message", "No hay stock de Yerba 1 kg."}})
                                    << u"No se pudo guardar: No hay stock de Yerba 1 kg."_s;
        QTest::newRow("servidor") << FakeAnswer::raw(500, {}, {}) << QString();
    }
    // The form keeps its lines, and the button comes back; while sending it is off.
    void guardadoFallido()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, snack);
        Remitos f;
        f.abrirForm();
        f.agregar(kYerba, u"3"_s);
        // Holding the answer back keeps the save in flight long enough to look at the button. The
        // release must come before the wait for the message, which would otherwise never appear.
        f.s.server.holdAnswers(true);
        f.s.server.on("POST", u"/remitos"_s, respuesta);
        f.boton("generarRemitoButton")->click();
        f.confirmar("confirmarButton");
        QTRY_COMPARE(f.envios("/remitos"), 1);
        auto* generar = f.hijo<PrimaryButton>("generarRemitoButton");
        QVERIFY(generar->busy());
        // Pressed while busy. The count of one at the end shows that this click sent nothing.
        generar->click();
        f.s.server.releaseAnswers();
        QTRY_VERIFY(f.snack().startsWith(u"No se pudo guardar: "_s));
        if (!snack.isEmpty())
            QCOMPARE(f.snack(), snack);
        QTRY_VERIFY(!generar->busy());
        QVERIFY(generar->isEnabled());
        QVERIFY(f.form());
        // The line is still there after the failure, so the user can try again without entering it
        // anew.
        QCOMPARE(f.form()->lineas().size(), 1);
        QCOMPARE(f.envios("/remitos"), 1);
    }

    void capturas_data()
    {
        QTest::addColumn<QSize>("tamano");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("800x700") << QSize(800, 700);
    }
    // Takes the screens one after another in one window: list, open note, cancelled note, filled
    // form, and the quantity dialog with its error. Each picture waits for the widget that marks
    // the screen as ready.
    void capturas()
    {
        QFETCH(QSize, tamano);
        // The row tag ends each picture's name, so the two sizes do not write over each other; a
        // new row needs its own tag.
        const QString sufijo = QString::fromLatin1(QTest::currentDataTag());
        Remitos f(kTodos, tamano);
        const Json conCliente = remitoJson({{"cliente", {{"nombre", "Ferretería Sur"}}}});
        // One note in each state, the last without a date, so the list picture shows the three
        // colours and the dash.
        f.conLista(Json::array({conCliente, remitoJson({{"id", "rem-2"}, {"numero", 11}, {"estado", "convertido"}}),
                                remitoJson({{"id", "rem-3"}, {"numero", 10}, {"estado", "anulado"}, {"created_at", nullptr}})}));
        f.conRemito(conCliente);
        f.push(new RemitosListScreen(f.s.container));
        QTRY_VERIFY(f.lista() && f.lista()->model()->rowCount() == 3);
        QVERIFY(guardarCaptura(f.app.get(), u"remitos_"_s + sufijo));
        f.clickFila(f.lista(), 0);
        QTRY_VERIFY(f.visible("remitoTitulo"));
        QVERIFY(guardarCaptura(f.app.get(), u"remito_detalle_"_s + sufijo));
        f.conRemito(remitoJson({{"estado", "anulado"}, {"motivo_anulacion", "El cliente no lo quiso"}}));
        // Changing the answer does not touch the open page; invalidating the provider makes it
        // read the note again and show it as cancelled.
        f.s.container.invalidate(remitoDetailProvider(u"rem-1"_s));
        QTRY_VERIFY(f.visible("motivoAnulacion"));
        QVERIFY(guardarCaptura(f.app.get(), u"remito_anulado_"_s + sufijo));
        // The button for a new note is on the list, so the note's page has to go first.
        f.nav()->pop();
        f.hijo<QPushButton>("nuevoRemitoButton")->click();
        f.agregar(kYerba, u"3"_s);
        f.agregar(kChicle, u"1"_s);
        QVERIFY(guardarCaptura(f.app.get(), u"remito_nuevo_"_s + sufijo));
        ItemCantidadDialog* d = f.elegir(kYerba);
        // A refused quantity is entered so that the picture shows the dialog with its error.
        Remitos::responder(d, u"0"_s);
        QVERIFY(guardarCaptura(d, u"item_cantidad_"_s + sufijo));
        // The guarded pointer turns null when the dialog is deleted, so the deletion can be waited
        // for; `d` itself would be left dangling.
        QPointer<QDialog> cerrado(d);
        Remitos::responder(d, u"1"_s, "cancelarButton");
        QTRY_VERIFY(!cerrado); // the waiting form resumed and let go of it
    }
};

// Gives this test its own main with a widget application, since it opens real windows. As the
// class is defined in this source file, its moc output has to be included after it.
QTEST_MAIN(TstRemitosPantallas)
#include "tst_remitos_pantallas.moc"
