// Credit notes: reading them, the form over the fake API (units still available after earlier
// notes, the body sent, local checks, the form held while the earlier notes are unknown, one busy
// flag, the permission asked when saving), and the section's list.
#include "ventas_pantalla.h"

#include "providers/notas_credito_providers.h"
#include "screens/notas_credito/nota_credito_form_screen.h"
#include "screens/notas_credito/nota_credito_list_item.h"
#include "screens/notas_credito/notas_credito_list_screen.h"
#include "screens/ventas/venta_detail_screen.h"
#include "support/captura.h"
#include "support/teclado.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
using Devueltas = QList<QPair<const char*, qint64>>;

// Finds the form's widgets by object name on each call, so a test reads what is drawn now and
// holds no pointer across a redraw. The inherited constructors let a test choose the permissions
// and the window size.
struct Form : VentasPantalla {
    using VentasPantalla::VentasPantalla;

    // The form over sale 41, once its earlier notes have settled.
    void abrir(const Json& notas = Json::array(), bool esperar = true)
    {
        // Registered before the push, because the form asks for the earlier notes by itself as it
        // opens.
        s.server.on("GET", u"/ventas/ven-1/notas-credito"_s, FakeAnswer::json(notas));
        push(new NotaCreditoFormScreen(s.container, VentaModel::fromJson(venta())));
        // Generating is enabled only once the earlier notes are known, so the button doubles as
        // the sign that they have settled. Tests where they never arrive pass false. A failed
        // QVERIFY here leaves only this helper: the test is marked failed but its next lines still
        // run.
        if (esperar)
            QVERIFY(QTest::qWaitFor([this] { return generar()->isEnabled(); }, 5000));
    }
    QPushButton* generar() const { return hijo<QPushButton>("generarButton"); }
    QWidget* fila(const char* linea) const { return visto(u"linea_"_s + QString::fromLatin1(linea)); }
    // The row is used without a check, so the line has to be on screen already; the same holds for
    // the four helpers below.
    QPushButton* mas(const char* linea) const { return fila(linea)->findChild<QPushButton*>(u"masButton"_s); }
    QPushButton* menos(const char* linea) const { return fila(linea)->findChild<QPushButton*>(u"menosButton"_s); }
    QString vendidos(const char* linea) const { return fila(linea)->findChild<QLabel*>(u"vendidos"_s)->text(); }
    // The label has to hold the bare number: toInt() gives 0 for other text, which would look like
    // nothing chosen.
    int elegida(const char* linea) const { return fila(linea)->findChild<QLabel*>(u"cantidad"_s)->text().toInt(); }
    // click() does nothing on a disabled button, so asking for more units than are available stops
    // at the limit without failing. Zero times leaves the row untouched.
    void subir(const char* linea, int veces)
    {
        for (int i = 0; i < veces; ++i)
            mas(linea)->click();
    }
    void motivo(const QString& texto) { escribirEn(arriba(), "motivoField", texto); }
    // Counts the requests that reached the fake server, whatever it answered; 0 therefore proves
    // that a check stopped the note locally.
    int envios() const { return s.server.count("POST", u"/ventas/ven-1/notas-credito"_s); }
};
} // namespace

// Each test, and each row of a _data function, builds its own window and fake server, so answers,
// permissions and chosen quantities do not pass from one to the next.
class TstVentasNotasCredito : public QObject {
    Q_OBJECT

private slots:
    // Reading is strict about types but lenient about the parts that may be absent: a null sale or
    // null items gives an empty value, while a field of the wrong type refuses the whole note with
    // FormatoError.
    void lectura()
    {
        const NotaCreditoModel n = NotaCreditoModel::fromJson(notaJson(3, {{"l1", 2}}));
        QCOMPARE(n.ventaNumero, 41);
        QCOMPARE(n.items->at(0).ventaItemId, u"l1"_s);
        // The time is converted on reading, so the screens can format it without thinking of
        // zones.
        QCOMPARE(n.createdAt->timeSpec(), Qt::LocalTime);
        // Null items stay absent instead of becoming an empty list, which keeps "not sent" apart
        // from "no lines".
        const NotaCreditoModel sinVenta = NotaCreditoModel::fromJson(notaJson(4, {}, {{"venta", nullptr}, {"items", nullptr}}));
        QVERIFY(!sinVenta.ventaNumero);
        QVERIFY(!sinVenta.items);
        // Checked though not kept.
        QVERIFY_THROWS_EXCEPTION(FormatoError, NotaCreditoModel::fromJson(notaJson(5, {}, {{"subtotal", "1"}})));
        // The customer's name is checked inside its own object too: a number there is refused like
        // a wrong field of the note itself.
        QVERIFY_THROWS_EXCEPTION(FormatoError, NotaCreditoModel::fromJson(notaJson(5, {}, {{"cliente", {{"nombre", 3}}}})));
        // Built whole and then cut, so the only thing wrong is the subtotal of its one line: a key
        // that is absent inside the items is refused too.
        Json sinSubtotal = notaJson(6, {{"l1", 1}});
        sinSubtotal["items"][0].erase("subtotal");
        QVERIFY_THROWS_EXCEPTION(FormatoError, NotaCreditoModel::fromJson(sinSubtotal));
    }

    // Available units are those sold less the ones returned by all the earlier notes for that same
    // line. The label mentions them only when something was returned already.
    void disponibles_data()
    {
        QTest::addColumn<Json>("notas");
        QTest::addColumn<QString>("vendidos");
        QTest::addColumn<int>("disponibles");
        QTest::newRow("sin notas") << Json::array() << u"Vendidos: 3"_s << 3;
        QTest::newRow("dos devueltas") << Json::array({notaJson(1, {{"l1", 2}})}) << u"Vendidos: 3 · Disponibles: 1"_s << 1;
        QTest::newRow("toda devuelta") << Json::array({notaJson(1, {{"l1", 3}})}) << u"Vendidos: 3 · Disponibles: 0"_s << 0;
        // The units are added up across notes and found by line id, not by position: l1 comes
        // second in note 2, and 3 - (1 + 1) leaves 1.
        QTest::newRow("en dos notas") << Json::array({notaJson(1, {{"l1", 1}}), notaJson(2, {{"l2", 1}, {"l1", 1}})})
                                      << u"Vendidos: 3 · Disponibles: 1"_s << 1;
        // Units returned of l2 do not touch l1: all 3 remain and the label stays in its short
        // form.
        QTest::newRow("de otra línea") << Json::array({notaJson(1, {{"l2", 2}})}) << u"Vendidos: 3"_s << 3;
    }
    // The plus button stops at the units still available; more taps change nothing.
    void disponibles()
    {
        QFETCH(Json, notas);
        QFETCH(QString, vendidos);
        QFETCH(int, disponibles);
        Form f;
        f.abrir(notas);
        QCOMPARE(f.vendidos("l1"), vendidos);
        // Nothing is chosen at first, whatever was returned before, so there is nothing to take
        // away.
        QVERIFY(!f.menos("l1")->isEnabled());
        // The button is checked before each click, because a click on a disabled one is silently
        // lost and would only show later as a wrong quantity.
        for (int i = 0; i < disponibles; ++i) {
            QVERIFY(f.mas("l1")->isEnabled());
            f.mas("l1")->click();
        }
        QCOMPARE(f.elegida("l1"), disponibles);
        QVERIFY(!f.mas("l1")->isEnabled());
        f.mas("l1")->click();
        QCOMPARE(f.elegida("l1"), disponibles);
        // With nothing available the quantity never left 0, so minus is still disabled; in the
        // other rows it is enabled by now.
        QCOMPARE(f.menos("l1")->isEnabled(), disponibles > 0);
    }

    // From the sale detail: only the chosen lines, in the sale's order, with the reason trimmed;
    // then the form closes and the detail reads the sale and its notes again.
    void generadaDesdeElDetalle()
    {
        // Goes through the real path: detail, its button, the form on top, and back to the detail.
        // The fake server's answers change halfway, which is how the second reading is told from
        // the first.
        Form f;
        f.conVenta(Form::venta());
        f.push(new VentaDetailScreen(f.s.container, u"ven-1"_s));
        QTRY_VERIFY(f.botonVisible("notaCreditoButton"));
        f.boton("notaCreditoButton")->click();
        // The form may not be on top yet, so the button is tested for null before it is asked
        // anything.
        QTRY_VERIFY(f.generar() && f.generar()->isEnabled());
        // l3 is raised before l1 on purpose: the body below still lists l1 first, so the order
        // comes from the sale and not from the clicks.
        f.subir("l3", 1);
        f.subir("l1", 2);
        f.motivo(u"  Vino fallado  "_s);
        f.server().on("POST", u"/ventas/ven-1/notas-credito"_s, FakeAnswer::json(201, notaJson(7, {{"l1", 2}, {"l3", 1}})));
        // Replaced only now, after the form has read the earlier notes, so the note can reach the
        // detail only through a new reading.
        f.server().on("GET", u"/ventas/ven-1/notas-credito"_s, FakeAnswer::json(Json::array({notaJson(7, {{"l1", 2}, {"l3", 1}})})));
        f.generar()->click();
        QTRY_VERIFY(qobject_cast<VentaDetailScreen*>(f.arriba()));
        QCOMPARE(f.snack(), u"Nota de crédito generada"_s);
        // Comparing the dumped text, not single fields, also proves that l2, which was not raised,
        // is left out instead of sent with quantity 0.
        QCOMPARE(json::dump(f.server().requestsTo("POST", u"/ventas/ven-1/notas-credito"_s).at(0).json()),
                 QByteArray(R"({"motivo":"Vino fallado","items":[{"venta_item_id":"l1","cantidad":2},{"venta_item_id":"l3","cantidad":1}]})"));
        // The sale is read again once the screen below shows: wait for that request itself.
        QTRY_COMPARE(f.s.server.count("GET", u"/ventas/ven-1"_s), 2);
        QTRY_VERIFY(f.visto(u"notaDeLaVenta"_s));
        // The reason shown is the one in the server's answer, "Fallado", not the "Vino fallado"
        // that was typed: the detail draws what it read again, not what the form had.
        QCOMPARE(f.visto(u"notaDeLaVenta"_s)->accessibleName(), u"NC #7 — Fallado"_s);
    }

    // Each row breaks one rule and satisfies the other, so the notice can be traced to a single
    // check. A reason made only of spaces counts as none.
    void chequeosLocales_data()
    {
        QTest::addColumn<int>("unidades");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("nada elegido") << 0 << u"Roto"_s << u"Indicá al menos una cantidad a devolver"_s;
        QTest::newRow("motivo en blanco") << 1 << u"   "_s << u"Contá el motivo de la devolución"_s;
        QTest::newRow("sin motivo") << 2 << QString() << u"Contá el motivo de la devolución"_s;
    }
    void chequeosLocales()
    {
        QFETCH(int, unidades);
        QFETCH(QString, motivo);
        QFETCH(QString, aviso);
        Form f;
        f.abrir();
        f.subir("l2", unidades);
        f.motivo(motivo);
        // The button stays enabled with the form incomplete; pressing it is what brings up the
        // reason it cannot go on.
        f.generar()->click();
        QTRY_COMPARE(f.snack(), aviso);
        QCOMPARE(f.envios(), 0);
        // A failed check must not reset what was already chosen.
        QCOMPARE(f.elegida("l2"), unidades);
    }

    // Until the earlier notes are known the form cannot offer the full quantities again.
    void retenidoHastaConocerLasNotas()
    {
        // The form is pushed by hand instead of with abrir(), which would register an answer in
        // place of the stalled one.
        Form f;
        f.server().on("GET", u"/ventas/ven-1/notas-credito"_s, FakeAnswer::stall());
        f.push(new NotaCreditoFormScreen(f.s.container, VentaModel::fromJson(Form::venta())));
        QTRY_VERIFY(f.visto<QLabel>(u"estadoNotasAnteriores"_s));
        QCOMPARE(f.visto<QLabel>(u"estadoNotasAnteriores"_s)->text(), u"Cargando las devoluciones anteriores de esta venta…"_s);
        QVERIFY(!f.generar()->isEnabled());
        QVERIFY(!f.mas("l1")->isEnabled());
        // Only the units sold are shown: while the earlier notes are unknown, the form does not
        // claim a number available.
        QCOMPARE(f.vendidos("l1"), u"Vendidos: 3"_s);
        f.mas("l1")->click();
        QCOMPARE(f.elegida("l1"), 0);
    }

    // A failed reading holds the form just as a pending one does, but offers a retry. Taking the
    // failure for "no earlier notes" would offer units already returned.
    void fallaLaLecturaDeLasNotas()
    {
        Form f;
        // An answer of the wrong shape fails at once.
        f.abrir(Json{{"data", Json::array()}}, false);
        QTRY_VERIFY(f.visto(u"reintentarNotasButton"_s));
        QVERIFY(f.visto<QLabel>(u"estadoNotasAnteriores"_s)->text().startsWith(u"No pudimos cargar las devoluciones anteriores"_s));
        QVERIFY(!f.generar()->isEnabled());
        QVERIFY(!f.mas("l1")->isEnabled());
        // The retry has to use the new answer: with 2 of the 3 units returned, 1 is left, and the
        // status text goes away.
        f.server().on("GET", u"/ventas/ven-1/notas-credito"_s, FakeAnswer::json(Json::array({notaJson(1, {{"l1", 2}})})));
        f.hijo<QPushButton>("reintentarNotasButton")->click();
        QTRY_VERIFY(f.generar()->isEnabled());
        QVERIFY(!f.visto(u"estadoNotasAnteriores"_s));
        QCOMPARE(f.vendidos("l1"), u"Vendidos: 3 · Disponibles: 1"_s);
    }

    // The server's message is shown as it came, behind a fixed prefix; a connection that drops
    // carries no message, so a general text takes its place.
    void rechazo_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("validación") << FakeAnswer::json(422, {{"message", "No se puede devolver más de lo que queda de Yerba."},
                                                            {"errors", {{"items", {"No se puede devolver más de lo que queda de Yerba."}}}}})
                                    << u"No se pudo generar: No se puede devolver más de lo que queda de Yerba."_s;
        QTest::newRow("sin conexión") << FakeAnswer::closeConnection() << u"No se pudo generar: Ocurrió un error. Intentá de nuevo."_s;
    }
    // A refusal keeps the form as it was, to correct and retry.
    void rechazo()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, aviso);
        Form f;
        f.abrir();
        f.subir("l1", 2);
        f.motivo(u"Roto"_s);
        f.server().on("POST", u"/ventas/ven-1/notas-credito"_s, respuesta);
        f.generar()->click();
        QTRY_COMPARE(f.snack(), aviso);
        // Waiting for the button shows that the busy flag is released after a failure too;
        // otherwise the note could not be retried.
        QTRY_VERIFY(f.generar()->isEnabled());
        QVERIFY(qobject_cast<NotaCreditoFormScreen*>(f.arriba()));
        QCOMPARE(f.elegida("l1"), 2);
        QCOMPARE(f.hijo<AppTextField>("motivoField")->text(), u"Roto"_s);
    }

    // One busy flag: a second press while the first is out sends nothing.
    void unaSolaVez()
    {
        Form f;
        f.abrir();
        f.subir("l1", 1);
        f.motivo(u"Roto"_s);
        // The stalled answer keeps the first request out for the rest of the test, so the busy
        // state cannot end between two checks.
        f.server().on("POST", u"/ventas/ven-1/notas-credito"_s, FakeAnswer::stall());
        f.generar()->click();
        QTRY_COMPARE(f.envios(), 1);
        QVERIFY(!f.generar()->isEnabled());
        // A small spinner in place of the text.
        QCOMPARE(f.generar()->text(), QString());
        QVERIFY(f.hijo<QWidget>("generarProgreso")->isVisible());
        QVERIFY(!f.mas("l1")->isEnabled());
        f.generar()->click();
        // click() is ignored by a disabled button, so the line above tests only the button.
        // Emitting the signal goes past it and reaches the handler, which has to refuse on its
        // own.
        emit f.generar()->clicked();
        // Gives a second request the chance to leave before the count; without it the check could
        // pass too early.
        QCoreApplication::processEvents();
        QCOMPARE(f.envios(), 1);
    }

    // The permission is asked again when the note is saved, not only when the action was drawn.
    // With the keyboard alone: Enter on a focused "+" adds a unit, Tab goes on through visible,
    // enabled controls to the reason, and Enter there generates the note (one request); Tab from
    // the reason reaches "Generar nota de crédito".
    void teclado()
    {
        Form f;
        f.abrir();
        // Focus is given only in an active window, and the whole walk depends on it.
        QVERIFY(QTest::qWaitForWindowActive(f.app.get()));
        f.mas("l1")->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), f.mas("l1"));
        enterEnElFoco();
        QCOMPARE(f.elegida("l1"), 1);
        QLineEdit* motivo = f.hijo<AppTextField>("motivoField")->lineEdit();
        int pasos = 0;
        // Bounded to 20 steps, so a tab order that never reaches the reason fails with a message
        // instead of looping for ever.
        while (QApplication::focusWidget() != motivo && pasos < 20) {
            QWidget* foco = QApplication::focusWidget();
            // Checked at each stop, because focus on a hidden or disabled control would leave a
            // keyboard user with nothing to act on.
            QVERIFY2(foco && foco->isVisible() && foco->isEnabled(), qPrintable(foco ? foco->objectName() : u"nada"_s));
            QTest::keyClick(foco, Qt::Key_Tab);
            ++pasos;
        }
        QVERIFY2(QApplication::focusWidget() == motivo, "Tab no llegó al motivo");
        QCOMPARE(recorridoDeTab(motivo, 1).last(), u"generarButton"_s);
        // Focus goes back to the reason after the Tab check, since the Enter below is sent to
        // whatever holds it.
        motivo->setFocus();
        QTest::keyClicks(motivo, u"Roto"_s);
        f.server().on("POST", u"/ventas/ven-1/notas-credito"_s, FakeAnswer::json(201, notaJson(7, {{"l1", 1}})));
        enterEnElFoco();
        QTRY_COMPARE(f.envios(), 1);
        QCOMPARE(json::dump(f.server().requestsTo("POST", u"/ventas/ven-1/notas-credito"_s).at(0).json()),
                 QByteArray(R"({"motivo":"Roto","items":[{"venta_item_id":"l1","cantidad":1}]})"));
    }

    // The permission is taken away after the form is open and filled, so only a check made at the
    // moment of saving can stop the request.
    void permisoAlGuardar()
    {
        Form f;
        f.abrir();
        f.subir("l1", 1);
        f.motivo(u"Roto"_s);
        // The new permissions still allow looking at sales but not returning them, which is the
        // case of a user changed while the form is open.
        f.pasaASer({u"empleado"_s}, {u"consultar_ventas"_s});
        f.generar()->click();
        QTRY_COMPARE(f.snack(), NotaCreditoFormScreen::kSinPermiso);
        QCOMPARE(f.envios(), 0);
    }

    void filaDeLaLista_data()
    {
        QTest::addColumn<Json>("nota");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("subtitulo");
        QTest::addColumn<QString>("monto");
        // Computed through local time instead of written out, because the row shows the local day:
        // noon UTC on the 5th is already the 6th in a zone twelve hours ahead.
        const QString fecha = QDateTime(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC).toLocalTime().toString(u"dd/MM/yyyy"_s);
        QTest::newRow("completa") << notaJson(3, {{"l1", 1}}, {{"total", 15050}}) << u"NC #3 — venta #41"_s
                                  << fecha + u" · Fallado"_s << u"-$150.50"_s;
        // A null date and an absent sale each become a dash, and the amount keeps two decimals: 5
        // cents read -$0.05. The key is erased here, where the reading test sends it as null.
        Json sinVenta = notaJson(4, {}, {{"created_at", nullptr}, {"total", 5}, {"motivo", "Cambio"}});
        sinVenta.erase("venta");
        QTest::newRow("sin venta ni fecha") << sinVenta << u"NC #4 — venta #-"_s << u"- · Cambio"_s << u"-$0.05"_s;
    }
    void filaDeLaLista()
    {
        QFETCH(Json, nota);
        QFETCH(QString, titulo);
        QFETCH(QString, subtitulo);
        QFETCH(QString, monto);
        const NotaCreditoModel n = NotaCreditoModel::fromJson(nota);
        QCOMPARE(NotaCreditoListItem::titulo(n), titulo);
        QCOMPARE(NotaCreditoListItem::subtitulo(n), subtitulo);
        QCOMPARE(NotaCreditoListItem::monto(n), monto);
    }

    void lista_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("aviso"); // empty: the rows show
        // Claims a second page and 30 notes in total, so that a list which went on asking for more
        // would have something to ask for.
        const auto pagina = [](Json notas) {
            return Json{{"data", std::move(notas)}, {"current_page", 1}, {"last_page", 2}, {"total", 30}};
        };
        QTest::newRow("con notas") << FakeAnswer::json(pagina(Json::array({notaJson(2, {{"l1", 1}}), notaJson(1, {{"l2", 1}})})))
                                   << QString();
        QTest::newRow("vacía") << FakeAnswer::json(pagina(Json::array())) << u"Todavía no hay notas de crédito"_s;
        // One bad note spoils the whole page: the error shows instead of a shorter list that would
        // look complete.
        QTest::newRow("inválida") << FakeAnswer::json(pagina(Json::array({Json{{"id", "x"}}})))
                                  << u"Error: Respuesta inválida del servidor"_s;
    }
    // Only page 1; a note made meanwhile shows after "Actualizar".
    void lista()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, aviso);
        VentasPantalla f({u"consultar_ventas"_s});
        f.server().on("GET", u"/notas-credito"_s, respuesta);
        f.push(new NotasCreditoListScreen(f.s.container));
        // Looked up once and used again after the refresh, so the screen has to keep the same view
        // while a message stands in its place.
        auto* lista = f.hijo<QListView>("notasCreditoLista");
        if (aviso.isEmpty()) {
            QTRY_VERIFY(lista->isVisibleTo(f.app.get()));
            QCOMPARE(lista->model()->rowCount(), 2);
            // Rows keep the order of the answer: note 2 was sent first and stays on top.
            QCOMPARE(lista->model()->index(0, 0).data().toString(), u"NC #2 — venta #41"_s);
            QCOMPARE(f.server().requestsTo("GET", u"/notas-credito"_s).at(0).query.toString(), u"page=1"_s);
        } else {
            QTRY_VERIFY(!f.arriba()->findChildren<QLabel*>().isEmpty());
            // The lambda runs again on each try and collects the labels anew, since the one with
            // the message may appear only when the answer arrives. Matching the start allows more
            // text after it.
            QTRY_VERIFY([&] {
                for (QLabel* l : f.arriba()->findChildren<QLabel*>())
                    if (l->isVisibleTo(f.app.get()) && l->text().startsWith(aviso))
                        return true;
                return false;
            }());
        }
        // Replaced before the button is pressed. The single row must show after each of the three
        // starts, so refreshing also recovers from the empty list and from the error.
        f.server().on("GET", u"/notas-credito"_s,
                      FakeAnswer::json(Json{{"data", Json::array({notaJson(9, {{"l1", 1}})})}, {"current_page", 1},
                                            {"last_page", 1}, {"total", 1}}));
        f.boton("actualizarButton")->click();
        QTRY_VERIFY(lista->isVisibleTo(f.app.get()) && lista->model()->rowCount() == 1);
    }

    void capturasDelFormulario_data()
    {
        QTest::addColumn<QSize>("tamano");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("800x700") << QSize(800, 700);
    }
    void capturasDelFormulario()
    {
        QFETCH(QSize, tamano);
        Form f(kPuedeDevolver, tamano);
        // With 2 of 3 units of l1 returned, the one click below reaches the limit, so the picture
        // shows a row at its maximum next to one chosen freely.
        f.abrir(Json::array({notaJson(1, {{"l1", 2}})}));
        f.subir("l1", 1);
        f.subir("l2", 2);
        f.motivo(u"Vino fallado"_s);
        // The row's tag goes into the file name, so the two window sizes do not overwrite each
        // other.
        QVERIFY(guardarCaptura(f.app.get(), u"nota_credito_form_"_s + QString::fromLatin1(QTest::currentDataTag())));
        VentasPantalla g({u"consultar_ventas"_s}, tamano);
        g.server().on("GET", u"/notas-credito"_s,
                      FakeAnswer::json(Json{{"data", Json::array({notaJson(2, {{"l1", 1}}, {{"motivo", "Cambio de talle"}}),
                                                                  notaJson(1, {{"l2", 1}})})},
                                            {"current_page", 1}, {"last_page", 1}, {"total", 2}}));
        g.push(new NotasCreditoListScreen(g.s.container));
        QTRY_VERIFY(g.hijo<QListView>("notasCreditoLista")->isVisibleTo(g.app.get()));
        QVERIFY(guardarCaptura(g.app.get(), u"notas_credito_"_s + QString::fromLatin1(QTest::currentDataTag())));
    }
};

QTEST_MAIN(TstVentasNotasCredito)
#include "tst_ventas_notas_credito.moc"
