// The sale detail over the fake API: what it shows, who sees the actions, and cancelling with a
// reason (the body, the detail and the sales list read again, the server's refusal, one busy flag,
// the permission asked when the action runs).
#include "ventas_pantalla.h"

#include "providers/notas_credito_providers.h"
#include "providers/ventas_providers.h"
#include "screens/ventas/venta_detail_screen.h"
#include "support/captura.h"
#include "support/teclado.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace {
// Drives the detail of sale ven-1 through the window, as a user would: abrir() pushes the screen,
// textos() and muestra() read its labels, anular() works the dialog, and anulaciones() tells from
// the fake server's log whether a cancellation was really sent.
struct Detalle : VentasPantalla {
    using VentasPantalla::VentasPantalla;

    // By default the sale has no credit notes. The notes may be given as something other than an
    // array, which is how a test provides an answer that cannot be read as a list.
    void abrir(const Json& venta = Detalle::venta(), const Json& notas = Json::array())
    {
        // Comes before the push, so that the answers are in place by the time the screen asks for
        // them. The title is then waited for, because the sale arrives through the event loop and
        // not during push().
        conVenta(venta, notas);
        push(new VentaDetailScreen(s.container, u"ven-1"_s));
        QVERIFY(QTest::qWaitFor([this] { return visto(u"ventaTitulo"_s) != nullptr; }, 5000));
    }
    // The texts shown in the detail's body.
    QStringList textos() const
    {
        QStringList r;
        // The search goes down through all nested children of the top screen. isVisibleTo() asks
        // whether the label would show if the window did, so a label inside a hidden section is
        // left out even though the label itself was not hidden.
        for (QLabel* l : arriba()->findChildren<QLabel*>())
            if (l->isVisibleTo(app.get()) && !l->text().isEmpty())
                r << l->text();
        return r;
    }
    // Compares whole labels, not parts of them: "Anulada" is not found in "Motivo de anulación:
    // Error de carga", so the absence checks can rely on it. For part of a label, filter or join
    // textos() instead.
    bool muestra(const QString& texto) const { return textos().contains(texto); }
    // Looks under the whole window and skips hidden dialogs, since a closed one can remain as a
    // child until it is deleted. Null means that no dialog is open, which is what the waiting
    // loops of the tests poll for.
    QDialog* dialogoAnular() const
    {
        for (QDialog* d : app->findChildren<QDialog*>(u"anularVentaDialog"_s))
            if (d->isVisible())
                return d;
        return nullptr;
    }
    // Presses "Anular venta" and answers the dialog with this reason (none: "Cancelar").
    void anular(const std::optional<QString>& motivo)
    {
        // click() does nothing on a disabled button, so the action must be enabled here. It also
        // has to return while the dialog is open: a handler that blocked until the dialog closed
        // would keep the next lines from answering it.
        boton("anularVentaButton")->click();
        QVERIFY(QTest::qWaitFor([this] { return dialogoAnular() != nullptr; }, 5000));
        QDialog* d = dialogoAnular();
        // No value presses "Cancelar"; an empty or blank text is still a value, so it goes on to
        // "Anular" and exercises the check on the reason.
        if (!motivo) {
            d->findChild<QPushButton*>(u"cancelarButton"_s)->click();
            return;
        }
        escribirEn(d, "motivoField", *motivo);
        d->findChild<QPushButton*>(u"anularButton"_s)->click();
    }
    // Counts requests that reached the server, whatever they were answered, so refused and
    // unanswered cancellations count too.
    int anulaciones() const { return s.server.count("POST", u"/ventas/ven-1/anular"_s); }
};
} // namespace

// Slots ending in _data fill the rows for the slot of the same name, which runs once per row.
// Tests that need the screen build their own Detalle, so request counts start from that test's own
// traffic.
class TstVentasDetalle : public QObject {
    Q_OBJECT

private slots:
    void fecha()
    {
        QCOMPARE(VentaDetailScreen::fecha(QDateTime(QDate(2026, 2, 3), QTime(9, 5))), u"03/02/2026 09:05"_s);
        // The expected text is worked out with toLocalTime(), so the test passes in any time zone:
        // at UTC-3 it is 31/12/2026 20:59, at UTC+1 it is already 01/01/2027 00:59.
        const QDateTime utc(QDate(2026, 12, 31), QTime(23, 59), Qt::UTC);
        QCOMPARE(VentaDetailScreen::fecha(utc), utc.toLocalTime().toString(u"dd/MM/yyyy HH:mm"_s));
        // A missing date gives an empty text and not a placeholder.
        QCOMPARE(VentaDetailScreen::fecha(std::nullopt), QString());
    }

    // The second row differs from the first in the permissions alone, the third in the state
    // alone. Either one is therefore enough to hide both buttons.
    void acciones_data()
    {
        QTest::addColumn<QStringList>("permisos");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<bool>("visibles");
        QTest::newRow("puede devolver") << kPuedeDevolver << u"completada"_s << true;
        QTest::newRow("sólo consulta") << QStringList{u"consultar_ventas"_s} << u"completada"_s << false;
        QTest::newRow("anulada") << kPuedeDevolver << u"anulada"_s << false;
    }
    void acciones()
    {
        QFETCH(QStringList, permisos);
        QFETCH(QString, estado);
        QFETCH(bool, visibles);
        Detalle f(permisos);
        f.abrir(Detalle::venta({{"estado", estado.toStdString()}}));
        QCOMPARE(f.botonVisible("notaCreditoButton"), visibles);
        QCOMPARE(f.botonVisible("anularVentaButton"), visibles);
    }

    // Amounts are in cents: 4300 reads $43.00, and the total 4150 is 4300 less the discount of
    // 150, which is shown as $-1.50 with the sign after the peso sign. The expected texts are
    // whole labels.
    void contenido_data()
    {
        QTest::addColumn<Json>("cambios");
        QTest::addColumn<QStringList>("presentes");
        QTest::addColumn<QStringList>("ausentes");
        QTest::newRow("completa")
            << Json{{"descuento", 150}, {"subtotal", 4300}, {"total", 4150}, {"vendedor", {{"name", "Beto"}}},
                    {"cliente", {{"nombre", "Ana"}}}, {"point_cobro", {{"estado", "aprobado"}}}}
            << QStringList{u"Venta #41"_s, u"Vendedor: Beto"_s, u"Cliente: Ana"_s, u"Forma de pago: Efectivo"_s,
                           u"Cobrada con Mercado Pago"_s, u"Subtotal"_s, u"$43.00"_s, u"Descuento"_s, u"$-1.50"_s,
                           u"$41.50"_s, u"Yerba 1 kg"_s, u"3 x $10.00"_s, u"$30.00"_s}
            << QStringList{u"Anulada"_s};
        // A discount of zero and a null subtotal both take their rows away, leaving the total.
        QTest::newRow("sin descuento, subtotal, vendedor ni cliente")
            << Json{{"descuento", 0}, {"subtotal", nullptr}} << QStringList{u"Total"_s}
            << QStringList{u"Descuento"_s, u"Subtotal"_s, u"Cobrada con Mercado Pago"_s};
        QTest::newRow("anulada") << Json{{"estado", "anulada"}, {"motivo_anulacion", "Error de carga"}}
                                 << QStringList{u"Anulada"_s, u"Motivo de anulación: Error de carga"_s} << QStringList{};
        // Null items must not stop the screen: the section's heading stays and no line is listed
        // under it.
        QTest::newRow("sin líneas") << Json{{"items", nullptr}} << QStringList{u"Artículos"_s} << QStringList{u"Yerba 1 kg"_s};
    }
    void contenido()
    {
        QFETCH(Json, cambios);
        QFETCH(QStringList, presentes);
        QFETCH(QStringList, ausentes);
        Detalle f;
        f.abrir(Detalle::venta(cambios));
        // Read once, without waiting: whatever belongs to the sale has to be there as soon as its
        // title is.
        const QStringList vistos = f.textos();
        for (const QString& t : presentes)
            QVERIFY2(vistos.contains(t), qPrintable(t + u" en "_s + vistos.join(u" | "_s)));
        for (const QString& t : ausentes)
            QVERIFY2(!vistos.contains(t), qPrintable(t));
        // The exact comparison above could not catch a seller label with an unexpected name, so
        // the prefix is searched for in the joined texts.
        if (!cambios.contains("vendedor"))
            QVERIFY(!vistos.join(u"|"_s).contains(u"Vendedor: "_s));
    }

    // The sale's notes show under the totals once loaded; a failure shows nothing.
    void notasDeLaVenta()
    {
        Detalle f;
        f.abrir(Detalle::venta(), Json::array({notaJson(3, {{"l1", 1}}, {{"motivo", "Roto"}, {"total", 1000}})}));
        // Waited for, because the notes may arrive after the title for which abrir() waits. The
        // note's total of 1000 cents is shown as money given back, with the minus before the peso
        // sign.
        QTRY_VERIFY(f.muestra(u"NC #3 — Roto"_s));
        QVERIFY(f.muestra(u"-$10.00"_s));
        Detalle g;
        g.abrir(Detalle::venta(), Json{{"no", "es una lista"}});
        // Waits until the notes have really failed. Checking the screen sooner would pass just
        // because they were still loading.
        QTRY_VERIFY(g.s.container.read(notasCreditoPorVentaProvider(u"ven-1"_s))->state().hasError());
        QVERIFY(!g.muestra(u"Notas de crédito"_s));
    }

    void anularConMotivo()
    {
        Detalle f;
        f.abrir();
        // The sales list was read before: it is read again after the cancellation.
        f.server().on("GET", u"/ventas"_s,
                      FakeAnswer::json(Json{{"data", Json::array()}, {"current_page", 1}, {"last_page", 1}, {"total", 0}}));
        // Makes the first of the two GETs of /ventas counted at the end; without it there would be
        // no earlier reading of the list to refresh.
        QVERIFY(await(f.s.container.read(ventasListProvider)->future()).hasValue());
        // Both answers are replaced after abrir(), so the first reading got the sale still in
        // force and the second gets it cancelled.
        const Json anulada = Detalle::venta({{"estado", "anulada"}, {"motivo_anulacion", "Cliente arrepentido"}});
        f.server().on("POST", u"/ventas/ven-1/anular"_s, FakeAnswer::json(anulada));
        f.server().on("GET", u"/ventas/ven-1"_s, FakeAnswer::json(anulada));
        // The spaces around the reason are there on purpose: the body checked below has it
        // trimmed.
        f.anular(u"  Cliente arrepentido "_s);
        QTRY_COMPARE(f.snack(), u"Venta anulada"_s);
        // Compares the whole serialized body, so an extra key would fail the test as much as a
        // wrong reason.
        QCOMPARE(json::dump(f.server().requestsTo("POST", u"/ventas/ven-1/anular"_s).at(0).json()),
                 QByteArray(R"({"motivo":"Cliente arrepentido"})"));
        QTRY_VERIFY(f.muestra(u"Motivo de anulación: Cliente arrepentido"_s));
        QVERIFY(f.muestra(u"Anulada"_s));
        // One GET from opening the screen and one after the cancellation.
        QCOMPARE(f.server().count("GET", u"/ventas/ven-1"_s), 2);
        // Polled, since nothing on this screen tells when the list has been read again.
        QTRY_COMPARE(f.server().count("GET", u"/ventas"_s), 2);
        QVERIFY(!f.botonVisible("anularVentaButton"));
        QVERIFY(!f.botonVisible("notaCreditoButton"));
    }

    // By keyboard alone: Enter on the title bar's action opens the dialog with the reason field
    // focused, Escape closes it without a request, Enter in the field cancels the sale.
    void anularConElTeclado()
    {
        Detalle f;
        f.abrir();
        const Json anulada = Detalle::venta({{"estado", "anulada"}, {"motivo_anulacion", "Devuelto"}});
        f.server().on("POST", u"/ventas/ven-1/anular"_s, FakeAnswer::json(anulada));
        f.server().on("GET", u"/ventas/ven-1"_s, FakeAnswer::json(anulada));
        // The first round dismisses the dialog and the second confirms it, on the same screen.
        // This also proves that a dismissed dialog can be opened again.
        for (const bool confirma : {false, true}) {
            // Keyboard focus needs an active window, and the dialog of the previous round has
            // taken the activation away from this one.
            f.app->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(f.app.get()));
            f.boton("anularVentaButton")->setFocus(Qt::TabFocusReason);
            enterEnElFoco();
            QTRY_VERIFY(f.dialogoAnular());
            QDialog* d = f.dialogoAnular();
            QVERIFY(QTest::qWaitForWindowActive(d));
            // The focus may be on the field itself or on a widget inside it; isAncestorOf()
            // accepts both. The null check covers the moment when nothing has the focus yet.
            QTRY_VERIFY(QApplication::focusWidget() && d->findChild<QWidget*>(u"motivoField"_s)->isAncestorOf(QApplication::focusWidget()));
            if (!confirma) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                QTRY_VERIFY(!f.dialogoAnular());
                // The button may come back a little after the dialog has gone. The next round
                // needs it enabled, because a disabled widget does not take the focus.
                QTRY_VERIFY(f.boton("anularVentaButton")->isEnabled());
                QCOMPARE(f.anulaciones(), 0);
                continue;
            }
            QTest::keyClicks(QApplication::focusWidget(), u"Devuelto"_s);
            enterEnElFoco();
        }
        // One request for both rounds together: the second round's Enter sent it and the Escape
        // before it added none.
        QTRY_COMPARE(f.anulaciones(), 1);
        QCOMPARE(json::dump(f.server().requestsTo("POST", u"/ventas/ven-1/anular"_s).at(0).json()),
                 QByteArray(R"({"motivo":"Devuelto"})"));
        QTRY_COMPARE(f.snack(), u"Venta anulada"_s);
    }

    // Enter straight after opening "Anular venta" (the reason still empty) cancels nothing.
    void enterSinMotivoNoAnula()
    {
        Detalle f;
        f.abrir();
        f.boton("anularVentaButton")->click();
        QTRY_VERIFY(f.dialogoAnular());
        QDialog* d = f.dialogoAnular();
        QVERIFY(QTest::qWaitForWindowActive(d));
        QTRY_VERIFY(QApplication::focusWidget() && d->findChild<QWidget*>(u"motivoField"_s)->isAncestorOf(QApplication::focusWidget()));
        enterEnElFoco();
        QTRY_VERIFY(!f.dialogoAnular());
        QTRY_VERIFY(f.boton("anularVentaButton")->isEnabled());
        // Lets events still queued after the closing run, so that a request they might send would
        // be counted below.
        QCoreApplication::processEvents();
        QCOMPARE(f.anulaciones(), 0);
    }

    // Blank and empty texts are confirmed with "Anular", while the row without a value presses
    // "Cancelar". The outcome must be the same: the dialog closes, nothing is sent and the action
    // can be used again.
    void sinMotivoNoSeEnvia_data()
    {
        QTest::addColumn<std::optional<QString>>("motivo");
        QTest::newRow("espacios") << std::optional<QString>(u"   "_s);
        QTest::newRow("vacío") << std::optional<QString>(QString());
        QTest::newRow("cancelar") << std::optional<QString>();
    }
    void sinMotivoNoSeEnvia()
    {
        QFETCH(std::optional<QString>, motivo);
        Detalle f;
        f.abrir();
        f.anular(motivo);
        QTRY_VERIFY(!f.dialogoAnular());
        QCoreApplication::processEvents();
        QCOMPARE(f.anulaciones(), 0);
        QVERIFY(f.boton("anularVentaButton")->isEnabled());
    }

    // With a 422 the server's own message follows "No se pudo anular: "; a dropped connection has
    // no message to show, so a general text takes its place.
    void rechazo_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("422") << FakeAnswer::json(422, {{"message", "La venta tiene una factura autorizada."}})
                             << u"No se pudo anular: La venta tiene una factura autorizada."_s;
        QTest::newRow("sin conexión") << FakeAnswer::closeConnection() << u"No se pudo anular: Ocurrió un error. Intentá de nuevo."_s;
    }
    // A refusal leaves the sale as it was and the action available.
    void rechazo()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, aviso);
        Detalle f;
        f.abrir();
        f.server().on("POST", u"/ventas/ven-1/anular"_s, respuesta);
        f.anular(u"Error"_s);
        QTRY_COMPARE(f.snack(), aviso);
        QTRY_VERIFY(f.boton("anularVentaButton")->isEnabled());
        QVERIFY(f.botonVisible("anularVentaButton"));
        // Still the one GET from opening: a refused cancellation does not read the sale again.
        QCOMPARE(f.server().count("GET", u"/ventas/ven-1"_s), 1);
        QVERIFY(!f.muestra(u"Anulada"_s));
    }

    // One busy flag: while a cancellation is out the button is off and a press opens nothing.
    void unaSolaVez()
    {
        Detalle f;
        f.abrir();
        // The request is left without an answer, so the busy state lasts for as long as the test
        // looks at it.
        f.server().on("POST", u"/ventas/ven-1/anular"_s, FakeAnswer::stall());
        f.anular(u"Error"_s);
        QTRY_COMPARE(f.anulaciones(), 1);
        QVERIFY(!f.boton("anularVentaButton")->isEnabled());
        // click() would be ignored on the disabled button. Emitting the signal reaches the handler
        // directly, so this tests the handler's own guard and not just the button's look.
        emit f.boton("anularVentaButton")->clicked();
        QCoreApplication::processEvents();
        QVERIFY(!f.dialogoAnular());
        QCOMPARE(f.anulaciones(), 1);
    }

    // The permission is asked again when the action runs.
    void permisoAlEjecutar()
    {
        Detalle f;
        f.abrir();
        // The screen was opened with the permission and loses it while it is up, so what is tested
        // is the current user and not the one it was opened with.
        f.pasaASer({u"empleado"_s}, {u"consultar_ventas"_s});
        QVERIFY(!f.botonVisible("anularVentaButton"));
        for (const char* accion : {"anularVentaButton", "notaCreditoButton"}) {
            // Both buttons are hidden by now, so the signal is emitted by hand to run the handler
            // as a press that came in late would.
            emit f.boton(accion)->clicked();
            QTRY_COMPARE(f.snack(), u"No tenés permiso para hacer devoluciones."_s);
            QVERIFY(!f.dialogoAnular());
            // The detail is still the top screen, so neither action moved on to another one.
            QVERIFY(qobject_cast<VentaDetailScreen*>(f.arriba()));
        }
    }

    void noSePuedeLeer()
    {
        Detalle f;
        f.server().on("GET", u"/ventas/ven-1"_s, FakeAnswer::json(Json{{"id", "ven-1"}}));
        // Pushed by hand and not with abrir(), which waits for a title that this answer cannot
        // produce: it has an id and nothing else of a sale.
        f.push(new VentaDetailScreen(f.s.container, u"ven-1"_s));
        // filter() looks for part of a label, so the message may have more text around it.
        QTRY_VERIFY(!f.textos().filter(u"Error: Respuesta inválida del servidor"_s).isEmpty());
        QVERIFY(!f.botonVisible("anularVentaButton"));
    }

    void capturas_data()
    {
        QTest::addColumn<QSize>("tamano");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("800x700") << QSize(800, 700);
    }
    void capturas()
    {
        QFETCH(QSize, tamano);
        Detalle f(kPuedeDevolver, tamano);
        f.abrir(Detalle::venta({{"descuento", 150}, {"subtotal", 4300}, {"total", 4150}, {"vendedor", {{"name", "Beto"}}},
                                {"cliente", {{"nombre", "Ana Pérez"}}}, {"point_cobro", {{"estado", "aprobado"}}},
                                {"forma_pago", "mercado_pago"}, {"created_at", "2026-03-05T12:05:00Z"}}),
                Json::array({notaJson(3, {{"l1", 1}}, {{"motivo", "Vino fallado"}})}));
        // The notes must be on screen before the picture is taken, or it would sometimes lack
        // them.
        QTRY_VERIFY(f.muestra(u"NC #3 — Vino fallado"_s));
        QVERIFY(guardarCaptura(f.app.get(), u"venta_detalle_"_s + QString::fromLatin1(QTest::currentDataTag())));
        f.anular(std::nullopt);
        Detalle g(kPuedeDevolver, tamano);
        g.abrir(Detalle::venta({{"estado", "anulada"}, {"motivo_anulacion", "Error de carga"}}));
        // The row's name is part of the file name, which keeps the two sizes from overwriting each
        // other.
        QVERIFY(guardarCaptura(g.app.get(), u"venta_detalle_anulada_"_s + QString::fromLatin1(QTest::currentDataTag())));
    }
};

QTEST_MAIN(TstVentasDetalle)
#include "tst_ventas_detalle.moc"
