// The profile and business settings over the fake API: what a non-administrator sees and asks, the
// bodies of the three saves, the logo upload as a multipart file part, the Mercado Pago link's
// states (a failed read is an error, not "not linked") and the way to the invoice settings; then
// the tenant routes and the logo of the real dev_api.
#include "empleados/admin_pantalla.h"

#include "core/navigation/app_section.h"
#include "core/widgets/desplegable.h"
#include "core/widgets/primary_button.h"
#include "providers/core_providers.h"
#include "providers/tenant_providers.h"
#include "screens/home/widgets/user_avatar.h"
#include "screens/perfil/arca_screen.h"
#include "screens/perfil/perfil_screen.h"
#include "support/captura.h"
#include "support/desplegable_abierto.h"
#include "support/dev_api_proceso.h"
#include "support/dialogo_de_archivos_de_prueba.h"
#include "support/recording_url_opener.h"
#include "support/rueda.h"
#include "support/teclado.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>

namespace {
// The fixture's default answer, the tests' own answers and the count in estados() all use this one
// route, so they stay in step when it changes.
const QString kStatus = u"/tenant/mercadopago/status"_s;
const QString kConnect = u"/tenant/mercadopago/connect"_s;
const QString kDisconnect = u"/tenant/mercadopago/disconnect"_s;
// These bytes serve both as the uploaded file and as the picture served back, and the tests
// compare them byte for byte. They have to load as a real image, since logo() waits for the avatar
// to show them.
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");

// The shop as the API sends it, with a configured printer and no logo. Keys in cambios replace the
// defaults one by one and the rest stay: passing only impresora_fiscal_marca as null keeps COM3
// and 19200.
Json tenant(Json cambios = Json::object())
{
    Json t{{"nombre_comercio", "Almacén La Esquina"},
           {"logo_url", nullptr},
           {"impresora_fiscal_marca", "epson_tm_t900fa"},
           {"impresora_fiscal_puerto", "COM3"},
           {"impresora_fiscal_baud_rate", 19200}};
    // update() overwrites by key, and a null value is stored as null instead of removing the key.
    // That is how a row describes a printer field that was never set.
    t.update(cambios);
    return t;
}

// An administrator whose shop differs from the default only in the given keys. The same JSON
// serves as the session's user and as the answer to GET /me.
Json administrador(Json tenantCambios = Json::object())
{
    return usuarioCon({u"admin_comercio"_s}, {}, {{"tenant", tenant(std::move(tenantCambios))}});
}

// The fixture for the screen tests. The base class has already built the session, container and
// fake server when this constructor runs, so it only adds the two fakes and the default answers. A
// test then registers its own answers, calls abrir() and waits on mp() to know that the first
// status read has ended.
struct Perfil : AdminPantalla {
    // Raw pointers kept for looking only: the constructor hands both objects to a shared_ptr,
    // which owns them. Deleting them here would free them twice.
    RecordingUrlOpener* navegador = new RecordingUrlOpener;
    DialogoDeArchivosDePrueba* archivos = new DialogoDeArchivosDePrueba;
    QTemporaryDir carpeta;

    // The fakes go in before abrir() builds the screen, so the screen finds them from the start. A
    // test that registers another answer for one of these routes replaces the default.
    explicit Perfil(const Json& usuario = administrador(), QSize tamano = {1280, 800}) : AdminPantalla(usuario, tamano)
    {
        s.container.overrideWithValue(urlOpenerProvider, std::shared_ptr<UrlOpener>(navegador));
        s.container.overrideWithValue(dialogoDeArchivosProvider, std::shared_ptr<DialogoDeArchivos>(archivos));
        s.server.on("GET", kStatus, FakeAnswer::json(Json{{"connected", false}}));
        // A reread of the user returns the one the session started with, so it changes nothing on
        // screen unless the test registers a different answer.
        s.server.on("GET", u"/me"_s, FakeAnswer::json(usuario));
        // The answer is the default shop whatever was sent, so a save has to be checked through
        // the request's body and not through this reply.
        s.server.on("PUT", u"/tenant"_s, FakeAnswer::json(tenant()));
    }
    // Kept apart from the constructor so that a test can set its answers before the screen makes
    // its first requests.
    void abrir() { push(new PerfilScreen(s.container)); }
    // The face the Mercado Pago card shows.
    QString mp() const
    {
        // Returns a null string while the stack is missing or empty, so a QTRY_COMPARE on it keeps
        // polling until a face appears instead of following a null pointer.
        auto* caras = hijo<QStackedWidget>("mpEstado");
        return caras && caras->currentWidget() ? caras->currentWidget()->objectName() : QString();
    }
    // Both counts run from the start of the fixture. A test that wants the effect of one action
    // takes the count before it and expects that number plus one.
    int estados() { return s.server.count("GET", kStatus); }
    int relecturas() { return s.server.count("GET", u"/me"_s); }
    // The body of the latest request to the route. It is empty when there was none, so an empty
    // result alone does not tell a missing request from one without a body.
    QByteArray cuerpoDe(const QByteArray& metodo, const QString& ruta) const
    {
        const auto pedidos = s.server.requestsTo(metodo, ruta);
        return pedidos.isEmpty() ? QByteArray() : pedidos.back().body;
    }
    // Emits Qt's signal directly, so whoever listens to it reacts as if the app had come back,
    // while the application's real state stays as it was.
    void volverAlFrente() { emit qGuiApp->applicationStateChanged(Qt::ApplicationActive); }
};
} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The screen tests build a new Perfil each time, so requests and session never pass
// from one to the next; devApi() talks to a separate process instead.
class TstPerfil : public QObject {
    Q_OBJECT

private slots:
    // Someone who is not an administrator sees only his own card and no Mercado Pago request leaves.
    void noAdministrador()
    {
        // The extra permission to see reports makes no difference: the shop's cards depend on
        // being an administrator.
        Perfil f(usuarioCon({u"cajero"_s}, {u"ver_reportes"_s}));
        f.abrir();
        QTRY_VERIFY(f.visible("tarjetaPerfil"));
        QVERIFY(!f.visible("tarjetasDelComercio"));
        QCOMPARE(f.hijo<AppTextField>("perfilNombre")->text(), u"Ana Pérez"_s);
        QCOMPARE(f.texto("perfilEmail"), u"ana@ejemplo.com"_s);
        // For an administrator this makes the page read the Mercado Pago status again, as
        // conectar() checks. Here the count has to stay at zero.
        f.volverAlFrente();
        QVERIFY(!f.visible("actualizarButton"));
        // click() also works on a hidden button as long as it is enabled, so hiding it is not
        // enough: its action must not send the request either.
        f.hijo<QToolButton>("actualizarButton")->click();
        // Nothing can be polled for when no request is expected, since a count of zero would pass
        // at once. The fixed wait gives a wrong request time to arrive.
        QTest::qWait(50);
        QCOMPARE(f.estados(), 0);
        // The section's entry follows the same rule as the cards and is hidden from this user.
        QVERIFY(!appSectionEntry(AppSection::perfil, usuarioDe(f.s.controller()->state())).visible);
    }

    // The role is asked again when a shop action runs: the cards go and nothing is sent.
    void rolPerdido()
    {
        Perfil f;
        f.abrir();
        QTRY_COMPARE(f.mp(), u"mpDesconectado"_s);
        // A name that is not blank, so that the missing PUT later on comes from the lost role and
        // not from the check that drops empty names.
        f.escribir("comercioNombre", u"Otro nombre"_s);
        f.pasaASer(usuarioCon({u"cajero"_s}));
        QTRY_VERIFY(!f.visible("tarjetasDelComercio"));
        // The field still exists under the hidden card, so the key goes straight to its line edit.
        // This is the case of a save already under way when the role goes.
        QTest::keyClick(f.hijo<AppTextField>("comercioNombre")->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(f.snack(), u"Solo un administrador puede cambiar los datos del comercio."_s);
        QCOMPARE(f.s.server.count("PUT", u"/tenant"_s), 0);
    }

    // Each save's body; a name of spaces sends nothing.
    void guardarNombres_data()
    {
        QTest::addColumn<QByteArray>("campo");
        QTest::addColumn<QByteArray>("boton");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QByteArray>("metodo");
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QByteArray>("cuerpo"); // empty: nothing sent
        QTest::addColumn<QString>("mensaje");
        // The spaces around the name are trimmed: "  Ana María  " travels as "Ana María". The body
        // is compared as UTF-8 bytes, so the accent has to go out unescaped.
        QTest::newRow("mi nombre") << QByteArray("perfilNombre") << QByteArray("perfilGuardar") << u"  Ana María  "_s << QByteArray("PUT")
                                   << u"/me"_s << QByteArray(R"({"name":"Ana María"})") << u"Perfil actualizado"_s;
        QTest::newRow("mi nombre en blanco") << QByteArray("perfilNombre") << QByteArray("perfilGuardar") << u"   "_s << QByteArray("PUT")
                                             << u"/me"_s << QByteArray() << QString();
        QTest::newRow("comercio") << QByteArray("comercioNombre") << QByteArray("comercioGuardar") << u" Kiosco Sol "_s
                                  << QByteArray("PUT") << u"/tenant"_s << QByteArray(R"({"nombre_comercio":"Kiosco Sol"})")
                                  << u"Comercio actualizado"_s;
        QTest::newRow("comercio en blanco") << QByteArray("comercioNombre") << QByteArray("comercioGuardar") << u"  "_s
                                            << QByteArray("PUT") << u"/tenant"_s << QByteArray() << QString();
    }
    void guardarNombres()
    {
        QFETCH(QByteArray, campo);
        QFETCH(QByteArray, boton);
        QFETCH(QString, texto);
        QFETCH(QByteArray, metodo);
        QFETCH(QString, ruta);
        QFETCH(QByteArray, cuerpo);
        QFETCH(QString, mensaje);
        Perfil f;
        // The fixture has no default answer for PUT /me, so the row that saves the user's own name
        // needs this one.
        f.s.server.on("PUT", u"/me"_s, FakeAnswer::json(administrador()));
        f.abrir();
        QTRY_COMPARE(f.mp(), u"mpDesconectado"_s);
        // Taken once the page has settled, so that only the reread caused by the save is counted.
        const int relecturas = f.relecturas();
        f.escribir(campo.constData(), texto);
        f.hijo<PrimaryButton>(boton.constData())->click();
        // A blank name is dropped silently: no request and no message either.
        if (cuerpo.isEmpty()) {
            QTest::qWait(50);
            QCOMPARE(f.s.server.count(metodo, ruta), 0);
            QVERIFY(f.snack().isEmpty());
            return;
        }
        QTRY_COMPARE(f.snack(), mensaje);
        QCOMPARE(f.cuerpoDe(metodo, ruta), cuerpo);
        // The shop's changes come back through the user, read again.
        if (ruta == u"/tenant"_s)
            QCOMPARE(f.relecturas(), relecturas + 1);
        // Checked without waiting, so the button must have left its busy state by the time the
        // message shows.
        QVERIFY(!f.hijo<PrimaryButton>(boton.constData())->busy());
    }

    // A failure names the action and shows the server's message for the field, else its general one.
    void guardarFallido_data()
    {
        QTest::addColumn<QByteArray>("campo");
        QTest::addColumn<QByteArray>("boton");
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("mensaje");
        // The answer carries both a general message and one for the field "name". The field's own
        // message wins, and "Revisá el formulario." is not shown.
        QTest::newRow("nombre, error del campo")
            << QByteArray("perfilNombre") << QByteArray("perfilGuardar") << u"/me"_s
            << FakeAnswer::json(422, {{"message", "Revisá el formulario."}, {"errors", {{"name", {"El nombre es muy corto."}}}}})
            << u"No se pudo actualizar: El nombre es muy corto."_s;
        QTest::newRow("comercio, mensaje general")
            << QByteArray("comercioNombre") << QByteArray("comercioGuardar") << u"/tenant"_s
            << FakeAnswer::json(403, {{"message", "No tenés permiso."}}) << u"No se pudo actualizar: No tenés permiso."_s;
        // An empty text reply has no message to read, so the general sentence takes its place. The
        // printer's save also has its own opening words, "No se pudo guardar".
        QTest::newRow("impresora, sin respuesta útil")
            << QByteArray("impresoraPuerto") << QByteArray("impresoraGuardar") << u"/tenant"_s
            << FakeAnswer::raw(503, {}, "text/plain") << u"No se pudo guardar: Ocurrió un error. Intentá de nuevo."_s;
    }
    void guardarFallido()
    {
        QFETCH(QByteArray, campo);
        QFETCH(QByteArray, boton);
        QFETCH(QString, ruta);
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, mensaje);
        Perfil f;
        f.s.server.on("PUT", ruta, respuesta);
        f.abrir();
        QTRY_COMPARE(f.mp(), u"mpDesconectado"_s);
        // Two letters are enough to get past the blank check, so the request does go out and the
        // refusal comes from the server's answer.
        f.escribir(campo.constData(), u"Ab"_s);
        f.hijo<PrimaryButton>(boton.constData())->click();
        QTRY_COMPARE(f.snack(), mensaje);
        // What was typed stays, and the name shown elsewhere is the old one.
        QCOMPARE(f.hijo<AppTextField>(campo.constData())->text(), u"Ab"_s);
        // The session's user changes only after a successful save, so a failed one must leave the
        // old name there.
        QCOMPARE(usuarioDe(f.s.controller()->state())->name, u"Ana Pérez"_s);
        QVERIFY(!f.hijo<PrimaryButton>(boton.constData())->busy());
    }

    // Only the printer's keys travel, whatever the shop's name field holds.
    void impresora_data()
    {
        QTest::addColumn<Json>("guardado");  // the tenant's stored printer
        QTest::addColumn<int>("equipo");     // entry chosen; -2 leaves it as it opened
        QTest::addColumn<QString>("puerto"); // null: left as it opened
        QTest::addColumn<QString>("baud");
        QTest::addColumn<QString>("mostrado"); // the baud rate as the screen opens
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::newRow("como estaba") << tenant() << -2 << QString() << QString() << u"19200"_s
                                     << QByteArray(R"({"impresora_fiscal_marca":"epson_tm_t900fa","impresora_fiscal_puerto":"COM3","impresora_fiscal_baud_rate":19200})");
        // With no stored rate the field opens at 9600, and that shown value is what gets saved
        // even if nobody touched it, while the model and the port stay null.
        QTest::newRow("sin baud rate guardado: 9600")
            << tenant({{"impresora_fiscal_baud_rate", nullptr}, {"impresora_fiscal_marca", nullptr}, {"impresora_fiscal_puerto", nullptr}})
            << -2 << QString() << QString() << u"9600"_s
            << QByteArray(R"({"impresora_fiscal_marca":null,"impresora_fiscal_puerto":null,"impresora_fiscal_baud_rate":9600})");
        // Entry 0 means no printer and is sent as null, and so is a port of only spaces. "96.5" is
        // not a whole number, so the rate goes as null instead of being cut to 96.
        QTest::newRow("sin configurar, puerto vacío, baud no entero")
            << tenant() << 0 << u"   "_s << u"96.5"_s << u"19200"_s
            << QByteArray(R"({"impresora_fiscal_marca":null,"impresora_fiscal_puerto":null,"impresora_fiscal_baud_rate":null})");
        // Port and rate are trimmed before they are read: " 115200 " becomes the number 115200,
        // not a string.
        QTest::newRow("otro equipo, puerto con espacios")
            << tenant() << 3 << u" /dev/ttyUSB0 "_s << u" 115200 "_s << u"19200"_s
            << QByteArray(R"({"impresora_fiscal_marca":"hasar_p_has_5100_far","impresora_fiscal_puerto":"/dev/ttyUSB0","impresora_fiscal_baud_rate":115200})");
        // A model the list does not know is kept and sent back unchanged, so saving another field
        // does not erase it.
        QTest::newRow("modelo desconocido vuelve igual")
            << tenant({{"impresora_fiscal_marca", "modelo_futuro"}}) << -2 << QString() << QString() << u"19200"_s
            << QByteArray(R"({"impresora_fiscal_marca":"modelo_futuro","impresora_fiscal_puerto":"COM3","impresora_fiscal_baud_rate":19200})");
        // Index 16 is the last of the 17 entries and is sent as "otra". Once an entry is chosen,
        // the unknown model is no longer kept.
        QTest::newRow("modelo desconocido cambiado")
            << tenant({{"impresora_fiscal_marca", "modelo_futuro"}}) << 16 << QString() << QString() << u"19200"_s
            << QByteArray(R"({"impresora_fiscal_marca":"otra","impresora_fiscal_puerto":"COM3","impresora_fiscal_baud_rate":19200})");
    }
    void impresora()
    {
        QFETCH(Json, guardado);
        QFETCH(int, equipo);
        QFETCH(QString, puerto);
        QFETCH(QString, baud);
        QFETCH(QString, mostrado);
        QFETCH(QByteArray, cuerpo);
        // The row already holds a complete shop, so it goes into the user as it is instead of
        // through administrador(), which merges changes into the default one.
        Perfil f(usuarioCon({u"admin_comercio"_s}, {}, {{"tenant", guardado}}));
        f.abrir();
        QTRY_COMPARE(f.mp(), u"mpDesconectado"_s);
        QCOMPARE(f.hijo<AppTextField>("impresoraBaudRate")->text(), mostrado);
        auto* desplegable = f.hijo<Desplegable>("impresoraEquipo");
        // "Sin configurar" plus sixteen choices. The rows pick entries by position, so adding or
        // reordering models means revising the indexes 0, 3 and 16 used above.
        QCOMPARE(desplegable->count(), 17);
        QCOMPARE(desplegable->itemText(0), u"Sin configurar"_s);
        // The unknown model leaves the list with nothing selected. Falling back to entry 0 would
        // make the next save send null and lose it.
        if (guardado["impresora_fiscal_marca"] == "modelo_futuro")
            QCOMPARE(desplegable->currentIndex(), -1);
        if (equipo >= 0)
            desplegable->setCurrentIndex(equipo);
        // isNull() and not isEmpty(): a null string leaves the field as it opened, while a string
        // of spaces is really typed.
        if (!puerto.isNull())
            f.escribir("impresoraPuerto", puerto);
        if (!baud.isNull())
            f.escribir("impresoraBaudRate", baud);
        // Typed, not saved: the shop's name still does not travel with the printer.
        f.escribir("comercioNombre", u"Nombre a medio escribir"_s);
        const int relecturas = f.relecturas();
        f.hijo<PrimaryButton>("impresoraGuardar")->click();
        QTRY_COMPARE(f.snack(), u"Configuración guardada"_s);
        // The whole body is compared, so an extra key, such as the shop's half-typed name, makes
        // the row fail.
        QCOMPARE(f.cuerpoDe("PUT", u"/tenant"_s), cuerpo);
        // Compared without waiting: the user has already been asked for again when the success
        // message appears.
        QCOMPARE(f.relecturas(), relecturas + 1);
    }

    // The wheel over the printer's model, on its way down the page, scrolls the page and changes
    // nothing: "Guardar" sends the model as it was.
    void ruedaNoCambiaElEquipo()
    {
        // At this smaller size the page is taller than its view, which the test needs for the
        // wheel to have something to scroll.
        Perfil f(administrador({{"impresora_fiscal_marca", nullptr}}), {800, 700});
        f.abrir();
        QTRY_COMPARE(f.mp(), u"mpDesconectado"_s);
        auto* desplegable = f.hijo<Desplegable>("impresoraEquipo");
        QCOMPARE(desplegable->currentText(), u"Sin configurar"_s);
        QScrollArea* pagina = nullptr;
        // Climbs from the list through its parents and stops at the nearest scroll area, or with a
        // null pointer when it runs out of parents.
        for (QWidget* w = desplegable; w && !pagina; w = w->parentWidget())
            pagina = qobject_cast<QScrollArea*>(w);
        // The null check comes first and guards the second half. Without room to scroll, the later
        // check on the bar's position could not pass.
        QVERIFY(pagina && pagina->verticalScrollBar()->maximum() > 0);
        girarRueda(desplegable);
        QCOMPARE(desplegable->currentText(), u"Sin configurar"_s);
        QVERIFY(pagina->verticalScrollBar()->value() > 0);
        f.hijo<PrimaryButton>("impresoraGuardar")->click();
        QTRY_COMPARE(f.snack(), u"Configuración guardada"_s);
        // Only the start of the body is checked, where the model is. On failure the message prints
        // the whole body.
        QVERIFY2(f.cuerpoDe("PUT", u"/tenant"_s).startsWith(R"({"impresora_fiscal_marca":null,)"), f.cuerpoDe("PUT", u"/tenant"_s));
    }

    // On the dark card the printer models read, not only the highlighted one.
    void listaDeEquiposLegible()
    {
        Perfil f;
        f.abrir();
        QTRY_COMPARE(f.mp(), u"mpDesconectado"_s);
        const DesplegableAbierto lista = abrirDesplegable(f.hijo<Desplegable>("impresoraEquipo"), u"perfil_lista_equipos"_s);
        // The measured contrast is printed on failure, to show how far below the limit it fell.
        QVERIFY2(lista.contrasteMinimo >= 4.5, qPrintable(QString::number(lista.contrasteMinimo)));
    }

    // The chosen picture goes as the file part "logo", under its name; then the user is read again.
    void logo()
    {
        Perfil f;
        // The address in this answer is not the one served further down. The avatar gets its
        // picture only by taking the address from the user read again.
        f.s.server.on("POST", u"/tenant/logo"_s, FakeAnswer::json(Json{{"logo_url", "http://127.0.0.1:1/logo.png"}}));
        // The space in the name makes the test cover the quoting of the file name in the part's
        // header.
        const QString ruta = f.carpeta.filePath(u"mi logo.png"_s);
        QFile archivo(ruta);
        QVERIFY(archivo.open(QIODevice::WriteOnly) && archivo.write(kPng) == kPng.size());
        // Closing flushes the bytes to disk. If the screen read the file while it was still open
        // here, it could find it incomplete.
        archivo.close();
        f.archivos->archivo = ruta;
        f.abrir();
        QTRY_COMPARE(f.mp(), u"mpDesconectado"_s);
        const int relecturas = f.relecturas();
        // The user read after the upload names the new picture, which the shop's avatar then shows.
        const QString direccion = f.s.server.baseUrl().toString() + u"/logos/nuevo.png"_s;
        f.s.server.on("GET", u"/logos/nuevo.png"_s, FakeAnswer::raw(200, kPng, "image/png"));
        // Replaced only after the page has opened, so the first user has no logo and the new
        // address can come from nowhere but the reread.
        f.s.server.on("GET", u"/me"_s, FakeAnswer::json(administrador({{"logo_url", direccion.toStdString()}})));
        // Holding the answers before the click freezes the upload halfway, which lets the checks
        // below look at the page while the request is pending.
        f.s.server.holdAnswers(true);
        f.hijo<QToolButton>("logoButton")->click();
        QTRY_COMPARE(f.s.server.count("POST", u"/tenant/logo"_s), 1);
        // While it is sent the avatar does not take another tap.
        QVERIFY(!f.hijo<QToolButton>("logoButton")->isEnabled());
        QVERIFY(f.hijo<QWidget>("logoProgreso")->isVisibleTo(f.app.get()));
        // The waiting answer is let go and holding is then switched off, so the reread of the user
        // and the download of the picture are not held in turn.
        f.s.server.releaseAnswers();
        f.s.server.holdAnswers(false);
        QTRY_COMPARE(f.snack(), u"Logo actualizado"_s);
        QCOMPARE(f.archivos->abiertos.size(), 1);
        QCOMPARE(f.archivos->abiertos.front().nombreOExtension, u"png jpg jpeg webp"_s);
        const RecordedRequest pedido = f.s.server.requestsTo("POST", u"/tenant/logo"_s).front();
        QVERIFY(pedido.header("content-type").startsWith("multipart/form-data; boundary="));
        // Nine is the length of "boundary=", so the value starts right after it. It may come in
        // quotes, which are not part of the boundary and are cut off: from a quoted value of 5
        // characters, 3 remain.
        QByteArray limite = pedido.header("content-type").mid(pedido.header("content-type").indexOf("boundary=") + 9);
        if (limite.startsWith('"'))
            limite = limite.mid(1, limite.size() - 2);
        // In the body the boundary is written with two dashes in front, and the closing line adds
        // two more behind.
        limite.prepend("--");
        QCOMPARE(pedido.body.count(limite), 2); // one part, then the closing line
        QVERIFY(pedido.body.contains("Content-Disposition: form-data; name=\"logo\"; filename=\"mi logo.png\"\r\n"));
        QVERIFY(pedido.body.contains("Content-Type: image/png\r\n"));
        // The blank line ends the part's headers, so this checks that the file's bytes follow it
        // unaltered and that the closing line comes straight after them.
        QVERIFY(pedido.body.contains("\r\n\r\n" + kPng + "\r\n" + limite + "--"));
        QCOMPARE(f.relecturas(), relecturas + 1);
        QVERIFY(f.hijo<QToolButton>("logoButton")->isEnabled());
        // The picture is fetched by a request of its own after the user is read, so this check has
        // to wait even though the success message is already showing.
        QTRY_VERIFY(f.hijo<UserAvatar>("avatarComercio")->muestraImagen());
    }

    // Cancelling the dialog, or a file with nothing in it, sends nothing.
    void logoSinArchivo_data()
    {
        QTest::addColumn<bool>("vacio");
        QTest::newRow("cancelado") << false;
        QTest::newRow("archivo vacío") << true;
    }
    void logoSinArchivo()
    {
        QFETCH(bool, vacio);
        Perfil f;
        // In the other row the fake dialog's path is left unset, which is how it acts out a
        // cancelled choice.
        if (vacio) {
            const QString ruta = f.carpeta.filePath(u"vacio.png"_s);
            QFile archivo(ruta);
            // Opening for writing creates the file, and closing it at once leaves it with zero
            // bytes.
            QVERIFY(archivo.open(QIODevice::WriteOnly));
            archivo.close();
            f.archivos->archivo = ruta;
        }
        f.abrir();
        QTRY_COMPARE(f.mp(), u"mpDesconectado"_s);
        f.hijo<QToolButton>("logoButton")->click();
        // Waits until the dialog has been used, so the fixed pause after it covers the time in
        // which a wrong upload would leave.
        QTRY_COMPARE(f.archivos->abiertos.size(), 1);
        QTest::qWait(50);
        QCOMPARE(f.s.server.count("POST", u"/tenant/logo"_s), 0);
        QVERIFY(f.snack().isEmpty());
    }

    // The card by the status answer: a failed read is an error with a way to ask again.
    void estadoMercadoPago_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("cara");
        QTest::addColumn<QString>("error");
        QTest::newRow("conectada") << FakeAnswer::json(Json{{"connected", true}}) << u"mpConectado"_s << QString();
        QTest::newRow("no conectada") << FakeAnswer::json(Json{{"connected", false}}) << u"mpDesconectado"_s << QString();
        QTest::newRow("el servidor falla")
            << FakeAnswer::raw(503, {}, "text/plain") << u"mpError"_s
            << u"No pudimos consultar tu cuenta de Mercado Pago: Ocurrió un error. Intentá de nuevo."_s;
        // A "connected" that is not a boolean counts as a failed read, not as false. The error
        // column is empty because this row does not check the exact text.
        QTest::newRow("respuesta ilegible") << FakeAnswer::json(Json{{"connected", "sí"}}) << u"mpError"_s << QString();
    }
    void estadoMercadoPago()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, cara);
        QFETCH(QString, error);
        Perfil f;
        f.s.server.on("GET", kStatus, respuesta);
        f.abrir();
        QTRY_COMPARE(f.mp(), cara);
        // A failed status read is told inside the card and does not raise a passing message.
        QVERIFY(f.snack().isEmpty());
        if (cara != u"mpError"_s)
            return;
        if (!error.isEmpty())
            QCOMPARE(f.texto("mpErrorTexto"), error);
        // Not offered as "not linked": no connect button shows.
        QVERIFY(!f.visible("mpConectar"));
        // From here the server answers well, so the card can only leave the error face if the
        // button really asks again.
        f.s.server.on("GET", kStatus, FakeAnswer::json(Json{{"connected", true}}));
        f.hijo<QPushButton>("mpReintentar")->click();
        QTRY_COMPARE(f.mp(), u"mpConectado"_s);
    }

    // Linking opens only an https page and keeps the card until the app is in front again.
    void conectar_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<bool>("abre");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("https") << FakeAnswer::json(Json{{"authorization_url", "https://auth.example/autorizar?x=1"}}) << true
                               << u"Conectá tu cuenta en el navegador y volvé acá."_s;
        // The request itself succeeds here. It is the app that refuses the address for not being
        // https, so the browser must not open.
        QTest::newRow("http") << FakeAnswer::json(Json{{"authorization_url", "http://auth.example/autorizar"}}) << false
                              << u"No pudimos iniciar la conexión: El servidor mandó una dirección de conexión que no es segura."_s;
        QTest::newRow("rechazada") << FakeAnswer::json(422, {{"message", "Mercado Pago no responde."}}) << false
                                   << u"No pudimos iniciar la conexión: Mercado Pago no responde."_s;
    }
    void conectar()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(bool, abre);
        QFETCH(QString, mensaje);
        Perfil f;
        f.s.server.on("POST", kConnect, respuesta);
        f.abrir();
        QTRY_COMPARE(f.mp(), u"mpDesconectado"_s);
        f.hijo<PrimaryButton>("mpConectar")->click();
        QTRY_COMPARE(f.snack(), mensaje);
        QCOMPARE(f.navegador->opened.size(), abre ? 1 : 0);
        if (abre)
            QCOMPARE(f.navegador->opened.front(), QUrl(u"https://auth.example/autorizar?x=1"_s));
        // Starting the link does not change the card, whether the page opened or not: only a
        // status read can say that the account is connected.
        QCOMPARE(f.mp(), u"mpDesconectado"_s);
        QVERIFY(!f.hijo<PrimaryButton>("mpConectar")->busy());
        // Back from the browser: the link is read again.
        f.s.server.on("GET", kStatus, FakeAnswer::json(Json{{"connected", true}}));
        // The count is taken just before the app returns to the front, so the expected extra read
        // belongs to that return and not to the page's opening.
        const int estados = f.estados();
        f.volverAlFrente();
        QTRY_COMPARE(f.estados(), estados + 1);
        QTRY_COMPARE(f.mp(), u"mpConectado"_s);
    }

    // A successful disconnection changes the card and a failed one leaves it connected with the
    // server's message. A null mensaje means the message is not checked.
    void desconectar_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("cara");
        QTest::addColumn<QString>("mensaje");
        QTest::newRow("desconectada") << FakeAnswer::json(Json{{"ok", true}}) << u"mpDesconectado"_s << QString();
        QTest::newRow("falla") << FakeAnswer::json(500, {{"message", "Probá más tarde."}}) << u"mpConectado"_s
                               << u"No se pudo desconectar: Probá más tarde."_s;
    }
    void desconectar()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, cara);
        QFETCH(QString, mensaje);
        Perfil f;
        // This answer stays "connected" for the whole test, so in the successful row the
        // disconnected face must come from the disconnection's own reply. A reread of the status
        // would bring the connected face back.
        f.s.server.on("GET", kStatus, FakeAnswer::json(Json{{"connected", true}}));
        f.s.server.on("POST", kDisconnect, respuesta);
        f.abrir();
        QTRY_COMPARE(f.mp(), u"mpConectado"_s);
        f.hijo<QPushButton>("mpDesconectar")->click();
        // Waits for the request first: in the failing row the card already shows the expected face
        // before the click, and the next check alone would pass too early.
        QTRY_COMPARE(f.s.server.count("POST", kDisconnect), 1);
        QTRY_COMPARE(f.mp(), cara);
        if (!mensaje.isEmpty())
            QTRY_COMPARE(f.snack(), mensaje);
        // The button must be usable again in both outcomes, also when its face is no longer the
        // one shown.
        QTRY_VERIFY(f.hijo<QPushButton>("mpDesconectar")->isEnabled());
    }

    // With the keyboard alone, an administrator's page reads from top to bottom: Tab goes from his
    // own name through every card's controls to the printer's "Guardar", and Enter on it saves.
    void teclado()
    {
        Perfil f;
        f.abrir();
        // Tab moves the focus only in an active window, so the walk cannot start before this.
        QVERIFY(QTest::qWaitForWindowActive(f.app.get()));
        QTRY_COMPARE(f.mp(), u"mpDesconectado"_s);
        // Ten presses give eleven names, because the starting field counts as the first stop.
        const QStringList recorrido = recorridoDeTab(f.hijo<AppTextField>("perfilNombre")->lineEdit(), 10);
        // The order depends on the link's state: "mpConectar" is a stop because the account is not
        // linked, and the controls of the card's other faces are not in the walk.
        QCOMPARE(recorrido, (QStringList{u"perfilNombre"_s, u"perfilGuardar"_s, u"logoButton"_s, u"comercioNombre"_s,
                                         u"comercioGuardar"_s, u"mpConectar"_s, u"configurarArcaButton"_s, u"impresoraEquipo"_s,
                                         u"impresoraPuerto"_s, u"impresoraBaudRate"_s, u"impresoraGuardar"_s}));
        // The walk ended on the printer's button, so Enter acts on it without moving the focus
        // again.
        enterEnElFoco();
        QTRY_COMPARE(f.snack(), u"Configuración guardada"_s);
        QCOMPARE(f.s.server.count("PUT", u"/tenant"_s), 1);
    }

    // Checks both ends of the way: the section's entry builds a PerfilScreen, and that screen's
    // button leads to the invoice settings.
    void abreLaFacturaElectronica()
    {
        Perfil f;
        // The section opens this very screen.
        const AppSectionEntry entrada = appSectionEntry(AppSection::perfil, usuarioDe(f.s.controller()->state()));
        QVERIFY(entrada.visible);
        std::unique_ptr<QWidget> pantalla(entrada.builder(f.s.container));
        QVERIFY(qobject_cast<PerfilScreen*>(pantalla.get()));
        // The pointer owns the screen that the builder returned. Dropping it here leaves the one
        // pushed by abrir() as the only profile page using the container.
        pantalla.reset();
        // Json() is a JSON null, the answer for a shop with no invoice settings stored. Both
        // answers must be ready before the click opens the next screen.
        f.s.server.on("GET", u"/arca/configuracion"_s, FakeAnswer::json(Json()));
        f.s.server.on("GET", u"/arca/estado"_s, FakeAnswer::json(Json{{"activo", false}}));
        f.abrir();
        QTRY_COMPARE(f.mp(), u"mpDesconectado"_s);
        f.hijo<QPushButton>("configurarArcaButton")->click();
        QTRY_VERIFY(qobject_cast<ArcaScreen*>(f.arriba()));
    }

    // The real stand-in: the printer and the shop's name through PUT /tenant, and a logo uploaded,
    // served back as it was sent and named in the user.
    void devApi()
    {
        DevApiProceso api;
        const QString fallo = api.iniciar();
        // iniciar() returns an empty string when it worked and the reason when it did not, so a
        // machine that cannot start the process skips the test instead of failing it.
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto client = api.cliente();
        DevApiProceso::ingresar(*client);
        TenantRepository repo(std::make_shared<TenantApiService>(client));
        await(repo.actualizarImpresoraFiscal(u"hasar"_s, u"COM4"_s, 38400));
        // Two saves in a row, each with only its own keys. The reads after them show that the name
        // did not erase the printer, and that clearing the printer does not touch the name.
        await(repo.actualizarNombre(u"Almacén Nuevo"_s));
        Json yo = await(client->get(u"/me"_s)).data;
        QCOMPARE(json::str(yo["tenant"]["nombre_comercio"]), u"Almacén Nuevo"_s);
        QCOMPARE(json::str(yo["tenant"]["impresora_fiscal_marca"]), u"hasar"_s);
        QCOMPARE(yo["tenant"]["impresora_fiscal_baud_rate"].get<qint64>(), qint64(38400));
        // A missing value travels as null and clears the stored one, just as "Sin configurar" does
        // on the screen.
        await(repo.actualizarImpresoraFiscal(std::nullopt, std::nullopt, std::nullopt));
        yo = await(client->get(u"/me"_s)).data;
        QVERIFY(yo["tenant"]["impresora_fiscal_marca"].is_null());
        QCOMPARE(json::str(yo["tenant"]["nombre_comercio"]), u"Almacén Nuevo"_s);

        const QString url = await(repo.actualizarLogo(kPng, u"logo.png"_s));
        QVERIFY(url.startsWith(u"http://127.0.0.1:"_s));
        yo = await(client->get(u"/me"_s)).data;
        QCOMPARE(json::str(yo["tenant"]["logo_url"]), url);
        QNetworkAccessManager red;
        // A plain request without the session's client, so the picture has to be served to someone
        // who is not logged in. The reply is declared after its manager and is therefore destroyed
        // before it.
        std::unique_ptr<QNetworkReply> respuesta(red.get(QNetworkRequest(QUrl(url))));
        QTRY_VERIFY(respuesta->isFinished());
        QCOMPARE(respuesta->header(QNetworkRequest::ContentTypeHeader).toString(), u"image/png"_s);
        QCOMPARE(respuesta->readAll(), kPng);
        // Not a picture: refused with the field's message.
        const auto texto = settle(repo.actualizarLogo("hola", u"logo.png"_s));
        QCOMPARE(PerfilScreen::mensajeError(texto.error, u"logo"_s), u"El logo tiene que ser una imagen PNG, JPG o WebP."_s);
        // An employee may not change the shop.
        auto empleado = api.cliente();
        // A second client with its own login, which leaves the administrator's session as it was.
        DevApiProceso::ingresar(*empleado, "empleado@demo.ordavio", "demo-empleado");
        TenantRepository deEmpleado(std::make_shared<TenantApiService>(empleado));
        // The repository is called directly, without the screen and its role check, so the 403
        // proves that the server refuses on its own.
        QCOMPARE(settle(deEmpleado.actualizarNombre(u"X"_s)).failure<RequestError>()->statusCode(), std::optional<int>(403));
    }

    void capturas_data()
    {
        QTest::addColumn<QSize>("tamano");
        QTest::newRow("1280") << QSize(1280, 800);
        QTest::newRow("800") << QSize(800, 700);
    }
    void capturas()
    {
        QFETCH(QSize, tamano);
        // The width goes into each file name, as in "perfil_1280", so the two rows do not
        // overwrite each other's captures.
        const QString sufijo = u"_"_s + QString::number(tamano.width());
        Perfil f(administrador(), tamano);
        f.s.server.on("GET", kStatus, FakeAnswer::json(Json{{"connected", true}}));
        f.abrir();
        QTRY_COMPARE(f.mp(), u"mpConectado"_s);
        QVERIFY(guardarCaptura(f.app.get(), u"perfil"_s + sufijo));
        auto* scroll = f.hijo<QScrollArea>("perfilScroll");
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(guardarCaptura(f.app.get(), u"perfil_abajo"_s + sufijo));
        scroll->ensureWidgetVisible(f.hijo<QWidget>("tarjetaMercadoPago"));
        QVERIFY(guardarCaptura(f.app.get(), u"perfil_mp"_s + sufijo));
        // The answer changes after the first load, so the error face comes from the refresh
        // button's new read and shows a page that was working before.
        f.s.server.on("GET", kStatus, FakeAnswer::raw(503, {}, "text/plain"));
        f.hijo<QToolButton>("actualizarButton")->click();
        QTRY_COMPARE(f.mp(), u"mpError"_s);
        // The card is brought into view again because the error face may change its height and
        // move it.
        scroll->ensureWidgetVisible(f.hijo<QWidget>("tarjetaMercadoPago"));
        QVERIFY(guardarCaptura(f.app.get(), u"perfil_mp_error"_s + sufijo));
        // A second fixture with its own session, since the employee's page has to be built from
        // the start for that user.
        Perfil g(usuarioCon({u"cajero"_s}), tamano);
        g.abrir();
        QTRY_VERIFY(g.visible("tarjetaPerfil"));
        QVERIFY(guardarCaptura(g.app.get(), u"perfil_empleado"_s + sufijo));
    }
};

// Creates the main() that starts the application and runs the slots. The .moc file has to be
// included because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TstPerfil)
#include "tst_perfil.moc"
