// The electronic-invoicing settings screen over the fake API: the steps follow the stored set-up,
// the form's save body, the activation switch, the connection test, the certificate request saved
// to a file and the certificate upload.
#include "ui/ui_sesion.h"

#include "app/main_app.h"
#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/desplegable.h"
#include "screens/perfil/arca_screen.h"

#include "support/captura.h"
#include "support/desplegable_abierto.h"
#include "support/dialogo_de_archivos_de_prueba.h"
#include "support/teclado.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QClipboard>
#include <QToolButton>
#include <QStackedWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Builds a complete stored set-up: key and certificate in place, production mode, not yet active.
// The members in cambios replace those of the same name and leave the rest alone, so
// Json{{"activo", true}} changes only the activation. The default is an empty object rather than
// null because it is merged as an object.
Json configuracionJson(const Json& cambios = Json::object())
{
    Json c{{"cuit", "30712345679"},
           {"razon_social", "Almacén La Esquina SRL"},
           {"condicion_iva", "responsable_inscripto"},
           {"punto_venta", 3},
           {"concepto", 3},
           {"ambiente", "produccion"},
           {"activo", false},
           {"tiene_clave", true},
           {"tiene_certificado", true},
           {"inicio_actividades", "2019-03-01"},
           {"ingresos_brutos", "901-123456-7"},
           {"domicilio", "Av. Corrientes 1234"},
           {"certificado_vence", "2027-03-05T12:00:00-03:00"}};
    c.update(cambios);
    return c;
}

// One settings screen in its own window, with its own fake server and fake file dialog, so no
// state passes from one test row to the next. Answers that a test needs are registered on server
// before abrir(), because opening the screen already reads the set-up.
struct Pantalla : UiSesion {
    std::unique_ptr<MainApp> app;
    // The constructor hands this object to a shared_ptr, which owns it from then on. The raw
    // pointer stays only so that tests can set the path to return and read the recorded calls;
    // deleting it here would free it twice.
    DialogoDeArchivosDePrueba* dialogo = new DialogoDeArchivosDePrueba;
    // Turns null by itself when the screen is destroyed, which hijo() checks before searching.
    QPointer<ArcaScreen> screen;

    // The default Json() is null, and the server then answers null: a shop with nothing stored.
    // Tests that need a shop already set up pass configuracionJson().
    explicit Pantalla(const Json& configuracion = Json())
    {
        // The override has to be in place before abrir() creates the screen from the same
        // container.
        container.overrideWithValue(dialogoDeArchivosProvider, std::shared_ptr<DialogoDeArchivos>(dialogo));
        server.on("GET", u"/arca/configuracion"_s, FakeAnswer::json(configuracion));
        server.on("GET", u"/arca/estado"_s, FakeAnswer::json(Json{{"activo", false}}));
    }
    ~Pantalla()
    {
        // The window goes first, and then the objects that called deleteLater() are really
        // deleted. Both happen while the container and the server of the base class still exist,
        // since base members outlive this destructor body.
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Logs in, shows the screen and waits until its contents can be used. False means that the
    // login failed, the window was not exposed or the scroll area did not show within 5 seconds.
    // Call it inside QVERIFY: the tests use hijo() straight afterwards, mostly without a null
    // check.
    bool abrir(QSize tamano = {1280, 800})
    {
        AppTheme::light().apply(*qApp);
        // The session comes before the screen, which is created for a user with the shop
        // administrator role.
        if (!ingresarComo(usuario({u"admin_comercio"_s}, {})))
            return false;
        screen = new ArcaScreen(container);
        app = std::make_unique<MainApp>(container);
        app->resize(tamano);
        app->navigator()->push(screen);
        app->show();
        // An exposed window is not enough, as the contents may still be loading. The second wait
        // polls for the scroll area, testing that it exists before asking whether it is visible.
        return QTest::qWaitForWindowExposed(app.get()) &&
               QTest::qWaitFor([this] { return hijo<QWidget>(u"arcaScroll"_s) && hijo<QWidget>(u"arcaScroll"_s)->isVisible(); }, 5000);
    }
    // Looks at any depth below the screen and returns null when the screen is gone or nothing has
    // that name and type. Ask again after an action instead of keeping the pointer, because steps
    // are rebuilt and an old pointer may refer to a replaced control.
    template <class W = QPushButton>
    W* hijo(const QString& nombre) const
    {
        // The newest one: replaced contents linger until their deferred deletion.
        const auto todos = screen ? screen->findChildren<W*>(nombre) : QList<W*>();
        return todos.isEmpty() ? nullptr : todos.last();
    }
    PasoArca* paso(int n) const { return hijo<PasoArca>(u"arcaPaso%1"_s.arg(n)); }
    AppTextField* campo(const QString& nombre) const { return hijo<AppTextField>(nombre); }
    // Replaces the text of a field through key events, as a user would, so the handlers of the
    // inner line edit run. An empty texto just leaves the field cleared.
    void escribir(const QString& nombre, const QString& texto)
    {
        QLineEdit* e = campo(nombre)->lineEdit();
        e->clear();
        QTest::keyClicks(e, texto);
    }
    // A hidden bar counts as no message, so text left over from an earlier notice cannot satisfy a
    // comparison.
    QString snack() const { return app->snackBar()->isVisible() ? app->snackBar()->text() : QString(); }
    // Finds a dialog by object name, first among the visible top-level windows and then among the
    // descendants of the main window. The second search ignores visibility, so a null result also
    // means that the window no longer holds a dialog of that name.
    template <class D>
    D* dialogoAbierto(const QString& nombre) const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<D*>(w); d && d->objectName() == nombre && d->isVisible())
                return d;
        return app->findChild<D*>(nombre);
    }
};
} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Every test builds its own Pantalla, so they can run alone or in any order.
class TstArcaScreen : public QObject {
    Q_OBJECT

private slots:
    // With nothing stored, only step 1 is open. The buttons of the later steps do not exist at
    // all, which is why they are checked for null and not for being disabled. The form starts from
    // its defaults: test mode, Monotributo and Productos.
    void sinConfiguracion()
    {
        Pantalla p;
        QVERIFY(p.abrir());
        QVERIFY(p.paso(1)->habilitado() && !p.paso(1)->hecho());
        QVERIFY(!p.paso(2)->habilitado() && !p.paso(3)->habilitado());
        QVERIFY(!p.hijo(u"arcaGenerarPedido"_s) && !p.hijo(u"arcaProbar"_s));
        QVERIFY(p.hijo(u"arcaAmbientePrueba"_s)->isChecked());
        QCOMPARE(p.hijo<Desplegable>(u"arcaCondicionIva"_s)->currentText(), u"Monotributo"_s);
        QCOMPARE(p.hijo<Desplegable>(u"arcaConcepto"_s)->currentText(), u"Productos"_s);
        QCOMPARE(p.hijo<QLabel>(u"arcaAmbienteAyuda"_s)->text(),
                 u"Modo prueba (homologación de ARCA): las facturas no tienen validez fiscal. Ideal para probar antes."_s);
        QVERIFY(guardarCaptura(p.app.get(), u"arca_sin_configurar_1280"_s));
    }

    // The form's drop-down lists open with every entry in view and readable.
    void listasEnteras_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::newRow("condición frente al IVA") << u"arcaCondicionIva"_s;
        QTest::newRow("qué vendés") << u"arcaConcepto"_s;
    }
    void listasEnteras()
    {
        QFETCH(QString, nombre);
        Pantalla p;
        // The smaller window leaves less room for the open list, which makes the check that all
        // entries are in view stricter.
        QVERIFY(p.abrir({800, 700}));
        const DesplegableAbierto lista = abrirDesplegable(p.hijo<Desplegable>(nombre), u"arca_lista_"_s + nombre);
        QVERIFY(lista.todasALaVista);
        // 4.5 to 1 is the WCAG AA minimum contrast for normal text. The measured value is printed
        // on failure, since a bare false would not tell how far off it was.
        QVERIFY2(lista.contrasteMinimo >= 4.5, qPrintable(QString::number(lista.contrasteMinimo)));
    }

    // Checks how stored values are turned into what the user reads, and which steps they mark as
    // done.
    void cargaLaConfiguracion()
    {
        Pantalla p(configuracionJson());
        QVERIFY(p.abrir());
        QCOMPARE(p.campo(u"arcaCuit"_s)->text(), u"30712345679"_s);
        QCOMPARE(p.campo(u"arcaPuntoVenta"_s)->text(), u"3"_s);
        // The stored ISO date 2019-03-01 is shown day first and padded with zeros. The
        // certificate's expiry further down is shown without padding: 2027-03-05 becomes 5/3/2027.
        QCOMPARE(p.campo(u"arcaInicioActividades"_s)->text(), u"01/03/2019"_s);
        QCOMPARE(p.hijo<Desplegable>(u"arcaCondicionIva"_s)->currentText(), u"Responsable inscripto"_s);
        QCOMPARE(p.hijo<Desplegable>(u"arcaConcepto"_s)->currentText(), u"Productos y servicios"_s);
        QVERIFY(p.hijo(u"arcaAmbienteProduccion"_s)->isChecked());
        // Key and certificate are stored, so step 2 is done and step 3 is open. Step 3 itself is
        // not done because "activo" is false.
        QVERIFY(p.paso(1)->hecho() && p.paso(2)->hecho() && !p.paso(3)->hecho());
        QVERIFY(p.paso(3)->habilitado());
        QCOMPARE(p.hijo<QLabel>(u"arcaCertificadoCargado"_s)->text(), u"Certificado cargado, vence el 5/3/2027."_s);
        QCOMPARE(p.hijo<QToolButton>(u"arcaInstruccionesTitulo"_s)->text(), u"Cómo sacar el certificado de producción"_s);
        // The wording depends on a key being there already; without one the button reads "Generar
        // pedido de certificado", as pedidoDeCertificado() checks.
        QCOMPARE(p.hijo(u"arcaGenerarPedido"_s)->text(), u"Generar otro pedido"_s);
        QCOMPARE(p.hijo<QLabel>(u"arcaActivoSubtitulo"_s)->text(), u"Activala cuando la prueba de conexión dé bien."_s);
    }

    void cuerpoDelGuardado_data()
    {
        QTest::addColumn<QString>("cuit");
        QTest::addColumn<QString>("puntoVenta");
        QTest::addColumn<QString>("domicilio");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<Json>("esperado"); // the members that depend on the row
        // Covers the clean-up of typed text: the CUIT loses its hyphens, " 7 " becomes the number
        // 7, the address loses its outer spaces, and 5/3/2020 is read day first as 5 March, giving
        // 2020-03-05.
        QTest::newRow("completo") << u"20-12345678-9"_s << u" 7 "_s << u"  Calle 1  "_s << u"5/3/2020"_s
                                  << Json{{"cuit", "20123456789"}, {"punto_venta", 7}, {"domicilio", "Calle 1"}, {"inicio_actividades", "2020-03-05"}};
        // Empty fields do not all go out alike: the CUIT stays an empty string, the point of sale
        // becomes 0, and the address and the date become null. An address made only of spaces
        // counts as empty.
        QTest::newRow("vacíos") << u""_s << u""_s << u"   "_s << u""_s
                                << Json{{"cuit", ""}, {"punto_venta", 0}, {"domicilio", nullptr}, {"inicio_actividades", nullptr}};
        QTest::newRow("fecha con ceros") << u"20123456789"_s << u"12"_s << u"x"_s << u"05/03/2020"_s
                                         << Json{{"cuit", "20123456789"}, {"punto_venta", 12}, {"domicilio", "x"}, {"inicio_actividades", "2020-03-05"}};
    }
    // Fills in the form, saves it and compares the whole body with the expected one. The members
    // that vary come from the row; the others are fixed below.
    void cuerpoDelGuardado()
    {
        QFETCH(QString, cuit);
        QFETCH(QString, puntoVenta);
        QFETCH(QString, domicilio);
        QFETCH(QString, inicio);
        QFETCH(Json, esperado);
        Pantalla p;
        p.server.on("PUT", u"/arca/configuracion"_s, FakeAnswer::json(configuracionJson(Json{{"tiene_certificado", false}})));
        QVERIFY(p.abrir());
        p.escribir(u"arcaCuit"_s, cuit);
        p.escribir(u"arcaPuntoVenta"_s, puntoVenta);
        p.escribir(u"arcaRazonSocial"_s, u"  Kiosco Sol  "_s);
        p.escribir(u"arcaDomicilio"_s, domicilio);
        p.escribir(u"arcaInicioActividades"_s, inicio);
        QTest::mouseClick(p.hijo(u"arcaAmbienteProduccion"_s), Qt::LeftButton);
        p.hijo<Desplegable>(u"arcaCondicionIva"_s)->setCurrentIndex(1);
        // Setting the index from code is not a user's choice in a Qt combo box and does not emit
        // activated, so the signal is emitted by hand for the screen to react as it would to a
        // click.
        emit p.hijo<Desplegable>(u"arcaCondicionIva"_s)->activated(1);
        QTest::mouseClick(p.hijo(u"arcaGuardar"_s), Qt::LeftButton);
        QTRY_COMPARE(p.server.count("PUT", u"/arca/configuracion"_s), 1);
        const Json body = p.server.requestsTo("PUT", u"/arca/configuracion"_s).first().json();
        // The gross income field was never touched and goes as null, and the concept keeps its
        // default, 1. There is no "activo" member: saving the form leaves the activation to the
        // switch.
        const Json completo{{"cuit", esperado["cuit"]},
                            {"razon_social", "Kiosco Sol"},
                            {"condicion_iva", "responsable_inscripto"},
                            {"punto_venta", esperado["punto_venta"]},
                            {"concepto", 1},
                            {"ambiente", "produccion"},
                            {"domicilio", esperado["domicilio"]},
                            {"ingresos_brutos", nullptr},
                            {"inicio_actividades", esperado["inicio_actividades"]}};
        // Comparing the full text also catches an extra or missing member and a wrong type, such
        // as "7" sent in place of 7.
        QCOMPARE(body.dump(), completo.dump());
        QTRY_COMPARE(p.snack(), u"Datos guardados"_s);
        // The stored set-up is read again: step 1 is done and step 2 opens.
        QTRY_VERIFY(p.server.count("GET", u"/arca/configuracion"_s) >= 2);
    }

    void fechaIlegibleNoSeManda_data()
    {
        QTest::addColumn<QString>("inicio");
        // Well formed, but the day does not exist; it must not roll over into March.
        QTest::newRow("31 de febrero") << u"31/02/2020"_s;
        // The day comes first, so 13 falls in the month's place.
        QTest::newRow("mes 13") << u"1/13/2020"_s;
        // The format the server uses is not accepted as typed input.
        QTest::newRow("año-mes-día") << u"2020-03-05"_s;
        QTest::newRow("texto") << u"marzo"_s;
    }
    // An unreadable date is not sent as "no date", which would erase the stored one.
    void fechaIlegibleNoSeManda()
    {
        QFETCH(QString, inicio);
        Pantalla p(configuracionJson());
        p.server.on("PUT", u"/arca/configuracion"_s, FakeAnswer::json(configuracionJson()));
        QVERIFY(p.abrir());
        p.escribir(u"arcaInicioActividades"_s, inicio);
        QTest::mouseClick(p.hijo(u"arcaGuardar"_s), Qt::LeftButton);
        // Compared without waiting: the error has to be there as soon as the click returns, before
        // any request could go out.
        QCOMPARE(p.campo(u"arcaInicioActividades"_s)->errorText(), u"Escribí una fecha válida como dd/mm/aaaa."_s);
        QCOMPARE(p.server.count("PUT", u"/arca/configuracion"_s), 0);
        // Corrected, it goes.
        p.escribir(u"arcaInicioActividades"_s, u"1/3/2019"_s);
        // Typing a new date clears the error by itself, before the next save.
        QVERIFY(p.campo(u"arcaInicioActividades"_s)->errorText().isEmpty());
        QTest::mouseClick(p.hijo(u"arcaGuardar"_s), Qt::LeftButton);
        QTRY_COMPARE(p.server.count("PUT", u"/arca/configuracion"_s), 1);
        QCOMPARE(p.server.requestsTo("PUT", u"/arca/configuracion"_s).first().json()["inicio_actividades"].dump(), Json("2019-03-01").dump());
    }

    // A refused save shows the server's own message and leaves the screen ready for another try.
    void rechazoDelServidor()
    {
        Pantalla p;
        p.server.on("PUT", u"/arca/configuracion"_s,
                    FakeAnswer::json(422, Json{{"message", "El CUIT tiene que tener 11 dígitos."}, {"errors", {{"cuit", {"x"}}}}}));
        QVERIFY(p.abrir());
        QTest::mouseClick(p.hijo(u"arcaGuardar"_s), Qt::LeftButton);
        // Waiting for the message first ensures that the answer has been handled, so the checks
        // below see the final state.
        QTRY_COMPARE(p.snack(), u"El CUIT tiene que tener 11 dígitos."_s);
        QVERIFY(p.hijo(u"arcaGuardar"_s)->isEnabled());
        // The one read is the one made on opening. A refused save stored nothing, so nothing is
        // read again and step 2 stays closed.
        QCOMPARE(p.server.count("GET", u"/arca/configuracion"_s), 1);
        QVERIFY(!p.paso(2)->habilitado());
    }

    // The switch sends the stored data with the new activation, never the form's unsaved edits.
    void interruptorSoloActiva()
    {
        Pantalla p(configuracionJson());
        // The first read is the one on opening, with the switch off; the second follows the PUT
        // and brings the new state. With one fixed answer the switch would go back to off after
        // the reload.
        p.server.onSequence("GET", u"/arca/configuracion"_s,
                            {FakeAnswer::json(configuracionJson()), FakeAnswer::json(configuracionJson(Json{{"activo", true}}))});
        p.server.on("PUT", u"/arca/configuracion"_s, FakeAnswer::json(configuracionJson(Json{{"activo", true}})));
        QVERIFY(p.abrir());
        p.escribir(u"arcaRazonSocial"_s, u"Otro nombre sin guardar"_s);
        // This date would stop a save of the form. The request must go out all the same, with the
        // stored 2019-03-01, which shows that the switch does not go through the form.
        p.escribir(u"arcaInicioActividades"_s, u"31/02/2020"_s);
        auto* interruptor = p.hijo<QCheckBox>(u"arcaActivo"_s);
        QVERIFY(!interruptor->isChecked());
        QTest::mouseClick(interruptor, Qt::LeftButton);
        QTRY_COMPARE(p.server.count("PUT", u"/arca/configuracion"_s), 1);
        const Json body = p.server.requestsTo("PUT", u"/arca/configuracion"_s).first().json();
        QCOMPARE(body["razon_social"].dump(), Json("Almacén La Esquina SRL").dump());
        QCOMPARE(body["inicio_actividades"].dump(), Json("2019-03-01").dump());
        QCOMPARE(body["activo"].dump(), Json(true).dump());
        QTRY_COMPARE(p.snack(), u"Factura electrónica activada"_s);
        // Looked up again instead of using interruptor, because the step is rebuilt after the
        // change.
        QTRY_VERIFY(p.hijo<QCheckBox>(u"arcaActivo"_s)->isChecked());
        QVERIFY(p.paso(3)->hecho());
        QCOMPARE(p.hijo<QLabel>(u"arcaActivoSubtitulo"_s)->text(), u"Al cobrar aparece la opción de hacer factura."_s);
        // The user's edits are still in the form.
        QCOMPARE(p.campo(u"arcaRazonSocial"_s)->text(), u"Otro nombre sin guardar"_s);
    }

    // Each row gives an answer, the text shown in the step and its tone. A refusal with status 422
    // counts as a result of the test and is shown in red with the server's message.
    void probar_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<QString>("tono");
        // The nested pairs form an object keyed by invoice letter, and each entry becomes "factura
        // A 12" in the sentence, joined with commas.
        QTest::newRow("bien") << FakeAnswer::json(Json{{"message", "Conexión correcta."}, {"ultimos", {{"A", 12}, {"B", 40}}}})
                              << u"Conexión correcta. Último número autorizado: factura A 12, factura B 40."_s << "verde";
        QTest::newRow("bien sin números") << FakeAnswer::json(Json{{"message", "Conexión correcta."}, {"ultimos", Json::object()}})
                                          << u"Conexión correcta. Último número autorizado: ."_s << "verde";
        QTest::newRow("rechazo con mensaje") << FakeAnswer::json(422, Json{{"message", "Certificado vencido."}}) << u"Certificado vencido."_s
                                             << "rojo";
    }
    void probar()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, mensaje);
        QFETCH(QString, tono);
        Pantalla p(configuracionJson());
        p.server.on("POST", u"/arca/probar"_s, respuesta);
        QVERIFY(p.abrir());
        QTest::mouseClick(p.hijo(u"arcaProbar"_s), Qt::LeftButton);
        QTRY_VERIFY(p.hijo<QLabel>(u"arcaMensajePrueba"_s));
        QCOMPARE(p.hijo<QLabel>(u"arcaMensajePrueba"_s)->text(), mensaje);
        QCOMPARE(p.hijo<QLabel>(u"arcaMensajePrueba"_s)->property("tono").toString(), tono);
        // The outcome stays in the step itself, and no passing notice repeats it.
        QVERIFY(p.snack().isEmpty());
    }

    // A status 500 without a message says nothing about the connection, so it goes to the general
    // error notice and no result label is created.
    void probarSinRespuestaEsUnError()
    {
        Pantalla p(configuracionJson());
        p.server.on("POST", u"/arca/probar"_s, FakeAnswer::json(500, Json{{"error", "x"}}));
        QVERIFY(p.abrir());
        QTest::mouseClick(p.hijo(u"arcaProbar"_s), Qt::LeftButton);
        QTRY_COMPARE(p.snack(), u"Ocurrió un error. Intentá de nuevo."_s);
        QVERIFY(!p.hijo<QLabel>(u"arcaMensajePrueba"_s));
    }

    // The request is saved as the UTF-8 bytes of its text, under a safe version of the server's name.
    void pedidoDeCertificado()
    {
        // The text holds two characters outside ASCII so that the saved file tells UTF-8 from
        // other encodings: in Latin-1 the bytes would differ.
        const QString csr = u"-----BEGIN CERTIFICATE REQUEST-----\nMIIC·ñ\n-----END CERTIFICATE REQUEST-----\n"_s;
        Pantalla p(configuracionJson(Json{{"tiene_clave", false}, {"tiene_certificado", false}, {"ambiente", "homologacion"}}));
        // The second read has the key stored, as after a successful request. That change is what
        // renames the button and enables the upload at the end.
        p.server.onSequence("GET", u"/arca/configuracion"_s,
                            {FakeAnswer::json(configuracionJson(Json{{"tiene_clave", false}, {"tiene_certificado", false}, {"ambiente", "homologacion"}})),
                             FakeAnswer::json(configuracionJson(Json{{"tiene_clave", true}, {"tiene_certificado", false}, {"ambiente", "homologacion"}}))});
        p.server.on("POST", u"/arca/pedido-certificado"_s,
                    FakeAnswer::json(Json{{"archivo", "../../pedido\n.csr"}, {"csr", csr.toStdString()}}));
        QTemporaryDir carpeta;
        const QString ruta = carpeta.filePath(u"pedido.csr"_s);
        // The path the fake dialog gives back as the user's choice, whatever name the screen
        // proposes.
        p.dialogo->destino = ruta;
        QVERIFY(p.abrir());
        QCOMPARE(p.hijo<QToolButton>(u"arcaInstruccionesTitulo"_s)->text(), u"Cómo sacar el certificado de prueba"_s);
        QCOMPARE(p.hijo(u"arcaGenerarPedido"_s)->text(), u"Generar pedido de certificado"_s);
        // A certificate can only be uploaded once there is a key for it to match.
        QVERIFY(!p.hijo(u"arcaCargarCertificado"_s)->isEnabled());
        QTest::mouseClick(p.hijo(u"arcaGenerarPedido"_s), Qt::LeftButton);
        PedidoCertificadoDialog* dialogo = nullptr;
        // The assignment inside the macro is repeated on each try, so dialogo holds the dialog as
        // soon as it appears.
        QTRY_VERIFY((dialogo = p.dialogoAbierto<PedidoCertificadoDialog>(u"pedidoCertificadoDialog"_s)));
        QCOMPARE(dialogo->findChild<QPlainTextEdit*>(u"pedidoTexto"_s)->toPlainText(), csr);
        const QFont letra = dialogo->findChild<QPlainTextEdit*>(u"pedidoTexto"_s)->font();
        QCOMPARE(letra.pixelSize(), 11);
        QCOMPARE(letra.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        QVERIFY(guardarCaptura(dialogo, u"arca_pedido_dialogo"_s));
        QTest::mouseClick(dialogo->findChild<QPushButton*>(u"pedidoGuardar"_s), Qt::LeftButton);
        QCOMPARE(p.dialogo->guardados.size(), 1);
        QCOMPARE(p.dialogo->guardados.first().titulo, u"Guardar pedido de certificado"_s);
        // The server proposed "../../pedido\n.csr". The slashes come out as hyphens, and the
        // leading dots and the line break are gone, so the name cannot point to another folder.
        QCOMPARE(p.dialogo->guardados.first().nombreOExtension, u"-..-pedido.csr"_s);
        QFile archivo(ruta);
        // Opened without text mode, so that the bytes are compared exactly as written, with no
        // line-end conversion.
        QVERIFY(archivo.open(QIODevice::ReadOnly));
        QCOMPARE(archivo.readAll(), csr.toUtf8());
        QTest::mouseClick(dialogo->findChild<QPushButton*>(u"pedidoCopiar"_s), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), csr);
        QTest::mouseClick(dialogo->findChild<QPushButton*>(u"pedidoListo"_s), Qt::LeftButton);
        // Read again: "tiene_clave" now, so the certificate can be uploaded.
        QTRY_COMPARE(p.hijo(u"arcaGenerarPedido"_s)->text(), u"Generar otro pedido"_s);
        QVERIFY(p.hijo(u"arcaCargarCertificado"_s)->isEnabled());
    }

    // A shop that has a certificate is asked first; going back sends nothing.
    void pedidoConCertificadoPreguntaAntes()
    {
        // The default set-up already has a certificate, which is what triggers the question.
        Pantalla p(configuracionJson());
        p.server.on("POST", u"/arca/pedido-certificado"_s, FakeAnswer::json(Json{{"archivo", "p.csr"}, {"csr", "x"}}));
        QVERIFY(p.abrir());
        QTest::mouseClick(p.hijo(u"arcaGenerarPedido"_s), Qt::LeftButton);
        QDialog* pregunta = nullptr;
        QTRY_VERIFY((pregunta = p.dialogoAbierto<QDialog>(u"arcaConfirmarPedido"_s)));
        QTest::mouseClick(pregunta->findChild<QPushButton*>(u"arcaConfirmarVolver"_s), Qt::LeftButton);
        // The button being enabled again marks the end of the cancelled attempt. Checking the
        // count only after that keeps the zero from being read too early.
        QTRY_VERIFY(p.hijo(u"arcaGenerarPedido"_s)->isEnabled());
        QCOMPARE(p.server.count("POST", u"/arca/pedido-certificado"_s), 0);
        // The same screen tries again and confirms, which shows that going back did not leave the
        // action blocked. The final count of 1 belongs to this second attempt.
        QTest::mouseClick(p.hijo(u"arcaGenerarPedido"_s), Qt::LeftButton);
        QTRY_VERIFY((pregunta = p.dialogoAbierto<QDialog>(u"arcaConfirmarPedido"_s)));
        QTest::mouseClick(pregunta->findChild<QPushButton*>(u"arcaConfirmarGenerar"_s), Qt::LeftButton);
        QTRY_COMPARE(p.server.count("POST", u"/arca/pedido-certificado"_s), 1);
    }

    void subirCertificado_data()
    {
        QTest::addColumn<QString>("pegado");   // typed into the field ("" leaves it as the file made it)
        QTest::addColumn<QByteArray>("archivo"); // bytes of the chosen file ("" chooses none)
        QTest::addColumn<QString>("enviado");  // what goes up, or "" for nothing
        // Pasted text goes up exactly as it is, including the line breaks at both ends.
        QTest::newRow("pegado") << u"\n-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n"_s << QByteArray()
                                << u"\n-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n"_s;
        // White space alone counts as empty, and nothing is sent.
        QTest::newRow("solo blancos") << u"   \n  "_s << QByteArray() << QString();
        // The byte 0xFF is never valid in UTF-8. It is decoded as the replacement character U+FFFD
        // and the rest of the text is kept, so the file is neither rejected nor cut short.
        QTest::newRow("de un archivo con un byte inválido")
            << QString() << QByteArray("-----BEGIN CERTIFICATE-----\nMI\xff\n-----END CERTIFICATE-----")
            << u"-----BEGIN CERTIFICATE-----\nMI\uFFFD\n-----END CERTIFICATE-----"_s;
    }
    // Runs both ways of filling in the dialog, by file or by text, through the same upload button
    // and the same check of the body.
    void subirCertificado()
    {
        QFETCH(QString, pegado);
        QFETCH(QByteArray, archivo);
        QFETCH(QString, enviado);
        Pantalla p(configuracionJson(Json{{"tiene_certificado", false}}));
        p.server.on("POST", u"/arca/certificado"_s, FakeAnswer::json(configuracionJson()));
        QTemporaryDir carpeta;
        if (!archivo.isEmpty()) {
            // The file object lives only in this block, so it is closed and its contents are
            // flushed to disk before the screen reads them.
            QFile f(carpeta.filePath(u"cert.crt"_s));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(archivo);
            p.dialogo->archivo = f.fileName();
        }
        QVERIFY(p.abrir());
        QTest::mouseClick(p.hijo(u"arcaCargarCertificado"_s), Qt::LeftButton);
        CertificadoDialog* dialogo = nullptr;
        QTRY_VERIFY((dialogo = p.dialogoAbierto<CertificadoDialog>(u"certificadoDialog"_s)));
        if (!archivo.isEmpty()) {
            QTest::mouseClick(dialogo->findChild<QPushButton*>(u"certificadoElegir"_s), Qt::LeftButton);
            QCOMPARE(p.dialogo->abiertos.size(), 1);
        } else {
            dialogo->findChild<QPlainTextEdit*>(u"certificadoTexto"_s)->setPlainText(pegado);
        }
        QVERIFY(guardarCaptura(dialogo, u"arca_certificado_dialogo"_s));
        QTest::mouseClick(dialogo->findChild<QPushButton*>(u"certificadoCargar"_s), Qt::LeftButton);
        if (enviado.isEmpty()) {
            // With nothing to send there is no request to wait for, so the enabled button serves
            // as the sign that the dialog is finished.
            QTRY_VERIFY(p.hijo(u"arcaCargarCertificado"_s)->isEnabled());
            QCOMPARE(p.server.count("POST", u"/arca/certificado"_s), 0);
            return;
        }
        QTRY_COMPARE(p.server.count("POST", u"/arca/certificado"_s), 1);
        const Json esperado{{"certificado", enviado.toStdString()}};
        QCOMPARE(p.server.requestsTo("POST", u"/arca/certificado"_s).first().json().dump(), esperado.dump());
        QTRY_COMPARE(p.snack(), u"Certificado cargado"_s);
    }

    // Step 1 by keyboard alone: Tab walks the fields in reading order to "Guardar datos", Enter saves.
    void formularioConElTeclado()
    {
        Pantalla p;
        p.server.on("PUT", u"/arca/configuracion"_s, FakeAnswer::json(configuracionJson()));
        QVERIFY(p.abrir());
        // Keyboard focus only works in the active window; an exposed one may not be active yet.
        QVERIFY(QTest::qWaitForWindowActive(p.app.get()));
        // Eight Tab presses give nine names, since the starting field is included. The last one is
        // the save button, which therefore has the focus for the Enter below.
        QCOMPARE(recorridoDeTab(p.campo(u"arcaCuit"_s)->lineEdit(), 8),
                 (QStringList{u"arcaCuit"_s, u"arcaCondicionIva"_s, u"arcaPuntoVenta"_s, u"arcaConcepto"_s, u"arcaRazonSocial"_s,
                              u"arcaDomicilio"_s, u"arcaIngresosBrutos"_s, u"arcaInicioActividades"_s, u"arcaGuardar"_s}));
        enterEnElFoco();
        QTRY_COMPARE(p.server.count("PUT", u"/arca/configuracion"_s), 1);
        QTRY_COMPARE(p.snack(), u"Datos guardados"_s);
    }

    // Steps 2 and 3 are built again after each action; the keyboard stays on the control it used.
    void elFocoSigueTrasLaAccion_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("tecla");
        QTest::newRow("probar con Enter") << u"arcaProbar"_s << int(Qt::Key_Return);
        QTest::newRow("activar con Espacio") << u"arcaActivo"_s << int(Qt::Key_Space);
    }
    void elFocoSigueTrasLaAccion()
    {
        QFETCH(QString, control);
        QFETCH(int, tecla);
        Pantalla p(configuracionJson());
        // The second answer serves the row that uses the switch: after its PUT, the reload has to
        // find the activation stored.
        p.server.onSequence("GET", u"/arca/configuracion"_s,
                            {FakeAnswer::json(configuracionJson()), FakeAnswer::json(configuracionJson(Json{{"activo", true}}))});
        p.server.on("PUT", u"/arca/configuracion"_s, FakeAnswer::json(configuracionJson(Json{{"activo", true}})));
        p.server.on("POST", u"/arca/probar"_s,
                    FakeAnswer::json(Json{{"message", "Conexión correcta."}, {"ultimos", Json{{"11", 7}}}}));
        QVERIFY(p.abrir());
        QVERIFY(QTest::qWaitForWindowActive(p.app.get()));
        // Kept to compare addresses with the control built later. After the key press it must not
        // be dereferenced, since the old control may already be deleted.
        QWidget* antes = p.hijo<QWidget>(control);
        antes->setFocus(Qt::TabFocusReason);
        QTest::keyClick(antes, Qt::Key(tecla));
        // The step shows the outcome with a control built anew...
        QTRY_VERIFY(p.hijo<QLabel>(u"arcaMensajePrueba"_s) || p.paso(3)->hecho());
        // Waits for the replacement, because until then a focus check could pass on the old
        // control.
        QTRY_VERIFY(p.hijo<QWidget>(control) != antes);
        // ...and that control has the keys.
        QTRY_COMPARE(QApplication::focusWidget(), p.hijo<QWidget>(control));
    }

    // The certificate dialog by keyboard alone: it opens on the text field, which does not swallow
    // Tab; Enter on "Cargar" uploads; Escape closes it without sending anything.
    void certificadoConElTeclado()
    {
        Pantalla p(configuracionJson(Json{{"tiene_certificado", false}}));
        p.server.on("POST", u"/arca/certificado"_s, FakeAnswer::json(configuracionJson()));
        QVERIFY(p.abrir());
        // The first round closes the dialog with Escape and the second uploads, both on the same
        // screen. The single request counted after the loop thus also proves that the first round
        // sent nothing.
        for (const bool carga : {false, true}) {
            // The dialog of the previous round took the activation, so the main window asks for it
            // back before the button can take the focus.
            p.app->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(p.app.get()));
            p.hijo(u"arcaCargarCertificado"_s)->setFocus(Qt::TabFocusReason);
            enterEnElFoco();
            CertificadoDialog* dialogo = nullptr;
            QTRY_VERIFY((dialogo = p.dialogoAbierto<CertificadoDialog>(u"certificadoDialog"_s)));
            auto* texto = dialogo->findChild<QPlainTextEdit*>(u"certificadoTexto"_s);
            // Waits for the dialog to place the focus by itself; the test never sets it, so the
            // opening focus is really checked.
            QTRY_COMPARE(QApplication::focusWidget(), texto);
            if (!carga) {
                QTest::keyClick(texto, Qt::Key_Escape);
                QTRY_VERIFY(!p.dialogoAbierto<CertificadoDialog>(u"certificadoDialog"_s));
                continue;
            }
            QTest::keyClicks(texto, u"-----BEGIN CERTIFICATE-----"_s);
            // Two Tab presses from the text field end on the upload button. If the field took Tab
            // as a character, the focus would not move and the text sent would change.
            QCOMPARE(recorridoDeTab(texto, 2),
                     (QStringList{u"certificadoTexto"_s, u"certificadoCancelar"_s, u"certificadoCargar"_s}));
            enterEnElFoco();
        }
        QTRY_COMPARE(p.server.count("POST", u"/arca/certificado"_s), 1);
        const Json esperado{{"certificado", "-----BEGIN CERTIFICATE-----"}};
        QCOMPARE(p.server.requestsTo("POST", u"/arca/certificado"_s).first().json().dump(), esperado.dump());
    }

    void capturas_data()
    {
        QTest::addColumn<QSize>("tamano");
        QTest::newRow("1280") << QSize(1280, 800);
        QTest::newRow("800") << QSize(800, 700);
    }
    // Saves pictures of a fully set up, active shop in test mode, at a wide and a narrow size. The
    // width is part of the file name, so the rows do not overwrite each other.
    void capturas()
    {
        QFETCH(QSize, tamano);
        Pantalla p(configuracionJson(Json{{"activo", true}, {"ambiente", "homologacion"}}));
        p.server.on("POST", u"/arca/probar"_s, FakeAnswer::json(Json{{"message", "Conexión correcta."}, {"ultimos", {{"A", 12}, {"B", 40}}}}));
        QVERIFY(p.abrir(tamano));
        QVERIFY(guardarCaptura(p.app.get(), u"arca_configurada_%1"_s.arg(tamano.width())));
        QTest::mouseClick(p.hijo(u"arcaProbar"_s), Qt::LeftButton);
        // The result label makes the step taller, so the scroll position is set only once it is
        // there.
        QTRY_VERIFY(p.hijo<QLabel>(u"arcaMensajePrueba"_s));
        auto* scroll = p.hijo<QScrollArea>(u"arcaScroll"_s);
        // Brings the activation switch, which lies near the bottom, into view before the second
        // picture.
        scroll->ensureWidgetVisible(p.hijo<QCheckBox>(u"arcaActivo"_s));
        QVERIFY(guardarCaptura(p.app.get(), u"arca_configurada_abajo_%1"_s.arg(tamano.width())));
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TstArcaScreen)
#include "tst_arca_screen.moc"
