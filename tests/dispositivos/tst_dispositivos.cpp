// The devices screen over the fake API: reading a device, its row, deactivating and reactivating,
// the remote close with its confirmation, and the administrator role asked when the screen opens
// and again when an action runs.
#include "caja/caja_pantalla.h"

#include "models/dispositivo_model.h"
#include "providers/dispositivos_providers.h"
#include "screens/caja/widgets/cerrar_caja_dialog.h"
#include "screens/dispositivos/dispositivos_list_screen.h"
#include "support/captura.h"
#include "support/teclado.h"

#include <QToolButton>

namespace {
// Builds an active, named device with no open register, so each test states only what differs. The
// update works on top-level keys: a nested object in extra replaces the whole one here, and a null
// is stored as null. To test a missing key the rows erase it instead.
Json dispositivo(const char* id, Json extra = Json::object())
{
    Json d{{"id", id},
           {"nombre", "Mostrador 1"},
           {"primera_vez_at", "2026-01-10T08:00:00"},
           {"ultima_vez_at", "2026-03-05T18:30:00"},
           {"desactivado_at", nullptr},
           {"tiene_caja_abierta", false},
           {"caja_abierta", nullptr}};
    d.update(extra);
    return d;
}

// Amounts are whole cents: 619000 is what the close dialog shows as $6190.00, and 2500 is the
// figure lectura looks for in totalCuentaCorriente.
Json resumenJson()
{
    return Json{{"monto_inicial", 500000}, {"ventas", 0}, {"ingresos", 0}, {"retiros", 0}, {"total_efectivo", 619000},
                {"total_tarjeta", 0}, {"total_cuenta_corriente", 2500}};
}

// The same device with an open register. The extra fields go in last, so they win over the values
// set here: passing only a resumen inside caja_abierta also drops abierta_at.
Json conCaja(const char* id, Json extra = Json::object())
{
    Json d = dispositivo(id, {{"nombre", "Caja 2"},
                              {"tiene_caja_abierta", true},
                              {"caja_abierta", {{"abierta_at", "2026-03-05T08:05:00"}, {"resumen", resumenJson()}}}});
    d.update(extra);
    return d;
}

// One device for each action a row can offer: d1 has an open register (close it), d2 is active and
// has no name (deactivate), d3 is deactivated (reactivate).
Json lista()
{
    return Json::array({conCaja("d1"), dispositivo("d2", {{"nombre", nullptr}}),
                        dispositivo("d3", {{"nombre", "Depósito"}, {"desactivado_at", "2026-02-01T10:00:00"}})});
}

// The list answer is registered while constructing, before the screen exists. A test that needs
// another answer calls on() again for the same path before abrir(), since opening the screen is
// what sends the request.
struct Dispositivos : CajaPantalla {
    explicit Dispositivos(const QStringList& roles = {u"admin_comercio"_s}, QSize tamano = {1280, 800})
        : CajaPantalla(roles, {}, tamano)
    {
        s.server.on("GET", u"/dispositivos"_s, FakeAnswer::json(lista()));
    }
    void abrir() { push(new DispositivosListScreen(s.container)); }
    // Rows are found by object name, so "d1" looks for "dispositivo_d1". The pointer from
    // qPrintable lives only until the end of the full expression, which is why it is passed
    // straight into the lookup.
    QWidget* fila(const char* id) const { return hijo<QWidget>(qPrintable(u"dispositivo_"_s + QString::fromLatin1(id))); }
    // A missing row or label gives an empty string, so a comparison fails with a readable message
    // instead of crashing on a null pointer.
    QString de(const char* id, const char* parte) const
    {
        auto* l = fila(id) ? fila(id)->findChild<QLabel*>(QString::fromLatin1(parte)) : nullptr;
        return l ? l->text() : QString();
    }
    // Unlike de(), this dereferences the row directly: wait for listada() first, and use an id
    // that is in the list.
    QPushButton* accion(const char* id) const { return fila(id)->findChild<QPushButton*>(u"accionButton"_s); }
    // Waits up to five seconds for the row of d1, looking it up again on each try. Any list used
    // with it must therefore contain a device with that id.
    bool listada() { return QTest::qWaitFor([this] { return fila("d1") && fila("d1")->isVisibleTo(app.get()); }, 5000); }
    // Counts requests for the list: 1 after opening the screen, 2 once an action has made it read
    // the list again.
    int listados() { return s.server.count("GET", u"/dispositivos"_s); }
};
} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. Tests that use the screen build their own Dispositivos, so request counts
// never carry over from one to the next.
class TstDispositivos : public QObject {
    Q_OBJECT

private slots:
    // The last two columns matter only when valido is true. The rows separate absent data, which
    // is accepted for the register, from data of the wrong type, which rejects the whole device.
    void lectura_data()
    {
        QTest::addColumn<Json>("json");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<bool>("conApertura");
        QTest::addColumn<bool>("conResumen");
        QTest::newRow("con caja y totales") << conCaja("d1") << true << true << true;
        // The flag and the object are independent: a device may say its register is open and bring
        // no details, and both optionals stay empty.
        QTest::newRow("caja abierta sin objeto") << dispositivo("d1", {{"tiene_caja_abierta", true}}) << true << false << false;
        QTest::newRow("caja sin datos") << conCaja("d1", {{"caja_abierta", {{"abierta_at", nullptr}, {"resumen", nullptr}}}})
                                        << true << false << false;
        // A missing caja_abierta reads the same as a null one. The lambda is there to build the
        // device, erase the key and hand back the result as one expression.
        QTest::newRow("sin caja_abierta") << [] { Json d = dispositivo("d1"); d.erase("caja_abierta"); return d; }() << true << false << false;
        QTest::newRow("caja que no es objeto") << dispositivo("d1", {{"caja_abierta", "sí"}}) << false << false << false;
        QTest::newRow("resumen que no es objeto") << conCaja("d1", {{"caja_abierta", {{"resumen", 5}}}}) << false << false << false;
        QTest::newRow("primera vez ilegible") << dispositivo("d1", {{"primera_vez_at", "ayer"}}) << false << false << false;
        // The last-seen date is required, so leaving it out is an error, unlike leaving out
        // caja_abierta.
        QTest::newRow("sin última vez") << [] { Json d = dispositivo("d1"); d.erase("ultima_vez_at"); return d; }() << false << false << false;
        QTest::newRow("tiene caja como texto") << dispositivo("d1", {{"tiene_caja_abierta", "no"}}) << false << false << false;
        QTest::newRow("id numérico") << dispositivo("d1", {{"id", 7}}) << false << false << false;
    }
    void lectura()
    {
        QFETCH(Json, json);
        QFETCH(bool, valido);
        QFETCH(bool, conApertura);
        QFETCH(bool, conResumen);
        // A rejected device leaves no model to inspect, so the test ends once the exception has
        // been seen.
        if (!valido) {
            QVERIFY_THROWS_EXCEPTION(FormatoError, DispositivoModel::fromJson(json));
            return;
        }
        const DispositivoModel d = DispositivoModel::fromJson(json);
        QCOMPARE(d.id, u"d1"_s);
        QCOMPARE(d.abiertaAt.has_value(), conApertura);
        QCOMPARE(d.resumen.has_value(), conResumen);
        if (conResumen)
            QCOMPARE(d.resumen->totalCuentaCorriente, qint64(2500));
    }

    void filas()
    {
        Dispositivos f;
        f.abrir();
        QVERIFY(f.listada());
        QCOMPARE(f.de("d1", "titulo"), u"Caja 2"_s);
        // The subtitle joins the state, the open register if there is one, and the last-seen date
        // without its time: 2026-03-05T18:30:00 becomes 05/03/2026.
        QCOMPARE(f.de("d1", "subtitulo"), u"Activo · Caja abierta · Última vez: 05/03/2026"_s);
        QCOMPARE(f.accion("d1")->text(), u"Cerrar caja"_s);
        QCOMPARE(f.de("d2", "titulo"), u"Sin nombre"_s);
        QCOMPARE(f.de("d2", "subtitulo"), u"Activo · Última vez: 05/03/2026"_s);
        QCOMPARE(f.accion("d2")->text(), u"Desactivar"_s);
        QCOMPARE(f.de("d3", "subtitulo"), u"Desactivado · Última vez: 05/03/2026"_s);
        QCOMPARE(f.accion("d3")->text(), u"Reactivar"_s);
    }

    void vacioYError_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("vacía") << FakeAnswer::json(Json::array()) << u"Ningún dispositivo abrió caja todavía"_s;
        QTest::newRow("no es una lista") << FakeAnswer::json(Json::object())
                                         << u"Error: La lista de dispositivos no es una lista."_s;
    }
    void vacioYError()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, aviso);
        Dispositivos f;
        // Replaces the fixture's list, and has to come before abrir() for the first read to get
        // it.
        f.server().on("GET", u"/dispositivos"_s, respuesta);
        f.abrir();
        QTRY_VERIFY(f.visible("dispositivosAviso"));
        QCOMPARE(f.texto("dispositivosAviso"), aviso);
        // These states offer no refresh.
        QVERIFY(!f.visible("actualizarButton"));
    }

    void cambiarEstado_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("ruta");
        QTest::newRow("desactivar") << u"d2"_s << u"/dispositivos/d2/desactivar"_s;
        QTest::newRow("reactivar") << u"d3"_s << u"/dispositivos/d3/reactivar"_s;
    }
    void cambiarEstado()
    {
        QFETCH(QString, id);
        QFETCH(QString, ruta);
        Dispositivos f;
        f.server().on("POST", ruta, FakeAnswer::json(Json{{"ok", true}}));
        f.abrir();
        QVERIFY(f.listada());
        f.accion(qPrintable(id))->click();
        // The second read of the list shows that the change was answered and the screen refreshed,
        // so the checks on the POST below need no wait of their own.
        QTRY_COMPARE(f.listados(), 2);
        QCOMPARE(f.server().count("POST", ruta), 1);
        QVERIFY(f.server().requestsTo("POST", ruta).front().body.isEmpty());
        QVERIFY(f.snack().isEmpty());
    }

    // A refused change names the action and keeps the list as it was.
    void cambioRechazado()
    {
        Dispositivos f;
        f.server().on("POST", u"/dispositivos/d2/desactivar"_s, FakeAnswer::json(403, {{"message", "No tenés permiso."}}));
        f.abrir();
        QVERIFY(f.listada());
        f.accion("d2")->click();
        QTRY_COMPARE(f.snack(), u"No se pudo actualizar: No tenés permiso."_s);
        // Still the single read made on opening: a refused change does not refresh the list.
        QCOMPARE(f.listados(), 1);
    }

    // Confirmed, counted and sent; then the list, this device's register and the history are read again.
    void cierreRemoto_data()
    {
        // An invalid QVariant stands for a null diferencia in the server's answer. The sign picks
        // the wording: -1250 gives "faltan $12.50", 300 gives "sobran $3.00", and null gives "sin
        // diferencia".
        QTest::addColumn<Json>("disp");
        QTest::addColumn<QVariant>("diferencia");
        QTest::addColumn<QString>("confirmacion");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QString>("mensaje");
        const QString fin = u".\n\nUsalo cuando ese equipo ya no está disponible. Si todavía se usa, conviene cerrarla desde ahí."_s;
        QTest::newRow("con totales, faltante")
            << conCaja("d1") << QVariant(qint64(-1250)) << u"Vas a cerrar la caja abierta en Caja 2 desde el 05/03/2026 a las 08:05"_s + fin
            << u"Efectivo esperado: $6190.00"_s << u"Caja de Caja 2 cerrada: faltan $12.50."_s;
        // With no name, opening date or totals, the question falls back to "este dispositivo" and
        // leaves the date out, and the amount dialog explains that the expected total is not known
        // yet.
        QTest::newRow("sin nombre ni datos de la caja, sin diferencia")
            << dispositivo("d1", {{"nombre", nullptr}, {"tiene_caja_abierta", true}}) << QVariant()
            << u"Vas a cerrar la caja abierta en este dispositivo"_s + fin
            << u"Sin conexión: el total esperado se calcula al sincronizar."_s << u"Caja de este dispositivo cerrada: sin diferencia."_s;
        QTest::newRow("sobrante") << conCaja("d1") << QVariant(qint64(300))
                                  << u"Vas a cerrar la caja abierta en Caja 2 desde el 05/03/2026 a las 08:05"_s + fin
                                  << u"Efectivo esperado: $6190.00"_s << u"Caja de Caja 2 cerrada: sobran $3.00."_s;
    }
    void cierreRemoto()
    {
        QFETCH(Json, disp);
        QFETCH(QVariant, diferencia);
        QFETCH(QString, confirmacion);
        QFETCH(QString, esperado);
        QFETCH(QString, mensaje);
        Dispositivos f;
        f.server().on("GET", u"/dispositivos"_s, FakeAnswer::json(Json::array({disp})));
        // The declared and calculated amounts stay fixed for all rows, 617750 - 619000 = -1250,
        // while diferencia varies. The row with 300 expects "sobran $3.00", so the message must
        // follow the diferencia that was sent and not a subtraction of its own.
        Json cerrada = cajaAbiertaJson("c1", {{"estado", "cerrada"}, {"monto_final_declarado", 617750},
                                              {"monto_final_calculado", 619000}, {"diferencia", nullptr}});
        if (diferencia.isValid())
            cerrada["diferencia"] = diferencia.toLongLong();
        f.server().on("POST", u"/dispositivos/d1/cerrar-caja"_s, FakeAnswer::json(cerrada));
        f.server().on("GET", u"/caja/historial"_s, FakeAnswer::json(Json{{"data", Json::array()}, {"current_page", 1}, {"last_page", 1}, {"total", 0}}));
        // This device's register and the history have been read before.
        auto historial = f.s.container.read(cajaHistorialProvider);
        // Lets the first read of the history finish, so the count of 2 expected at the end can
        // only be reached by a read after the close.
        QTRY_VERIFY(!historial->state().isLoading);
        auto c = f.controller();
        QTRY_VERIFY(!c->state().isLoading);
        // Baseline taken once the register has loaded; the last check asks only for more reads
        // than this, not for an exact number.
        const int actuales = f.server().count("GET", u"/caja/actual"_s);
        f.abrir();
        QVERIFY(f.listada());

        f.accion("d1")->click();
        QDialog* pregunta = nullptr;
        // The assignment inside the macro is deliberate: the lookup is repeated until the dialog
        // exists, and the pointer found is kept for the lines below.
        QTRY_VERIFY(pregunta = f.app->findChild<QDialog*>(u"confirmarCierreDialog"_s));
        QCOMPARE(pregunta->windowTitle(), u"Cerrar caja de otro equipo"_s);
        QCOMPARE(pregunta->findChild<QLabel*>(u"confirmacionTexto"_s)->text(), confirmacion);
        pregunta->findChild<QPushButton*>(u"continuarButton"_s)->click();
        QTRY_VERIFY(f.dialogo<CerrarCajaDialog>());
        auto* d = f.dialogo<CerrarCajaDialog>();
        QCOMPARE(d->findChild<QLabel*>(u"cierreEsperado"_s)->text(), esperado);
        // Typed with a decimal comma: 6177,50 has to be sent as 617750 cents.
        escribirEn(d, "cierreMonto", u"6177,50"_s);
        d->findChild<QPushButton*>(u"confirmarButton"_s)->click();

        QTRY_COMPARE(f.snack(), mensaje);
        // Compares the whole body, so an extra field in the request would fail the test too.
        QCOMPARE(json::dump(f.server().requestsTo("POST", u"/dispositivos/d1/cerrar-caja"_s).front().json()),
                 QByteArray(R"({"monto_final_declarado":617750})"));
        QTRY_COMPARE(f.listados(), 2);
        QTRY_COMPARE(f.server().count("GET", u"/caja/historial"_s), 2);
        // The controller was invalidated: whoever shows the register reads it again.
        f.controller();
        QTRY_VERIFY(f.server().count("GET", u"/caja/actual"_s) > actuales);
    }

    void cancelarNoEnvia_data()
    {
        QTest::addColumn<bool>("enLaPregunta");
        QTest::newRow("en la confirmación") << true;
        QTest::newRow("en el monto") << false;
    }
    // Cancels at either of the two steps. Both dialogs must be gone before counting, so the action
    // has had its chance to go on; then no close was sent and the list was not read again.
    void cancelarNoEnvia()
    {
        QFETCH(bool, enLaPregunta);
        Dispositivos f;
        f.abrir();
        QVERIFY(f.listada());
        f.accion("d1")->click();
        QDialog* pregunta = nullptr;
        QTRY_VERIFY(pregunta = f.app->findChild<QDialog*>(u"confirmarCierreDialog"_s));
        if (enLaPregunta) {
            pregunta->findChild<QPushButton*>(u"cancelarButton"_s)->click();
        } else {
            pregunta->findChild<QPushButton*>(u"continuarButton"_s)->click();
            QTRY_VERIFY(f.dialogo<CerrarCajaDialog>());
            f.dialogo<CerrarCajaDialog>()->findChild<QPushButton*>(u"cancelarButton"_s)->click();
        }
        QTRY_VERIFY(!f.app->findChild<QDialog*>(u"confirmarCierreDialog"_s));
        QTRY_VERIFY(!f.dialogo<CerrarCajaDialog>());
        QCOMPARE(f.server().count("POST", u"/dispositivos/d1/cerrar-caja"_s), 0);
        QCOMPARE(f.listados(), 1);
    }

    // The remote close with the keyboard alone: Enter on the row's button asks first; in the
    // question Enter and Escape mean "Cancelar" (nothing sent), Tab to "Continuar" and Enter go on
    // to the amount, which has the focus, and Enter there closes the register.
    void tecladoEnElCierreRemoto_data()
    {
        QTest::addColumn<QString>("respuesta");
        QTest::newRow("Enter cancela") << u"enter"_s;
        QTest::newRow("Escape cancela") << u"escape"_s;
        QTest::newRow("Tab hasta Continuar") << u"continuar"_s;
    }
    void tecladoEnElCierreRemoto()
    {
        QFETCH(QString, respuesta);
        Dispositivos f;
        // A diferencia of 0 gives the same "sin diferencia" message as the null one in
        // cierreRemoto.
        f.server().on("POST", u"/dispositivos/d1/cerrar-caja"_s,
                      FakeAnswer::json(cajaAbiertaJson("c1", {{"estado", "cerrada"}, {"diferencia", 0}})));
        f.abrir();
        QVERIFY(f.listada());
        // Keyboard focus depends on an active window, so the test waits for it here and again for
        // the question before sending keys.
        QVERIFY(QTest::qWaitForWindowActive(f.app.get()));
        f.accion("d1")->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), f.accion("d1"));
        enterEnElFoco();
        QDialog* pregunta = nullptr;
        QTRY_VERIFY(pregunta = f.app->findChild<QDialog*>(u"confirmarCierreDialog"_s));
        QVERIFY(QTest::qWaitForWindowActive(pregunta));
        // Makes sure the focus has moved into the question; otherwise the next key could go to the
        // row's button behind it.
        QTRY_VERIFY(pregunta->isAncestorOf(QApplication::focusWidget()));
        if (respuesta != u"continuar"_s) {
            QTest::keyClick(QApplication::focusWidget(), respuesta == u"enter"_s ? Qt::Key_Return : Qt::Key_Escape);
            QTRY_VERIFY(!f.app->findChild<QDialog*>(u"confirmarCierreDialog"_s));
            QVERIFY(!f.dialogo<CerrarCajaDialog>());
            QCOMPARE(f.server().count("POST", u"/dispositivos/d1/cerrar-caja"_s), 0);
            return;
        }
        auto* continuar = pregunta->findChild<QPushButton*>(u"continuarButton"_s);
        // At most four Tabs, so a broken tab order ends in the failed comparison below instead of
        // an endless loop.
        for (int i = 0; i < 4 && QApplication::focusWidget() != continuar; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), continuar);
        enterEnElFoco();
        QTRY_VERIFY(f.dialogo<CerrarCajaDialog>());
        auto* d = f.dialogo<CerrarCajaDialog>();
        // The test types without clicking first, so the amount field must already have the focus
        // when the dialog opens.
        QTRY_COMPARE(QApplication::focusWidget(), d->findChild<AppTextField*>(u"cierreMonto"_s)->lineEdit());
        QTest::keyClicks(QApplication::focusWidget(), u"6177,50"_s);
        enterEnElFoco();
        QTRY_COMPARE(f.snack(), u"Caja de Caja 2 cerrada: sin diferencia."_s);
        QCOMPARE(json::dump(f.server().requestsTo("POST", u"/dispositivos/d1/cerrar-caja"_s).front().json()),
                 QByteArray(R"({"monto_final_declarado":617750})"));
    }

    // Without the role the list is not even asked for.
    void soloAdministradorAlAbrir()
    {
        Dispositivos f({u"cajero"_s});
        f.abrir();
        QTRY_VERIFY(f.visible("dispositivosAviso"));
        QCOMPARE(f.texto("dispositivosAviso"), DispositivosListScreen::kSoloAdministrador);
        // Zero reads, where an administrator's screen makes one on opening.
        QCOMPARE(f.listados(), 0);
    }

    // The role is asked again when the action runs: lost while the dialogs were open, nothing is sent.
    void soloAdministradorAlCerrar()
    {
        Dispositivos f;
        f.abrir();
        QVERIFY(f.listada());
        f.accion("d1")->click();
        QDialog* pregunta = nullptr;
        QTRY_VERIFY(pregunta = f.app->findChild<QDialog*>(u"confirmarCierreDialog"_s));
        pregunta->findChild<QPushButton*>(u"continuarButton"_s)->click();
        QTRY_VERIFY(f.dialogo<CerrarCajaDialog>());
        // The role changes with the amount dialog already open. Waiting for the notice on the
        // screen below ensures the change has arrived before the close is confirmed.
        f.pasaASer({u"cajero"_s});
        // The screen stops showing the devices at once.
        QTRY_COMPARE(f.texto("dispositivosAviso"), DispositivosListScreen::kSoloAdministrador);
        auto* d = f.dialogo<CerrarCajaDialog>();
        escribirEn(d, "cierreMonto", u"10"_s);
        d->findChild<QPushButton*>(u"confirmarButton"_s)->click();
        // The same text as the notice on the screen, this time as the answer to the confirmed
        // close, which stops before any request is sent.
        QTRY_COMPARE(f.snack(), DispositivosListScreen::kSoloAdministrador);
        QCOMPARE(f.server().count("POST", u"/dispositivos/d1/cerrar-caja"_s), 0);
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
        // The row's tag goes into the capture's name, as in dispositivos_1280x800, so the two
        // sizes do not overwrite each other.
        const QString sufijo = u"_"_s + QString::fromLatin1(QTest::currentDataTag());
        Dispositivos f({u"admin_comercio"_s}, tamano);
        f.abrir();
        QVERIFY(f.listada());
        QVERIFY(guardarCaptura(f.app.get(), u"dispositivos"_s + sufijo));
        f.accion("d1")->click();
        QDialog* pregunta = nullptr;
        QTRY_VERIFY(pregunta = f.app->findChild<QDialog*>(u"confirmarCierreDialog"_s));
        QVERIFY(guardarCaptura(pregunta, u"dispositivos_confirmar_cierre"_s + sufijo));
        // QPointer turns null when the dialog is deleted, which lets the test wait for that after
        // rejecting it; a plain pointer would be left dangling.
        QPointer<QDialog> cerrado(pregunta);
        pregunta->reject();
        QTRY_VERIFY(!cerrado); // the waiting action resumed and let go of it
    }
};

// Supplies main() and the application object the widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TstDispositivos)
#include "tst_dispositivos.moc"
