/*
 * Drives the customer selector field and its two dialogs, search and new customer, with mouse and
 * keyboard as a user would. A Selector puts the field in a window, records each change the field
 * reports and hands the choice back to it, so a test can check both the reported value and the
 * text shown. Server answers are scripted before the action that needs them. Searches start after
 * a pause in typing and dialogs close through the event loop, so those results are polled with
 * QTRY macros. An absent customer means "Consumidor final" throughout.
 */
#include "catalog_fixture.h"

#include "core/widgets/app_text_field.h"
#include "screens/ventas/widgets/cliente_buscador_dialog.h"
#include "screens/ventas/widgets/cliente_selector_field.h"
#include "screens/ventas/widgets/nuevo_cliente_dialog.h"
#include "support/captura.h"
#include "support/teclado.h"

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {
// Without a document the key is left out altogether, which lets the tests cover a match that shows
// only its name.
Json clienteJson(const char* id, const char* nombre, const char* dni = nullptr)
{
    Json c{{"id", id}, {"nombre", nombre}, {"condicion_iva", "consumidor_final"}};
    if (dni)
        c["dni_cuit"] = dni;
    return c;
}

// A selector in a window, holding the customer the way an embedding screen does.
struct Selector {
    // Members are destroyed in reverse order, so the window goes first, while the container and
    // the list of changes that the field uses still exist. Keep the fixture at the top and the
    // window last.
    CatalogFixture f;
    // One entry for each call of the callback, in order. An empty entry is the choice of
    // "Consumidor final", while an empty list means that nothing was chosen.
    QList<std::optional<ClienteModel>> cambios;
    // May be null: campoDestruidoConElDialogoAbierto deletes the field and clears this pointer
    // while a dialog is still open.
    ClienteSelectorField* campo;
    std::unique_ptr<PantallaDePrueba> pantalla;

    explicit Selector(std::optional<ClienteModel> inicial = std::nullopt, QSize tamano = {1280, 800})
    {
        campo = new ClienteSelectorField(f.container, inicial, [this](const std::optional<ClienteModel>& c) {
            // Recorded before the field is touched, so a call that arrives after the field is gone
            // would still be noticed.
            cambios.append(c);
            if (campo)
                campo->setCliente(c);
        });
        pantalla = std::make_unique<PantallaDePrueba>(f.container, campo, tamano);
    }
    // Opens the search by clicking on the text and shortens its typing pause to 10 ms to keep the
    // tests fast. The dialog exists only after the click, so the pause cannot be set earlier.
    // Returns null if no dialog opened.
    ClienteBuscadorDialog* abrir()
    {
        QTest::mouseClick(campo->findChild<AppTextField*>()->lineEdit(), Qt::LeftButton);
        auto* d = buscador();
        if (d)
            d->setDebounce(std::chrono::milliseconds(10));
        return d;
    }
    // Looks the dialog up on each call and gives null once it has been destroyed, so tests can
    // poll it to wait for the closing. A pointer kept from before would not show that.
    ClienteBuscadorDialog* buscador() const { return pantalla->app.findChild<ClienteBuscadorDialog*>(); }
    NuevoClienteDialog* nuevo() const { return pantalla->app.findChild<NuevoClienteDialog*>(); }
    // Finds a widget by its object name, so renaming one in the dialogs makes this return null and
    // breaks the tests that use it.
    template <class W>
    W* en(QWidget* w, const char* nombre) const
    {
        return w->findChild<W*>(QString::fromLatin1(nombre));
    }
    // Counts searches only, since creating a customer uses the same path with POST.
    int pedidos() const { return f.server.count("GET", u"/clientes"_s); }
};

ClienteModel ana()
{
    return ClienteModel::fromJson(clienteJson("c1", "Ana Gómez", "27-11111111-3"));
}
} // namespace

class TstCatalogClienteSelectorField : public QObject {
    Q_OBJECT

private slots:
    void sinClienteYConCliente()
    {
        Selector s;
        QCOMPARE(s.campo->textoMostrado(), u"Consumidor final"_s);
        auto* boton = s.campo->findChild<QToolButton*>(u"clienteSelectorButton"_s);
        QVERIFY(boton->toolTip().isEmpty());

        s.campo->setCliente(ana());
        QCOMPARE(s.campo->textoMostrado(), u"Ana Gómez"_s);
        // The same button has two roles: with a customer it removes the choice, and without one it
        // opens the search, as conElTecladoSolo shows.
        QCOMPARE(boton->toolTip(), u"Quitar cliente"_s);
        QTest::mouseClick(boton, Qt::LeftButton);
        // The single entry comes from the click. The earlier setCliente call reported nothing, and
        // that is what lets the callback call setCliente without looping.
        QCOMPARE(s.cambios.size(), 1);
        QVERIFY(!s.cambios[0]);
        QCOMPARE(s.campo->textoMostrado(), u"Consumidor final"_s);
        QVERIFY(!s.buscador());
    }

    void buscarYElegir()
    {
        Selector s;
        s.f.server.on("GET", u"/clientes"_s,
                      FakeAnswer::json(pagina({clienteJson("c1", "Ana Gómez", "27-1"), clienteJson("c2", "Ana Sin Documento")})));
        auto* d = s.abrir();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), u"Elegir cliente"_s);
        // The dialog belongs to the window and not to the field, so it can outlive the field.
        QCOMPARE(d->parentWidget(), &s.pantalla->app);
        // Until something is typed, a message takes the place of the list.
        auto* vacio = s.en<QLabel>(d, "clienteBuscarVacio");
        QVERIFY(vacio->isVisible());
        QTest::keyClicks(s.en<QLineEdit>(d, "clienteBuscarInput"), u"ana"_s);
        QTRY_COMPARE(d->resultados().size(), 2);
        // Three keystrokes make one request, because each key restarts the pause before searching.
        QCOMPARE(s.pedidos(), 1);
        auto* lista = s.en<QListView>(d, "clienteBuscarResultados");
        QVERIFY(lista->isVisible());
        // The document goes on a second line of the same item, and a customer without one gets no
        // empty line.
        QCOMPARE(lista->model()->index(0, 0).data().toString(), u"Ana Gómez\n27-1"_s);
        QCOMPARE(lista->model()->index(1, 0).data().toString(), u"Ana Sin Documento"_s);
        QVERIFY(guardarCaptura(d, u"cliente_buscador"_s));
        // Enter has no action of its own.
        QTest::keyClick(s.en<QLineEdit>(d, "clienteBuscarInput"), Qt::Key_Return);
        QVERIFY(d->isVisible());
        QVERIFY(s.cambios.isEmpty());
        // Item views take mouse events on their viewport, and visualRect gives coordinates in it,
        // so the click has to be sent there and not to the list itself.
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(lista->model()->index(1, 0)).center());
        QCOMPARE(s.cambios.size(), 1);
        QCOMPARE(s.cambios[0]->id, u"c2"_s);
        // The choice is reported at once, but the dialog is destroyed later by the event loop,
        // hence the wait.
        QTRY_VERIFY(!s.buscador());
        QCOMPARE(s.campo->textoMostrado(), u"Ana Sin Documento"_s);
    }

    // The whole choice with the keyboard alone: Tab to the field, Space opens the search, Down
    // reaches the matches, Enter takes the one under the focus; Escape leaves the customer as it was.
    void conElTecladoSolo()
    {
        Selector s;
        s.f.server.on("GET", u"/clientes"_s,
                      FakeAnswer::json(pagina({clienteJson("c1", "Ana Gómez", "27-1"), clienteJson("c2", "Ana Sin Documento")})));
        // A widget reports focus only while its window is active, so the focus checks below would
        // fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&s.pantalla->app));
        auto* boton = s.campo->findChild<QToolButton*>(u"clienteSelectorButton"_s);
        boton->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(boton->hasFocus());
        QTest::keyClick(boton, Qt::Key_Space);
        QTRY_VERIFY(s.buscador());
        auto* d = s.buscador();
        // The dialog was opened with Space and not through abrir, so the pause has to be shortened
        // here.
        d->setDebounce(std::chrono::milliseconds(10));
        QVERIFY(QTest::qWaitForWindowActive(d));
        auto* input = s.en<QLineEdit>(d, "clienteBuscarInput");
        QTRY_VERIFY(input->hasFocus());
        QTest::keyClicks(input, u"ana"_s);
        QTRY_COMPARE(d->resultados().size(), 2);
        // Tab passes the matches on its way to the three actions.
        QCOMPARE(recorridoDeTab(input, 4),
                 QStringList({u"clienteBuscarInput"_s, u"clienteBuscarResultados"_s, u"nuevoClienteButton"_s,
                              u"consumidorFinalButton"_s, u"cancelarButton"_s}));
        // Walking the Tab order left the focus on the last button, so it is brought back before
        // trying the Down key.
        input->setFocus(Qt::TabFocusReason);
        QTest::keyClick(input, Qt::Key_Down);
        auto* lista = s.en<QListView>(d, "clienteBuscarResultados");
        QVERIFY(lista->hasFocus());
        // The first Down moved the focus to the list and made row 0 current, so this second one
        // reaches row 1, which is c2.
        QTest::keyClick(lista, Qt::Key_Down);
        QCOMPARE(lista->currentIndex().row(), 1);
        QVERIFY(guardarCaptura(d, u"cliente_buscador_teclado"_s));
        QTest::keyClick(lista, Qt::Key_Return);
        QCOMPARE(s.cambios.size(), 1);
        QCOMPARE(s.cambios[0]->id, u"c2"_s);
        QTRY_VERIFY(!s.buscador());

        // With a customer chosen the button clears it; Escape in a new search changes nothing.
        QTest::mouseClick(s.campo->findChild<AppTextField*>()->lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(s.buscador());
        QVERIFY(QTest::qWaitForWindowActive(s.buscador()));
        QTest::keyClick(s.buscador(), Qt::Key_Escape);
        QTRY_VERIFY(!s.buscador());
        // Still the one change from the first choice: closing with Escape reports nothing, not
        // even the same customer again.
        QCOMPARE(s.cambios.size(), 1);
        QCOMPARE(s.campo->textoMostrado(), u"Ana Sin Documento"_s);
    }

    // "+ Nuevo cliente" with the keyboard: Tab from the name reaches "Guardar", Enter on it saves,
    // and both dialogs close with the new customer chosen. Escape while it saves is ignored, as
    // "Cancelar" is, so the customer the server creates is never dropped.
    void nuevoClienteConElTeclado()
    {
        Selector s;
        s.f.server.on("POST", u"/clientes"_s, FakeAnswer::json(201, clienteJson("srv-1", "Juan")));
        auto* d = s.abrir();
        QVERIFY(QTest::qWaitForWindowActive(d));
        auto* nuevoBoton = s.en<QPushButton>(d, "nuevoClienteButton");
        // enterEnElFoco presses Enter on whatever has the focus, so the button must be given it
        // first.
        nuevoBoton->setFocus(Qt::TabFocusReason);
        enterEnElFoco();
        QTRY_VERIFY(s.nuevo());
        auto* n = s.nuevo();
        QVERIFY(QTest::qWaitForWindowActive(n));
        auto* nombre = s.en<AppTextField>(n, "nuevoClienteNombre")->lineEdit();
        QTRY_VERIFY(nombre->hasFocus());
        QTest::keyClicks(nombre, u"Juan"_s);
        // Three steps of Tab list four names, counting the start, and leave the focus on
        // "guardarButton". The Enter sent below depends on that.
        QCOMPARE(recorridoDeTab(nombre, 3),
                 QStringList({u"nuevoClienteNombre"_s, u"nuevoClienteTelefono"_s, u"cancelarButton"_s, u"guardarButton"_s}));
        // Holding the answer keeps the dialog in its saving state long enough to try Escape. It
        // must be set before Enter sends the request.
        s.f.server.holdAnswers(true);
        enterEnElFoco();
        // The request is counted when it arrives, even though its answer is held, so from here on
        // the save is under way.
        QTRY_COMPARE(s.f.server.count("POST", u"/clientes"_s), 1);
        QVERIFY(n->guardando());
        QTest::keyClick(n, Qt::Key_Escape);
        QVERIFY(s.nuevo());
        QVERIFY(n->isVisible());
        // Holding is switched off before the waiting answer is released, so that later answers go
        // out at once.
        s.f.server.holdAnswers(false);
        s.f.server.releaseAnswers();
        QTRY_COMPARE(s.cambios.size(), 1);
        QCOMPARE(s.cambios[0]->id, u"srv-1"_s);
        QTRY_VERIFY(!s.nuevo() && !s.buscador());
    }

    void blanquearVuelveAlMensaje()
    {
        Selector s;
        s.f.server.on("GET", u"/clientes"_s, FakeAnswer::json(pagina({clienteJson("c1", "Ana")})));
        auto* d = s.abrir();
        auto* input = s.en<QLineEdit>(d, "clienteBuscarInput");
        QTest::keyClicks(input, u"an"_s);
        QTRY_COMPARE(d->resultados().size(), 1);
        // Blanks count as an empty search. The old matches go and the message returns at once,
        // without the typing pause, which is why nothing is polled here.
        input->setText(u"  "_s);
        QVERIFY(d->resultados().isEmpty());
        QVERIFY(s.en<QLabel>(d, "clienteBuscarVacio")->isVisible());
        QCOMPARE(s.pedidos(), 1);
    }

    // Tells leaving apart from choosing nobody: "Cancelar" reports no change and keeps Ana, while
    // "Consumidor final" reports one change with no customer in it.
    void consumidorFinalYCancelar()
    {
        Selector s(ana());
        auto* d = s.abrir();
        QTest::mouseClick(s.en<QPushButton>(d, "cancelarButton"), Qt::LeftButton);
        QTRY_VERIFY(!s.buscador());
        QVERIFY(s.cambios.isEmpty());
        QCOMPARE(s.campo->textoMostrado(), u"Ana Gómez"_s);

        d = s.abrir();
        QTest::mouseClick(s.en<QPushButton>(d, "consumidorFinalButton"), Qt::LeftButton);
        QCOMPARE(s.cambios.size(), 1);
        QVERIFY(!s.cambios[0]);
        QTRY_VERIFY(!s.buscador());
    }

    void cerrarAntesDeLaPausaNoBusca()
    {
        Selector s;
        s.f.server.on("GET", u"/clientes"_s, FakeAnswer::json(pagina({clienteJson("c1", "Ana")})));
        auto* d = s.abrir();
        // Longer than the time between the last key and the closing, so the search is still
        // waiting when the dialog is rejected.
        d->setDebounce(std::chrono::milliseconds(350));
        QTest::keyClicks(s.en<QLineEdit>(d, "clienteBuscarInput"), u"ana"_s);
        d->reject();
        QTRY_VERIFY(!s.buscador());
        // A later dialog's search reaches the server alone.
        auto* otro = s.abrir();
        QTest::keyClicks(s.en<QLineEdit>(otro, "clienteBuscarInput"), u"zz"_s);
        // The closed dialog must not add a request of its own. The check on the last search text
        // below shows that the one counted is "zz" and not "ana".
        QTRY_COMPARE(s.pedidos(), 1);
        QCOMPARE(s.f.server.requests.last().query.queryItemValue(u"search"_s), u"zz"_s);
    }

    void busquedaFallidaSeMuestra()
    {
        Selector s;
        // The first answer is good and the second holds a customer without a name, which cannot be
        // read. That makes the second search fail after a first one has filled the list.
        s.f.server.onSequence("GET", u"/clientes"_s,
                              {FakeAnswer::json(pagina({clienteJson("c1", "Ana")})),
                               FakeAnswer::json(pagina({{{"id", "c2"}}}))});
        auto* d = s.abrir();
        auto* input = s.en<QLineEdit>(d, "clienteBuscarInput");
        QTest::keyClicks(input, u"an"_s);
        QTRY_COMPARE(d->resultados().size(), 1);
        QTest::keyClicks(input, u"a"_s);
        QTRY_VERIFY(s.en<QLabel>(d, "clienteBuscarError")->isVisible());
        QVERIFY(s.en<QLabel>(d, "clienteBuscarError")->text().startsWith(u"No pudimos buscar clientes: "_s));
        // A failed search leaves the earlier matches in place next to the error, so the user can
        // still pick from them.
        QCOMPARE(d->resultados().size(), 1);
        QVERIFY(!d->ocupado());
    }

    void nuevoCliente_data()
    {
        QTest::addColumn<bool>("conConexion");
        QTest::newRow("en línea") << true;
        QTest::newRow("sin conexión") << false;
    }
    // Creates a customer with and without a connection. Both ways end with the customer chosen and
    // the two dialogs closed. What differs is who names the customer and whether an operation
    // stays pending.
    void nuevoCliente()
    {
        QFETCH(bool, conConexion);
        Selector s;
        s.f.server.on("POST", u"/clientes"_s,
                      conConexion ? FakeAnswer::json(201, clienteJson("srv-1", "Juan Pérez")) : FakeAnswer::closeConnection());
        auto* d = s.abrir();
        QTest::mouseClick(s.en<QPushButton>(d, "nuevoClienteButton"), Qt::LeftButton);
        auto* n = s.nuevo();
        QVERIFY(n);
        QCOMPARE(n->windowTitle(), u"Nuevo cliente"_s);
        auto* nombre = s.en<AppTextField>(n, "nuevoClienteNombre");
        nombre->lineEdit()->insert(u"  Juan Pérez  "_s); // keyClicks takes ASCII only
        QVERIFY(guardarCaptura(n, u"nuevo_cliente"_s));
        QTest::mouseClick(s.en<QPushButton>(n, "guardarButton"), Qt::LeftButton);
        QTRY_COMPARE(s.cambios.size(), 1);
        const ClienteModel creado = *s.cambios[0];
        // The blanks around the typed name are removed before it is sent or stored.
        QCOMPARE(creado.nombre, u"Juan Pérez"_s);
        // Online the id in the answer wins over the one that was sent. Offline the customer keeps
        // the generated id, and fromString gives a null value for a text that is not a UUID.
        if (conConexion)
            QCOMPARE(creado.id, u"srv-1"_s);
        else
            QVERIFY(!QUuid::fromString(creado.id).isNull());
        Json enviado = s.f.server.requestsTo("POST", u"/clientes"_s)[0].json();
        // The id made for the customer travels online too; without an answer it names the local one.
        const QString idEnviado = json::str(enviado.at("id"));
        QVERIFY(!QUuid::fromString(idEnviado).isNull());
        if (!conConexion)
            QCOMPARE(idEnviado, creado.id);
        // The id is new on each run, so it is taken out before comparing the bytes. A phone left
        // empty adds no key to the body.
        enviado.erase("id");
        QCOMPARE(json::dump(enviado), QByteArray(R"({"nombre":"Juan Pérez","condicion_iva":"consumidor_final"})"));
        QTRY_VERIFY(!s.buscador());
        QTRY_VERIFY(!s.nuevo());
        QCOMPARE(s.campo->textoMostrado(), u"Juan Pérez"_s);
        // Without an answer the creation waits as one pending operation. Online nothing must be
        // left there, or the customer would be sent twice.
        QCOMPARE(s.f.contar(u"operaciones_pendientes"_s), conConexion ? 0 : 1);
    }

    void nuevoClienteConTelefonoYError()
    {
        Selector s;
        // A 422 is an answer, so the customer is not kept locally as it would be without a
        // connection. The error is shown and nobody is chosen.
        s.f.server.on("POST", u"/clientes"_s, FakeAnswer::json(422, {{"message", "El nombre ya existe."}}));
        auto* d = s.abrir();
        QTest::mouseClick(s.en<QPushButton>(d, "nuevoClienteButton"), Qt::LeftButton);
        auto* n = s.nuevo();
        auto* guardar = s.en<QPushButton>(n, "guardarButton");
        // Only blanks: nothing happens.
        QTest::keyClicks(s.en<AppTextField>(n, "nuevoClienteNombre")->lineEdit(), u"   "_s);
        QTest::mouseClick(guardar, Qt::LeftButton);
        QVERIFY(!n->guardando());
        QCOMPARE(s.f.server.count("POST", u"/clientes"_s), 0);

        // The three blanks typed before are still there, so the field now holds "   Ana" while the
        // request carries "Ana".
        QTest::keyClicks(s.en<AppTextField>(n, "nuevoClienteNombre")->lineEdit(), u"Ana"_s);
        QTest::keyClicks(s.en<AppTextField>(n, "nuevoClienteTelefono")->lineEdit(), u" 11 5555 "_s);
        QTest::mouseClick(guardar, Qt::LeftButton);
        // The saving state starts within the click itself, and the disabled button prevents a
        // second request while the first is under way.
        QVERIFY(n->guardando());
        QVERIFY(!guardar->isEnabled());
        QTRY_VERIFY(!s.pantalla->snack().isEmpty());
        QVERIFY(s.pantalla->snack().startsWith(u"No pudimos crear el cliente: "_s));
        // After a failure the button works again and the dialog keeps the text exactly as typed,
        // blanks included, so the user can correct it and retry.
        QVERIFY(guardar->isEnabled());
        QVERIFY(n->isVisible());
        QCOMPARE(s.en<AppTextField>(n, "nuevoClienteNombre")->text(), u"   Ana"_s);
        Json enviado = s.f.server.requestsTo("POST", u"/clientes"_s)[0].json();
        enviado.erase("id");
        QCOMPARE(json::dump(enviado), QByteArray(R"({"nombre":"Ana","condicion_iva":"consumidor_final","telefono":"11 5555"})"));
        // Cancel closes only the new-customer dialog.
        QTest::mouseClick(s.en<QPushButton>(n, "cancelarButton"), Qt::LeftButton);
        QTRY_VERIFY(!s.nuevo());
        // The search dialog stayed open underneath, so the user goes back to it with the choice
        // still to be made.
        QVERIFY(s.buscador() && s.buscador()->isVisible());
        QVERIFY(s.cambios.isEmpty());
    }

    // A retry after a failed answer is the same customer: "Guardar" again sends the id the dialog
    // made when it opened, so a server that had kept the first request keeps one customer. The
    // next dialog is another customer.
    void reintentoConElMismoId_data()
    {
        QTest::addColumn<FakeAnswer>("primera");
        QTest::newRow("500 del servidor") << FakeAnswer::json(500, {{"message", "Caído"}});
        QTest::newRow("422") << FakeAnswer::json(422, {{"message", "El nombre ya existe."}});
    }
    void reintentoConElMismoId()
    {
        QFETCH(FakeAnswer, primera);
        Selector s;
        s.f.server.onSequence("POST", u"/clientes"_s, {primera, FakeAnswer::json(201, clienteJson("srv-1", "Ana"))});
        // Goes from the field to a new-customer dialog, fills it in and saves once. It returns the
        // dialog so that the same one can be used for the retry.
        const auto guardarEnDialogoNuevo = [&s] {
            QTest::mouseClick(s.en<QPushButton>(s.abrir(), "nuevoClienteButton"), Qt::LeftButton);
            auto* n = s.nuevo();
            QTest::keyClicks(s.en<AppTextField>(n, "nuevoClienteNombre")->lineEdit(), u"Ana"_s);
            QTest::mouseClick(s.en<QPushButton>(n, "guardarButton"), Qt::LeftButton);
            return n;
        };
        auto* n = guardarEnDialogoNuevo();
        QTRY_VERIFY(s.pantalla->snack().startsWith(u"No pudimos crear el cliente: "_s));
        QVERIFY(n->isVisible());
        // Nothing is edited between the two attempts, so any difference in the id would come from
        // the dialog itself.
        QTest::mouseClick(s.en<QPushButton>(n, "guardarButton"), Qt::LeftButton);
        QTRY_COMPARE(s.cambios.size(), 1);
        QTRY_VERIFY(!s.nuevo());

        // Both answers of the sequence have been used, so the third request gets one of its own
        // with a different id.
        s.f.server.on("POST", u"/clientes"_s, FakeAnswer::json(201, clienteJson("srv-2", "Ana")));
        guardarEnDialogoNuevo();
        QTRY_COMPARE(s.cambios.size(), 2);
        QStringList ids;
        for (const RecordedRequest& r : s.f.server.requestsTo("POST", u"/clientes"_s))
            ids << json::str(r.json().at("id"));
        // The three requests are the failed attempt, its retry and the one from the second dialog.
        // The first two must share an id and the third must differ.
        QCOMPARE(ids.size(), 3);
        QCOMPARE(ids[1], ids[0]);
        QVERIFY(ids[2] != ids[0]);
    }

    // Sign-out can replace the screen while the dialog is open: a later choice reaches nobody.
    void campoDestruidoConElDialogoAbierto_data()
    {
        QTest::addColumn<QString>("eleccion");
        QTest::newRow("fila") << u"fila"_s;
        // This value is the object name of the button, and the last branch of the test uses it
        // directly to find what to click.
        QTest::newRow("consumidor final") << u"consumidorFinalButton"_s;
        QTest::newRow("nuevo cliente") << u"nuevo"_s;
    }
    void campoDestruidoConElDialogoAbierto()
    {
        QFETCH(QString, eleccion);
        Selector s;
        s.f.server.on("GET", u"/clientes"_s, FakeAnswer::json(pagina({clienteJson("c1", "Ana")})));
        s.f.server.on("POST", u"/clientes"_s, FakeAnswer::json(201, clienteJson("srv-1", "Juan")));
        auto* d = s.abrir();
        // A QPointer becomes null when its dialog is destroyed, which the plain pointer d cannot
        // show.
        QPointer<QWidget> dialogo(d);
        QPointer<QWidget> nuevo;
        // Everything up to the final click is done while the field still exists, so that only the
        // choice itself happens after its destruction.
        if (eleccion == u"fila"_s) {
            QTest::keyClicks(s.en<QLineEdit>(d, "clienteBuscarInput"), u"an"_s);
            QTRY_COMPARE(d->resultados().size(), 1);
        } else if (eleccion == u"nuevo"_s) {
            QTest::mouseClick(s.en<QPushButton>(d, "nuevoClienteButton"), Qt::LeftButton);
            nuevo = s.nuevo();
            QTest::keyClicks(s.en<AppTextField>(s.nuevo(), "nuevoClienteNombre")->lineEdit(), u"Juan"_s);
        }

        // exchange clears the pointer before the field is deleted, so the callback of the Selector
        // would find null and not a dead field.
        delete std::exchange(s.campo, nullptr);

        if (eleccion == u"fila"_s) {
            auto* lista = s.en<QListView>(d, "clienteBuscarResultados");
            QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(lista->model()->index(0, 0)).center());
        } else if (eleccion == u"nuevo"_s) {
            QTest::mouseClick(s.en<QPushButton>(s.nuevo(), "guardarButton"), Qt::LeftButton);
            // The new customer is still sent to the server. Losing the field only means that there
            // is nobody left to tell.
            QTRY_COMPARE(s.f.server.count("POST", u"/clientes"_s), 1);
        } else {
            QTest::mouseClick(s.en<QPushButton>(d, eleccion.toLatin1().constData()), Qt::LeftButton);
        }
        // The dialogs must close by themselves even though the choice has no receiver. For the
        // other two choices the pointer to the new-customer dialog was never set, so it is null
        // from the start.
        QTRY_VERIFY(!dialogo && !nuevo);
        QVERIFY(s.cambios.isEmpty());
    }

    void capturas()
    {
        // Each size gets its own window with a customer already chosen, so the images show the
        // field with a name and its remove button.
        for (const QSize tamano : {QSize(1280, 800), QSize(800, 700)}) {
            Selector s(ana(), tamano);
            QVERIFY(guardarCaptura(&s.pantalla->app, u"cliente_selector_%1x%2"_s.arg(tamano.width()).arg(tamano.height())));
        }
    }
};

// Widgets need a full QApplication, which this main creates when the widgets module is in use.
QTEST_MAIN(TstCatalogClienteSelectorField)
#include "tst_catalog_cliente_selector_field.moc"
