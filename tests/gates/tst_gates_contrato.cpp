/*
 * Exercises the gate that holds an administrator on a contract screen until the pending version is
 * accepted or the session is closed. Tests open the window first, then sign in with a user whose
 * pending version is set or absent, and the gate follows that user: setting the version brings the
 * screen and clearing it takes the screen away. The user changes through the answers to
 * /contrato/aceptar and /me, so a test replaces those answers before acting. The screen appears
 * and leaves asynchronously, which is why its presence is polled before its widgets are used.
 */
#include "gates_fixture.h"

#include "core/gates/contrato_gate.h"
#include "core/theme/app_theme.h"
#include "core/widgets/primary_button.h"
#include "providers/cart_providers.h"
#include "screens/register/widgets/contrato_checkbox.h"
#include "support/teclado.h"

#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {
// Used as the pending version of the user and again as the value expected in the acceptance
// request.
const QString kVersion = QStringLiteral("2026-03");
const QString kError = QStringLiteral("Tenés que aceptar el contrato para continuar.");

// Null while no contract screen exists, so the tests use it both to check for the screen and to
// reach it. Poll it before using its members.
ContratoScreen* pantallaDe(const GatesFixture& f) { return f.contrato()->pantalla(); }

// Aims near the top left corner, where the box is drawn, because mouseClick without a position
// goes to the centre of the widget.
void tildar(ContratoScreen* s) { QTest::mouseClick(s->checkbox()->checkBox(), Qt::LeftButton, {}, QPoint(8, 8)); }
} // namespace

class TestContrato : public QObject {
    Q_OBJECT
private slots:
    void empleadoNuncaSeBloquea();
    void administradorSeBloqueaTambienSobreUnDialogo();
    void dialogoAbiertoDespuesQuedaDebajo();
    void sinTildarNoEnvia();
    void aceptarQuitaLaPantalla();
    void aceptacionFallida_data();
    void aceptacionFallida();
    void cerrarSesionQuitaLaPantalla();
    void cerrarSesionConCobroRetenidoPregunta();
    void cerrarSesionSinBorrarElAccesoAvisa();
    void sinSesionNoConsulta();
    void versionPublicadaDespuesSeVe();
    void paginaObligatoriaQuedaArriba();
    void conElTecladoSolo();
};

void TestContrato::empleadoNuncaSeBloquea()
{
    GatesFixture f;
    f.abrir();
    // The version is pending for this user too, so what keeps the window free is not being an
    // administrator.
    QVERIFY(f.ingresarComo(GatesFixture::usuario(false, kVersion)));
    // Nothing should happen, which cannot be polled for, so a screen gets a moment to appear
    // before its absence is checked.
    QTest::qWait(20);
    QVERIFY(!f.contrato()->pendiente());
    QVERIFY(!pantallaDe(f));
    QVERIFY(!f.bloqueando());
    QTest::mouseClick(f.app->findChild<QPushButton*>(QStringLiteral("rutaBoton")), Qt::LeftButton);
    QCOMPARE(f.clicsEnRuta, 1);
}

void TestContrato::administradorSeBloqueaTambienSobreUnDialogo()
{
    GatesFixture f;
    f.abrir();
    // A modal dialog is open on the route when the pending contract arrives.
    auto* dialogo = new QDialog(f.app.get());
    dialogo->setObjectName(QStringLiteral("dialogo"));
    auto* boton = new QPushButton(QStringLiteral("Cobrar"), dialogo);
    int clicsEnDialogo = 0;
    QObject::connect(boton, &QPushButton::clicked, dialogo, [&] { ++clicsEnDialogo; });
    (new QVBoxLayout(dialogo))->addWidget(boton);
    // open() returns at once, whereas exec() would run its own event loop and stop the test here.
    dialogo->open();
    QVERIFY(QTest::qWaitForWindowExposed(dialogo));

    QVERIFY(f.ingresarComo(GatesFixture::usuario(true, kVersion)));
    QTRY_VERIFY(pantallaDe(f));
    QVERIFY(f.bloqueando());
    QCOMPARE(f.paginaArriba(), pantallaDe(f));
    QCOMPARE(pantallaDe(f)->version(), kVersion);
    // The dialog was modal first; the layer has to take over as Qt's modal window or the dialog
    // would go on receiving input.
    QCOMPARE(QGuiApplication::modalWindow(), f.capa()->windowHandle());
    QCOMPARE(f.capa()->geometry(), f.app->geometry());
    QVERIFY(dialogo->isVisible()); // left as it was, only covered

    // Mouse, key and shortcut are aimed at the dialog and at the route beneath it, so both levels
    // are proved blocked.
    QTest::mouseClick(boton, Qt::LeftButton);
    QTest::keyClick(boton, Qt::Key_Space);
    QTest::keyClick(boton, Qt::Key_K, Qt::ControlModifier);
    QTest::mouseClick(f.app->findChild<QPushButton*>(QStringLiteral("rutaBoton")), Qt::LeftButton);
    QCOMPARE(clicsEnDialogo, 0);
    QCOMPARE(f.clicsEnRuta, 0);
    QCOMPARE(f.atajosEnRuta, 0);
    // The screen itself still takes input.
    tildar(pantallaDe(f));
    QVERIFY(pantallaDe(f)->tildado());

    // Once accepted, the dialog works again.
    Json aceptado = GatesFixture::usuario(true, std::nullopt);
    // The answer is the user without a pending version. That, and not the click itself, is what
    // makes the gate remove the screen.
    f.server.on("POST", "/contrato/aceptar", FakeAnswer::json(aceptado));
    QTest::mouseClick(pantallaDe(f)->aceptarButton(), Qt::LeftButton);
    QTRY_VERIFY(!f.bloqueando());
    // Covering the dialog must not close or disable it: the same button works as soon as the layer
    // is gone.
    QTest::mouseClick(boton, Qt::LeftButton);
    QCOMPARE(clicsEnDialogo, 1);
}

void TestContrato::dialogoAbiertoDespuesQuedaDebajo()
{
    GatesFixture f;
    f.abrir();
    QVERIFY(f.ingresarComo(GatesFixture::usuario(true, kVersion)));
    QTRY_VERIFY(f.bloqueando());
    // Something below opens a modal dialog while the screen shows: the layer goes back on top.
    auto* dialogo = new QDialog(f.app.get());
    // Application modality makes the new dialog compete with the layer for all input, which is the
    // hardest case for staying on top.
    dialogo->setWindowModality(Qt::ApplicationModal);
    auto* boton = new QPushButton(QStringLiteral("Aceptar"), dialogo);
    int clics = 0;
    QObject::connect(boton, &QPushButton::clicked, dialogo, [&] { ++clics; });
    dialogo->show();
    // The dialog may be the modal window for a moment before the gate reacts, so the result is
    // polled.
    QTRY_COMPARE(QGuiApplication::modalWindow(), f.capa()->windowHandle());
    QTest::mouseClick(boton, Qt::LeftButton);
    QCOMPARE(clics, 0);
    tildar(pantallaDe(f));
    QVERIFY(pantallaDe(f)->tildado());
}

void TestContrato::sinTildarNoEnvia()
{
    GatesFixture f;
    f.abrir();
    QVERIFY(f.ingresarComo(GatesFixture::usuario(true, kVersion)));
    QTRY_VERIFY(pantallaDe(f));
    auto* s = pantallaDe(f);
    guardarCaptura(f.capa(), QStringLiteral("contrato_1280x800"));
    f.app->resize(800, 700);
    QTRY_COMPARE(f.capa()->size(), QSize(800, 700));

    // The button accepts the click with the box unticked; that click is what brings up the error
    // text.
    QTest::mouseClick(s->aceptarButton(), Qt::LeftButton);
    QVERIFY(s->errorVisible());
    QCOMPARE(s->checkbox()->errorText(), kError);
    guardarCaptura(f.capa(), QStringLiteral("contrato_800x700_error"));
    // Leaves time for a request that should not be sent before counting zero.
    QTest::qWait(20);
    QCOMPARE(f.server.count("POST", "/contrato/aceptar"), 0);

    tildar(s);
    QVERIFY(s->tildado());
    // Ticking clears the error by itself, without another press of the main button.
    QVERIFY(!s->errorVisible());
    QVERIFY(s->checkbox()->errorText().isEmpty());
}

void TestContrato::aceptarQuitaLaPantalla()
{
    GatesFixture f;
    f.abrir();
    QVERIFY(f.ingresarComo(GatesFixture::usuario(true, kVersion)));
    QTRY_VERIFY(pantallaDe(f));
    f.server.on("POST", "/contrato/aceptar", FakeAnswer::json(GatesFixture::usuario(true, std::nullopt)));
    tildar(pantallaDe(f));
    QTest::mouseClick(pantallaDe(f)->aceptarButton(), Qt::LeftButton);
    QTRY_VERIFY(!pantallaDe(f));
    QVERIFY(!f.bloqueando());
    const auto pedidos = f.server.requestsTo("POST", "/contrato/aceptar");
    QCOMPARE(pedidos.size(), 1);
    // Compares the whole body, so an additional key would fail as well as a wrong version.
    QVERIFY(pedidos[0].json() == (Json{{"version", kVersion.toStdString()}}));
    QTest::mouseClick(f.app->findChild<QPushButton*>(QStringLiteral("rutaBoton")), Qt::LeftButton);
    QCOMPARE(f.clicsEnRuta, 1);
}

// The server's own text is shown when the body is an object whose message is a string. Every other
// row must fall back to the fixed text, including a 422 whose message is the number 12.
void TestContrato::aceptacionFallida_data()
{
    QTest::addColumn<int>("tipo"); // 0: message, 1: no answer, 2: body without message, 3: message not text, 4: not a map
    QTest::addColumn<QString>("aviso");
    const QString fijo = QStringLiteral("No pudimos guardar tu aceptación. Revisá tu conexión y probá de nuevo.");
    QTest::newRow("mensaje del servidor") << 0 << QStringLiteral("La versión ya no está vigente.");
    QTest::newRow("sin respuesta") << 1 << fijo;
    QTest::newRow("sin mensaje") << 2 << fijo;
    QTest::newRow("mensaje no texto") << 3 << fijo;
    QTest::newRow("cuerpo no mapa") << 4 << fijo;
}

void TestContrato::aceptacionFallida()
{
    QFETCH(int, tipo);
    QFETCH(QString, aviso);
    GatesFixture f;
    f.abrir();
    QVERIFY(f.ingresarComo(GatesFixture::usuario(true, kVersion)));
    QTRY_VERIFY(pantallaDe(f));
    // The order matters: tipo is the index into this array, so a row and its answer must be moved
    // together.
    const FakeAnswer respuestas[] = {
        FakeAnswer::json(422, Json{{"message", "La versión ya no está vigente."}}),
        FakeAnswer::closeConnection(),
        FakeAnswer::json(500, Json{{"error", "x"}}),
        FakeAnswer::json(422, Json{{"message", 12}}),
        FakeAnswer::raw(500, "Error interno", "text/plain"),
    };
    f.server.on("POST", "/contrato/aceptar", respuestas[tipo]);
    auto* s = pantallaDe(f);
    tildar(s);
    QTest::mouseClick(s->aceptarButton(), Qt::LeftButton);
    // The notice is looked for on the layer, since one in the window below would be covered.
    QTRY_COMPARE(f.avisoDeCapa(), aviso);
    QTRY_VERIFY(!s->enviando());
    // The same screen object stays with its tick, so the user can retry without starting over. The
    // busy mark and the disabled sign out button must both be undone, or there would be no way
    // forward.
    QCOMPARE(pantallaDe(f), s);
    QVERIFY(s->tildado());
    QVERIFY(!s->aceptarButton()->busy());
    QVERIFY(s->cerrarSesionButton()->isEnabled());
    QVERIFY(f.bloqueando());
}

void TestContrato::cerrarSesionQuitaLaPantalla()
{
    GatesFixture f;
    f.abrir();
    QVERIFY(f.ingresarComo(GatesFixture::usuario(true, kVersion)));
    QTRY_VERIFY(pantallaDe(f));
    QTest::mouseClick(pantallaDe(f)->cerrarSesionButton(), Qt::LeftButton);
    // The session ends first and the layer follows from the change of user, so the two are polled
    // in that order.
    QTRY_VERIFY(!usuarioDe(f.controller()->state()));
    QTRY_VERIFY(!f.bloqueando());
    QCOMPARE(f.server.count("POST", "/logout"), 1);
}

void TestContrato::cerrarSesionConCobroRetenidoPregunta()
{
    GatesFixture f;
    f.abrir();
    QVERIFY(f.ingresarComo(GatesFixture::usuario(true, kVersion)));
    QTRY_VERIFY(pantallaDe(f));
    // A card charged at the counter for a sale not registered yet.
    f.container.read(cartProvider)->intento().guardarReferenciaPoint(QStringLiteral("pi-1"));
    // Looks the question up afresh on each call, because the second attempt may open a different
    // box. The visibility test skips a closed one that has not been destroyed yet.
    const auto pregunta = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("posConfirmarSalida") && w->isVisible())
                return qobject_cast<QMessageBox*>(w);
        return static_cast<QMessageBox*>(nullptr);
    };
    QTest::mouseClick(pantallaDe(f)->cerrarSesionButton(), Qt::LeftButton);
    QTRY_VERIFY(pregunta());
    pregunta()->findChild<QAbstractButton*>(QStringLiteral("posQuedarme"))->click();
    QTRY_VERIFY(!pregunta());
    // Choosing to stay leaves the session alone, and no /logout request has been sent while the
    // question was open.
    QVERIFY(usuarioDe(f.controller()->state()));
    QCOMPARE(f.server.count("POST", "/logout"), 0);

    // The earlier answer is not remembered: while the charge is still held, signing out asks
    // again.
    QTest::mouseClick(pantallaDe(f)->cerrarSesionButton(), Qt::LeftButton);
    QTRY_VERIFY(pregunta());
    pregunta()->findChild<QAbstractButton*>(QStringLiteral("posSalirIgual"))->click();
    QTRY_VERIFY(!usuarioDe(f.controller()->state()));
    QCOMPARE(f.server.count("POST", "/logout"), 1);
}

void TestContrato::cerrarSesionSinBorrarElAccesoAvisa()
{
    GatesFixture f;
    f.abrir();
    QVERIFY(f.ingresarComo(GatesFixture::usuario(true, kVersion)));
    QTRY_VERIFY(pantallaDe(f));
    // Makes removal of the stored access fail, so signing out completes in memory but not on the
    // device.
    f.store->failDeletes = true;
    QTest::mouseClick(pantallaDe(f)->cerrarSesionButton(), Qt::LeftButton);
    // Signed out anyway; the warning shows in the window, no longer covered.
    QTRY_VERIFY(!f.bloqueando());
    QVERIFY(!usuarioDe(f.controller()->state()));
    QTRY_COMPARE(f.aviso(), QStringLiteral("Cerraste la sesión, pero no se pudo borrar el acceso guardado en este equipo."));
}

void TestContrato::sinSesionNoConsulta()
{
    GatesFixture f;
    // With one tick per check, a single tick would be enough to send a request if the missing
    // session did not prevent it.
    f.abrir({.tick = 5ms, .ticksPorConsulta = 1});
    QVERIFY(f.sinSesion());
    // The clock keeps ticking, and no tick, return to the foreground or direct call asks.
    QTRY_VERIFY(f.contrato()->ticks() >= 3);
    GatesFixture::volverAlFrente();
    f.contrato()->_consultar();
    // Three more ticks after the direct call give a wrongly sent request time to reach the server
    // before the count.
    const int ticks = f.contrato()->ticks();
    QTRY_VERIFY(f.contrato()->ticks() >= ticks + 3);
    QCOMPARE(f.server.count("GET", "/me"), 0);
}

void TestContrato::versionPublicadaDespuesSeVe()
{
    GatesFixture f;
    // Ticks by hand: a refresh every third tick.
    f.abrir({.tick = std::chrono::hours(1), .ticksPorConsulta = 3});
    f.server.on("GET", "/me", FakeAnswer::json(GatesFixture::usuario(true, std::nullopt)));
    QVERIFY(f.ingresarComo(GatesFixture::usuario(true, std::nullopt)));
    QVERIFY(!f.bloqueando());

    // Published on the server: seen on the next return to the foreground.
    f.server.on("GET", "/me", FakeAnswer::json(GatesFixture::usuario(true, kVersion)));
    GatesFixture::volverAlFrente();
    QTRY_VERIFY(pantallaDe(f));
    // Signing in made no /me request, so the one counted here comes from the return to the
    // foreground.
    QCOMPARE(f.server.count("GET", "/me"), 1);

    // Withdrawn: the third tick refreshes and the screen goes; the first two do nothing.
    f.server.on("GET", "/me", FakeAnswer::json(GatesFixture::usuario(true, std::nullopt)));
    QTimer* timer = f.contrato()->timer();
    QVERIFY(timer);
    // Emits the timer's signal by name, which runs the gate's tick without waiting for the
    // interval.
    QMetaObject::invokeMethod(timer, "timeout");
    QMetaObject::invokeMethod(timer, "timeout");
    QTest::qWait(20);
    QCOMPARE(f.server.count("GET", "/me"), 1);
    QMetaObject::invokeMethod(timer, "timeout");
    QTRY_VERIFY(!pantallaDe(f));
    // One request from the foreground and one from the third tick. Had the first two ticks asked
    // as well, the count would be 4.
    QCOMPARE(f.server.count("GET", "/me"), 2);

    // A failed refresh keeps the user signed in.
    f.server.on("GET", "/me", FakeAnswer::closeConnection());
    GatesFixture::volverAlFrente();
    QTRY_VERIFY(f.server.count("GET", "/me") >= 3);
    QTest::qWait(20);
    // A dropped connection does not show that the session is invalid, so it must not sign the user
    // out.
    QVERIFY(usuarioDe(f.controller()->state()));
}

void TestContrato::paginaObligatoriaQuedaArriba()
{
    // The minimum of 4 forces the update page, which is up before the user signs in with a
    // contract pending.
    GatesFixture f(Json{{"version", "1.1.0"}, {"ultima_build", 4}, {"minima_build", 4}, {"url_descarga", "https://x.com.ar/a"}});
    f.abrir();
    QVERIFY(f.consultaTerminada(1));
    QVERIFY(f.ingresarComo(GatesFixture::usuario(true, kVersion)));
    QTRY_VERIFY(pantallaDe(f));
    QCOMPARE(f.paginaArriba(), f.actualizacion()->pagina());
    // The contract screen exists but stays hidden under the update page: updating comes first,
    // whatever order the two arrive in here.
    QVERIFY(!pantallaDe(f)->isVisible());
}

// The screen opens on the box; Space ticks it, Tab goes through the link to the main action and
// "Cerrar sesión", and Enter on the main action sends the acceptance.
void TestContrato::conElTecladoSolo()
{
    AppTheme::light().apply(*qApp);
    GatesFixture f;
    f.abrir();
    QVERIFY(f.ingresarComo(GatesFixture::usuario(true, kVersion)));
    QTRY_VERIFY(pantallaDe(f));
    auto* s = pantallaDe(f);
    QTRY_COMPARE(QApplication::focusWidget(), s->checkbox()->checkBox());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(s->tildado());
    // Three steps of Tab give four names, counting the starting box. The link inside the text is a
    // stop of its own.
    QCOMPARE(recorridoDeTab(s->checkbox()->checkBox(), 3),
             (QStringList{"contratoBox", "contratoTexto", "contratoAceptar", "contratoCerrarSesion"}));

    f.server.on("POST", "/contrato/aceptar", FakeAnswer::json(GatesFixture::usuario(true, std::nullopt)));
    // The walk ended on the sign out button, so the focus is moved back first; Enter would
    // otherwise close the session.
    s->aceptarButton()->setFocus(Qt::TabFocusReason);
    enterEnElFoco();
    QTRY_VERIFY(!pantallaDe(f));
    QCOMPARE(f.server.count("POST", "/contrato/aceptar"), 1);
}

QTEST_MAIN(TestContrato)
#include "tst_gates_contrato.moc"
