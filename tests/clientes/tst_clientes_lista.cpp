// The "Clientes" section over the fake API: searching as the user types, the empty state, the row
// texts and badges, the local copy without a connection and the new-customer button's permission.
#include "clientes_pantalla.h"

#include "core/widgets/lista_de_filas.h"
#include "core/widgets/vista_de_datos.h"
#include "screens/clientes/cliente_detail_screen.h"
#include "screens/clientes/cliente_form_screen.h"
#include "screens/clientes/clientes_list_screen.h"
#include "screens/clientes/widgets/cliente_list_item.h"
#include "providers/sync_providers.h"

#include <QLabel>
#include <algorithm>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
// One page holding the given records. The total stays 0 even with two records, so the tests count
// the rows of the list's model and not this figure.
Json pagina(Json items)
{
    return Json{{"data", items}, {"current_page", 1}, {"last_page", 1}, {"total", 0}};
}

// Opens the list for a user who may modify customers, unless other permissions are given. Tests
// that must create a customer before the list appears sign in and open the screen themselves, and
// then set `pantalla` by hand.
struct Lista : PantallaCliente {
    ClientesListScreen* pantalla = nullptr;
    bool abrirLista(const QStringList& permisos = {u"modificar_clientes"_s}, QSize tamano = {1280, 800})
    {
        if (!ingresarCliente(permisos))
            return false;
        pantalla = abrir(new ClientesListScreen(container), tamano);
        return pantalla != nullptr;
    }
    QLineEdit* buscar() const { return hijo<QLineEdit>(u"clientesBuscar"_s); }
    ListaDeFilas* filas() const { return hijo<ListaDeFilas>(u"clientesLista"_s); }
};

// A customer with just three fields, over which `cambios` replaces or adds whole keys. Anything
// not named there is absent from the record, so each row shows what a single change does to the
// text.
ClienteModel cliente(Json cambios)
{
    Json j{{"id", "c1"}, {"nombre", "Ana"}, {"condicion_iva", "consumidor_final"}};
    j.update(cambios);
    return ClienteModel::fromJson(j);
}
} // namespace

class TstClientesLista : public QObject {
    Q_OBJECT

private slots:
    void fila_data()
    {
        QTest::addColumn<QByteArray>("cambios");
        QTest::addColumn<QString>("subtitulo");
        QTest::addColumn<QStringList>("insignias");
        // No changes at all: with no zone, discount or active flag in the record, the subtitle is
        // only the condition and there is no badge.
        QTest::newRow("solo condición") << QByteArray("{}") << u"Consumidor Final"_s << QStringList{};
        // The parts follow a fixed order, condition, zone and discount, joined by a middle dot. An
        // absent part takes its separator with it.
        QTest::newRow("zona y descuento") << QByteArray(R"({"zona":"Sur","porcentaje_descuento":15})")
                                          << u"Consumidor Final · Sur · 15% desc."_s << QStringList{};
        // A condition the app has no label for is shown by its code, so the row does not end up
        // blank.
        QTest::newRow("condición desconocida") << QByteArray(R"({"condicion_iva":"no_categorizado"})") << u"no_categorizado"_s
                                               << QStringList{};
        // Only an explicit false gives the badge; the base record has no "activo" and counts as
        // active.
        QTest::newRow("inactivo") << QByteArray(R"({"activo":false})") << u"Consumidor Final"_s << QStringList{u"Inactivo"_s};
    }
    void fila()
    {
        QFETCH(QByteArray, cambios);
        QFETCH(QString, subtitulo);
        QFETCH(QStringList, insignias);
        // The text and the badges come from static functions of the row widget, so this test needs
        // neither a window nor a session.
        const ClienteModel c = cliente(json::parse(cambios));
        QCOMPARE(ClienteListItem::subtitulo(c), subtitulo);
        QStringList textos;
        // Each badge is a text with its colour, and only the texts are compared, in order.
        for (const auto& [texto, color] : ClienteListItem::insignias(c))
            textos << texto;
        QCOMPARE(textos, insignias);
    }

    // Every change asks again with no delay; an emptied box asks with no query.
    void buscaMientrasSeEscribe()
    {
        Lista l;
        // The fake gives the same two customers for any search, so the test looks at the requests
        // and not at how the rows are filtered.
        l.server.on("GET", u"/clientes"_s, FakeAnswer::json(pagina({clienteJson("c1", "Ana Gómez"), clienteJson("c2", "Beto")})));
        QVERIFY(l.abrirLista());
        QTRY_COMPARE(l.filas()->model()->rowCount(), 2);
        for (QSize tamano : {QSize(1280, 800), QSize(800, 700)}) {
            l.app->resize(tamano);
            // Lets the new size reach the layout before the picture is taken.
            QCoreApplication::processEvents();
            QVERIFY(guardarCaptura(l.app.get(), u"clientes_lista_%1x%2"_s.arg(tamano.width()).arg(tamano.height())));
        }
        // Opening the screen has already asked for the list, so the searches are counted from here
        // and not from zero.
        const int antes = l.server.count("GET", u"/clientes"_s);
        QTest::keyClicks(l.buscar(), u"an"_s);
        // Two keys make two requests, one for "a" and one for "an". A delay that joined them would
        // leave the count at antes + 1.
        QTRY_COMPARE(l.server.count("GET", u"/clientes"_s), antes + 2);
        // The two searches are in flight together and may reach the server in either order.
        const auto busquedas = l.server.requestsTo("GET", u"/clientes"_s).mid(antes);
        // Only the presence of "an" is required, not its position, as the arrival order is not
        // fixed.
        QVERIFY(std::any_of(busquedas.begin(), busquedas.end(),
                            [](const auto& r) { return r.query.queryItemValue(u"search"_s) == u"an"_s; }));
        l.buscar()->clear();
        // clear() empties the box in one change, so it adds one request and not one for each
        // letter removed.
        QTRY_COMPARE(l.server.count("GET", u"/clientes"_s), antes + 3);
        // The whole query has to be empty, so not even a blank "search" or a page number may be
        // sent.
        QVERIFY(l.server.requestsTo("GET", u"/clientes"_s).last().query.isEmpty());
    }

    // From the search box, Down reaches the rows, Up on the first goes back, Enter opens the one
    // under the focus.
    void tecladoAbreUnCliente()
    {
        Lista l;
        l.server.on("GET", u"/clientes"_s, FakeAnswer::json(pagina({clienteJson("c1", "Ana Gómez"), clienteJson("c2", "Beto")})));
        l.server.on("GET", u"/clientes/c2"_s, FakeAnswer::json(clienteJson("c2", "Beto")));
        QVERIFY(l.abrirLista());
        QTRY_COMPARE(l.filas()->model()->rowCount(), 2);
        // Qt gives the keyboard focus only inside the active window; without this wait the
        // hasFocus checks could fail at random.
        QVERIFY(QTest::qWaitForWindowActive(l.app.get()));
        l.buscar()->setFocus();
        QTest::keyClick(l.buscar(), Qt::Key_Down);
        QVERIFY(l.filas()->hasFocus());
        QTest::keyClick(l.filas(), Qt::Key_Up);
        QVERIFY(l.buscar()->hasFocus());
        // The first Down enters the list on row 0 and the next one moves to row 1, so Enter must
        // open "c2". The request for its detail, checked at the end, proves that it was not "c1".
        QTest::keyClick(l.buscar(), Qt::Key_Down);
        QTest::keyClick(l.filas(), Qt::Key_Down);
        QTest::keyClick(l.filas(), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<ClienteDetailScreen*>(l.app->navigator()->top()));
        QTRY_COMPARE(l.server.count("GET", u"/clientes/c2"_s), 1);
    }

    void sinClientes()
    {
        Lista l;
        // A valid page with an empty array, so the empty text is reached through a successful
        // answer and not through an error.
        l.server.on("GET", u"/clientes"_s, FakeAnswer::json(pagina(Json::array())));
        QVERIFY(l.abrirLista());
        QTRY_VERIFY(l.hijo<QLabel>(u"clientesVacio"_s)->isVisible());
        QCOMPARE(l.hijo<QLabel>(u"clientesVacio"_s)->text(), u"No se encontraron clientes"_s);
    }

    void errorDelServidor()
    {
        Lista l;
        // The answer arrives with a success status, but "data" is a number where a list is
        // expected. The failure comes from decoding, and it must reach the screen like any other
        // error.
        l.server.on("GET", u"/clientes"_s, FakeAnswer::json(Json{{"data", 3}}));
        QVERIFY(l.abrirLista());
        // Only the prefix is compared, since the rest of the text depends on the error raised.
        QTRY_VERIFY(l.hijo<VistaDeDatos>(QString())->textoDeError().startsWith(u"Error: "_s));
    }

    // Without a connection the local copy is listed, with the customer created here marked.
    void sinConexionListaLaCopiaLocal()
    {
        Lista l;
        l.server.on("GET", u"/clientes"_s, FakeAnswer::closeConnection());
        l.server.on("POST", u"/clientes"_s, FakeAnswer::closeConnection());
        QVERIFY(l.ingresarCliente());
        auto repo = l.container.read(clientesRepositoryProvider);
        // With the POST cut off, crear still completes: it keeps the customer locally and returns
        // it with its id. It runs before the screen opens, so the list's first reading already
        // finds it.
        const ClienteModel creado = await(repo->crear(Json{{"nombre", "Carla"}, {"condicion_iva", "consumidor_final"}}));
        l.pantalla = l.abrir(new ClientesListScreen(l.container));
        QTRY_COMPARE(l.filas()->model()->rowCount(), 1);
        // The cast is not checked at run time, so the type has to stay the one the list screen
        // really gives its model.
        const auto* modelo = static_cast<const ModeloDeFilas<ClienteModel>*>(l.filas()->model());
        QCOMPARE(modelo->at(0).id, creado.id);
        // value(0) yields an empty pair when there are no badges, so a missing mark fails the
        // comparison instead of reading past the end.
        QCOMPARE(ClienteListItem::insignias(modelo->at(0)).value(0).first, u"Sin sincronizar"_s);
        QVERIFY(guardarCaptura(l.app.get(), u"clientes_lista_sin_conexion_1280x800"_s));
        // A row opens the customer's detail.
        l.filas()->setFocus();
        l.filas()->setCurrentIndex(l.filas()->model()->index(0, 0));
        // Emitted directly in place of a click: what is tested is the screen's reaction to a
        // chosen row, not the mouse handling.
        emit l.filas()->filaElegida(0);
        QTRY_VERIFY(qobject_cast<ClienteDetailScreen*>(l.nav()->top()));
        // It opens from the local copy: the server, which does not know him yet, is not asked,
        // and what needs the server waits for the synchronisation.
        QWidget* detalle = l.nav()->top();
        // Looks up by object name as plain QWidget, and returns null if the name is gone. The
        // casts to QLabel below rely on those two names belonging to labels.
        const auto hijo = [detalle](const char* nombre) { return detalle->findChild<QWidget*>(QString::fromLatin1(nombre)); };
        QTRY_VERIFY(hijo("clienteNombre")->isVisible());
        QCOMPARE(static_cast<QLabel*>(hijo("clienteNombre"))->text(), u"Carla"_s);
        QCOMPARE(static_cast<QLabel*>(hijo("clienteDatos"))->text(), u"Condición IVA: Consumidor Final"_s);
        QVERIFY(hijo("clienteSinSincronizar")->isVisible());
        // A payment is hidden altogether, while editing stays in view but disabled.
        QVERIFY(!hijo("clienteRegistrarPago")->isVisible());
        QVERIFY(!hijo("clienteEditar")->isEnabled());
        QCoreApplication::processEvents();
        // The slash at the end matters: "/clientes", which the list itself asks for, is allowed,
        // and any path below it, such as the customer's detail, is not.
        for (const auto& r : l.server.requests)
            QVERIFY2(!r.path.startsWith(u"/clientes/"_s), qPrintable(r.path));
    }

    // Once a synchronisation has sent the customer made offline, the list drops its pending mark by itself.
    void laSincronizacionQuitaLaMarca()
    {
        Lista l;
        l.server.on("GET", u"/clientes"_s, FakeAnswer::closeConnection());
        l.server.on("POST", u"/clientes"_s, FakeAnswer::closeConnection());
        QVERIFY(l.ingresarCliente());
        // Created with no connection, so the customer starts as pending; the id returned here is
        // needed again for the server's record.
        const ClienteModel creado =
            await(l.container.read(clientesRepositoryProvider)->crear(Json{{"nombre", "Carla"}, {"condicion_iva", "consumidor_final"}}));
        l.pantalla = l.abrir(new ClientesListScreen(l.container));
        QTRY_COMPARE(l.filas()->model()->rowCount(), 1);
        const auto* modelo = static_cast<const ModeloDeFilas<ClienteModel>*>(l.filas()->model());
        QVERIFY(modelo->at(0).pendienteSync);

        // The server's record carries the id made offline. With another id the reading after the
        // synchronisation would not match the local row.
        const Json carla{{"id", creado.id.toStdString()}, {"nombre", "Carla"}, {"condicion_iva", "consumidor_final"}};
        // From here the connection works. All three answers must be in place before the
        // synchronisation starts: one takes the pending customer, one gives the new list and one
        // answers the pull.
        l.server.on("POST", u"/clientes"_s, FakeAnswer::json(201, carla));
        l.server.on("GET", u"/clientes"_s, FakeAnswer::json(pagina(Json::array({carla}))));
        l.server.on("GET", u"/sync/pull"_s, FakeAnswer::json(Json{{"server_time", "t1"}}));
        // Earlier failed readings are counted too, so the check below asks for more than this
        // number and not for a fixed one.
        const int lecturas = l.server.count("GET", u"/clientes"_s);
        auto sync = l.container.read(syncControllerProvider);
        // The scheduler's own first run may still be under way; then this one follows it.
        QTRY_VERIFY(sync->state().estado != SyncEstado::sincronizando);
        await(sync->sincronizar());
        QCOMPARE(sync->state().estado, SyncEstado::sincronizado);
        // Nothing touches the screen after the synchronisation, so this extra request must come
        // from the list reading itself again.
        QTRY_VERIFY(l.server.count("GET", u"/clientes"_s) > lecturas);
        // Read through the pointer taken before the synchronisation, so the screen must update its
        // model in place and not swap it for a new one.
        QTRY_VERIFY(!modelo->at(0).pendienteSync);
        // Still one row: the local copy and the server's record are the same customer, not two.
        QCOMPARE(modelo->rowCount(), 1);
    }

    void botonNuevoSegunPermiso_data()
    {
        QTest::addColumn<QStringList>("permisos");
        QTest::addColumn<bool>("visible");
        QTest::newRow("con permiso") << QStringList{u"modificar_clientes"_s} << true;
        // The user does hold a permission, just not the one for customers, so the button must
        // depend on that very one.
        QTest::newRow("sin permiso") << QStringList{u"actualizar_caja"_s} << false;
    }
    void botonNuevoSegunPermiso()
    {
        QFETCH(QStringList, permisos);
        QFETCH(bool, visible);
        Lista l;
        l.server.on("GET", u"/clientes"_s, FakeAnswer::json(pagina(Json::array())));
        QVERIFY(l.abrirLista(permisos));
        auto* nuevo = l.hijo<QPushButton>(u"nuevoClienteButton"_s);
        // Without the permission the button still exists but is hidden, so the lookup works in
        // both rows.
        QCOMPARE(nuevo->isVisible(), visible);
        if (!visible)
            return;
        QTest::mouseClick(nuevo, Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<ClienteFormScreen*>(l.nav()->top()));
    }
};

QTEST_MAIN(TstClientesLista)
#include "tst_clientes_lista.moc"
