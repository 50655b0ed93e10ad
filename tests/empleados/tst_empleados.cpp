// The employees: reading an account, the commission as typed, the list's rows and menus, the body
// of every row action and of a new account, the confirmation before giving the administrator role,
// the administrator role asked when the screen opens and when an action runs, and the accounts of
// the real dev_api.
#include "empleados/admin_pantalla.h"

#include "core/navigation/app_section.h"
#include "models/empleado_model.h"
#include "providers/empleados_providers.h"
#include "screens/empleados/empleado_form_screen.h"
#include "screens/empleados/comisiones_screen.h"
#include "screens/empleados/empleados_list_screen.h"
#include "support/captura.h"
#include "support/dev_api_proceso.h"
#include "support/teclado.h"

#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "core/widgets/desplegable.h"
#include "core/widgets/primary_button.h"

namespace {
// A complete cashier account as the server sends it, with extra laid over it. The merge works on
// top-level keys, so an extra "roles" replaces the whole array instead of adding to it. It can
// change or add keys but not remove them, which is why the rows for absent keys erase them
// afterwards.
Json empleado(const char* id, Json extra = Json::object())
{
    Json e{{"id", id},
           {"name", "Carla Caja"},
           {"email", "carla@ejemplo.com"},
           {"status", "active"},
           {"roles", Json::array({Json{{"slug", "cajero"}, {"name", "Empleado"}}})},
           {"comision_porcentaje", nullptr}};
    e.update(extra);
    return e;
}

// One account for each kind of row: u1 is the one filas() expects to be the signed-in user's own,
// e2 an active cashier with 5%, e3 the same but suspended, e4 another administrator without
// commission. The tests rely on these ids and values, so a change here reaches most of them.
Json lista()
{
    return Json::array({empleado("u1", {{"name", "Ana Pérez"}, {"email", "ana@ejemplo.com"},
                                        {"roles", Json::array({Json{{"slug", "admin_comercio"}}})}}),
                        empleado("e2", {{"comision_porcentaje", 5}}),
                        empleado("e3", {{"name", "Beto Suspendido"}, {"status", "suspended"}, {"comision_porcentaje", 5}}),
                        empleado("e4", {{"name", "Dora Admin"}, {"roles", Json::array({Json{{"slug", "admin_comercio"}}})}})});
}

// Fixture that opens the employees screen over fake answers and finds rows, labels and menu
// actions by object name. A test constructs it, may replace an answer, calls abrir() and waits for
// listada() before touching a row.
struct Empleados : AdminPantalla {
    explicit Empleados(const Json& usuario = UiSesion::usuario({u"admin_comercio"_s}, {}), QSize tamano = {1280, 800})
        : AdminPantalla(usuario, tamano)
    {
        // The list answer is fixed: a PUT does not alter what the next GET returns. The tests
        // therefore prove a change by the body that was sent and a reload by the number of GETs,
        // not by new text in a row.
        s.server.on("GET", u"/empleados"_s, FakeAnswer::json(lista()));
        s.server.on("PUT", u"/empleados/e2"_s, FakeAnswer::json(empleado("e2")));
        s.server.on("PUT", u"/empleados/e3"_s, FakeAnswer::json(empleado("e3")));
        s.server.on("PUT", u"/empleados/e4"_s, FakeAnswer::json(empleado("e4")));
    }
    void abrir() { push(new EmpleadosListScreen(s.container)); }
    QWidget* fila(const QString& id) const { return hijo<QWidget>(qPrintable(u"empleado_"_s + id)); }
    // Looks the row up again at each poll, since it does not exist until the answer has been
    // processed. It waits for e2 in particular, so it suits tests that keep the answer of lista(),
    // not those that replace it or expect a refusal.
    bool listada() { return QTest::qWaitFor([this] { return fila(u"e2"_s) && fila(u"e2"_s)->isVisibleTo(app.get()); }, 5000); }
    QString de(const QString& id, const char* parte) const
    {
        // A missing row or label gives an empty string, so a comparison with the expected text
        // fails with a readable message instead of a crash.
        auto* l = fila(id) ? fila(id)->findChild<QLabel*>(QString::fromLatin1(parte)) : nullptr;
        return l ? l->text() : QString();
    }
    // The menu of a row as it is built when it opens.
    QMenu* menu(const QString& id) const
    {
        // One's own row has no button, so the result for it is null; items() and elegir() are
        // meant for rows that do have a menu.
        auto* boton = fila(id) ? fila(id)->findChild<QToolButton*>(u"accionesButton"_s) : nullptr;
        if (!boton)
            return nullptr;
        auto* menu = boton->findChild<QMenu*>(u"accionesMenu"_s);
        // Emitting the signal by hand makes the screen prepare the actions as for a real opening,
        // without a popup that would take over the input. Skipping it would leave the caller with
        // whatever actions the menu held before.
        emit menu->aboutToShow();
        return menu;
    }
    // Each action becomes "name=text", for example "suspender=Suspender", so one list comparison
    // covers the identifiers, the visible labels and their order.
    QStringList items(const QString& id) const
    {
        QStringList t;
        for (QAction* a : menu(id)->actions())
            t.append(a->objectName() + u"="_s + a->text());
        return t;
    }
    // Triggers the action directly, without showing the menu. A dialog that follows may not be
    // there yet when this returns, so the callers wait for it with QTRY_VERIFY.
    void elegir(const QString& id, const QString& valor) { menu(id)->findChild<QAction*>(valor)->trigger(); }
    // Counts the list reads since the fixture was built: 1 after the first load, 2 once a change
    // has caused a reload.
    int listados() { return s.server.count("GET", u"/empleados"_s); }
};
} // namespace

// Qt Test runs a slot once for each row of the function with the same name plus "_data". The slots
// that need the screen build their own fixture as a local, so requests, session and open dialogs
// do not carry over from one row to the next.
class TstEmpleados : public QObject {
    Q_OBJECT

private slots:
    // The columns after "valido" matter for readable accounts alone; in the refused rows they are
    // fillers. An invalid QVariant in "comision" means that the account has no commission.
    void lectura_data()
    {
        QTest::addColumn<Json>("json");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<bool>("activo");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QVariant>("comision");
        QTest::newRow("cajero activo") << empleado("e1") << true << true << false << QVariant();
        QTest::newRow("administrador con comisión")
            << empleado("e1", {{"roles", Json::array({Json{{"slug", "cajero"}}, Json{{"slug", "admin_comercio"}}})}, {"comision_porcentaje", 7}})
            << true << true << true << QVariant(qint64(7));
        // An absent "roles" and a null one are both read as no roles, so the account is valid and
        // simply not an administrator.
        QTest::newRow("sin roles") << [] { Json e = empleado("e1"); e.erase("roles"); return e; }() << true << true << false << QVariant();
        QTest::newRow("roles null") << empleado("e1", {{"roles", nullptr}}) << true << true << false << QVariant();
        // Any text is accepted as a state, but just "active" is expected to count as active here;
        // "blocked" must give activo() == false and not an error.
        QTest::newRow("otro estado cuenta como suspendido") << empleado("e1", {{"status", "blocked"}}) << true << false << false << QVariant();
        QTest::newRow("sin comisión") << [] { Json e = empleado("e1"); e.erase("comision_porcentaje"); return e; }() << true << true << false << QVariant();
        QTest::newRow("sin email") << [] { Json e = empleado("e1"); e.erase("email"); return e; }() << false << false << false << QVariant();
        // Unlike roles and commission, the state is required: null is refused, not replaced by a
        // default.
        QTest::newRow("sin estado") << empleado("e1", {{"status", nullptr}}) << false << false << false << QVariant();
        QTest::newRow("rol sin slug") << empleado("e1", {{"roles", Json::array({Json{{"name", "x"}}})}}) << false << false << false << QVariant();
        // The commission may be null or absent, but when present it has to be a JSON number: 7 is
        // read, "5" in quotes is refused.
        QTest::newRow("comisión como texto") << empleado("e1", {{"comision_porcentaje", "5"}}) << false << false << false << QVariant();
        QTest::newRow("id numérico") << empleado("e1", {{"id", 7}}) << false << false << false << QVariant();
    }
    void lectura()
    {
        QFETCH(Json, json);
        QFETCH(bool, valido);
        QFETCH(bool, activo);
        QFETCH(bool, admin);
        QFETCH(QVariant, comision);
        // A refused account yields no object to inspect, so the row ends once FormatoError has
        // been thrown.
        if (!valido) {
            QVERIFY_THROWS_EXCEPTION(FormatoError, EmpleadoModel::fromJson(json));
            return;
        }
        const EmpleadoModel e = EmpleadoModel::fromJson(json);
        QCOMPARE(e.activo(), activo);
        QCOMPARE(e.isAdminComercio(), admin);
        // Presence is compared before the value, so that a commission of 0 could not pass for no
        // commission.
        QCOMPARE(e.comisionPorcentaje.has_value(), comision.isValid());
        if (comision.isValid())
            QCOMPARE(*e.comisionPorcentaje, comision.toLongLong());
    }

    // Covers both ends of the range, 0 and 100, their neighbours -1 and 101, and the texts that
    // are no whole number. Blank text is valid and means no commission, which differs from "0".
    void comision_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valida");
        QTest::addColumn<QVariant>("valor"); // invalid: no commission
        QTest::newRow("vacío") << u""_s << true << QVariant();
        QTest::newRow("solo espacios") << u"   "_s << true << QVariant();
        QTest::newRow("0") << u"0"_s << true << QVariant(qint64(0));
        QTest::newRow("100") << u"100"_s << true << QVariant(qint64(100));
        QTest::newRow("7 con espacios") << u" 7 "_s << true << QVariant(qint64(7));
        // An explicit plus sign is accepted and dropped: "+5" gives 5.
        QTest::newRow("con signo") << u"+5"_s << true << QVariant(qint64(5));
        QTest::newRow("101") << u"101"_s << false << QVariant();
        QTest::newRow("-1") << u"-1"_s << false << QVariant();
        QTest::newRow("12.5") << u"12.5"_s << false << QVariant();
        QTest::newRow("abc") << u"abc"_s << false << QVariant();
        // Too large for a qint64, whose maximum is about 9.2 × 10^18; it has to be refused, not
        // wrapped or cut to some number within range.
        QTest::newRow("enorme") << u"99999999999999999999999"_s << false << QVariant();
    }
    void comision()
    {
        QFETCH(QString, texto);
        QFETCH(bool, valida);
        QFETCH(QVariant, valor);
        // The result has two levels. The outer optional is empty when the text is not a
        // commission, the inner one when the text is blank. So "101" has no outer value, "   " has
        // an outer value with nothing inside, and " 7 " holds 7 in both.
        const auto leida = leerComision(texto);
        QCOMPARE(leida.has_value(), valida);
        if (!valida)
            return;
        QCOMPARE(leida->has_value(), valor.isValid());
        if (valor.isValid())
            QCOMPARE(**leida, valor.toLongLong());
    }

    // Rows in the server's order; one's own shows "Vos" and no menu; each menu follows its account.
    void filas()
    {
        // The accounts of lista() differ in role, state and commission, so each part of the
        // subtitle is seen both present and left out.
        Empleados f;
        f.abrir();
        QVERIFY(f.listada());
        // The role of u1 comes with a slug and no name, yet the row says "Administrador": the
        // label has to be derived from the slug.
        QCOMPARE(f.de(u"u1"_s, "subtitulo"), u"ana@ejemplo.com · Administrador"_s);
        QCOMPARE(f.de(u"u1"_s, "vos"), u"Vos"_s);
        QVERIFY(!f.fila(u"u1"_s)->findChild<QToolButton*>(u"accionesButton"_s));
        QCOMPARE(f.de(u"e2"_s, "subtitulo"), u"carla@ejemplo.com · Empleado · 5% comisión"_s);
        // The parts keep a fixed order: e-mail, role, commission, state. An active account shows
        // no state, and a null commission leaves out its part altogether, as in e4 below.
        QCOMPARE(f.de(u"e3"_s, "subtitulo"), u"carla@ejemplo.com · Empleado · 5% comisión · Suspendido"_s);
        QCOMPARE(f.de(u"e4"_s, "subtitulo"), u"carla@ejemplo.com · Administrador"_s);
        // The first and last items depend on the account: the role item offers the other role, and
        // the state item offers to suspend an active account or reactivate a suspended one. The
        // commission item is the same for all three.
        QCOMPARE(f.items(u"e2"_s), QStringList({u"hacer_admin=Hacer administrador"_s, u"comision=Editar comisión"_s, u"suspender=Suspender"_s}));
        QCOMPARE(f.items(u"e3"_s), QStringList({u"hacer_admin=Hacer administrador"_s, u"comision=Editar comisión"_s, u"reactivar=Reactivar"_s}));
        QCOMPARE(f.items(u"e4"_s), QStringList({u"hacer_empleado=Hacer empleado"_s, u"comision=Editar comisión"_s, u"suspender=Suspender"_s}));
        // Opening the menus must not have read the list again.
        QCOMPARE(f.listados(), 1);
    }

    // With the keyboard alone: Tab visits the rows' menus in order and then "Nuevo empleado"; Enter
    // opens a row's menu, the arrows and Enter choose "Editar comisión", the dialog opens on its
    // field and Tab reaches "Guardar", where Enter saves.
    void teclado()
    {
        Empleados f;
        f.abrir();
        QVERIFY(f.listada());
        // Keyboard focus exists only in an active window; without this wait focusWidget() could be
        // null when the first key is sent.
        QVERIFY(QTest::qWaitForWindowActive(f.app.get()));
        auto* menuE2 = f.fila(u"e2"_s)->findChild<QToolButton*>(u"accionesButton"_s);
        QStringList filas;
        // The walk starts at e2 because u1, the row before it, has no menu button. Three Tabs then
        // reach e3, e4 and the button for a new account.
        menuE2->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* foco = QApplication::focusWidget();
            // The menu buttons of all rows share one object name, so a button is recorded by the
            // name of its row. Other widgets go by their own name, and "nada" stands for no focus
            // at all, which makes a failed comparison say where the focus went.
            filas << (foco && foco->parentWidget() && foco->objectName() == u"accionesButton"_s ? foco->parentWidget()->objectName()
                      : foco ? foco->objectName() : u"nada"_s);
        }
        QCOMPARE(filas, (QStringList{u"empleado_e3"_s, u"empleado_e4"_s, u"nuevoEmpleadoButton"_s}));

        menuE2->setFocus(Qt::TabFocusReason);
        enterEnElFoco();
        // Taken straight from the button and not through menu(), which would emit aboutToShow
        // itself; here the key press must be what opens it.
        auto* menu = menuE2->findChild<QMenu*>(u"accionesMenu"_s);
        QTRY_VERIFY(menu->isVisible());
        // No item is active when the menu opens, so the first Down reaches "hacer_admin" and the
        // second "comision".
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction()->objectName(), u"comision"_s);
        QTest::keyClick(menu, Qt::Key_Return);
        QDialog* d = nullptr;
        QTRY_VERIFY(d = f.dialogo("comisionDialog"));
        auto* campo = d->findChild<AppTextField*>(u"comisionPorcentaje"_s);
        QTRY_VERIFY(campo->lineEdit()->hasFocus());
        // The field already holds the current "5"; selecting it makes the typed 8 replace it
        // instead of giving 58 or 85.
        campo->lineEdit()->selectAll();
        QTest::keyClicks(campo->lineEdit(), u"8"_s);
        auto* guardar = d->findChild<QPushButton*>(u"confirmarButton"_s);
        // At most five Tabs, so a dialog whose button cannot be reached fails at the comparison
        // below instead of looping forever.
        for (int pasos = 0; QApplication::focusWidget() != guardar && pasos < 5; ++pasos)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), guardar);
        enterEnElFoco();
        QTRY_COMPARE(f.server().count("PUT", u"/empleados/e2"_s), 1);
        // The comparison is on the exact bytes, so the commission must be the number 8, not "8",
        // and no other attribute may go along.
        QCOMPARE(f.server().requestsTo("PUT", u"/empleados/e2"_s).front().body, QByteArray(R"({"comision_porcentaje":8})"));
    }

    // An empty array is a valid list with its own notice, while an object in place of the array is
    // an error. Both replace the rows with one text.
    void vacioYError_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("vacía") << FakeAnswer::json(Json::array()) << u"No hay empleados cargados"_s;
        QTest::newRow("no es una lista") << FakeAnswer::json(Json::object()) << u"Error: La lista de empleados no es una lista."_s;
    }
    void vacioYError()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, aviso);
        Empleados f;
        // Registered before abrir(), because opening the screen is what requests the list. There
        // is no e2 row in these cases, so the test waits for the notice instead of listada().
        f.server().on("GET", u"/empleados"_s, respuesta);
        f.abrir();
        QTRY_VERIFY(f.visible("empleadosAviso"));
        QCOMPARE(f.texto("empleadosAviso"), aviso);
        QVERIFY(!f.visible("actualizarButton"));
    }

    // Each row action sends one attribute and reads the list again; the commission goes through its dialog.
    void acciones_data()
    {
        // The id picks an account on which the action is offered: only e4 can be made an employee
        // and only e3 reactivated.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("accion");
        QTest::addColumn<QString>("comision"); // typed in the commission dialog
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::newRow("hacer administrador") << u"e2"_s << u"hacer_admin"_s << QString() << QByteArray(R"({"role":"admin_comercio"})");
        QTest::newRow("hacer empleado") << u"e4"_s << u"hacer_empleado"_s << QString() << QByteArray(R"({"role":"cajero"})");
        QTest::newRow("suspender") << u"e2"_s << u"suspender"_s << QString() << QByteArray(R"({"status":"suspended"})");
        QTest::newRow("reactivar") << u"e3"_s << u"reactivar"_s << QString() << QByteArray(R"({"status":"active"})");
        // The spaces around 12 are dropped and the value is sent as a number.
        QTest::newRow("comisión") << u"e2"_s << u"comision"_s << u" 12 "_s << QByteArray(R"({"comision_porcentaje":12})");
        // e3 starts with 5%. Emptying the field must send an explicit null, since leaving the key
        // out would not tell the server to remove the commission.
        QTest::newRow("sin comisión") << u"e3"_s << u"comision"_s << u""_s << QByteArray(R"({"comision_porcentaje":null})");
    }
    void acciones()
    {
        QFETCH(QString, id);
        QFETCH(QString, accion);
        QFETCH(QString, comision);
        QFETCH(QByteArray, cuerpo);
        Empleados f;
        f.abrir();
        QVERIFY(f.listada());
        f.elegir(id, accion);
        // Giving the administrator role is the one role or state change here that asks first;
        // taking it away, suspending and reactivating are sent without a dialog.
        if (accion == u"hacer_admin"_s) {
            QDialog* d = nullptr;
            QTRY_VERIFY(d = f.dialogo("confirmarAdministradorDialog"));
            QVERIFY(d->findChild<QLabel*>(u"confirmacionTexto"_s)->text().startsWith(u"Carla Caja va a poder"_s));
            // With the dialog open the request must not have left yet; this has to be checked
            // before the click below.
            QCOMPARE(f.server().count("PUT", u"/empleados/"_s + id), 0);
            d->findChild<QPushButton*>(u"confirmarButton"_s)->click();
        }
        if (accion == u"comision"_s) {
            QDialog* d = nullptr;
            QTRY_VERIFY(d = f.dialogo("comisionDialog"));
            auto* campo = d->findChild<AppTextField*>(u"comisionPorcentaje"_s);
            // The current percentage is offered, written as a number.
            QCOMPARE(campo->text(), id == u"e2"_s || id == u"e3"_s ? u"5"_s : QString());
            // Without clearing, the typed text would join the "5" on offer. In the row without
            // commission nothing is typed afterwards, so the field is confirmed empty.
            campo->lineEdit()->clear();
            QTest::keyClicks(campo->lineEdit(), comision);
            // Return inside the field confirms the dialog, so this path does not use its button;
            // nadaSeEnvia() clicks the button instead.
            QTest::keyClick(campo->lineEdit(), Qt::Key_Return);
        }
        QTRY_COMPARE(f.server().count("PUT", u"/empleados/"_s + id), 1);
        QCOMPARE(f.server().requestsTo("PUT", u"/empleados/"_s + id).front().body, cuerpo);
        // The second GET is the reload after the change. The empty snack bar checked next means
        // that success is shown by the list alone.
        QTRY_COMPARE(f.listados(), 2);
        QVERIFY(f.snack().isEmpty());
    }

    // Nothing leaves before the answer: cancelling a dialog, or a commission that is not one.
    void nadaSeEnvia_data()
    {
        // "comision" is used when "como" is 2, and an empty "mensaje" means that cancelling leaves
        // the screen without a message to check.
        QTest::addColumn<QString>("accion");
        QTest::addColumn<int>("como"); // 0 Cancelar, 1 Escape, 2 type
        QTest::addColumn<QString>("comision");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("administrador: Cancelar") << u"hacer_admin"_s << 0 << QString() << QString();
        QTest::newRow("administrador: Escape") << u"hacer_admin"_s << 1 << QString() << QString();
        QTest::newRow("comisión: Cancelar") << u"comision"_s << 0 << QString() << QString();
        QTest::newRow("comisión: 101") << u"comision"_s << 2 << u"101"_s << u"La comisión tiene que ser un número entero entre 0 y 100."_s;
        QTest::newRow("comisión: 12.5") << u"comision"_s << 2 << u"12.5"_s << u"La comisión tiene que ser un número entero entre 0 y 100."_s;
    }
    void nadaSeEnvia()
    {
        QFETCH(QString, accion);
        QFETCH(int, como);
        QFETCH(QString, comision);
        QFETCH(QString, mensaje);
        Empleados f;
        f.abrir();
        QVERIFY(f.listada());
        f.elegir(u"e2"_s, accion);
        const char* nombre = accion == u"hacer_admin"_s ? "confirmarAdministradorDialog" : "comisionDialog";
        QDialog* d = nullptr;
        QTRY_VERIFY(d = f.dialogo(nombre));
        if (como == 0) {
            d->findChild<QPushButton*>(u"cancelarButton"_s)->click();
        } else if (como == 1) {
            QTest::keyClick(d, Qt::Key_Escape);
        } else {
            auto* campo = d->findChild<AppTextField*>(u"comisionPorcentaje"_s);
            campo->lineEdit()->clear();
            QTest::keyClicks(campo->lineEdit(), comision);
            d->findChild<QPushButton*>(u"confirmarButton"_s)->click();
        }
        // The dialog closes for a refused commission too: the reason appears afterwards in the
        // screen's snack bar, not inside the dialog.
        QTRY_VERIFY(!f.dialogo(nombre));
        if (!mensaje.isEmpty())
            QTRY_COMPARE(f.snack(), mensaje);
        // Lets pending events run once, so a request queued by mistake would be counted by the
        // checks below.
        QTest::qWait(0);
        QCOMPARE(f.server().count("PUT", u"/empleados/e2"_s), 0);
        QCOMPARE(f.listados(), 1);
    }

    // A refused change names the action, with the failure's own text, and keeps the list.
    void cambioRechazado_data()
    {
        // The prefix depends on the attribute: a role change and a state change fail with
        // different openings, followed by the same status and server message.
        QTest::addColumn<QString>("accion");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("rol") << u"hacer_empleado"_s << u"No se pudo cambiar el rol: El servidor respondió 403: No tenés permiso."_s;
        QTest::newRow("estado") << u"suspender"_s << u"No se pudo actualizar: El servidor respondió 403: No tenés permiso."_s;
    }
    void cambioRechazado()
    {
        QFETCH(QString, accion);
        QFETCH(QString, mensaje);
        Empleados f;
        // Takes the place of the successful answer that the fixture registered for e4; it must be
        // set before the action runs.
        f.server().on("PUT", u"/empleados/e4"_s, FakeAnswer::json(403, {{"message", "No tenés permiso."}}));
        f.abrir();
        QVERIFY(f.listada());
        f.elegir(u"e4"_s, accion);
        QTRY_COMPARE(f.snack(), mensaje);
        // Still the first read: a refused change does not reload the list, so the rows stay as
        // they were.
        QCOMPARE(f.listados(), 1);
    }

    // Who sees the list and who may act: the administrator role, asked again when an action runs.
    void permisos_data()
    {
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QStringList>("permisos");
        QTest::addColumn<bool>("ve");
        QTest::newRow("administrador") << QStringList{u"admin_comercio"_s} << QStringList{} << true;
        // Permissions do not stand in for the role: a cashier holding these three is turned away
        // just like a user without roles.
        QTest::newRow("cajero con todos los permisos")
            << QStringList{u"cajero"_s} << QStringList{u"ver_reportes"_s, u"consultar_ventas"_s, u"ingresar_ventas"_s} << false;
        QTest::newRow("sin roles") << QStringList{} << QStringList{} << false;
    }
    void permisos()
    {
        QFETCH(QStringList, roles);
        QFETCH(QStringList, permisos);
        QFETCH(bool, ve);
        Empleados f(usuarioCon(roles, permisos));
        f.abrir();
        if (ve) {
            QVERIFY(f.listada());
            QVERIFY(f.visible("nuevoEmpleadoButton"));
            // "Comisiones" opens the month's commissions over the list.
            QVERIFY(f.visible("comisionesButton"));
            // Kept before the click, because afterwards top() is the commissions screen and no
            // longer the list.
            auto* lista = f.app->navigator()->top();
            lista->findChild<QToolButton*>(u"comisionesButton"_s)->click();
            QTRY_VERIFY(qobject_cast<ComisionesScreen*>(f.app->navigator()->top()));
            // The section opens this very screen.
            const AppSectionEntry entrada = appSectionEntry(AppSection::empleados, usuarioDe(f.s.controller()->state()));
            QVERIFY(entrada.visible);
            // The entry's builder returns a new screen that is not pushed on the navigator here,
            // so the test owns it and has to delete it.
            std::unique_ptr<QWidget> pantalla(entrada.builder(f.s.container));
            QVERIFY(qobject_cast<EmpleadosListScreen*>(pantalla.get()));
            return;
        }
        QTRY_VERIFY(f.visible("empleadosAviso"));
        QCOMPARE(f.texto("empleadosAviso"), u"Solo un administrador puede administrar los empleados."_s);
        QVERIFY(!f.visible("nuevoEmpleadoButton"));
        QVERIFY(!f.visible("comisionesButton"));
        // The role is checked before anything is requested, so the refusal does not depend on the
        // server's answer.
        QCOMPARE(f.listados(), 0);
        // Sections show the entry to administrators only.
        QVERIFY(!appSectionEntry(AppSection::empleados, usuarioDe(f.s.controller()->state())).visible);
    }

    // The role lost while a dialog was open: the answer is refused on this side, nothing is sent.
    void rolPerdidoDuranteLaAccion()
    {
        Empleados f;
        f.abrir();
        QVERIFY(f.listada());
        // The dialog opens with the valid "5" of e2, so confirming it unchanged would send a PUT
        // if the role were not asked again.
        f.elegir(u"e2"_s, u"comision"_s);
        QDialog* d = nullptr;
        QTRY_VERIFY(d = f.dialogo("comisionDialog"));
        // The session changes while the action is waiting for its dialog; the check made when the
        // screen opened is now out of date.
        f.pasaASer(usuarioCon({u"cajero"_s}));
        d->findChild<QPushButton*>(u"confirmarButton"_s)->click();
        QTRY_COMPARE(f.snack(), u"Solo un administrador puede administrar los empleados."_s);
        QCOMPARE(f.server().count("PUT", u"/empleados/e2"_s), 0);
        // The list behind the dialog follows the session as well: it gives way to the same notice
        // as for someone who was never an administrator.
        QTRY_COMPARE(f.texto("empleadosAviso"), u"Solo un administrador puede administrar los empleados."_s);
    }

    // The form's checks, then the body of a new account.
    void formulario_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        // Index in the role selector: 0 sends "cajero", 1 sends "admin_comercio".
        QTest::addColumn<int>("rol");
        QTest::addColumn<QString>("comision");
        QTest::addColumn<QByteArray>("cuerpo"); // empty: refused with `mensaje`
        QTest::addColumn<QString>("mensaje");
        const QString incompleto = u"Completá nombre, email y una contraseña de al menos 6 caracteres"_s;
        const QString comision = u"La comisión tiene que ser un número entero entre 0 y 100."_s;
        // Name and e-mail are trimmed, the password is not: "abc12 " counts as six characters
        // thanks to its final space and is sent with it. The blank commission travels as null.
        QTest::newRow("empleado sin comisión")
            << u" Carla "_s << u" carla@x.com "_s << u"abc12 "_s << 0 << u""_s
            << QByteArray(R"({"name":"Carla","email":"carla@x.com","password":"abc12 ","role":"cajero","comision_porcentaje":null})") << QString();
        // Zero is a commission of its own and must be sent as 0, not turned into null.
        QTest::newRow("administrador con 0%")
            << u"Dora"_s << u"dora@x.com"_s << u"secreta"_s << 1 << u"0"_s
            << QByteArray(R"({"name":"Dora","email":"dora@x.com","password":"secreta","role":"admin_comercio","comision_porcentaje":0})") << QString();
        QTest::newRow("100% con espacios")
            << u"Dora"_s << u"dora@x.com"_s << u"secreta"_s << 0 << u" 100 "_s
            << QByteArray(R"({"name":"Dora","email":"dora@x.com","password":"secreta","role":"cajero","comision_porcentaje":100})") << QString();
        // Each refused row breaks a single rule and keeps the other fields valid, so the message
        // can be traced to that field. Five characters is one below the minimum.
        QTest::newRow("contraseña de 5") << u"Dora"_s << u"dora@x.com"_s << u"abcde"_s << 0 << u""_s << QByteArray() << incompleto;
        QTest::newRow("nombre en blanco") << u"  "_s << u"dora@x.com"_s << u"secreta"_s << 0 << u""_s << QByteArray() << incompleto;
        QTest::newRow("sin email") << u"Dora"_s << u""_s << u"secreta"_s << 0 << u""_s << QByteArray() << incompleto;
        QTest::newRow("comisión 101") << u"Dora"_s << u"dora@x.com"_s << u"secreta"_s << 0 << u"101"_s << QByteArray() << comision;
        QTest::newRow("comisión -1") << u"Dora"_s << u"dora@x.com"_s << u"secreta"_s << 0 << u"-1"_s << QByteArray() << comision;
        QTest::newRow("comisión abc") << u"Dora"_s << u"dora@x.com"_s << u"secreta"_s << 0 << u"abc"_s << QByteArray() << comision;
    }
    void formulario()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, rol);
        QFETCH(QString, comision);
        QFETCH(QByteArray, cuerpo);
        QFETCH(QString, mensaje);
        Empleados f;
        f.server().on("POST", u"/empleados"_s, FakeAnswer::json(201, empleado("e9")));
        f.abrir();
        QVERIFY(f.listada());
        f.hijo<QPushButton>("nuevoEmpleadoButton")->click();
        // The form is recognised either as a child with that object name or as the screen on top
        // of the navigator.
        QTRY_VERIFY(f.hijo<EmpleadoFormScreen>("empleadoFormScreen") || qobject_cast<EmpleadoFormScreen*>(f.arriba()));
        f.escribir("empleado_nombre", nombre);
        f.escribir("empleado_email", email);
        f.escribir("empleado_password", password);
        f.hijo<Desplegable>("empleado_rol")->setCurrentIndex(rol);
        f.escribir("empleado_comision", comision);
        // Return in the commission field submits the form, so no click on the save button is
        // needed.
        QTest::keyClick(f.hijo<AppTextField>("empleado_comision")->lineEdit(), Qt::Key_Return);
        // A refused form must show its message and send nothing; the checks on the body and on the
        // return to the list do not apply.
        if (cuerpo.isEmpty()) {
            QTRY_COMPARE(f.snack(), mensaje);
            QCOMPARE(f.server().count("POST", u"/empleados"_s), 0);
            return;
        }
        QTRY_COMPARE(f.server().count("POST", u"/empleados"_s), 1);
        QCOMPARE(f.server().requestsTo("POST", u"/empleados"_s).front().body, cuerpo);
        // Back on the list, which is read again.
        QTRY_VERIFY(qobject_cast<EmpleadosListScreen*>(f.arriba()));
        // One read on opening and one after the new account was saved.
        QTRY_COMPARE(f.listados(), 2);
    }

    // Busy until the answer, also a failed one; the failure keeps what was typed.
    void formularioFallido()
    {
        Empleados f;
        f.server().on("POST", u"/empleados"_s,
                      FakeAnswer::json(422, {{"message", "Ya hay una cuenta con ese email."}, {"errors", {{"email", {"Ya hay una cuenta con ese email."}}}}}));
        // The form is pushed directly, without the list under it, since only its own behaviour on
        // failure matters here.
        f.push(new EmpleadoFormScreen(f.s.container));
        f.escribir("empleado_nombre", u"Dora"_s);
        f.escribir("empleado_email", u"dora@x.com"_s);
        f.escribir("empleado_password", u"secreta"_s);
        // Holding the answer keeps the request in flight, which gives the test time to see the
        // busy state. It has to be set before the click.
        f.server().holdAnswers(true);
        auto* guardar = f.hijo<PrimaryButton>("empleadoGuardar");
        guardar->click();
        QTRY_COMPARE(f.server().count("POST", u"/empleados"_s), 1);
        QVERIFY(guardar->busy());
        // A second click while busy must not create a second account; the count is checked again
        // after the answer, when a repeated request would have shown up.
        guardar->click();
        f.server().releaseAnswers();
        QTRY_COMPARE(f.snack(), u"No se pudo guardar: Ya hay una cuenta con ese email."_s);
        QVERIFY(!guardar->busy());
        QCOMPARE(f.server().count("POST", u"/empleados"_s), 1);
        QCOMPARE(f.hijo<AppTextField>("empleado_email")->text(), u"dora@x.com"_s);
        // The form stays open after the failure, so the user can correct the e-mail and try again.
        QVERIFY(qobject_cast<EmpleadoFormScreen*>(f.arriba()));
    }

    // The real stand-in: a new account shows in the list, and its role, state and commission change.
    void devApi()
    {
        // Runs the repository against a separate server process instead of the fake answers, so
        // the requests and the reading of its replies are tested together.
        DevApiProceso api;
        const QString error = api.iniciar();
        // An error text means that the process could not be started; the test is then skipped, not
        // failed, so machines without it can still run the rest.
        if (!error.isEmpty())
            QSKIP(qPrintable(error));
        auto client = api.cliente();
        DevApiProceso::ingresar(*client);
        EmpleadosRepository repo(std::make_shared<EmpleadosApiService>(client));
        const EmpleadoModel nuevo = await(repo.crear(u"Nico Nuevo"_s, u"nico@demo.ordavio"_s, u"clave1"_s, kRolEmpleado, 10));
        QCOMPARE(nuevo.comisionPorcentaje, std::optional<qint64>(10));
        QVERIFY(!nuevo.isAdminComercio());
        await(repo.cambiarRole(nuevo.id, kRolAdministrador));
        await(repo.cambiarEstado(nuevo.id, u"suspended"_s));
        await(repo.cambiarComision(nuevo.id, std::nullopt));
        // The account is read back from the list, so the checks below see what the server stored
        // and not just what each change answered.
        const QList<EmpleadoModel> todos = await(repo.listar());
        // Found by id, because the list also holds the demo's own accounts and its order is not
        // assumed.
        const auto it = std::find_if(todos.begin(), todos.end(), [&](const EmpleadoModel& e) { return e.id == nuevo.id; });
        QVERIFY(it != todos.end());
        QVERIFY(it->isAdminComercio());
        QVERIFY(!it->activo());
        QVERIFY(!it->comisionPorcentaje);
        // The demo's other business is not listed.
        QVERIFY(std::none_of(todos.begin(), todos.end(), [](const EmpleadoModel& e) { return e.email == u"dos@demo.ordavio"_s; }));
        // A repeated e-mail is refused with the server's message.
        const auto repetido = settle(repo.crear(u"Otro"_s, u"nico@demo.ordavio"_s, u"clave1"_s, kRolEmpleado, std::nullopt));
        QVERIFY(repetido.error);
        // An employee may not list the accounts.
        auto empleadoClient = api.cliente();
        DevApiProceso::ingresar(*empleadoClient, "empleado@demo.ordavio", "demo-empleado");
        EmpleadosRepository deEmpleado(std::make_shared<EmpleadosApiService>(empleadoClient));
        QCOMPARE(settle(deEmpleado.listar()).failure<RequestError>()->statusCode(), std::optional<int>(403));
    }

    // A wide window and a narrow one, so that the pictures show how the rows, dialogs and form fit
    // both sizes.
    void capturas_data()
    {
        QTest::addColumn<QSize>("tamano");
        QTest::newRow("1280") << QSize(1280, 800);
        QTest::newRow("800") << QSize(800, 700);
    }
    void capturas()
    {
        QFETCH(QSize, tamano);
        // The width goes into the file name, for example "empleados_800", so the second size does
        // not overwrite the pictures of the first.
        const QString sufijo = u"_"_s + QString::number(tamano.width());
        Empleados f(UiSesion::usuario({u"admin_comercio"_s}, {}), tamano);
        f.abrir();
        QVERIFY(f.listada());
        QVERIFY(guardarCaptura(f.app.get(), u"empleados"_s + sufijo));
        f.elegir(u"e2"_s, u"hacer_admin"_s);
        QDialog* d = nullptr;
        QTRY_VERIFY(d = f.dialogo("confirmarAdministradorDialog"));
        QVERIFY(guardarCaptura(d, u"empleados_confirmar_admin"_s + sufijo));
        // A QPointer becomes null when the dialog is destroyed, so it can be watched after
        // reject() without touching a dangling pointer.
        QPointer<QDialog> cerrado(d);
        d->reject();
        QTRY_VERIFY(!cerrado); // the waiting action resumed and let go of it
        f.elegir(u"e2"_s, u"comision"_s);
        QTRY_VERIFY(d = f.dialogo("comisionDialog"));
        QVERIFY(guardarCaptura(d, u"empleados_comision"_s + sufijo));
        // The same wait for the second dialog: its action has to finish before the form is pushed
        // over the list.
        cerrado = d;
        d->reject();
        QTRY_VERIFY(!cerrado);
        f.push(new EmpleadoFormScreen(f.s.container));
        QTRY_VERIFY(f.visible("empleadoGuardar"));
        QVERIFY(guardarCaptura(f.app.get(), u"empleado_nuevo"_s + sufijo));
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included here as
// well; without it the program does not link.
QTEST_MAIN(TstEmpleados)
#include "tst_empleados.moc"
