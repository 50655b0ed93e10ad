// The cash screen on real widgets over the fake API and a real database: what each state of the
// register shows, who sees which action, and the opening, movements and closing with their busy
// flag, their work without connection and the server's refusals.
#include "caja_pantalla.h"

#include "core/navigation/app_section.h"
#include "core/offline/operaciones_pendientes.h"
#include "providers/offline_providers.h"
#include "screens/caja/caja_historial_screen.h"
#include "screens/caja/caja_screen.h"
#include "screens/caja/widgets/abrir_caja_dialog.h"
#include "screens/caja/widgets/cerrar_caja_dialog.h"
#include "screens/caja/widgets/movimiento_dialog.h"
#include "screens/caja/widgets/resultado_cierre_dialog.h"
#include "providers/dispositivos_providers.h"
#include "screens/dispositivos/dispositivos_list_screen.h"
#include "support/captura.h"
#include "support/teclado.h"

#include <QToolButton>

namespace {
// The register paths that sinConexion() cuts. "/caja/historial", "/dispositivos" and "/sync/pull"
// are left out on purpose of the list's users: a test that goes offline can still tell "was not
// asked" from "could not be reached" on those.
const char* const kRutas[] = {"/caja/actual", "/caja/abrir", "/caja/movimiento", "/caja/cerrar"};

// Replaces whatever answers the test had set for the register with dropped connections, so it is
// called at the moment the connection should fail. A later server.on() for the same path brings
// that path back, which is how sincronizarRefresca() returns online.
void sinConexion(FakeApiServer& server)
{
    // Both verbs are cut on each path, so the list needs no note of which verb a path uses.
    for (const char* ruta : kRutas) {
        server.on("GET", QString::fromLatin1(ruta), FakeAnswer::closeConnection());
        server.on("POST", QString::fromLatin1(ruta), FakeAnswer::closeConnection());
    }
}

// The summary's lines as "label amount", in order.
QStringList lineasDelResumen(QWidget* pantalla)
{
    // Each amount label is named "monto" and sits in a row whose accessible name is the line's
    // label, so a row reads back as "Ventas $1200.00". The order is that of the widget tree, and
    // the tests compare it as it comes.
    QStringList lineas;
    // Rows hidden within the screen are skipped below. isVisibleTo() asks about visibility
    // relative to the screen, so the result does not depend on the window itself being shown.
    const auto montos = pantalla->findChildren<QLabel*>(u"monto"_s);
    for (QLabel* monto : montos)
        if (monto->isVisibleTo(pantalla))
            lineas.append(monto->parentWidget()->accessibleName() + u" "_s + monto->text());
    return lineas;
}

// The fixture plus the screen under test. A test sets the server's answers first, then calls
// abrir(), then waits for a state, because opening the screen starts the first reading of the
// register.
struct Caja : CajaPantalla {
    // A QPointer, because the navigator can destroy the screen when it is popped: it then turns
    // null, which sincronizarRefresca() uses to know the screen is really gone.
    QPointer<CajaScreen> pantalla;

    using CajaPantalla::CajaPantalla;
    // The screen of the "Caja" section, as the sidebar builds it.
    void abrir()
    {
        // Built through the section table and not with `new`, so the test also covers the wiring
        // of the section. qobject_cast gives null if the section builds another widget, and
        // QVERIFY stops there. QVERIFY returns without a value, which is why this method is void.
        pantalla = qobject_cast<CajaScreen*>(appSectionEntry(AppSection::caja).builder(s.container));
        QVERIFY(pantalla);
        push(pantalla);
    }
    // The register has been read, whatever came of it.
    bool leida()
    {
        // The lambda keeps its own copy of the controller handle while the event loop turns. "Not
        // loading" covers both a value and an error, so the tests of failures can use it too;
        // false means five seconds went by.
        auto c = controller();
        return QTest::qWaitFor([c] { return !c->state().isLoading; }, 5000);
    }
    // For the push buttons of the body. "historialButton" and "dispositivosButton" are tool
    // buttons, so they are looked up with hijo<QToolButton>() instead.
    QPushButton* boton(const char* nombre) const { return hijo<QPushButton>(nombre); }
};

// A server whose register opens and closes for real: "/caja/actual" answers what the last
// action left; the closing answers the register with `cierre`.
void abreYCierra(Caja& f, const Json& cierre)
{
    // Shared by the three handlers below and owned by them: they run long after this function has
    // returned, so a plain local captured by reference would be gone.
    auto abierta = std::make_shared<bool>(false);
    // The flag is read at each request, so a reading made after an opening or a closing sees its
    // effect without setting the answer again.
    f.server().on("GET", u"/caja/actual"_s, [abierta](const RecordedRequest&) {
        return *abierta ? FakeAnswer::json(cajaAbiertaJson()) : sinCajaAbierta();
    });
    // The flag changes before the answer leaves, so the reading that follows the opening already
    // finds the register open.
    f.server().on("POST", u"/caja/abrir"_s, [abierta](const RecordedRequest&) {
        *abierta = true;
        return FakeAnswer::json(201, cajaAbiertaJson());
    });
    // `cierre` is copied into the handler, since the caller passes a temporary.
    f.server().on("POST", u"/caja/cerrar"_s, [abierta, cierre](const RecordedRequest&) {
        *abierta = false;
        return FakeAnswer::json(cajaAbiertaJson("srv-1", cierre));
    });
}

} // namespace

// Each test function builds its own Caja, so answers, request counts, stored values and queued
// operations do not pass from one test to the next. A slot ending in "_data" feeds rows to the
// slot of the same name, which runs once per row.
class TstCajaScreen : public QObject {
    Q_OBJECT

private slots:
    // A failed reading never shows the empty register, which would invite opening a second one.
    void estados_data()
    {
        // The rows cover the three faces of the screen. Which face is expected goes by the meaning
        // of the answer and not by its HTTP status alone: three different contents with status 200
        // lead to three different faces.
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("cara"); // the one sentence or card shown
        QTest::newRow("abierta") << FakeAnswer::json(cajaAbiertaJson()) << u"cajaResumen"_s;
        QTest::newRow("sin caja") << sinCajaAbierta() << u"cajaVacia"_s;
        // A register that comes back with state "cerrada" counts as no open register, although the
        // server did answer with one.
        QTest::newRow("cerrada") << FakeAnswer::json(cajaAbiertaJson("srv-1", {{"estado", "cerrada"}})) << u"cajaVacia"_s;
        QTest::newRow("error del servidor") << FakeAnswer::json(500, {{"message", "Falla"}}) << u"cajaFallo"_s;
        // Valid JSON with status 200 but of the wrong shape has to end as a failure. Taking it for
        // "no register" would offer the opening.
        QTest::newRow("respuesta que no es una caja") << FakeAnswer::json(Json::array()) << u"cajaFallo"_s;
    }
    void estados()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, cara);
        Caja f;
        // The answer is set before abrir(), because the first reading starts with the screen.
        f.server().on("GET", u"/caja/actual"_s, respuesta);
        f.abrir();
        QVERIFY(f.leida());
        // Checks all three faces in each row, so a face that shows together with the right one
        // fails as well as a missing one.
        for (const char* nombre : {"cajaResumen", "cajaVacia", "cajaFallo"})
            QCOMPARE(f.visible(nombre), cara == QLatin1String(nombre));
        // Retrying is offered for a failed reading only; an empty register is an answer, not a
        // failure.
        QCOMPARE(f.visible("reintentarButton"), cara == u"cajaFallo"_s);
        if (cara == u"cajaFallo"_s)
            QCOMPARE(f.texto("cajaFallo"), u"No pudimos cargar el estado de la caja."_s);
        if (cara == u"cajaVacia"_s)
            QCOMPARE(f.texto("cajaVacia"), u"No hay una caja abierta."_s);
    }

    void reintentarTrasUnaFalla()
    {
        Caja f;
        // The handler captures this flag by reference, so changing it below changes the next
        // answer without replacing the handler.
        bool caido = true;
        f.server().on("GET", u"/caja/actual"_s, [&](const RecordedRequest&) {
            return caido ? FakeAnswer::json(503, {{"message", "Mantenimiento"}}) : FakeAnswer::json(cajaAbiertaJson());
        });
        f.abrir();
        QVERIFY(f.leida());
        QVERIFY(f.visible("cajaFallo"));
        // The server recovers before the press, so the one reading started by the button is enough
        // to reach the summary.
        caido = false;
        f.boton("reintentarButton")->click();
        QTRY_VERIFY(f.visible("cajaResumen"));
        // The failure has to give way to the summary, not stay beside it.
        QVERIFY(!f.visible("cajaFallo"));
    }

    void resumen()
    {
        Caja f;
        f.server().on("GET", u"/caja/actual"_s, FakeAnswer::json(cajaAbiertaJson()));
        f.abrir();
        QTRY_VERIFY(f.visible("cajaResumen"));
        QCOMPARE(f.texto("cajaResumenTitulo"), u"Resumen — Caja 2"_s);
        // The fixture's amounts add up: 5000.00 initial + 1200.00 sales + 10.00 in - 20.00 out =
        // 6190.00 in cash. Card, transfer and current account stay out of that sum. A total of
        // zero, as in Mercado Pago, still has its line.
        QCOMPARE(lineasDelResumen(f.pantalla),
                 (QStringList{u"Monto inicial $5000.00"_s, u"Ventas $1200.00"_s, u"Ingresos $10.00"_s, u"Retiros $20.00"_s,
                              u"Total efectivo $6190.00"_s, u"Total tarjeta $350.50"_s, u"Total transferencia $80.00"_s,
                              u"Total Mercado Pago $0.00"_s, u"Total cuenta corriente $25.00"_s}));
        // Neither offline notice may show for a register that came from the server with its
        // summary.
        QVERIFY(!f.visible("cajaSinConexion"));
        QVERIFY(!f.visible("cajaSinResumen"));
    }

    // Opening needs "abrir_caja", movements and closing "actualizar_caja", the devices the role.
    void permisos_data()
    {
        // `visibles` must follow the order of the names in the loop of permisos(), because the two
        // lists are compared element by element.
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QStringList>("permisos");
        QTest::addColumn<bool>("abierta");
        QTest::addColumn<QStringList>("visibles");
        const QStringList ambos{u"abrir_caja"_s, u"actualizar_caja"_s};
        // The administrator rows carry no permissions at all: the role alone is enough for
        // opening, movements, closing and devices.
        QTest::newRow("administrador, sin caja") << QStringList{u"admin_comercio"_s} << QStringList{} << false
                                                 << QStringList{u"abrirCajaButton"_s, u"dispositivosButton"_s, u"historialButton"_s};
        QTest::newRow("administrador, abierta")
            << QStringList{u"admin_comercio"_s} << QStringList{} << true
            << QStringList{u"movimientoButton"_s, u"cerrarCajaButton"_s, u"dispositivosButton"_s, u"historialButton"_s};
        // With both permissions the cashier still lacks the devices button, which depends on the
        // role.
        QTest::newRow("cajero, sin caja") << QStringList{u"cajero"_s} << ambos << false
                                          << QStringList{u"abrirCajaButton"_s, u"historialButton"_s};
        // The right to update gives nothing to do while no register is open, so only the history
        // is left.
        QTest::newRow("solo actualizar, sin caja") << QStringList{u"cajero"_s} << QStringList{u"actualizar_caja"_s} << false
                                                   << QStringList{u"historialButton"_s};
        QTest::newRow("solo actualizar, abierta") << QStringList{u"cajero"_s} << QStringList{u"actualizar_caja"_s} << true
                                                  << QStringList{u"movimientoButton"_s, u"cerrarCajaButton"_s, u"historialButton"_s};
        // The reverse case: whoever may only open has no action on a register that is already
        // open.
        QTest::newRow("solo abrir, abierta") << QStringList{u"cajero"_s} << QStringList{u"abrir_caja"_s} << true
                                             << QStringList{u"historialButton"_s};
    }
    void permisos()
    {
        QFETCH(QStringList, roles);
        QFETCH(QStringList, permisos);
        QFETCH(bool, abierta);
        QFETCH(QStringList, visibles);
        Caja f(roles, permisos);
        f.server().on("GET", u"/caja/actual"_s, abierta ? FakeAnswer::json(cajaAbiertaJson()) : sinCajaAbierta());
        f.abrir();
        // Waits for the register's state before looking at the buttons, since the actions on offer
        // depend on it as much as on the user.
        QTRY_VERIFY(f.visible(abierta ? "cajaResumen" : "cajaVacia"));
        QStringList vistos;
        // Goes through the whole set of buttons, so one that shows without being expected fails
        // the row too.
        for (const char* nombre : {"abrirCajaButton", "movimientoButton", "cerrarCajaButton", "dispositivosButton", "historialButton"})
            if (f.visible(nombre))
                vistos.append(QString::fromLatin1(nombre));
        QCOMPARE(vistos, visibles);
    }

    // The name typed in the dialog is kept on this device and sent with the opening; while the
    // request runs every action button is off.
    void abrirEnLinea()
    {
        Caja f;
        // Written by the server's handler and checked at the end. The handler runs while the
        // request is still unanswered, which is the moment when the busy flag must be on.
        bool apagadoMientras = false;
        bool abierta = false;
        f.server().on("GET", u"/caja/actual"_s, [&](const RecordedRequest&) {
            return abierta ? FakeAnswer::json(cajaAbiertaJson("srv-9", {{"monto_inicial", 1250}})) : sinCajaAbierta();
        });
        f.server().on("POST", u"/caja/abrir"_s, [&](const RecordedRequest&) {
            apagadoMientras = !f.boton("abrirCajaButton")->isEnabled();
            abierta = true;
            // The opening answers without a summary (`resumen` is null). The $5000.00 checked
            // further down can therefore come only from the reading made afterwards, which carries
            // the fixture's summary; the 1250 opened here would show as $12.50.
            return FakeAnswer::json(201, cajaAbiertaJson("srv-9", {{"monto_inicial", 1250}, {"resumen", nullptr}}));
        });
        f.abrir();
        QTRY_VERIFY(f.visible("cajaVacia"));
        f.boton("abrirCajaButton")->click();
        QTRY_VERIFY(f.dialogo<AbrirCajaDialog>());
        auto* d = f.dialogo<AbrirCajaDialog>();
        // The spaces around the name must be gone both in the request and in the stored value
        // checked below.
        escribirEn(d, "aperturaNombre", u" Caja 2 "_s);
        // The comma is the decimal sign and amounts travel as whole cents: "12,5" is 12.50, sent
        // as 1250.
        escribirEn(d, "aperturaMonto", u"12,5"_s);
        d->findChild<QPushButton*>(u"confirmarButton"_s)->click();

        QTRY_VERIFY(f.visible("cajaResumen"));
        QVERIFY(apagadoMientras);
        const Json body = f.server().requestsTo("POST", u"/caja/abrir"_s).front().json();
        // The dumped texts are compared so that the JSON type counts as well: the string "1250"
        // would not match the number 1250.
        QCOMPARE(json::dump(body["monto_inicial"]), json::dump(Json(1250)));
        QCOMPARE(json::dump(body["nombre_dispositivo"]), json::dump(Json("Caja 2")));
        // The name stays in the device's store, where a later opening finds it to fill the field,
        // as abrirSinConexion() checks.
        QCOMPARE(f.s.store->values.value(u"device_nombre"_s), u"Caja 2"_s);
        // The screen shows the server's register as read again after the opening.
        QTRY_COMPARE(lineasDelResumen(f.pantalla).value(0), u"Monto inicial $5000.00"_s);
        // The buttons come back only when the operation and its refresh have ended, so this also
        // marks the point from which the count below is settled.
        QTRY_VERIFY(f.boton("movimientoButton")->isEnabled());
        // At least two readings: the one made by opening the screen and the one that follows the
        // accepted opening.
        QVERIFY(f.server().count("GET", u"/caja/actual"_s) >= 2);
    }

    // A cashier's day with the keyboard alone: Enter on "Abrir caja", the amount typed and Enter;
    // then Tab from "Registrar movimiento" reaches "Cerrar caja", Enter opens it, the counted
    // amount and Enter close the register, and Enter dismisses the result.
    void tecladoDeUnaJornada()
    {
        Caja f;
        // Amounts in cents: the 6190 typed at the closing becomes 619000, equal to the calculated
        // total, so the difference is 0 and the result speaks of no difference.
        abreYCierra(f, {{"estado", "cerrada"}, {"monto_final_declarado", 619000}, {"monto_final_calculado", 619000}, {"diferencia", 0}});
        f.abrir();
        QTRY_VERIFY(f.visible("cajaVacia"));
        // Keyboard focus exists only in an active window. Without this wait focusWidget() could be
        // null and the keys would reach nothing.
        QVERIFY(QTest::qWaitForWindowActive(f.app.get()));
        f.boton("abrirCajaButton")->setFocus(Qt::TabFocusReason);
        enterEnElFoco();
        QTRY_VERIFY(f.dialogo<AbrirCajaDialog>());
        // The dialog must put the focus in the amount by itself, not in the name that it also has.
        // The typing below goes to whatever holds the focus, so waiting here keeps the digits from
        // landing elsewhere.
        QTRY_COMPARE(QApplication::focusWidget(), f.dialogo<AbrirCajaDialog>()->findChild<AppTextField*>(u"aperturaMonto"_s)->lineEdit());
        QTest::keyClicks(QApplication::focusWidget(), u"5000"_s);
        enterEnElFoco();
        QTRY_VERIFY(f.visible("cajaResumen"));
        // 5000 typed is 5000.00, that is 500000 cents.
        QCOMPARE(json::dump(f.server().requestsTo("POST", u"/caja/abrir"_s).front().json()["monto_inicial"]), json::dump(Json(500000)));

        // Tab skips disabled buttons, so the walk below makes sense only once the refresh has
        // ended and the actions are on again.
        QTRY_VERIFY(f.boton("movimientoButton")->isEnabled());
        // The offscreen platform hands activation back to no window when a dialog closes.
        f.app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.app.get()));
        // One step of Tab must land on the closing button. The walk really moves the focus, and
        // the Enter that follows acts on the button where it ended.
        QCOMPARE(recorridoDeTab(f.boton("movimientoButton"), 1).last(), u"cerrarCajaButton"_s);
        enterEnElFoco();
        QTRY_VERIFY(f.dialogo<CerrarCajaDialog>());
        // As in the opening, the amount takes the focus by itself; the closing is confirmed
        // without touching the mouse.
        QTRY_COMPARE(QApplication::focusWidget(), f.dialogo<CerrarCajaDialog>()->findChild<AppTextField*>(u"cierreMonto"_s)->lineEdit());
        QTest::keyClicks(QApplication::focusWidget(), u"6190"_s);
        enterEnElFoco();
        QTRY_VERIFY(f.dialogo<ResultadoCierreDialog>());
        auto* resultado = f.dialogo<ResultadoCierreDialog>();
        QCOMPARE(resultado->findChild<QLabel*>(u"cierreDiferencia"_s)->text(), u"La caja cerró sin diferencia."_s);
        // The result is a window of its own and has to be active before it is sent a key.
        QVERIFY(QTest::qWaitForWindowActive(resultado));
        // The key goes to the dialog itself, so it checks that Enter dismisses it without first
        // moving to the accept button.
        QTest::keyClick(resultado, Qt::Key_Return);
        QTRY_VERIFY(!f.dialogo<ResultadoCierreDialog>());
        QCOMPARE(json::dump(f.server().requestsTo("POST", u"/caja/cerrar"_s).front().json()["monto_final_declarado"]), json::dump(Json(619000)));
        // The register turns empty from the closing, after the result has been dismissed as well.
        QTRY_VERIFY(f.visible("cajaVacia"));
    }

    // The history and the devices list read earlier in the run are read again after the server
    // opened or closed a register here; an opening or closing kept offline leaves them as read.
    void historialAlDia()
    {
        Caja f;
        abreYCierra(f, {{"estado", "cerrada"}, {"diferencia", 0}});
        f.server().on("GET", u"/caja/historial"_s,
                      FakeAnswer::json(Json{{"data", Json::array()}, {"current_page", 1}, {"last_page", 1}, {"total", 0}}));
        f.server().on("GET", u"/dispositivos"_s, FakeAnswer::json(Json::array()));
        // Reading both providers here makes the first request of each list, so the counts start at
        // 1 and 1. The handles are kept until the end of the test, as a list still in use
        // somewhere in the app would be.
        auto historial = f.s.container.read(cajaHistorialProvider);
        auto dispositivos = f.s.container.read(dispositivosListProvider);
        QTRY_VERIFY(historial->state().hasValue() && dispositivos->state().hasValue());
        // Reads of the history and of the devices list.
        const auto lecturas = [&f] {
            return qMakePair(f.server().count("GET", u"/caja/historial"_s), f.server().count("GET", u"/dispositivos"_s));
        };
        // Runs a whole operation through the interface: press, type, confirm. It returns void
        // because the QTRY macros leave it with a bare return.
        const auto operar = [&f](const char* boton, const char* campo) {
            // The previous operation ends with its refresh: the buttons wait for it.
            QTRY_VERIFY(f.boton(boton)->isEnabled());
            f.boton(boton)->click();
            QWidget* d = nullptr;
            // Accepts either dialog, since the button pressed decides which one appears. The
            // assignments inside the condition are repeated on each try until one of them finds a
            // dialog.
            QTRY_VERIFY((d = f.dialogo<AbrirCajaDialog>()) || (d = f.dialogo<CerrarCajaDialog>()));
            escribirEn(d, campo, u"100"_s);
            d->findChild<QPushButton*>(u"confirmarButton"_s)->click();
        };
        f.abrir();
        QTRY_VERIFY(f.visible("cajaVacia"));

        operar("abrirCajaButton", "aperturaMonto");
        QTRY_VERIFY(f.visible("cajaResumen"));
        // From 1 and 1 to 2 and 2: one new reading of each list for the opening. It is polled
        // because the lists are read again after the register already shows.
        QTRY_COMPARE(lecturas(), qMakePair(2, 2));
        operar("cerrarCajaButton", "cierreMonto");
        QTRY_VERIFY(f.dialogo<ResultadoCierreDialog>());
        // The closing adds one more to each. These values are the baseline for the offline half of
        // the test.
        QTRY_COMPARE(lecturas(), qMakePair(3, 3));
        // Dismissed before going on, because the offline closing below looks for a dialog of this
        // same type and must not find this one.
        f.dialogo<ResultadoCierreDialog>()->accept();

        // Only the register's paths are cut. The history and the devices list could still be read,
        // so counts that stay the same mean that nobody asked for them.
        sinConexion(f.server());
        operar("abrirCajaButton", "aperturaMonto");
        QTRY_VERIFY(f.visible("cajaSinConexion"));
        operar("cerrarCajaButton", "cierreMonto");
        QTRY_VERIFY(f.dialogo<ResultadoCierreDialog>());
        // The title tells this result from that of a closing accepted by the server, so the test
        // knows it really went the offline way.
        QCOMPARE(f.dialogo<ResultadoCierreDialog>()->windowTitle(), u"Caja cerrada sin conexión"_s);
        // Lets events already queued run before counting, so a refresh asked for by the closing
        // has its chance to show up. An absence cannot be polled for.
        QCoreApplication::processEvents();
        QCOMPARE(lecturas(), qMakePair(3, 3));
    }

    // Without connection the register is opened locally, queued, and marked as waiting.
    void abrirSinConexion()
    {
        Caja f;
        // Stored before the screen opens, as if a previous opening had left it, so the dialog has
        // a name to offer.
        f.s.store->values.insert(u"device_nombre"_s, u"Caja 2"_s);
        f.abrir();
        QTRY_VERIFY(f.visible("cajaVacia"));
        // Cut after the first reading and not before, so the screen starts from a register known
        // to be empty and the failure falls on the opening.
        sinConexion(f.server());
        f.boton("abrirCajaButton")->click();
        QTRY_VERIFY(f.dialogo<AbrirCajaDialog>());
        auto* d = f.dialogo<AbrirCajaDialog>();
        // Polled, because the stored name may reach the field after the dialog is already on
        // screen.
        QTRY_COMPARE(d->findChild<AppTextField*>(u"aperturaNombre"_s)->text(), u"Caja 2"_s);
        // Zero is a valid opening amount: a drawer can start empty.
        escribirEn(d, "aperturaMonto", u"0"_s);
        d->findChild<QPushButton*>(u"confirmarButton"_s)->click();

        QTRY_VERIFY(f.visible("cajaSinConexion"));
        QCOMPARE(f.texto("cajaSinConexionTexto"), u"Caja abierta sin conexión — se sincroniza sola."_s);
        QCOMPARE(f.texto("cajaResumenTitulo"), u"Resumen — Caja 2"_s);
        QCOMPARE(f.texto("cajaSinResumen"), u"Sin conexión: el resumen se actualiza al sincronizar."_s);
        // Working without connection is not an error for the cashier: the notice on the screen
        // tells it and no message pops up.
        QVERIFY(f.snack().isEmpty());
        auto db = f.s.container.read(appDatabaseProvider);
        // Reads the queue straight from the database, in the order in which the operations were
        // stored.
        const auto cola = await(db->select<OperacionesPendiente>(QString(), SqlParams{}, u"id ASC"_s));
        // Exactly one entry: the attempt that failed and the local opening must not both leave
        // their own.
        QCOMPARE(cola.size(), size_t(1));
        QCOMPARE(cola.front().tipoOperacion, u"abrir_caja"_s);
        // A register that the server does not know about yet can already be closed.
        QTRY_VERIFY(f.boton("cerrarCajaButton")->isEnabled());

        // Closed without connection too: only the declared amount is known.
        f.boton("cerrarCajaButton")->click();
        QTRY_VERIFY(f.dialogo<CerrarCajaDialog>());
        auto* cierre = f.dialogo<CerrarCajaDialog>();
        // The expected total comes from the server's summary, which does not exist here, so the
        // dialog says so instead of showing a figure.
        QCOMPARE(cierre->findChild<QLabel*>(u"cierreEsperado"_s)->text(),
                 u"Sin conexión: el total esperado se calcula al sincronizar."_s);
        escribirEn(cierre, "cierreMonto", u"100"_s);
        cierre->findChild<QPushButton*>(u"confirmarButton"_s)->click();
        QTRY_VERIFY(f.dialogo<ResultadoCierreDialog>());
        auto* resultado = f.dialogo<ResultadoCierreDialog>();
        QCOMPARE(resultado->windowTitle(), u"Caja cerrada sin conexión"_s);
        // Only the beginning is compared: the declared amount, 100 typed and shown as $100.00, and
        // the line break after it.
        QVERIFY(resultado->findChild<QLabel*>(u"cierreTexto"_s)->text().startsWith(u"Declarado: $100.00\n"_s));
        // The local closing empties the screen in the same way as one made online.
        QTRY_VERIFY(f.visible("cajaVacia"));
    }

    // A synchronisation that sends the register opened offline reads it again: the pending mark
    // goes and the server's totals show, on the screen left open and on the screen opened again,
    // without the refresh button.
    void sincronizarRefresca_data()
    {
        // Both rows run the same synchronisation. What changes is whether the screen is alive
        // while it runs, so the second row shows that the new reading does not depend on a mounted
        // screen.
        QTest::addColumn<bool>("alVolver");
        QTest::newRow("en pantalla") << false;
        QTest::newRow("al volver") << true;
    }
    void sincronizarRefresca()
    {
        QFETCH(bool, alVolver);
        Caja f;
        auto sync = f.s.container.read(syncControllerProvider);
        // Lets the synchronisation that starts on its own come to an end. One still running would
        // overlap with the run the test starts later and blur both its state and the count of
        // readings.
        QTRY_VERIFY(sync->state().estado != SyncEstado::desconocido && sync->state().estado != SyncEstado::sincronizando);
        f.abrir();
        QTRY_VERIFY(f.visible("cajaVacia"));
        sinConexion(f.server());
        // Opens through the controller, without the dialog, since only the result matters here. It
        // is not awaited: the checks on the screen that follow wait for the register to appear.
        auto apertura = f.controller()->abrir(500000);
        QTRY_VERIFY(f.visible("cajaSinConexion"));
        QTRY_VERIFY(f.visible("cajaSinResumen"));
        if (alVolver) {
            // Popping has to destroy the screen, and the null pointer proves it. Without that the
            // second row could pass thanks to the old screen.
            f.nav()->pop();
            QTRY_VERIFY(!f.pantalla);
        }

        // Back online: the replay is accepted and the server has the register with its totals.
        f.server().on("POST", u"/caja/abrir"_s, FakeAnswer::json(201, cajaAbiertaJson()));
        f.server().on("GET", u"/caja/actual"_s, FakeAnswer::json(cajaAbiertaJson()));
        // The run also asks for the server's changes, so this path needs a valid answer for the
        // run to end as synchronised; here it brings no changes.
        f.server().on("GET", u"/sync/pull"_s,
                      FakeAnswer::json(Json{{"server_time", "2026-03-02T12:00:00Z"}, {"changes", Json::object()}}));
        // The queued opening goes out during this run, and the register is read again because of
        // it.
        await(sync->sincronizar());
        QCOMPARE(sync->state().estado, SyncEstado::sincronizado);
        if (alVolver)
            f.abrir();
        // Polled, since the new reading may finish after the run itself has.
        QTRY_VERIFY(!f.visible("cajaSinConexion"));
        QTRY_COMPARE(lineasDelResumen(f.pantalla).value(0), u"Monto inicial $5000.00"_s);
        QVERIFY(f.visible("cajaResumen"));
        QVERIFY(!f.visible("cajaSinResumen"));
        // In the second row, opening the screen again adds no reading of its own: it shows what
        // the reading after the run left.
        QCOMPARE(f.server().count("GET", u"/caja/actual"_s), 2); // the first reading, and the one after the run
    }

    void movimiento_data()
    {
        // `retiro` says whether the test presses the withdrawal button, `tipo` what must travel in
        // the request.
        QTest::addColumn<bool>("retiro");
        QTest::addColumn<QString>("tipo");
        QTest::newRow("ingreso") << false << u"ingreso"_s;
        QTest::newRow("retiro") << true << u"retiro"_s;
    }
    void movimiento()
    {
        QFETCH(bool, retiro);
        QFETCH(QString, tipo);
        Caja f;
        bool apagadoMientras = false;
        f.server().on("GET", u"/caja/actual"_s, FakeAnswer::json(cajaAbiertaJson()));
        f.server().on("POST", u"/caja/movimiento"_s, [&](const RecordedRequest&) {
            // Both actions have to be off while the request is unanswered, not only the one that
            // was pressed: a closing in the middle of a movement would compete with it.
            apagadoMientras = !f.boton("movimientoButton")->isEnabled() && !f.boton("cerrarCajaButton")->isEnabled();
            return FakeAnswer::json(201, {{"id", "mov-1"}, {"tipo", tipo.toStdString()}, {"monto", 1575}});
        });
        f.abrir();
        QTRY_VERIFY(f.visible("cajaResumen"));
        // The count before the movement is the reference, so the check below asks for exactly one
        // more reading whatever the opening of the screen needed.
        const int lecturas = f.server().count("GET", u"/caja/actual"_s);
        f.boton("movimientoButton")->click();
        QTRY_VERIFY(f.dialogo<MovimientoDialog>());
        auto* d = f.dialogo<MovimientoDialog>();
        // The dialog starts as an income, so that row presses nothing and thereby checks the
        // initial choice.
        if (retiro)
            d->findChild<QPushButton*>(u"movimientoRetiro"_s)->click();
        // Decimal comma again: "15,75" becomes 1575 cents.
        escribirEn(d, "movimientoMonto", u"15,75"_s);
        // What is typed as the reason travels as "nota", without the spaces around it.
        escribirEn(d, "movimientoMotivo", u" Cambio "_s);
        d->findChild<QPushButton*>(u"confirmarButton"_s)->click();

        QTRY_COMPARE(f.server().count("POST", u"/caja/movimiento"_s), 1);
        const Json body = f.server().requestsTo("POST", u"/caja/movimiento"_s).front().json();
        QCOMPARE(json::dump(body["tipo"]), json::dump(Json(tipo.toStdString())));
        QCOMPARE(json::dump(body["monto"]), json::dump(Json(1575)));
        QCOMPARE(json::dump(body["nota"]), json::dump(Json("Cambio")));
        QVERIFY(apagadoMientras);
        // The register is read again for its new totals, and the buttons come back.
        QTRY_COMPARE(f.server().count("GET", u"/caja/actual"_s), lecturas + 1);
        QTRY_VERIFY(f.boton("movimientoButton")->isEnabled());
    }

    // Five thousand typed as the app writes it is refused under the amount and nothing is sent;
    // without the point the same five thousand goes out.
    void montoConPuntoDeMiles_data()
    {
        // `clave` is the field of the request that carries the amount, different in each
        // operation; `campo` is the name of the text field in the dialog.
        QTest::addColumn<QString>("boton");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QString>("clave");
        QTest::newRow("apertura") << u"abrirCajaButton"_s << u"aperturaMonto"_s << u"/caja/abrir"_s << u"monto_inicial"_s;
        QTest::newRow("movimiento") << u"movimientoButton"_s << u"movimientoMonto"_s << u"/caja/movimiento"_s << u"monto"_s;
        QTest::newRow("cierre") << u"cerrarCajaButton"_s << u"cierreMonto"_s << u"/caja/cerrar"_s << u"monto_final_declarado"_s;
    }
    void montoConPuntoDeMiles()
    {
        QFETCH(QString, boton);
        QFETCH(QString, campo);
        QFETCH(QString, ruta);
        QFETCH(QString, clave);
        Caja f;
        // The opening needs an empty register to offer its button; the other two operations need
        // an open one.
        const bool abrir = ruta == u"/caja/abrir"_s;
        f.server().on("GET", u"/caja/actual"_s, abrir ? sinCajaAbierta() : FakeAnswer::json(cajaAbiertaJson()));
        // The answers only have to be acceptable enough to let the operation go on. What the test
        // looks at is the request.
        f.server().on("POST", ruta, FakeAnswer::json(201, ruta == u"/caja/movimiento"_s
                                                              ? Json{{"id", "mov-1"}, {"tipo", "ingreso"}, {"monto", 500000}}
                                                              : cajaAbiertaJson()));
        f.abrir();
        QTRY_VERIFY(f.visible(abrir ? "cajaVacia" : "cajaResumen"));
        f.boton(boton.toLatin1().constData())->click();
        // The base type shared by the three dialogs, so one body serves all the rows.
        QTRY_VERIFY(f.dialogo<DialogoDeCaja>());
        auto* d = f.dialogo<DialogoDeCaja>();
        auto* monto = d->findChild<AppTextField*>(campo);
        // Only the movement dialog has a reason. It is filled in so that the amount is the one
        // thing that can stop the confirmation.
        if (auto* motivo = d->findChild<AppTextField*>(u"movimientoMotivo"_s))
            motivo->lineEdit()->setText(u"Cambio"_s);
        // "5.000" could be read as five or as five thousand. It is refused instead of guessed,
        // because the wrong reading would be off by a factor of a thousand.
        escribirEn(d, campo.toLatin1().constData(), u"5.000"_s);
        QTest::keyClick(monto->lineEdit(), Qt::Key_Return);
        QCOMPARE(monto->errorText(), u"Escribilo sin puntos de miles."_s);
        // Saves a picture of the dialog with the error, named after the field:
        // "aperturaMonto_con_punto_de_miles" for the opening.
        QVERIFY(guardarCaptura(d, campo + u"_con_punto_de_miles"_s));
        // Gives a request that had been started by mistake the chance to leave before checking
        // that there was none.
        QCoreApplication::processEvents();
        QVERIFY(d->isVisible());
        QCOMPARE(f.server().count("POST", ruta), 0);

        // Corrected in the same dialog, which stayed open: the error must not block a later valid
        // amount.
        escribirEn(d, campo.toLatin1().constData(), u"5000"_s);
        QTest::keyClick(monto->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(f.server().count("POST", ruta), 1);
        // 5000 without the point is 500000 cents, with the key that belongs to each operation.
        QCOMPARE(json::dump(f.server().requestsTo("POST", ruta).front().json()[clave.toStdString()]), json::dump(Json(500000)));
    }

    // A refused operation shows the server's message alone; the register on screen stays.
    void rechazoDelServidor_data()
    {
        QTest::addColumn<QString>("operacion");
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("mensaje");
        // The rows cover three kinds of refusal: with a message, which is shown as it comes; with
        // errors by field only, which gives a general text about the data; and with a body that is
        // not JSON, which gives the generic error and never the HTML.
        const FakeAnswer conMensaje = FakeAnswer::json(422, {{"message", "La caja ya fue cerrada desde otro equipo."}});
        const FakeAnswer soloCampos = FakeAnswer::json(422, {{"errors", {{"monto", {"El monto no es válido."}}}}});
        const FakeAnswer sinJson = FakeAnswer::raw(500, "<html>Error</html>", "text/html");
        QTest::newRow("abrir") << u"abrir"_s << FakeAnswer::json(422, {{"message", "Ya hay una caja abierta en este dispositivo."}})
                               << u"Ya hay una caja abierta en este dispositivo."_s;
        QTest::newRow("movimiento") << u"movimiento"_s << conMensaje << u"La caja ya fue cerrada desde otro equipo."_s;
        QTest::newRow("movimiento, solo errores de campo") << u"movimiento"_s << soloCampos << u"Revisá los datos ingresados."_s;
        QTest::newRow("cerrar") << u"cerrar"_s << conMensaje << u"La caja ya fue cerrada desde otro equipo."_s;
        QTest::newRow("cerrar, sin JSON") << u"cerrar"_s << sinJson << u"Ocurrió un error. Intentá de nuevo."_s;
    }
    void rechazoDelServidor()
    {
        QFETCH(QString, operacion);
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, mensaje);
        Caja f;
        const bool abrir = operacion == u"abrir"_s;
        f.server().on("GET", u"/caja/actual"_s, abrir ? sinCajaAbierta() : FakeAnswer::json(cajaAbiertaJson()));
        // The operation's name is also the last part of the path: "cerrar" gives "/caja/cerrar".
        f.server().on("POST", u"/caja/"_s + operacion, respuesta);
        f.abrir();
        QTRY_VERIFY(f.visible(abrir ? "cajaVacia" : "cajaResumen"));
        const int lecturas = f.server().count("GET", u"/caja/actual"_s);
        // The common base of the three dialogs, since the branches below each assign a different
        // type.
        QDialog* d = nullptr;
        if (abrir) {
            f.boton("abrirCajaButton")->click();
            QTRY_VERIFY(d = f.dialogo<AbrirCajaDialog>());
            escribirEn(d, "aperturaMonto", u"10"_s);
        } else if (operacion == u"movimiento"_s) {
            f.boton("movimientoButton")->click();
            QTRY_VERIFY(d = f.dialogo<MovimientoDialog>());
            escribirEn(d, "movimientoMonto", u"10"_s);
            escribirEn(d, "movimientoMotivo", u"Cambio"_s);
        } else {
            f.boton("cerrarCajaButton")->click();
            QTRY_VERIFY(d = f.dialogo<CerrarCajaDialog>());
            // With connection the dialog does show the expected cash, taken from the summary
            // already on screen: 619000 cents, $6190.00.
            QCOMPARE(d->findChild<QLabel*>(u"cierreEsperado"_s)->text(), u"Efectivo esperado: $6190.00"_s);
            escribirEn(d, "cierreMonto", u"6190"_s);
        }
        d->findChild<QPushButton*>(u"confirmarButton"_s)->click();

        QTRY_COMPARE(f.snack(), mensaje);
        QVERIFY(f.visible(abrir ? "cajaVacia" : "cajaResumen"));
        // A refusal changes nothing on the server as far as the screen knows, so the register is
        // not read again.
        QCOMPARE(f.server().count("GET", u"/caja/actual"_s), lecturas);
        // In the closing rows no result may appear, since the register was not closed.
        QVERIFY(!f.dialogo<ResultadoCierreDialog>());
        // The busy flag has to be released after a failure too, or the cashier could not try
        // again.
        QTRY_VERIFY(f.boton(abrir ? "abrirCajaButton" : "cerrarCajaButton")->isEnabled());
    }

    // A server that kept the request and still answered 500: the cashier opens the dialog again
    // and confirms the same thing, and it goes with the same id, so the server keeps one opening
    // or movement. A later movement of the same content is another one.
    void reintentoConElMismoId_data()
    {
        QTest::addColumn<QString>("operacion");
        QTest::newRow("abrir") << u"abrir"_s;
        QTest::newRow("movimiento") << u"movimiento"_s;
    }
    void reintentoConElMismoId()
    {
        QFETCH(QString, operacion);
        Caja f;
        const bool abrir = operacion == u"abrir"_s;
        const QString ruta = u"/caja/"_s + operacion;
        f.server().on("GET", u"/caja/actual"_s, abrir ? sinCajaAbierta() : FakeAnswer::json(cajaAbiertaJson()));
        const Json hecho = abrir ? cajaAbiertaJson("srv-9") : Json{{"id", "mov-1"}, {"tipo", "ingreso"}, {"monto", 1000}};
        // The first attempt gets the 500 and the second one the 201, in this order; the server is
        // not told which is which, so the ids are what links them.
        f.server().onSequence("POST", ruta, {FakeAnswer::json(500, {{"message", "Error interno"}}), FakeAnswer::json(201, hecho)});
        f.abrir();
        QTRY_VERIFY(f.visible(abrir ? "cajaVacia" : "cajaResumen"));
        // Starts from the button each time, with a dialog opened again and the same content typed
        // again. The id that must be repeated therefore cannot depend on the cashier keeping the
        // first dialog open.
        const auto confirmar = [&] {
            QDialog* d = nullptr;
            f.boton(abrir ? "abrirCajaButton" : "movimientoButton")->click();
            if (abrir) {
                QTRY_VERIFY(d = f.dialogo<AbrirCajaDialog>());
                escribirEn(d, "aperturaMonto", u"10"_s);
            } else {
                QTRY_VERIFY(d = f.dialogo<MovimientoDialog>());
                escribirEn(d, "movimientoMonto", u"10"_s);
                escribirEn(d, "movimientoMotivo", u"Cambio"_s);
            }
            d->findChild<QPushButton*>(u"confirmarButton"_s)->click();
        };
        confirmar();
        // The message means that the failure has been handled. Confirming again before that would
        // run into the operation still in course.
        QTRY_VERIFY(!f.snack().isEmpty());
        QTRY_VERIFY(f.boton(abrir ? "abrirCajaButton" : "movimientoButton")->isEnabled());
        // Only from the second attempt on does the register read as open, so the reading after the
        // accepted opening finds it and the summary shows.
        if (abrir)
            f.server().on("GET", u"/caja/actual"_s, FakeAnswer::json(cajaAbiertaJson("srv-9")));
        confirmar();
        QTRY_COMPARE(f.server().count("POST", ruta), 2);
        QTRY_VERIFY(f.visible("cajaResumen"));
        // Waits for the second operation to end completely, so that the third confirmation counts
        // as a new one and not as part of the retry.
        QTRY_VERIFY(f.boton("movimientoButton")->isEnabled());
        if (!abrir) {
            // The same amount and reason for the third time, now after a success. Two equal
            // movements in a row are legitimate, so this one must go with another id.
            confirmar();
            QTRY_COMPARE(f.server().count("POST", ruta), 3);
        }
        QStringList ids;
        for (const RecordedRequest& r : f.server().requestsTo("POST", ruta))
            ids << json::str(r.json().at("id"));
        // Checked first, because two empty ids would also be equal in the comparison that follows.
        QVERIFY(!ids[0].isEmpty());
        QCOMPARE(ids[1], ids[0]);
        // Once the server accepted the movement its id is used up. Sent again, it would make the
        // server take a real movement for a repeated one.
        if (!abrir)
            QVERIFY(ids[2] != ids[0]);
    }

    // The closing's result shows over the now empty register; it is not read again.
    void cerrarEnLinea()
    {
        Caja f;
        // The server keeps answering with an open register even after the closing. If the screen
        // read it again the summary would come back, so the empty state further down comes from
        // the closing alone.
        f.server().on("GET", u"/caja/actual"_s, FakeAnswer::json(cajaAbiertaJson()));
        // The difference is declared minus calculated: 617750 - 619000 = -1250, a negative figure
        // that the result words as "Faltan $12.50".
        f.server().on("POST", u"/caja/cerrar"_s,
                      FakeAnswer::json(cajaAbiertaJson("srv-1", {{"estado", "cerrada"},
                                                                 {"monto_final_declarado", 617750},
                                                                 {"monto_final_calculado", 619000},
                                                                 {"diferencia", -1250},
                                                                 {"cerrada_at", "2026-03-05T21:30:00-03:00"}})));
        f.abrir();
        QTRY_VERIFY(f.visible("cajaResumen"));
        const int lecturas = f.server().count("GET", u"/caja/actual"_s);
        f.boton("cerrarCajaButton")->click();
        QTRY_VERIFY(f.dialogo<CerrarCajaDialog>());
        auto* d = f.dialogo<CerrarCajaDialog>();
        // Sales on current account are shown apart, so that the cashier does not look for that
        // money when counting the drawer.
        QCOMPARE(d->findChild<QLabel*>(u"cierreCuentaCorriente"_s)->text(), u"A cuenta corriente: $25.00 (no está en el cajón)"_s);
        // "6177,5" is 6177.50, sent as 617750 cents.
        escribirEn(d, "cierreMonto", u"6177,5"_s);
        d->findChild<QPushButton*>(u"confirmarButton"_s)->click();

        QTRY_VERIFY(f.dialogo<ResultadoCierreDialog>());
        auto* resultado = f.dialogo<ResultadoCierreDialog>();
        QCOMPARE(resultado->findChild<QLabel*>(u"cierreDiferencia"_s)->text(), u"Faltan $12.50"_s);
        QCOMPARE(resultado->findChild<QLabel*>(u"cierreDeclarado"_s)->text(), u"Declarado: $6177.50"_s);
        QCOMPARE(json::dump(f.server().requestsTo("POST", u"/caja/cerrar"_s).front().json()["monto_final_declarado"]), json::dump(Json(617750)));
        // The register is already empty behind the result, before it is accepted.
        QTRY_VERIFY(f.visible("cajaVacia"));
        QCOMPARE(f.server().count("GET", u"/caja/actual"_s), lecturas);
        resultado->findChild<QPushButton*>(u"aceptarButton"_s)->click();
        QTRY_VERIFY(!f.dialogo<ResultadoCierreDialog>());
    }

    // Another operation already on its way (from another screen) is refused with its reason.
    void unaOperacionALaVez()
    {
        Caja f;
        f.server().on("GET", u"/caja/actual"_s, FakeAnswer::json(cajaAbiertaJson()));
        // A request that gets no answer keeps the first operation in course for the whole test.
        f.server().on("POST", u"/caja/movimiento"_s, FakeAnswer::stall());
        f.abrir();
        QTRY_VERIFY(f.visible("cajaResumen"));
        // Goes straight to the controller, as another screen would do, so this screen did not
        // start the operation. The result is kept in a variable and not awaited, since it will not
        // arrive here.
        auto enCurso = f.controller()->registrarMovimiento(100, u"Cambio"_s, u"ingreso"_s);
        // Makes sure that the movement is already on its way before the closing is tried;
        // otherwise the order of the two would be left to chance.
        QTRY_COMPARE(f.server().count("POST", u"/caja/movimiento"_s), 1);
        f.boton("cerrarCajaButton")->click();
        // The dialog opens although an operation is running: click() does nothing on a disabled
        // button, so this one was still on. The refusal comes when confirming.
        QTRY_VERIFY(f.dialogo<CerrarCajaDialog>());
        auto* d = f.dialogo<CerrarCajaDialog>();
        escribirEn(d, "cierreMonto", u"10"_s);
        d->findChild<QPushButton*>(u"confirmarButton"_s)->click();
        QTRY_COMPARE(f.snack(), u"Ya hay una operación de caja en curso."_s);
        // The closing is refused in the app itself, without reaching the server.
        QCOMPARE(f.server().count("POST", u"/caja/cerrar"_s), 0);
    }

    void accionesDeLaBarra()
    {
        Caja f;
        f.server().on("GET", u"/caja/historial"_s, FakeAnswer::json(Json{{"data", Json::array()}, {"current_page", 1}, {"last_page", 1}, {"total", 0}}));
        f.server().on("GET", u"/dispositivos"_s, FakeAnswer::json(Json::array()));
        f.abrir();
        QTRY_VERIFY(f.visible("cajaVacia"));
        // Kept to check that going back returns to this same widget and not to one built again.
        auto* caja = f.arriba();
        f.hijo<QToolButton>("historialButton")->click();
        QTRY_VERIFY(qobject_cast<CajaHistorialScreen*>(f.arriba()));
        f.nav()->pop();
        QTRY_COMPARE(f.arriba(), caja);
        QCOMPARE(f.hijo<QToolButton>("dispositivosButton")->toolTip(), u"Dispositivos"_s);
        f.hijo<QToolButton>("dispositivosButton")->click();
        QTRY_VERIFY(qobject_cast<DispositivosListScreen*>(f.arriba()));
    }

    // The role is asked again when the action runs, not only when the button was drawn.
    void dispositivosSoloParaElAdministrador()
    {
        Caja f;
        // The list would be answered if it were asked for, so the count of 0 at the end means that
        // the request was never made.
        f.server().on("GET", u"/dispositivos"_s, FakeAnswer::json(Json::array()));
        f.abrir();
        QTRY_VERIFY(f.visible("cajaVacia"));
        QVERIFY(f.visible("dispositivosButton"));
        auto* caja = f.arriba();
        // The user changes while the screen is open, which is what separates the state of the
        // drawn button from the check made when it is pressed.
        f.pasaASer({u"cajero"_s}, {u"abrir_caja"_s});
        // The screen follows the change of role by itself, without being opened again.
        QTRY_VERIFY(!f.visible("dispositivosButton"));
        // A press that still reaches the button (a shortcut, a stale frame) opens nothing.
        f.hijo<QToolButton>("dispositivosButton")->click();
        QCOMPARE(f.snack(), DispositivosListScreen::kSoloAdministrador);
        // A navigation already queued would happen here, before checking that the top screen is
        // still the same.
        QCoreApplication::processEvents();
        QCOMPARE(f.arriba(), caja);
        QCOMPARE(f.server().count("GET", u"/dispositivos"_s), 0);
    }

    void capturas_data()
    {
        // Each size is a separate row, and its tag also names the pictures.
        QTest::addColumn<QSize>("tamano");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("800x700") << QSize(800, 700);
    }
    void capturas()
    {
        QFETCH(QSize, tamano);
        // Gives names such as "caja_abierta_1280x800", so the rows do not overwrite each other's
        // pictures.
        const QString sufijo = u"_"_s + QString::fromLatin1(QTest::currentDataTag());
        {
            // Each block has its own Caja, destroyed at the closing brace, so the next state
            // starts with a new window and without dialogs left over from this one.
            Caja f({u"admin_comercio"_s}, {}, tamano);
            f.abrir();
            QTRY_VERIFY(f.visible("cajaVacia"));
            QVERIFY(guardarCaptura(f.app.get(), u"caja_cerrada"_s + sufijo));
            f.boton("abrirCajaButton")->click();
            QTRY_VERIFY(f.dialogo<AbrirCajaDialog>());
            QVERIFY(guardarCaptura(f.dialogo<AbrirCajaDialog>(), u"caja_dialogo_abrir"_s + sufijo));
        }
        {
            Caja f({u"admin_comercio"_s}, {}, tamano);
            f.server().on("GET", u"/caja/actual"_s, FakeAnswer::json(cajaAbiertaJson()));
            f.abrir();
            QTRY_VERIFY(f.visible("cajaResumen"));
            QVERIFY(guardarCaptura(f.app.get(), u"caja_abierta"_s + sufijo));
            f.boton("movimientoButton")->click();
            QTRY_VERIFY(f.dialogo<MovimientoDialog>());
            QVERIFY(guardarCaptura(f.dialogo<MovimientoDialog>(), u"caja_dialogo_movimiento"_s + sufijo));
            // Dismissed without sending anything; the closing button is pressed only once it is
            // available again.
            f.dialogo<MovimientoDialog>()->reject();
            QTRY_VERIFY(f.boton("cerrarCajaButton")->isEnabled());
            f.boton("cerrarCajaButton")->click();
            QTRY_VERIFY(f.dialogo<CerrarCajaDialog>());
            QVERIFY(guardarCaptura(f.dialogo<CerrarCajaDialog>(), u"caja_dialogo_cerrar"_s + sufijo));
            // Set just before confirming. The figures give a surplus, the opposite case to
            // cerrarEnLinea(): 619300 - 619000 = 300 cents, $3.00 too much.
            f.server().on("POST", u"/caja/cerrar"_s,
                          FakeAnswer::json(cajaAbiertaJson("srv-1", {{"estado", "cerrada"}, {"monto_final_declarado", 619300},
                                                                     {"monto_final_calculado", 619000}, {"diferencia", 300}})));
            escribirEn(f.dialogo<CerrarCajaDialog>(), "cierreMonto", u"6193"_s);
            f.dialogo<CerrarCajaDialog>()->findChild<QPushButton*>(u"confirmarButton"_s)->click();
            QTRY_VERIFY(f.dialogo<ResultadoCierreDialog>());
            QVERIFY(guardarCaptura(f.dialogo<ResultadoCierreDialog>(), u"caja_resultado_cierre"_s + sufijo));
        }
        {
            Caja f({u"cajero"_s}, {u"abrir_caja"_s, u"actualizar_caja"_s}, tamano);
            // The offline opening does not go through the dialog here, so the name has to be in
            // the store beforehand.
            f.s.store->values.insert(u"device_nombre"_s, u"Caja 2"_s);
            f.abrir();
            QTRY_VERIFY(f.visible("cajaVacia"));
            // Opened without connection: the pending mark.
            sinConexion(f.server());
            // Same shortcut as in sincronizarRefresca(): the controller opens with 500000 cents
            // and the wait below gives it time to show.
            auto apertura = f.controller()->abrir(500000);
            QTRY_VERIFY(f.visible("cajaSinConexion"));
            QVERIFY(guardarCaptura(f.app.get(), u"caja_pendiente"_s + sufijo));
        }
        {
            Caja f({u"admin_comercio"_s}, {}, tamano);
            f.server().on("GET", u"/caja/actual"_s, FakeAnswer::json(500, {{"message", "Falla"}}));
            f.abrir();
            QTRY_VERIFY(f.visible("cajaFallo"));
            QVERIFY(guardarCaptura(f.app.get(), u"caja_error"_s + sufijo));
        }
    }
};

// Supplies main() with the application object that widgets need. The include after it brings in
// the meta-object code of the class, required because Q_OBJECT is used in a .cpp and not in a
// header.
QTEST_MAIN(TstCajaScreen)
#include "tst_caja_screen.moc"
