/*
 * Runs the update gate inside a real window against a fake server, from parsing the /app-version
 * answer to the banner, the blocking page and the download link. A test sets the canned answer
 * through GatesFixture, opens the window and waits with consultaTerminada(n) before it reads the
 * gate, because checks finish asynchronously. Replacing the answer with server.on affects the next
 * check, so a test can move the gate from one state to another. Time is driven by the fixture's
 * clock, f.ahora, or by a short timer, never by waiting for real hours.
 */
#include "gates_fixture.h"

#include "core/gates/actualizacion_gate.h"
#include "core/theme/app_theme.h"
#include "core/widgets/primary_button.h"
#include "models/info_version.h"
#include "providers/gates_providers.h"
#include "services/actualizacion_service.h"
#include "support/teclado.h"

#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// Shared by the canned answer and by the test that compares the opened link. It has to be https
// with a host, since InfoVersion::desdeJson rejects other addresses.
const char* kUrl = "https://ordavio.com.ar/descargar/ordavio-4.dmg";

// Builds the /app-version answer that the window tests serve. For example, version(4, 3) gives
// ultima_build 4 and minima_build 3 without a notas key, while version(4) also leaves minima_build
// out.
Json version(int ultima, std::optional<int> minima = std::nullopt, Json notas = Json())
{
    Json v{{"version", "1.1.0"}, {"ultima_build", ultima}, {"url_descarga", kUrl}};
    // A missing minimum means no key at all; the explicit null form has its own row in
    // desdeJson_data.
    if (minima)
        v["minima_build"] = *minima;
    if (!notas.is_null())
        v["notas"] = notas;
    return v;
}
} // namespace

// The slots that need a window or a server build their own GatesFixture, so request and click
// counts start fresh in each of them. A slot ending in _data supplies the rows for the slot of the
// same name.
class TestActualizacion : public QObject {
    Q_OBJECT
private slots:
    void desdeJson_data();
    void desdeJson();
    void instalacion();
    void consultaSinTokenConProductoYPlataforma();
    void consultaFallidaDaNada_data();
    void consultaFallidaDaNada();
    void estadoSegunLaRespuesta_data();
    void estadoSegunLaRespuesta();
    void masTardeHastaOtraBuild();
    void paginaObligatoriaNoSeCierra();
    void volverAVerificarQuitaLaPagina();
    void volverAlFrente_data();
    void volverAlFrente();
    void volverAlFrenteConPaginaSiempreConsulta();
    void unaConsultaALaVez();
    void elTemporizadorConsulta();
    void descargaAbreElNavegador();
    void descargaQueNoAbreAvisa_data();
    void descargaQueNoAbreAvisa();
    void paginaConElTecladoSolo();
};

// The rows separate strict fields from lenient ones. A wrong type in version, ultima_build,
// url_descarga or minima_build rejects the whole answer, while an unusable notas is dropped and
// the rest is kept. In rows with valido false the last two columns are placeholders, because the
// test returns before comparing them.
void TestActualizacion::desdeJson_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("valido");
    QTest::addColumn<int>("minima"); // -1: none
    QTest::addColumn<QString>("notas");

    // The spaces around 1.1 are deliberate: desdeJson() expects them back, whereas notas is
    // trimmed.
    const QByteArray base = R"("version": " 1.1 ", "ultima_build": 4, "url_descarga": "https://x.com.ar/a.dmg")";
    // The extra text is pasted right after the last base key, so it must bring its own leading
    // comma. An empty extra gives just the three required keys.
    auto con = [&](const QByteArray& extra) { return "{" + base + extra + "}"; };
    QTest::newRow("completo") << con(R"(, "minima_build": 3, "notas": "  Mejoras  ")") << true << 3 << "Mejoras";
    QTest::newRow("sin minima") << con("") << true << -1 << "";
    QTest::newRow("minima null") << con(R"(, "minima_build": null)") << true << -1 << "";
    QTest::newRow("notas solo espacios") << con(R"(, "notas": "   ")") << true << -1 << "";
    QTest::newRow("notas no texto") << con(R"(, "notas": 5)") << true << -1 << "";
    QTest::newRow("claves extra") << con(R"(, "otra": [1])") << true << -1 << "";
    QTest::newRow("minima con fraccion") << con(R"(, "minima_build": 3.5)") << false << -1 << "";
    // The value is whole but JSON reads 3.0 as a floating number, so the row pins a check on the
    // type and not on the value. Without it, 3.0 could pass as 3.
    QTest::newRow("minima 3.0") << con(R"(, "minima_build": 3.0)") << false << -1 << "";
    QTest::newRow("minima texto") << con(R"(, "minima_build": "3")") << false << -1 << "";
    QTest::newRow("ultima texto") << QByteArray(R"({"version": "1", "ultima_build": "4", "url_descarga": "https://x.com.ar/a"})") << false << -1 << "";
    QTest::newRow("ultima falta") << QByteArray(R"({"version": "1", "url_descarga": "https://x.com.ar/a"})") << false << -1 << "";
    QTest::newRow("version numero") << QByteArray(R"({"version": 1, "ultima_build": 4, "url_descarga": "https://x.com.ar/a"})") << false << -1 << "";
    QTest::newRow("url http") << QByteArray(R"({"version": "1", "ultima_build": 4, "url_descarga": "http://x.com.ar/a"})") << false << -1 << "";
    // The scheme is right but the part between the second and third slash is empty, so checking
    // the prefix alone would not be enough.
    QTest::newRow("url sin host") << QByteArray(R"({"version": "1", "ultima_build": 4, "url_descarga": "https:///a"})") << false << -1 << "";
    QTest::newRow("url archivo") << QByteArray(R"({"version": "1", "ultima_build": 4, "url_descarga": "file:///tmp/a"})") << false << -1 << "";
    QTest::newRow("url falta") << QByteArray(R"({"version": "1", "ultima_build": 4})") << false << -1 << "";
    // From here the body is valid JSON whose root is not an object. Looking up keys in it must
    // give an empty result and not an exception.
    QTest::newRow("lista") << QByteArray("[1, 2]") << false << -1 << "";
    QTest::newRow("texto") << QByteArray(R"("hola")") << false << -1 << "";
    QTest::newRow("null") << QByteArray("null") << false << -1 << "";
}

void TestActualizacion::desdeJson()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, valido);
    QFETCH(int, minima);
    QFETCH(QString, notas);
    const auto info = InfoVersion::desdeJson(json::parse(body));
    QCOMPARE(info.has_value(), valido);
    if (!info)
        return;
    QCOMPARE(info->version, QStringLiteral(" 1.1 ")); // not trimmed
    QCOMPARE(info->ultimaBuild, 4);
    QCOMPARE(info->urlDescarga, QStringLiteral("https://x.com.ar/a.dmg"));
    // An absent minimum folds to -1 to match the column. No row sends -1 as a real minimum, so the
    // two cannot be confused.
    QCOMPARE(info->minimaBuild.value_or(-1), minima);
    QCOMPARE(info->notas.value_or(QString()), notas);
    // The comparison above cannot tell absent notes from present but empty ones. This one can:
    // notes of three spaces must end as no value, not as an empty string.
    QCOMPARE(info->notas.has_value(), !notas.isEmpty());
}

void TestActualizacion::instalacion()
{
    GatesFixture f;
    f.abrir();
    // Update gate outermost, then the contract gate, then the routes.
    QCOMPARE(f.app->navigator()->parentWidget(), static_cast<QWidget*>(f.contrato()));
    QCOMPARE(f.contrato()->parentWidget(), static_cast<QWidget*>(f.actualizacion()));
    QCOMPARE(f.actualizacion()->parentWidget(), static_cast<QWidget*>(f.app.get()));
    // The gate covers the full client area, so the routes and the banner share the whole window.
    QCOMPARE(f.actualizacion()->geometry(), f.app->rect());
    QVERIFY(f.app->findChild<QPushButton*>(QStringLiteral("rutaBoton"))->isVisible());
    // Nothing in this test asks for a check, so the first one must start by itself once the window
    // is open.
    QVERIFY(f.consultaTerminada(1));
    QVERIFY(!f.bloqueando());
}

void TestActualizacion::consultaSinTokenConProductoYPlataforma()
{
    // The window is not opened here, so the single request counted below is the one made by
    // consultar().
    GatesFixture f(version(4, 3));
    // With a token present, an empty Authorization header shows that this call leaves it out.
    // Without one, the header would be empty anyway.
    f.client->setToken(QStringLiteral("secreto"));
    auto servicio = f.container.read(actualizacionServiceProvider);
    const auto info = await(servicio->consultar());
    QVERIFY(info);
    QCOMPARE(info->minimaBuild, std::optional<int>(3));
    const auto pedidos = f.server.requestsTo("GET", "/app-version");
    QCOMPARE(pedidos.size(), 1);
    QCOMPARE(pedidos[0].query.queryItemValue(QStringLiteral("producto")), QStringLiteral("ordavio"));
    QCOMPARE(pedidos[0].query.queryItemValue(QStringLiteral("plataforma")), QStringLiteral("mac"));
    QVERIFY(pedidos[0].header("Authorization").isEmpty());
}

void TestActualizacion::consultaFallidaDaNada_data()
{
    QTest::addColumn<int>("tipo"); // 0 closed, 1 status 500, 2 unreadable body
    QTest::newRow("sin respuesta") << 0;
    QTest::newRow("error del servidor") << 1;
    QTest::newRow("respuesta ilegible") << 2;
}

void TestActualizacion::consultaFallidaDaNada()
{
    QFETCH(int, tipo);
    GatesFixture f;
    // The 500 answer carries a well-formed body that would force an update if it were read, so
    // that row passes only when the status is checked first. The last row has a good status and a
    // body that is not JSON.
    f.server.on("GET", "/app-version",
                tipo == 0   ? FakeAnswer::closeConnection()
                : tipo == 1 ? FakeAnswer::json(500, version(4, 4))
                            : FakeAnswer::raw(200, "<html>", "text/html"));
    auto servicio = f.container.read(actualizacionServiceProvider);
    // The failure arrives as an empty optional, so callers need no exception handling around
    // consultar().
    QVERIFY(!await(servicio->consultar()));
}

// The rows fit a running build of 3. A latest build of 4 is newer and gives the banner; a minimum
// of 4 is above 3 and gives the page instead; a latest build of 3 or 2 offers nothing. A minimum
// equal to the running build, as in the first row, does not block.
void TestActualizacion::estadoSegunLaRespuesta_data()
{
    QTest::addColumn<int>("ultima");
    QTest::addColumn<int>("minima"); // -1: absent
    QTest::addColumn<bool>("banner");
    QTest::addColumn<bool>("pagina");
    QTest::newRow("nueva opcional") << 4 << 3 << true << false;
    QTest::newRow("nueva sin minima") << 4 << -1 << true << false;
    QTest::newRow("obligatoria") << 4 << 4 << false << true;
    QTest::newRow("al dia") << 3 << -1 << false << false;
    QTest::newRow("servidor mas viejo") << 2 << -1 << false << false;
}

void TestActualizacion::estadoSegunLaRespuesta()
{
    QFETCH(int, ultima);
    QFETCH(int, minima);
    QFETCH(bool, banner);
    QFETCH(bool, pagina);
    GatesFixture f(version(ultima, minima < 0 ? std::nullopt : std::optional<int>(minima)));
    f.abrir();
    QVERIFY(f.consultaTerminada(1));
    // banner() can be null, as the mandatory case shows, so the pointer is tested first. A null
    // banner and a hidden one both count as not shown.
    QCOMPARE(f.actualizacion()->banner() && f.actualizacion()->banner()->isVisible(), banner);
    QCOMPARE(f.bloqueando(), pagina);
    QCOMPARE(f.actualizacion()->pagina() != nullptr, pagina);
    if (banner) {
        QCOMPARE(f.actualizacion()->banner()->titulo()->text(), QStringLiteral("Hay una versión nueva: 1.1.0"));
        // The routes take the height above the banner.
        QCOMPARE(f.app->navigator()->geometry().bottom() + 1, f.actualizacion()->banner()->geometry().top());
    }
}

void TestActualizacion::masTardeHastaOtraBuild()
{
    // The notes are long on purpose, to test how the banner shortens them in a narrow window.
    GatesFixture f(version(4, std::nullopt, "Nuevo listado de ventas con filtros por fecha, cliente y medio de pago, y exportación a planilla de cálculo."));
    f.abrir();
    QVERIFY(f.consultaTerminada(1));
    // The pointer is kept to the end of the test, so the gate has to hide and show this same
    // banner and not delete it when it is put off.
    auto* banner = f.actualizacion()->banner();
    QVERIFY(banner->isVisible());
    QVERIFY(banner->notas()->isVisible());
    // One line break at most means the notes take no more than two lines.
    QVERIFY(banner->notas()->text().count(QLatin1Char('\n')) <= 1);
    guardarCaptura(f.app.get(), QStringLiteral("banner_1280x800"));
    f.app->resize(800, 700);
    // Lets the pending resize and layout events run before the capture is taken.
    QTest::qWait(0);
    guardarCaptura(f.app.get(), QStringLiteral("banner_800x700"));

    QTest::mouseClick(banner->findChild<QPushButton*>(QStringLiteral("actualizacionMasTarde")), Qt::LeftButton);
    QVERIFY(!banner->isVisible());

    // The same build again: still put off.
    await(f.actualizacion()->_consultar());
    // Shows that a second check really went out, so the banner is hidden because build 4 was put
    // off and not because nothing was asked.
    QCOMPARE(f.server.count("GET", "/app-version"), 2);
    QVERIFY(!banner->isVisible());

    // A newer build shows it again.
    f.server.on("GET", "/app-version", FakeAnswer::json(version(5)));
    await(f.actualizacion()->_consultar());
    // Putting off applies to the build that was offered: 4 stays hidden, 5 is shown.
    QVERIFY(banner->isVisible());
}

void TestActualizacion::paginaObligatoriaNoSeCierra()
{
    GatesFixture f(version(4, 4, "Corrige el cierre de caja."));
    f.abrir();
    QVERIFY(f.consultaTerminada(1));
    QVERIFY(f.bloqueando());
    QWidget* pagina = f.paginaArriba();
    QCOMPARE(pagina, f.actualizacion()->pagina());
    QCOMPARE(pagina->findChild<QLabel*>(QStringLiteral("paginaTexto"))->text(),
             QStringLiteral("Para seguir usándola instalá la versión 1.1.0. Tus datos siguen guardados."));
    QCOMPARE(pagina->findChild<QLabel*>(QStringLiteral("actualizacionObligatoriaNotas"))->text(), QStringLiteral("Corrige el cierre de caja."));
    // The page replaces the banner; the two are not shown together.
    QVERIFY(!f.actualizacion()->banner());
    // Over the whole window.
    QCOMPARE(f.capa()->geometry(), f.app->geometry());
    guardarCaptura(f.capa(), QStringLiteral("obligatoria_1280x800"));
    f.app->resize(800, 700);
    // The layer is a window of its own and follows the main window through events, so its size is
    // polled.
    QTRY_COMPARE(f.capa()->size(), QSize(800, 700));
    guardarCaptura(f.capa(), QStringLiteral("obligatoria_800x700"));

    // Escape, a click and a shortcut below: nothing goes away and nothing below reacts.
    QTest::keyClick(pagina, Qt::Key_Escape);
    QTest::keyClick(f.capa(), Qt::Key_Escape);
    // QWidget::close() returns false when the close event is refused, which is what keeps the
    // layer in place.
    QVERIFY(!f.capa()->close());
    auto* boton = f.app->findChild<QPushButton*>(QStringLiteral("rutaBoton"));
    // The next three events are aimed directly at widgets under the layer, and both counters must
    // still be zero afterwards.
    QTest::mouseClick(boton, Qt::LeftButton);
    QTest::keyClick(boton, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(f.app.get(), Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(f.clicsEnRuta, 0);
    QCOMPARE(f.atajosEnRuta, 0);
    QVERIFY(f.bloqueando());
    // Being the modal window is what makes Qt withhold input from the application's other windows.
    QCOMPARE(QGuiApplication::modalWindow(), f.capa()->windowHandle());

    // The layer hides and comes back with its window.
    f.app->hide();
    QVERIFY(!f.capa()->isVisible());
    f.app->show();
    QTRY_VERIFY(f.bloqueando());
    QCOMPARE(f.capa()->geometry(), f.app->geometry());
}

void TestActualizacion::volverAVerificarQuitaLaPagina()
{
    GatesFixture f(version(4, 4));
    f.abrir();
    QVERIFY(f.consultaTerminada(1));
    auto* verificar = f.paginaArriba()->findChild<QPushButton*>(QStringLiteral("actualizacionVerificar"));
    QVERIFY(verificar);

    // A failed check leaves the page.
    f.server.on("GET", "/app-version", FakeAnswer::json(503, Json::object()));
    QTest::mouseClick(verificar, Qt::LeftButton);
    QVERIFY(f.consultaTerminada(2));
    // A failed check says nothing about the minimum, so it must not be taken as permission to
    // unblock.
    QVERIFY(f.bloqueando());

    // The minimum is no longer above this build: the page goes, the banner comes.
    f.server.on("GET", "/app-version", FakeAnswer::json(version(4, 3)));
    // The same button pointer is used again, so the failed check must leave the page in place and
    // not rebuild it. It must also leave the button usable.
    QTest::mouseClick(verificar, Qt::LeftButton);
    QVERIFY(f.consultaTerminada(3));
    QVERIFY(!f.bloqueando());
    QVERIFY(f.actualizacion()->banner()->isVisible());
    // Input reaches the routes again.
    QTest::mouseClick(f.app->findChild<QPushButton*>(QStringLiteral("rutaBoton")), Qt::LeftButton);
    QCOMPARE(f.clicsEnRuta, 1);
}

// The limit is one hour and includes it: 59 minutes is 3540 seconds and adds no check, 60 minutes
// is 3600 and adds one. The second column counts the check made on opening too.
void TestActualizacion::volverAlFrente_data()
{
    QTest::addColumn<int>("minutos");
    QTest::addColumn<int>("consultas");
    QTest::newRow("59 minutos") << 59 << 1;
    QTest::newRow("60 minutos") << 60 << 2;
    QTest::newRow("3 horas") << 180 << 2;
}

void TestActualizacion::volverAlFrente()
{
    QFETCH(int, minutos);
    QFETCH(int, consultas);
    GatesFixture f(version(4, 3));
    f.abrir();
    QVERIFY(f.consultaTerminada(1));
    f.ahora = f.ahora.addSecs(qint64(minutos) * 60);
    GatesFixture::volverAlFrente();
    QVERIFY(f.consultaTerminada(consultas));
    // In the 59 minute row the wait above is met at once by the first check. This pause gives an
    // unwanted second request time to arrive before the exact count.
    QTest::qWait(50);
    QCOMPARE(f.server.count("GET", "/app-version"), consultas);
}

// While the page blocks, the one hour limit does not apply, so someone who comes back after
// updating or after a server change is not kept waiting. The first return comes after 60 seconds
// and the second with no time passed, and both must ask.
void TestActualizacion::volverAlFrenteConPaginaSiempreConsulta()
{
    GatesFixture f(version(4, 4));
    f.abrir();
    QVERIFY(f.consultaTerminada(1));
    const int antes = f.server.count("GET", "/app-version");
    f.ahora = f.ahora.addSecs(60);
    GatesFixture::volverAlFrente();
    QVERIFY(f.consultaTerminada(antes + 1));
    GatesFixture::volverAlFrente();
    QVERIFY(f.consultaTerminada(antes + 2));
}

void TestActualizacion::unaConsultaALaVez()
{
    GatesFixture f;
    // The request is accepted and left without an answer, which keeps the gate busy for the steps
    // below.
    f.server.on("GET", "/app-version", FakeAnswer::stall());
    f.abrir();
    QTRY_COMPARE(f.server.count("GET", "/app-version"), 1);
    QVERIFY(f.actualizacion()->ocupado());
    // Three hours is past the one hour limit, so the return to the foreground would ask if a check
    // were not already running. The direct call is held back by the same rule.
    f.ahora = f.ahora.addSecs(3 * 3600);
    GatesFixture::volverAlFrente();
    await(f.actualizacion()->_consultar());
    QTest::qWait(50);
    QCOMPARE(f.server.count("GET", "/app-version"), 1);
    // The stalled one times out; the next check goes out again.
    QTRY_VERIFY_WITH_TIMEOUT(!f.actualizacion()->ocupado(), 5000);
    f.server.on("GET", "/app-version", FakeAnswer::json(version(4)));
    await(f.actualizacion()->_consultar());
    QCOMPARE(f.server.count("GET", "/app-version"), 2);
    // The timeout has to clear the busy state; if it stayed set, later checks would be dropped for
    // the rest of the session.
    QVERIFY(f.actualizacion()->banner()->isVisible());
}

void TestActualizacion::elTemporizadorConsulta()
{
    GatesFixture f;
    // The short interval replaces the gate's normal one. Opening accounts for the first check, so
    // reaching three needs the timer to fire repeatedly.
    f.abrir({}, 30ms);
    QVERIFY(f.consultaTerminada(3));
}

void TestActualizacion::descargaAbreElNavegador()
{
    GatesFixture f(version(4));
    f.abrir();
    QVERIFY(f.consultaTerminada(1));
    QTest::mouseClick(f.actualizacion()->banner()->findChild<QPushButton*>(QStringLiteral("actualizacionActualizar")), Qt::LeftButton);
    QTRY_COMPARE(f.opener->opened.size(), 1);
    QCOMPARE(f.opener->opened[0], QUrl(QString::fromLatin1(kUrl)));
    // An absent notice cannot be polled for, so the test allows a moment for one to appear.
    QTest::qWait(20);
    QVERIFY(f.aviso().isEmpty());
}

void TestActualizacion::descargaQueNoAbreAvisa_data()
{
    QTest::addColumn<bool>("obligatoria");
    QTest::newRow("desde el aviso") << false;
    QTest::newRow("desde la pagina") << true;
}

void TestActualizacion::descargaQueNoAbreAvisa()
{
    QFETCH(bool, obligatoria);
    // A minimum of 4 brings up the page and 3 the banner, so the failure is tested from both
    // places that offer the download.
    GatesFixture f(version(4, obligatoria ? 4 : 3));
    // Makes the fake opener report failure while still recording the address it was given.
    f.opener->abrir = false;
    f.abrir();
    QVERIFY(f.consultaTerminada(1));
    const QString texto = QStringLiteral("No se pudo abrir el enlace de descarga.");
    if (obligatoria) {
        QTest::mouseClick(f.paginaArriba()->findChild<PrimaryButton*>(QStringLiteral("actualizacionDescargar")), Qt::LeftButton);
        // Shown on the layer, where the user can see it.
        QTRY_COMPARE(f.avisoDeCapa(), texto);
    } else {
        QTest::mouseClick(f.actualizacion()->banner()->findChild<QPushButton*>(QStringLiteral("actualizacionActualizar")), Qt::LeftButton);
        QTRY_COMPARE(f.aviso(), texto);
    }
    // One click makes one attempt, even when it fails; there is no automatic retry.
    QCOMPARE(f.opener->opened.size(), 1);
}

// The forced page opens on its main action; Tab reaches "Volver a verificar" and Enter runs it.
void TestActualizacion::paginaConElTecladoSolo()
{
    AppTheme::light().apply(*qApp);
    GatesFixture f(version(4, 4));
    f.abrir();
    QVERIFY(f.consultaTerminada(1));
    auto* descargar = f.paginaArriba()->findChild<PrimaryButton*>(QStringLiteral("actualizacionDescargar"));
    // Focus arrives once the layer's window is active, so it is polled.
    QTRY_COMPARE(QApplication::focusWidget(), descargar);
    // One step of Tab yields two names, the starting widget and the one reached. The walk leaves
    // the focus on the second, which is where Enter acts below.
    QCOMPARE(recorridoDeTab(descargar, 1), (QStringList{"actualizacionDescargar", "actualizacionVerificar"}));
    f.server.on("GET", "/app-version", FakeAnswer::json(version(4, 3)));
    enterEnElFoco();
    QVERIFY(f.consultaTerminada(2));
    QVERIFY(!f.bloqueando());
}

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(TestActualizacion)
#include "tst_gates_actualizacion.moc"
