// The invoice section of a sale on its own, in a window, over the fake API: what it shows for each
// voucher state, invoicing and retrying, the link actions, printing and saving the PDF.
#include "arca/factura_fixture.h"
#include "ui/ui_sesion.h"

#include "app/main_app.h"
#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/theme/app_theme.h"
#include "providers/arca_providers.h"
#include "providers/auth_providers.h"
#include "screens/ventas/widgets/factura_arca.h"

#include "support/captura.h"
#include "support/dialogo_de_archivos_de_prueba.h"
#include "support/herramientas_pdf.h"
#include "support/impresion_de_prueba.h"
#include "support/recording_url_opener.h"
#include "support/teclado.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Drives the invoice section with real clicks and keys inside a real window, with the server, the
// browser, the file dialog and the printer replaced by fakes that record what they are asked. Each
// test builds its own Seccion, registers the server's answers, and only then calls abrir, because
// opening the window starts the requests. The answers arrive through the event loop, so results
// are awaited with the QTRY macros, while checks made right after a click see the state with the
// request still running. The section reports a change through a callback and the test plays its
// owner, passing the updated sale back with setVenta.
Json estadoActivo(bool activo = true)
{
    Json e = emisorJson();
    e["activo"] = activo;
    return e;
}

// One signed-in session with the section in a window. It builds on UiSesion for the container and
// the server, and its base is destroyed after its own members, so the window never outlives what
// it reads from.
struct Seccion : UiSesion {
    std::unique_ptr<MainApp> app;
    // These three are created here but owned by the shared pointers given to the container in the
    // constructor. The raw pointers only let the tests look inside the fakes, and must not be
    // deleted.
    RecordingUrlOpener* opener = new RecordingUrlOpener;
    DialogoDeArchivosDePrueba* dialogo = new DialogoDeArchivosDePrueba;
    ImpresionDePrueba* impresion = new ImpresionDePrueba;
    // Goes back to null by itself when the window destroys the page, so hijo can be asked at any
    // time.
    QPointer<FacturaArcaSeccion> seccion;
    // Counts the calls of the callback handed to the section, which is how the tests see that the
    // owner was told to read the sale again.
    int cambios = 0;

    // The overrides are set before abrir creates the section, so it finds the fakes from its first
    // read. The state given here is the answer to /arca/estado unless a test registers another
    // before opening.
    explicit Seccion(const Json& estado = estadoActivo())
    {
        container.overrideWithValue(urlOpenerProvider, std::shared_ptr<UrlOpener>(opener));
        container.overrideWithValue(dialogoDeArchivosProvider, std::shared_ptr<DialogoDeArchivos>(dialogo));
        container.overrideWithValue(impresionDeDocumentosProvider, std::shared_ptr<ImpresionDeDocumentos>(impresion));
        server.on("GET", u"/arca/estado"_s, FakeAnswer::json(estado));
    }
    ~Seccion()
    {
        // The window goes first, while the container and the server still exist. Objects released
        // with deleteLater are then destroyed at once; otherwise they would wait for an event loop
        // and could run into the next test.
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The section of this sale on a plain page of a window of this size.
    bool abrir(const VentaModel& venta, QSize tamano = {1280, 800})
    {
        AppTheme::light().apply(*qApp);
        if (!ingresarComo(usuario({}, {QStringLiteral("consultar_ventas")})))
            return false;
        auto* pagina = new QWidget;
        auto* col = new QVBoxLayout(pagina);
        col->setContentsMargins(24, 24, 24, 24);
        // The lambda captures this, so the Seccion has to stay at one address while the window
        // lives. It does, being a local of each test.
        seccion = new FacturaArcaSeccion(container, venta, [this] { ++cambios; }, pagina);
        col->addWidget(seccion);
        // The stretch takes the spare height, leaving the section at its natural size at the top
        // of the page instead of spread over the window.
        col->addStretch();
        app = std::make_unique<MainApp>(container);
        app->resize(tamano);
        app->navigator()->push(pagina);
        app->show();
        return QTest::qWaitForWindowExposed(app.get());
    }
    bool abrir(const Json& venta, QSize tamano = {1280, 800}) { return abrir(VentaModel::fromJson(venta), tamano); }

    // Waits until the invoicing state has been read and shown.
    bool estadoLeido()
    {
        // Gives up after five seconds and returns false. Tests that expect nothing to be offered
        // need this wait, or they would pass simply because the state had not arrived.
        return QTest::qWaitFor([this] { return container.read(arcaEstadoProvider)->state().hasValue(); }, 5000);
    }
    template <class W = QPushButton>
    W* hijo(const QString& nombre) const
    {
        return seccion ? seccion->findChild<W*>(nombre) : nullptr;
    }
    QStringList botonesVisibles() const
    {
        QStringList nombres;
        // isVisibleTo asks whether the button would show if the section did, so hidden buttons and
        // those on a covered page of a stack are left out. Callers compare the list in order,
        // which makes the order of the buttons part of the check. Needs a section already opened.
        for (QPushButton* b : seccion->findChildren<QPushButton*>())
            if (b->isVisibleTo(seccion))
                nombres.append(b->objectName());
        return nombres;
    }
    // An empty string means that no message is on screen, so tests can check for silence and for a
    // text with the same call.
    QString snack() const { return app->snackBar()->isVisible() ? app->snackBar()->text() : QString(); }
};

// Wraps a voucher in the sale that carries it, the form in which the section receives it.
Json conComprobante(const Json& comprobante) { return ventaJson(itemsDeAlmacen(), Json{{"comprobante_arca", comprobante}}); }
} // namespace

class TstFacturaSeccion : public QObject {
    Q_OBJECT

private slots:
    // The first row meets every condition for offering an invoice, and each of the others breaks
    // exactly one, so a failure points to the condition at fault. Plain string literals work in
    // the QString column because Qt Test converts them.
    void sinComprobante_data()
    {
        QTest::addColumn<bool>("activo");
        QTest::addColumn<QString>("estadoVenta");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("ofrece");
        QTest::newRow("facturación activa") << true << "completada" << false << true;
        QTest::newRow("facturación apagada") << false << "completada" << false << false;
        QTest::newRow("venta anulada") << true << "anulada" << false << false;
        QTest::newRow("venta sin conexión") << true << "completada" << true << false;
    }
    void sinComprobante()
    {
        QFETCH(bool, activo);
        QFETCH(QString, estadoVenta);
        QFETCH(bool, offline);
        QFETCH(bool, ofrece);
        Seccion s(estadoActivo(activo));
        VentaModel venta = VentaModel::fromJson(ventaJson(itemsDeAlmacen(), Json{{"estado", estadoVenta.toStdString()}}));
        // Set on the model after parsing, since this row's condition is not expressed through the
        // sale's JSON here.
        venta.offline = offline;
        QVERIFY(s.abrir(venta));
        // Must come before the visibility check: a section still waiting for the state is hidden
        // as well, and the three negative rows would pass too early.
        QVERIFY(s.estadoLeido());
        QTRY_COMPARE(s.seccion->isVisible(), ofrece);
        // The button must be absent from the section, not merely hidden.
        QCOMPARE(s.hijo(u"facturaHacer"_s) != nullptr, ofrece);
    }

    // While the state is still being read nothing is offered yet.
    void sinEstadoTodaviaNoOfreceNada()
    {
        Seccion s;
        // Takes the place of the answer registered by the constructor, and has to be set before
        // abrir for the request to meet it. The stalled reply keeps the state loading while the
        // checks below run.
        s.server.on("GET", u"/arca/estado"_s, FakeAnswer::stall());
        QVERIFY(s.abrir(ventaJson(itemsDeAlmacen())));
        QVERIFY(s.container.read(arcaEstadoProvider)->state().isLoading);
        QVERIFY(!s.seccion->isVisible());
        QVERIFY(!s.hijo(u"facturaHacer"_s));
    }

    // Each row describes the whole card: title, detail line, colour tone, test badge and buttons.
    // The detail column tells apart an empty line, given as an empty string, and no line at all,
    // given as "-".
    void tarjetaPorEstado_data()
    {
        QTest::addColumn<Json>("comprobante");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("detalle"); // "-" when there is none
        QTest::addColumn<QString>("tono");
        QTest::addColumn<bool>("prueba");
        QTest::addColumn<QStringList>("botones");
        const QStringList deAutorizada{u"facturaImprimirA4"_s, u"facturaTicket"_s, u"facturaWhatsApp"_s, u"facturaCopiarEnlace"_s,
                                       u"facturaPdf"_s};
        const QStringList reintentar{u"facturaReintentar"_s};
        QTest::newRow("autorizada") << comprobanteJson() << u"Factura B 0003-00000012"_s << u"CAE 74123456789012 · vence el 15/03/2026"_s
                                    << "verde" << false << deAutorizada;
        // A missing expiry date does not drop the phrase: the text ends after "vence el ",
        // trailing space included.
        QTest::newRow("autorizada de prueba sin vencimiento")
            << comprobanteJson(Json{{"ambiente", "homologacion"}, {"cae_vence", nullptr}}) << u"Factura B 0003-00000012"_s
            << u"CAE 74123456789012 · vence el "_s << "verde" << true << deAutorizada;
        QTest::newRow("pendiente sin explicación")
            << comprobanteJson(Json{{"estado", "pendiente"}}) << u"Factura B: esperando a ARCA"_s
            << u"Se pide sola apenas ARCA responda."_s << "ambar" << false << reintentar;
        QTest::newRow("pendiente con explicación")
            << comprobanteJson(Json{{"estado", "pendiente"}, {"error", "ARCA no responde"}, {"ambiente", "homologacion"}})
            << u"Factura B: esperando a ARCA"_s << u"ARCA no responde"_s << "ambar" << true << reintentar;
        // The detail label exists here with an empty text, unlike the pending state, which has a
        // sentence of its own when no explanation came.
        QTest::newRow("rechazada sin explicación") << comprobanteJson(Json{{"estado", "rechazado"}}) << u"Factura B: ARCA la rechazó"_s
                                                   << QString() << "rojo" << false << reintentar;
        QTest::newRow("rechazada con explicación")
            << comprobanteJson(Json{{"estado", "rechazado"}, {"error", "10015: documento inválido"}}) << u"Factura B: ARCA la rechazó"_s
            << u"10015: documento inválido"_s << "rojo" << false << reintentar;
        // A state the program does not know is presented as pending, with the retry button, but
        // the error sent with it is not shown and there is no detail line.
        QTest::newRow("estado desconocido") << comprobanteJson(Json{{"estado", "en_cola"}, {"error", "no se muestra"}})
                                            << u"Factura B: esperando a ARCA"_s << u"-"_s << "ambar" << false << reintentar;
    }
    // Shown whatever the shop's switch says now: the state here is off.
    void tarjetaPorEstado()
    {
        QFETCH(Json, comprobante);
        QFETCH(QString, titulo);
        QFETCH(QString, detalle);
        QFETCH(QString, tono);
        QFETCH(bool, prueba);
        QFETCH(QStringList, botones);
        Seccion s(estadoActivo(false));
        QVERIFY(s.abrir(conComprobante(comprobante)));
        QVERIFY(s.estadoLeido());
        // The title is awaited first because the remaining lookups read the card directly and
        // would hit a null pointer if it were not built yet.
        QTRY_VERIFY(s.hijo<QLabel>(u"facturaTitulo"_s));
        QCOMPARE(s.hijo<QLabel>(u"facturaTitulo"_s)->text(), titulo);
        QCOMPARE(s.hijo<QFrame>(u"facturaTarjeta"_s)->property("estadoTono").toString(), tono);
        QLabel* linea = s.hijo<QLabel>(u"facturaDetalle"_s);
        // Both sides are booleans: the label has to be missing exactly when the row says "-". The
        // text is compared only when there is a label.
        QCOMPARE(linea == nullptr, detalle == u"-"_s);
        if (linea)
            QCOMPARE(linea->text(), detalle);
        QCOMPARE(s.hijo<QLabel>(u"facturaPrueba"_s) != nullptr, prueba);
        QTRY_COMPARE(s.botonesVisibles(), botones);
    }

    // Any voucher that can be read counts as a change, even pending or rejected, because the sale
    // now has one. Error statuses and unreadable answers leave the count at 0. An empty message
    // with 0 changes has a special meaning: some message must appear, but its wording is not
    // fixed.
    void facturar_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<int>("cambios");
        QTest::newRow("autorizada") << FakeAnswer::json(comprobanteJson()) << QString() << 1;
        QTest::newRow("pendiente con explicación")
            << FakeAnswer::json(comprobanteJson(Json{{"estado", "pendiente"}, {"error", "ARCA demora"}})) << u"ARCA demora"_s << 1;
        QTest::newRow("rechazada sin explicación")
            << FakeAnswer::json(comprobanteJson(Json{{"estado", "rechazado"}})) << u"ARCA no la autorizó todavía."_s << 1;
        QTest::newRow("rechazo del servidor") << FakeAnswer::json(422, Json{{"message", "La venta está anulada."}})
                                              << u"La venta está anulada."_s << 0;
        // The body is not JSON, so there is no message to take from it and the generic text is
        // expected instead of raw HTML.
        QTest::newRow("error sin JSON") << FakeAnswer::raw(503, "<html>caído</html>", "text/html")
                                        << u"Ocurrió un error. Intentá de nuevo."_s << 0;
        // A successful status with most of the voucher's fields missing: it must be treated as a
        // failure, without telling the owner of a change.
        QTest::newRow("respuesta mal formada") << FakeAnswer::json(Json{{"estado", "autorizado"}}) << QString() << 0;
    }
    void facturar()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, mensaje);
        QFETCH(int, cambios);
        Seccion s;
        s.server.on("POST", u"/ventas/ven-1/facturar"_s, respuesta);
        QVERIFY(s.abrir(ventaJson(itemsDeAlmacen())));
        QTRY_VERIFY(s.hijo(u"facturaHacer"_s));
        QPushButton* hacer = s.hijo(u"facturaHacer"_s);
        QTest::mouseClick(hacer, Qt::LeftButton);
        // No event loop has run since the click, so the answer cannot have been handled yet. A
        // disabled button is what prevents a second request for the same sale.
        QVERIFY(!hacer->isEnabled());
        // The same button is used after the answer even when an invoice was authorised, because
        // the card is replaced only when the owner calls setVenta, and this test never does.
        QTRY_VERIFY(hacer->isEnabled());
        QCOMPARE(s.server.count("POST", u"/ventas/ven-1/facturar"_s), 1);
        QCOMPARE(s.cambios, cambios);
        if (mensaje.isEmpty() && cambios == 0)
            QVERIFY(!s.snack().isEmpty()); // the malformed answer is reported too
        else
            QCOMPARE(s.snack(), mensaje);
    }

    // A failed "Reintentar ahora" leaves the button ready for another press, which then succeeds.
    void reintentarTrasUnaFalla()
    {
        Seccion s;
        // Answers are served in order: the first press gets the 500, the second the authorised
        // voucher.
        s.server.onSequence("POST", u"/ventas/ven-1/facturar"_s,
                            {FakeAnswer::json(500, Json{{"message", "ARCA no contesta"}}), FakeAnswer::json(comprobanteJson())});
        QVERIFY(s.abrir(conComprobante(comprobanteJson(Json{{"estado", "pendiente"}}))));
        QTRY_VERIFY(s.hijo(u"facturaReintentar"_s));
        QPushButton* reintentar = s.hijo(u"facturaReintentar"_s);
        // A stacked widget is the parent of its pages, so the button's parent is the stack that
        // swaps it for the ring.
        auto* lugar = qobject_cast<QStackedWidget*>(reintentar->parentWidget());
        QTest::mouseClick(reintentar, Qt::LeftButton);
        // The button gives way to a small ring while the request runs.
        QCOMPARE(lugar->currentWidget()->objectName(), u"facturaReintentando"_s);
        QTRY_COMPARE(lugar->currentWidget(), reintentar);
        QCOMPARE(s.snack(), u"ARCA no contesta"_s);
        // A failed attempt changes nothing in the sale, so the owner must not be made to read it
        // again.
        QCOMPARE(s.cambios, 0);
        QTest::mouseClick(reintentar, Qt::LeftButton);
        QTRY_COMPARE(s.cambios, 1);
        QCOMPARE(s.server.count("POST", u"/ventas/ven-1/facturar"_s), 2);
        // The owner reads the sale again and hands it over: the card follows.
        s.seccion->setVenta(VentaModel::fromJson(conComprobante(comprobanteJson())));
        QTRY_VERIFY(s.hijo(u"facturaImprimirA4"_s));
        QTRY_VERIFY(!s.hijo(u"facturaReintentar"_s));
    }

    // "Reintentar ahora" by keyboard: the keys come back to it after a failure, and go to
    // the first action of the card once the voucher comes back authorised.
    void reintentarConElTeclado()
    {
        Seccion s;
        s.server.onSequence("POST", u"/ventas/ven-1/facturar"_s,
                            {FakeAnswer::json(500, Json{{"message", "ARCA no contesta"}}), FakeAnswer::json(comprobanteJson())});
        QVERIFY(s.abrir(conComprobante(comprobanteJson(Json{{"estado", "pendiente"}}))));
        // QApplication::focusWidget is null unless the window is active; being exposed is not
        // enough for the focus checks below.
        QVERIFY(QTest::qWaitForWindowActive(s.app.get()));
        QTRY_VERIFY(s.hijo(u"facturaReintentar"_s));
        QPushButton* reintentar = s.hijo(u"facturaReintentar"_s);
        reintentar->setFocus(Qt::TabFocusReason);
        enterEnElFoco();
        // While it runs the keys wait on the section, not on another control.
        QCOMPARE(QApplication::focusWidget(), s.seccion.data());
        QTRY_COMPARE(s.snack(), u"ARCA no contesta"_s);
        // Same widget as before, not a new one, so pressing Enter again repeats the attempt
        // without searching for the button.
        QTRY_COMPARE(QApplication::focusWidget(), reintentar);
        enterEnElFoco();
        QTRY_COMPARE(s.cambios, 1);
        s.seccion->setVenta(VentaModel::fromJson(conComprobante(comprobanteJson())));
        QTRY_VERIFY(s.hijo(u"facturaImprimirA4"_s));
        // The button that had started the request is gone with the old card, and the focus must
        // not be lost with it.
        QTRY_COMPARE(QApplication::focusWidget(), s.hijo(u"facturaImprimirA4"_s));
    }

    void copiarEnlaceCadaVez()
    {
        Seccion s;
        s.server.on("POST", u"/ventas/ven-1/factura/enlace"_s,
                    FakeAnswer::json(Json{{"enlace", "https://tienda.example/f/abc"}, {"whatsapp", "https://wa.me/?text=abc"}}));
        QVERIFY(s.abrir(conComprobante(comprobanteJson())));
        QPushButton* copiar = s.hijo(u"facturaCopiarEnlace"_s);
        for (int vez = 1; vez <= 2; ++vez) {
            // Cleared on each pass so that the second cannot succeed with the text left by the
            // first.
            QApplication::clipboard()->clear();
            QTest::mouseClick(copiar, Qt::LeftButton);
            QTRY_COMPARE(QApplication::clipboard()->text(), u"https://tienda.example/f/abc"_s);
            // A disabled button ignores clicks, so the next pass has to wait until this request is
            // over.
            QTRY_VERIFY(copiar->isEnabled());
            // The count equals the pass number: each press asks the server for a link again, and
            // none is kept from the previous press.
            QCOMPARE(s.server.count("POST", u"/ventas/ven-1/factura/enlace"_s), vez);
        }
        QCOMPARE(s.snack(), u"Enlace copiado"_s);
        QVERIFY(s.opener->opened.isEmpty());
    }

    // Only an https address coming from the server is opened. The http row uses the same host as
    // the accepted one, so it is the scheme that decides.
    void whatsapp_data()
    {
        QTest::addColumn<QString>("direccion");
        QTest::addColumn<bool>("abre");
        QTest::newRow("https") << u"https://wa.me/?text=Tu%20factura"_s << true;
        QTest::newRow("http") << u"http://wa.me/?text=x"_s << false;
        QTest::newRow("esquema de la aplicación") << u"whatsapp://send?text=x"_s << false;
        QTest::newRow("archivo local") << u"file:///etc/passwd"_s << false;
    }
    void whatsapp()
    {
        QFETCH(QString, direccion);
        QFETCH(bool, abre);
        Seccion s;
        s.server.on("POST", u"/ventas/ven-1/factura/enlace"_s,
                    FakeAnswer::json(Json{{"enlace", "https://tienda.example/f/abc"}, {"whatsapp", direccion.toStdString()}}));
        QVERIFY(s.abrir(conComprobante(comprobanteJson())));
        QPushButton* whatsapp = s.hijo(u"facturaWhatsApp"_s);
        QTest::mouseClick(whatsapp, Qt::LeftButton);
        // This wait is meaningful because the button is disabled within the click itself, as
        // mientrasPideElEnlace checks; otherwise it would be over before the answer came.
        QTRY_VERIFY(whatsapp->isEnabled());
        QCOMPARE(s.opener->opened, abre ? QList<QUrl>{QUrl(direccion)} : QList<QUrl>{});
        // One or the other: an opened address shows no message, and a refused one must show a
        // message instead of failing in silence.
        QCOMPARE(s.snack().isEmpty(), abre);
    }

    // While a link is being fetched the link buttons wait; printing and saving do not.
    void mientrasPideElEnlace()
    {
        Seccion s;
        s.server.on("POST", u"/ventas/ven-1/factura/enlace"_s, FakeAnswer::stall());
        QVERIFY(s.abrir(conComprobante(comprobanteJson())));
        QTest::mouseClick(s.hijo(u"facturaWhatsApp"_s), Qt::LeftButton);
        // Pressing one link button disables both, since they use the same request to the server.
        QVERIFY(!s.hijo(u"facturaWhatsApp"_s)->isEnabled());
        QVERIFY(!s.hijo(u"facturaCopiarEnlace"_s)->isEnabled());
        for (const QString& b : {u"facturaImprimirA4"_s, u"facturaTicket"_s, u"facturaPdf"_s})
            QVERIFY(s.hijo(b)->isEnabled());
        // No answer ever arrives, so the request has to end in an error by itself. The buttons
        // must then come back, with the generic message, and not stay blocked.
        QTRY_VERIFY_WITH_TIMEOUT(s.hijo(u"facturaWhatsApp"_s)->isEnabled(), 5000);
        QCOMPARE(s.snack(), u"Ocurrió un error. Intentá de nuevo."_s);
    }

    void imprimir_data()
    {
        QTest::addColumn<QString>("boton");
        QTest::addColumn<int>("ancho"); // whole points
        QTest::newRow("A4") << u"facturaImprimirA4"_s << 595;
        QTest::newRow("ticket") << u"facturaTicket"_s << 227;
    }
    // Printed on the document's own paper, whatever the dialog proposed, under the voucher's name.
    void imprimir()
    {
        QFETCH(QString, boton);
        QFETCH(int, ancho);
        Seccion s;
        QVERIFY(s.abrir(conComprobante(comprobanteJson())));
        QTest::mouseClick(s.hijo(boton), Qt::LeftButton);
        // Exactly one job: a single click must not print twice.
        QTRY_COMPARE(s.impresion->archivos.size(), 1);
        QCOMPARE(s.impresion->trabajos, QStringList{u"Factura B 0003-00000012.pdf"_s});
        // The file is read back from the path given to the printer. If it cannot be opened the
        // bytes are empty, and the width check below fails instead of passing unnoticed.
        const QByteArray bytes = [&] {
            QFile f(s.impresion->archivos.first());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const PdfLeido pdf(bytes);
        // The page width tells the two documents apart: 595 points for the sheet, 227 for the
        // roll.
        QCOMPARE(qRound(pdf.tamano().width()), ancho);
        QVERIFY(pdf.texto().contains(u"CAE: 74123456789012"_s));
    }

    // Three ways of lacking the issuer's data: a null name, a tax number made only of spaces, and
    // an answer that is an array where an object belongs. A value of blanks must count as missing.
    void sinDatosDelEmisorNoSeImprime_data()
    {
        QTest::addColumn<Json>("estado");
        Json sinRazon = emisorJson();
        sinRazon["razon_social"] = nullptr;
        Json sinCuit = emisorJson();
        sinCuit["cuit"] = "  ";
        QTest::newRow("sin razón social") << sinRazon;
        QTest::newRow("CUIT en blanco") << sinCuit;
        QTest::newRow("estado ilegible") << Json::array();
    }
    void sinDatosDelEmisorNoSeImprime()
    {
        QFETCH(Json, estado);
        Seccion s(estado);
        // With a destination set, the dialog would accept the save if it were reached, so the
        // missing file cannot be put down to a cancelled dialog.
        s.dialogo->destino = QDir::temp().filePath(u"no-deberia.pdf"_s);
        QVERIFY(s.abrir(conComprobante(comprobanteJson())));
        QTest::mouseClick(s.hijo(u"facturaImprimirA4"_s), Qt::LeftButton);
        QTRY_VERIFY(s.snack().startsWith(u"No se pudo imprimir: Faltan los datos fiscales del comercio"_s));
        QTest::mouseClick(s.hijo(u"facturaPdf"_s), Qt::LeftButton);
        // The two messages begin differently, so this wait cannot be satisfied by the one left
        // over from printing.
        QTRY_VERIFY(s.snack().startsWith(u"No se pudo guardar el PDF: Faltan los datos fiscales"_s));
        QVERIFY(s.impresion->trabajos.isEmpty());
        // The fake records a request even when it is cancelled, so an empty list means that the
        // dialog was never opened: the data is checked before asking for a place to save.
        QVERIFY(s.dialogo->guardados.isEmpty());
    }

    // "PDF": saved under the voucher's name, then opened in the viewer when asked.
    void guardarPdfYAbrirlo()
    {
        Seccion s;
        QTemporaryDir carpeta;
        const QString ruta = carpeta.filePath(u"factura.pdf"_s);
        s.dialogo->destino = ruta;
        QVERIFY(s.abrir(conComprobante(comprobanteJson())));
        QTest::mouseClick(s.hijo(u"facturaPdf"_s), Qt::LeftButton);
        QDialog* guardado = nullptr;
        // The lookup is repeated at each poll, because the dialog appears some time after the
        // click; the pointer keeps the last result for the steps below.
        QTRY_VERIFY((guardado = s.app->findChild<QDialog*>(u"documentoGuardadoDialog"_s)) && guardado->isVisible());
        QCOMPARE(s.dialogo->guardados.size(), 1);
        QCOMPARE(s.dialogo->guardados.first().nombreOExtension, u"Factura B 0003-00000012.pdf"_s);
        QFile archivo(ruta);
        QVERIFY(archivo.open(QIODevice::ReadOnly));
        // A PDF begins with this signature, so an empty file or an error page saved in its place
        // is caught.
        QVERIFY(archivo.readAll().startsWith("%PDF"));
        QVERIFY(guardarCaptura(guardado, u"factura_pdf_guardado"_s));
        QTest::mouseClick(guardado->findChild<QPushButton*>(u"documentoAbrir"_s), Qt::LeftButton);
        // Opened from the path chosen in the dialog, not from a temporary copy.
        QTRY_COMPARE(s.opener->archivos, QStringList{ruta});
    }

    void guardarPdfCanceladoOFallido()
    {
        Seccion s;
        QVERIFY(s.abrir(conComprobante(comprobanteJson())));
        // Cancelled: nothing written, nothing asked.
        QTest::mouseClick(s.hijo(u"facturaPdf"_s), Qt::LeftButton);
        // No destination was set, which the fake treats as the user cancelling. The request is
        // recorded all the same, which gives the test something to wait for before checking that
        // no dialog followed.
        QTRY_COMPARE(s.dialogo->guardados.size(), 1);
        QVERIFY(!s.app->findChild<QDialog*>(u"documentoGuardadoDialog"_s));
        // A folder that does not exist: the failure is told.
        s.dialogo->destino = u"/no/existe/factura.pdf"_s;
        QTest::mouseClick(s.hijo(u"facturaPdf"_s), Qt::LeftButton);
        QTRY_VERIFY(s.snack().startsWith(u"No se pudo guardar el PDF: "_s));
        // A failed save must not lead to opening a file that was never written.
        QVERIFY(s.opener->archivos.isEmpty());
    }

    // The names must be unique, since each one identifies a saved picture. The authorised card
    // appears at two widths because it has the most buttons to fit.
    void capturas_data()
    {
        QTest::addColumn<Json>("comprobante");
        QTest::addColumn<QSize>("tamano");
        QTest::addColumn<QString>("nombre");
        QTest::newRow("autorizada ancha") << comprobanteJson(Json{{"ambiente", "homologacion"}}) << QSize(1280, 800) << u"factura_seccion_autorizada_1280"_s;
        QTest::newRow("autorizada angosta") << comprobanteJson(Json{{"ambiente", "homologacion"}}) << QSize(800, 700) << u"factura_seccion_autorizada_800"_s;
        QTest::newRow("rechazada") << comprobanteJson(Json{{"estado", "rechazado"}, {"error", "10015: El documento del receptor no es válido."}})
                                   << QSize(800, 700) << u"factura_seccion_rechazada_800"_s;
        QTest::newRow("pendiente") << comprobanteJson(Json{{"estado", "pendiente"}}) << QSize(1280, 800) << u"factura_seccion_pendiente_1280"_s;
    }
    void capturas()
    {
        QFETCH(Json, comprobante);
        QFETCH(QSize, tamano);
        QFETCH(QString, nombre);
        Seccion s;
        QVERIFY(s.abrir(conComprobante(comprobante), tamano));
        // Waits for the card to be built; otherwise the picture could show an empty page.
        QTRY_VERIFY(s.hijo<QLabel>(u"facturaTitulo"_s));
        QVERIFY(guardarCaptura(s.app.get(), nombre));
    }
};

// Creates the application object before running the slots; the widgets, the clipboard and the
// theme all need it. The moc output follows because the class is declared in this source.
QTEST_MAIN(TstFacturaSeccion)
#include "tst_factura_seccion.moc"
