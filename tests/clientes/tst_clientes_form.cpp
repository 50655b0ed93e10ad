// The customer form over the fake API: the bodies it sends, what it refuses before sending, the
// server's field errors and a new customer saved without a connection.
#include "clientes_pantalla.h"

#include "screens/clientes/cliente_form_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {
// Signs in through the inherited helpers and keeps one form on screen. `form` is a plain pointer
// and a successful save destroys the form, so tests that wait for the closing copy it into a
// QPointer first and do not touch `form` afterwards.
struct Formulario : PantallaCliente {
    ClienteFormScreen* form = nullptr;

    // Without a customer the form opens to create one, with a customer it opens to edit it. A
    // failed sign-in returns false and leaves `form` null, so callers wrap the call in QVERIFY,
    // which ends the test before that pointer is used.
    bool abrirForm(std::optional<ClienteModel> cliente = std::nullopt, QSize tamano = {1280, 800})
    {
        if (!ingresarCliente())
            return false;
        form = abrir(new ClienteFormScreen(container, std::move(cliente)), tamano);
        return form != nullptr;
    }
    // The key is the field's name in the request body: "zona" looks up the input named
    // "cliente_zona". The same key therefore serves for typing, for reading error texts and for
    // checking what was sent.
    AppTextField* campo(const QString& clave) const { return hijo<AppTextField>(u"cliente_"_s + clave); }
    void escribir(const QString& clave, const QString& texto)
    {
        // Emptied first because keyClicks adds to the text already there. With an empty `texto` no
        // key is pressed, so the call simply leaves the field blank, which the editing test uses
        // to remove values.
        campo(clave)->lineEdit()->clear();
        QTest::keyClicks(campo(clave)->lineEdit(), texto);
    }
    void clickGuardar() { QTest::mouseClick(hijo<PrimaryButton>(u"clienteGuardar"_s), Qt::LeftButton); }
};
} // namespace

class TstClientesForm : public QObject {
    Q_OBJECT

private slots:
    // What is typed (key=text, ";"-separated, "iva" picks a condition) and the body that goes out.
    void crearEnviaElCuerpo_data()
    {
        QTest::addColumn<QString>("tipeado");
        QTest::addColumn<QByteArray>("cuerpo");
        // The name is trimmed, and the untouched text fields are left out of the body. Two empty
        // inputs are sent all the same: the discount as 0 and the limit as null.
        QTest::newRow("solo nombre") << u"nombre=  Ana  "_s
                                     << QByteArray(R"({"nombre":"Ana","condicion_iva":"consumidor_final","porcentaje_descuento":0,"limite_cuenta_corriente":null})");
        // "iva=2" is an index in the combo box, so it picks the third condition. The limit is
        // typed with a decimal comma and travels in hundredths: "12,5" becomes 1250.
        QTest::newRow("todo") << u"nombre=Ana;dni_cuit= 2031 ;iva=2;direccion=Calle 1;telefono=11;email=a@b.test;zona=Sur;"
                                 "porcentaje_descuento=15;limite_cuenta_corriente=12,5"_s
                              << QByteArray(R"({"nombre":"Ana","dni_cuit":"2031","condicion_iva":"monotributista","direccion":"Calle 1",)"
                                            R"("telefono":"11","email":"a@b.test","zona":"Sur","porcentaje_descuento":15,"limite_cuenta_corriente":1250})");
        // A typed 0 is a real limit and goes out as 0, unlike an empty input, which goes out as
        // null. The zone holds only blanks and is dropped, as if it had not been filled in.
        QTest::newRow("blancos se omiten, límite cero") << u"nombre=Ana;zona=   ;limite_cuenta_corriente=0"_s
                                                        << QByteArray(R"({"nombre":"Ana","condicion_iva":"consumidor_final","porcentaje_descuento":0,"limite_cuenta_corriente":0})");
        // 10,005 is 1000.5 hundredths, and the half goes up to 1001. Cutting the digits off would
        // give 1000 and fail this row.
        QTest::newRow("límite con decimales redondeado") << u"nombre=Ana;limite_cuenta_corriente=10,005"_s
                                                         << QByteArray(R"({"nombre":"Ana","condicion_iva":"consumidor_final","porcentaje_descuento":0,"limite_cuenta_corriente":1001})");
    }
    void crearEnviaElCuerpo()
    {
        QFETCH(QString, tipeado);
        QFETCH(QByteArray, cuerpo);
        Formulario f;
        // The answer's id, "c9", is the server's own and plays no part in the checks below, which
        // look only at what was sent.
        f.server.on("POST", u"/clientes"_s, FakeAnswer::json(201, clienteJson("c9", "Ana")));
        QVERIFY(f.abrirForm());
        QCOMPARE(f.hijo<QLabel>(u"appTitleBarTitle"_s)->text(), u"Nuevo cliente"_s);
        // The active box exists only when editing: a new customer's body has no "activo" key
        // either.
        QVERIFY(!f.hijo<QCheckBox>(u"cliente_activo"_s));
        // The value is all that follows the first "=", so a value could hold another "=", but not
        // a ";", which separates the pairs.
        for (const QString& par : tipeado.split(u';')) {
            const QString clave = par.section(u'=', 0, 0), valor = par.section(u'=', 1);
            if (clave == u"iva"_s)
                f.hijo<QComboBox>(u"cliente_condicion_iva"_s)->setCurrentIndex(valor.toInt());
            else
                f.escribir(clave, valor);
        }
        // A QPointer turns null when the form is deleted. That is how the end of the test sees the
        // closing without reading a dangling pointer.
        QPointer<ClienteFormScreen> form = f.form;
        f.clickGuardar();
        QTRY_COMPARE(f.server.count("POST", u"/clientes"_s), 1);
        // Besides the form's fields, the id the repository made for the new customer.
        Json enviado = f.server.requestsTo("POST", u"/clientes"_s).last().json();
        // The id is new on each run, so it is checked for being a valid UUID and then taken out;
        // only the remaining body can be compared with a fixed text.
        QVERIFY(!QUuid::fromString(json::str(enviado.at("id"))).isNull());
        enviado.erase("id");
        // Comparing the dumped text checks the order of the keys and the difference between a
        // missing key and a null, besides the values.
        QCOMPARE(json::dump(enviado), cuerpo);
        QTRY_VERIFY(!form);
    }

    void editarMuestraYEnviaLoQueQueda()
    {
        Formulario f;
        f.server.on("PUT", u"/clientes/c1"_s, FakeAnswer::json(clienteJson("c1", "Ana")));
        f.server.on("GET", u"/clientes/c1"_s, FakeAnswer::json(clienteJson("c1", "Ana")));
        QVERIFY(f.ingresarCliente());
        // The customer's detail is cached: the edit reads it again.
        auto detalle = f.container.listen(clienteDetailProvider(u"c1"_s), nullptr, [] {});
        // The first reading has to be counted before the form is used. Otherwise the second one,
        // expected at the end, could not be told apart from it.
        QTRY_COMPARE(f.server.count("GET", u"/clientes/c1"_s), 1);
        // Built here and not through abrirForm, because that would sign in a second time and the
        // detail's listener already hangs on this session.
        f.form = f.abrir(new ClienteFormScreen(f.container, ClienteModel::fromJson(clienteJson("c1", "Ana"))));
        QCOMPARE(f.hijo<QLabel>(u"appTitleBarTitle"_s)->text(), u"Editar cliente"_s);
        // The limit is written with two decimals and a point, while the discount is a bare whole
        // number.
        QCOMPARE(f.campo(u"limite_cuenta_corriente"_s)->text(), u"25.50"_s);
        QCOMPARE(f.campo(u"porcentaje_descuento"_s)->text(), u"10"_s);
        QCOMPARE(f.hijo<QComboBox>(u"cliente_condicion_iva"_s)->currentText(), u"Responsable Inscripto"_s);
        // The two emptied fields end differently in the body: the zone's key disappears, but the
        // limit stays as an explicit null, which tells the server to remove it.
        f.escribir(u"zona"_s, QString());
        f.escribir(u"limite_cuenta_corriente"_s, QString());
        f.hijo<QCheckBox>(u"cliente_activo"_s)->setChecked(false);
        f.clickGuardar();
        QTRY_COMPARE(f.server.count("PUT", u"/clientes/c1"_s), 1);
        // The expected body has no "zona" and no "id", and ends with "activo". The middle piece is
        // an ordinary literal, with its quotes escaped, because a raw string would not process the
        // hexadecimal escapes of the accented letter.
        QCOMPARE(f.cuerpo("PUT", u"/clientes/c1"_s),
                 QByteArray(R"({"nombre":"Ana","dni_cuit":"20-31234567-8","condicion_iva":"responsable_inscripto",)"
                            "\"direccion\":\"Av. San Mart\xc3\xadn 1234\",\"telefono\":\"11 4555-1234\",\"email\":\"ana@correo.test\","
                            R"("porcentaje_descuento":10,"limite_cuenta_corriente":null,"activo":false})"));
        // The listener is still alive, so a saved edit must make the detail ask the server once
        // more: one reading before the save, two after it.
        QTRY_COMPARE(f.server.count("GET", u"/clientes/c1"_s), 2);
    }

    // A discount of 0 and a missing limit both open as blank inputs. Saving them untouched gives
    // back the same values, since a blank discount is sent as 0 and a blank limit as null.
    void editarSinDescuentoNiLimiteAbreVacio()
    {
        Formulario f;
        Json j = clienteJson("c1", "Ana");
        j["porcentaje_descuento"] = 0;
        j["limite_cuenta_corriente"] = nullptr;
        QVERIFY(f.abrirForm(ClienteModel::fromJson(j)));
        QCOMPARE(f.campo(u"porcentaje_descuento"_s)->text(), QString());
        QCOMPARE(f.campo(u"limite_cuenta_corriente"_s)->text(), QString());
    }

    // A discount is a whole percent from 0 to 100; anything else is refused under its input and
    // nothing is sent (it used to go out as 0, or out of range).
    void descuento_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("enviado"); // -1: refused
        // Leaving the discount blank is allowed and means 0, so this row and the next one send the
        // same number.
        QTest::newRow("vacío") << QString() << 0;
        QTest::newRow("cero") << u"0"_s << 0;
        QTest::newRow("cien") << u"100"_s << 100;
        QTest::newRow("blancos") << u" 7 "_s << 7;
        // Neither decimal mark is accepted, so 10.5 and 10,5 are refused instead of being cut to
        // 10.
        QTest::newRow("decimales") << u"10.5"_s << -1;
        QTest::newRow("coma") << u"10,5"_s << -1;
        QTest::newRow("negativo") << u"-3"_s << -1;
        QTest::newRow("más de cien") << u"150"_s << -1;
        QTest::newRow("letras") << u"abc"_s << -1;
        // The value 5 is within range, but the sign alone is enough to refuse it. A parser that
        // accepts a leading "+" would let this row through.
        QTest::newRow("con signo") << u"+5"_s << -1;
    }
    void descuento()
    {
        QFETCH(QString, texto);
        QFETCH(int, enviado);
        Formulario f;
        f.server.on("POST", u"/clientes"_s, FakeAnswer::json(201, clienteJson("c9", "Ana")));
        QVERIFY(f.abrirForm());
        f.escribir(u"nombre"_s, u"Ana"_s);
        f.escribir(u"porcentaje_descuento"_s, texto);
        f.clickGuardar();
        if (enviado < 0) {
            // Read right after the click, with no waiting: the form has to refuse the value within
            // the click itself, before any request starts.
            QCOMPARE(f.campo(u"porcentaje_descuento"_s)->errorText(), u"Ingresá un porcentaje entero de 0 a 100."_s);
            // Gives a request queued by mistake the chance to go out. Without this turn of the
            // event loop the count of 0 could pass too early.
            QCoreApplication::processEvents();
            QCOMPARE(f.server.count("POST", u"/clientes"_s), 0);
            QVERIFY(f.nav()->top() == f.form);
            return;
        }
        QTRY_COMPARE(f.server.count("POST", u"/clientes"_s), 1);
        // Read as a number from the body, so a discount sent as text would fail here instead of
        // matching by its digits.
        QCOMPARE(f.server.requestsTo("POST", u"/clientes"_s)[0].json()["porcentaje_descuento"].get<int>(), enviado);
    }

    void rechazadoAntesDeEnviar_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("limite");
        QTest::addColumn<QString>("snack");
        // The name holds three blanks, not an empty string, so the check must be made on the
        // trimmed text.
        QTest::newRow("sin nombre") << u"   "_s << QString() << u"El nombre es obligatorio"_s;
        QTest::newRow("límite ilegible") << u"Ana"_s << u"mucho"_s << u"El límite de cuenta corriente no es un monto válido."_s;
        // Five thousand as the app writes it: never saved as $ 5,00.
        QTest::newRow("límite con punto de miles")
            << u"Ana"_s << u"5.000"_s << u"El límite de cuenta corriente no es un monto válido: escribilo sin puntos de miles."_s;
    }
    void rechazadoAntesDeEnviar()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, limite);
        QFETCH(QString, snack);
        Formulario f;
        QVERIFY(f.abrirForm());
        f.escribir(u"nombre"_s, nombre);
        f.escribir(u"limite_cuenta_corriente"_s, limite);
        f.clickGuardar();
        // These refusals are announced in the snack, unlike the discount's, which is written under
        // its input.
        QTRY_COMPARE(f.snack(), snack);
        QCOMPARE(f.server.count("POST", u"/clientes"_s), 0);
    }

    void erroresDelServidorBajoSusCampos()
    {
        Formulario f;
        // The server's form for a refused body: a general message, and under "errors" a list of
        // messages for each field, keyed by the names the form's inputs use.
        Json errores{{"message", "El email no es válido."},
                     {"errors", {{"email", {"El email no es válido."}}, {"dni_cuit", {"Ya existe un cliente con ese DNI/CUIT."}}}}};
        // The answers are used in order: the first save is refused with 422 and the second is
        // accepted.
        f.server.onSequence("POST", u"/clientes"_s, {FakeAnswer::json(422, errores), FakeAnswer::json(201, clienteJson("c9", "Ana"))});
        QVERIFY(f.abrirForm({}, {800, 700}));
        f.escribir(u"nombre"_s, u"Ana"_s);
        f.escribir(u"email"_s, u"ana@"_s);
        f.clickGuardar();
        // "ana@" has reached the server, so the form does not check the address itself; this text
        // comes from the answer. The message for dni_cuit also shows that a field left empty can
        // carry an error.
        QTRY_COMPARE(f.campo(u"email"_s)->errorText(), u"El email no es válido."_s);
        QCOMPARE(f.campo(u"dni_cuit"_s)->errorText(), u"Ya existe un cliente con ese DNI/CUIT."_s);
        QCOMPARE(f.campo(u"nombre"_s)->errorText(), QString());
        QTRY_VERIFY(f.snack().startsWith(u"Error al guardar: "_s));
        // What was typed stays; the button is usable again.
        QCOMPARE(f.campo(u"email"_s)->text(), u"ana@"_s);
        // If the button stayed busy after the failure, the click below would be ignored and the
        // form would not close.
        QVERIFY(!f.hijo<PrimaryButton>(u"clienteGuardar"_s)->busy());
        QVERIFY(guardarCaptura(f.app.get(), u"cliente_form_errores_800x700"_s));
        // The next save clears them.
        QPointer<ClienteFormScreen> form = f.form;
        // The address has not been corrected. This save succeeds because the fake's second answer
        // is a 201, so the test covers only how the form recovers.
        f.clickGuardar();
        QTRY_VERIFY(!form);
    }

    // A retry after a failed answer is the same customer: "Guardar" again sends the id the form
    // made when it opened, so a server that had kept the first request keeps one customer. A
    // form opened again is another customer.
    void reintentoConElMismoId_data()
    {
        QTest::addColumn<FakeAnswer>("primera");
        // One failure has no field errors and the other does. The form handles them differently on
        // screen, but must keep its id after both.
        QTest::newRow("500 del servidor") << FakeAnswer::json(500, {{"message", "Caído"}});
        QTest::newRow("422") << FakeAnswer::json(422, {{"message", "El email no es válido."}, {"errors", {{"email", {"No."}}}}});
    }
    void reintentoConElMismoId()
    {
        QFETCH(FakeAnswer, primera);
        Formulario f;
        f.server.onSequence("POST", u"/clientes"_s, {primera, FakeAnswer::json(201, clienteJson("c9", "Ana"))});
        QVERIFY(f.abrirForm());
        f.escribir(u"nombre"_s, u"Ana"_s);
        f.clickGuardar();
        // The second click must wait for the first answer to be handled, because a click during a
        // save is ignored and the retry would not be sent.
        QTRY_VERIFY(f.snack().startsWith(u"Error al guardar: "_s));
        QPointer<ClienteFormScreen> form = f.form;
        f.clickGuardar();
        QTRY_VERIFY(!form);

        // Takes the place of the used-up sequence, so that the third save, from the new form, is
        // accepted too.
        f.server.on("POST", u"/clientes"_s, FakeAnswer::json(201, clienteJson("c10", "Ana")));
        // The new form is pushed on the same window and session, so the form itself is the only
        // thing that changes. `f.form` has to be set again, as it still points to the deleted one.
        f.form = new ClienteFormScreen(f.container);
        f.nav()->push(f.form);
        form = f.form;
        f.escribir(u"nombre"_s, u"Ana"_s);
        f.clickGuardar();
        QTRY_VERIFY(!form);
        QStringList ids;
        for (const RecordedRequest& r : f.server.requestsTo("POST", u"/clientes"_s))
            ids << json::str(r.json().at("id"));
        // Three requests in all: the failed one, its retry and the new form's. The ids must read
        // A, A, B.
        QCOMPARE(ids.size(), 3);
        QCOMPARE(ids[1], ids[0]);
        QVERIFY(ids[2] != ids[0]);
    }

    void unSoloGuardadoALaVez()
    {
        Formulario f;
        f.server.on("POST", u"/clientes"_s, FakeAnswer::json(201, clienteJson("c9", "Ana")));
        QVERIFY(f.abrirForm());
        // Held only after the form is open, so that the save is the request left waiting. While it
        // waits, the busy state can be looked at without a race.
        f.server.holdAnswers(true);
        f.escribir(u"nombre"_s, u"Ana"_s);
        f.clickGuardar();
        QTRY_COMPARE(f.server.count("POST", u"/clientes"_s), 1);
        QVERIFY(f.hijo<PrimaryButton>(u"clienteGuardar"_s)->busy());
        QVERIFY(guardarCaptura(f.app.get(), u"cliente_form_guardando_1280x800"_s));
        // A second click and a Return in the name box are tried while the first request is
        // unanswered; neither may add another POST.
        f.clickGuardar();
        QTest::keyClick(f.campo(u"nombre"_s)->lineEdit(), Qt::Key_Return);
        // Taken before the answers are released, since from then on the form may be deleted at the
        // next turn of the event loop.
        QPointer<ClienteFormScreen> form = f.form;
        f.server.releaseAnswers();
        QTRY_VERIFY(!form);
        // Counted once the form has closed, so a second request started during the wait would show
        // up here.
        QCOMPARE(f.server.count("POST", u"/clientes"_s), 1);
    }

    // Without any answer the customer is stored here and queued; the form closes as after a save.
    void crearSinConexionCierra()
    {
        Formulario f;
        // The connection drops with no HTTP answer at all. That is what separates this case from a
        // 500 or a 422, after which the form stays open with an error.
        f.server.on("POST", u"/clientes"_s, FakeAnswer::closeConnection());
        QVERIFY(f.abrirForm());
        f.escribir(u"nombre"_s, u"Carla"_s);
        QPointer<ClienteFormScreen> form = f.form;
        f.clickGuardar();
        QTRY_VERIFY(!form);
        auto db = f.container.read(appDatabaseProvider);
        const auto filas = await(db->select<LocalCliente>());
        // Exactly one row: the failed request and the local saving must not leave two copies of
        // the customer.
        QCOMPARE(filas.size(), size_t(1));
        QCOMPARE(filas[0].nombre, u"Carla"_s);
        QVERIFY(filas[0].pendienteSync);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstClientesForm)
#include "tst_clientes_form.moc"
