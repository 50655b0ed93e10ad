/*
 * Drives an article search field in a small window against a fake HTTP server and a local
 * database, and checks what it requests, lists and hands over. Tests that need the widget build a
 * Campo, which joins the server, the field and its window and records the picked articles. The
 * usual path is to register an answer, shorten the pause if waiting matters, type into the input,
 * wait for the results, then check the picks, the number of requests and the last search text. An
 * answer has to be registered before the typing it serves, because the request leaves once the
 * pause ends or Enter is pressed.
 */
#include "catalog_fixture.h"

#include "screens/ventas/widgets/articulo_search_field.h"
#include "support/captura.h"

#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Prices are whole cents: the 1250 used here is shown as $12.50. With no barcode given the key is
// left out altogether instead of being sent as null.
Json articuloJson(const char* id, const char* descripcion, const char* barras = nullptr)
{
    Json a{{"id", id}, {"descripcion", descripcion}, {"precio_costo", 100}, {"precio_venta", 1250}};
    if (barras)
        a["codigo_barras"] = barras;
    return a;
}

// A search field in a window, with every pick recorded.
struct Campo {
    // The order of these members matters. They are destroyed from last to first, so the window
    // goes while the container, the server and the list written by the callback still exist.
    CatalogFixture f;
    QList<ArticuloModel> elegidos;
    ArticuloSearchField* campo;
    std::unique_ptr<PantallaDePrueba> pantalla;

    // The callback stores this, so a Campo has to stay at the address where it was built. The flag
    // retenerFoco becomes the last option of the field; only the focus and keyboard tests turn it
    // on.
    explicit Campo(bool retenerFoco = false)
    {
        campo = new ArticuloSearchField(
            f.container, {[this](const ArticuloModel& a) { elegidos.append(a); }, false, retenerFoco});
        pantalla = std::make_unique<PantallaDePrueba>(f.container, campo);
    }
    int pedidos() const { return f.server.count("GET", u"/articulos"_s); }
    QString ultimaBusqueda() const
    {
        // Needs at least one recorded request, since last() on an empty list is not allowed;
        // callers check pedidos() first. FullyDecoded turns percent escapes back into the typed
        // characters.
        return f.server.requestsTo("GET", u"/articulos"_s).last().query.queryItemValue(u"search"_s, QUrl::FullyDecoded);
    }
    QListView* lista() const { return campo->findChild<QListView*>(u"articuloSearchResults"_s); }
};
} // namespace

class TstCatalogArticuloSearchField : public QObject {
    Q_OBJECT

private slots:
    // An invalid QVariant stands for an article without a stock figure, which must differ from a
    // stock of 0: the first leaves the stock part out, the second prints "stock: 0".
    void lineaDePrecio_data()
    {
        QTest::addColumn<bool>("promocion");
        QTest::addColumn<QVariant>("stock");
        QTest::addColumn<QString>("linea");
        QTest::newRow("promoción y stock") << true << QVariant(7) << u"$12.50 → $9.99 · stock: 7"_s;
        QTest::newRow("sin promoción ni stock") << false << QVariant() << u"$12.50"_s;
        QTest::newRow("stock cero") << false << QVariant(0) << u"$12.50 · stock: 0"_s;
    }
    void lineaDePrecio()
    {
        QFETCH(bool, promocion);
        QFETCH(QVariant, stock);
        QFETCH(QString, linea);
        ArticuloModel a;
        a.precioVenta = 1250;
        // Without a promotion the price in force equals the sale price. With one, 1250 and 999
        // give "$12.50 → $9.99".
        a.precioVigente = promocion ? 999 : 1250;
        a.promocionVigente = promocion;
        if (stock.isValid())
            a.stockActual = stock.toInt();
        QCOMPARE(ArticuloSearchField::lineaPrecio(a), linea);
    }

    // Four keys typed without a delay fall within one pause, so they lead to a single request that
    // carries the whole text "yerb" and not one request per letter.
    void unaBusquedaPorPausa()
    {
        Campo c;
        Json promo = articuloJson("a1", "Yerba");
        promo["promocion_vigente"] = true;
        promo["precio_vigente"] = 999;
        promo["stock_actual"] = 7;
        c.f.server.on("GET", u"/articulos"_s, FakeAnswer::json(pagina({promo, articuloJson("a2", "Yerba compuesta")})));
        QTest::keyClicks(c.campo->input(), u"yerb"_s);
        // The macro keeps the event loop running while it polls, which is what lets the pause end
        // and the answer arrive.
        QTRY_COMPARE(c.campo->resultados().size(), 2);
        QCOMPARE(c.pedidos(), 1);
        QCOMPARE(c.ultimaBusqueda(), u"yerb"_s);
        QVERIFY(c.lista()->isVisible());
        QVERIFY(c.lista()->height() <= 240);
        // The row carries the description as display text, the price line in UserRole + 1 and the
        // promotion flag in UserRole + 2. A delegate and these checks depend on the same role
        // numbers.
        const QModelIndex fila = c.lista()->model()->index(0, 0);
        QCOMPARE(fila.data(Qt::DisplayRole).toString(), u"Yerba"_s);
        QCOMPARE(fila.data(Qt::UserRole + 1).toString(), u"$12.50 → $9.99 · stock: 7"_s);
        QVERIFY(fila.data(Qt::UserRole + 2).toBool());
        QVERIFY(!c.lista()->model()->index(1, 0).data(Qt::UserRole + 2).toBool());
    }

    void blancosLimpianSinBuscar()
    {
        Campo c;
        c.f.server.on("GET", u"/articulos"_s, FakeAnswer::json(pagina({articuloJson("a1", "Yerba")})));
        // A short pause gets the first results quickly. It is raised to 350 ms below so that the
        // search started by the extra "a" is still waiting when blanks replace the text.
        c.campo->setDebounce(std::chrono::milliseconds(20));
        QTest::keyClicks(c.campo->input(), u"ye"_s);
        QTRY_COMPARE(c.campo->resultados().size(), 1);
        c.campo->setDebounce(std::chrono::milliseconds(350));
        QTest::keyClick(c.campo->input(), Qt::Key_A);
        c.campo->input()->setText(u"   "_s);
        // Checked without polling: blank text has to clear the results and hide the list at once,
        // inside the text change itself.
        QVERIFY(c.campo->resultados().isEmpty());
        QVERIFY(!c.lista()->isVisible());
        // A sentinel search started later still finds the earlier one cancelled.
        c.campo->input()->setText(u"zz"_s);
        // The two requests are "ye" and "zz". Had the waiting "yea" been sent, it would have been
        // the second one and the next check would find the wrong text.
        QTRY_COMPARE(c.pedidos(), 2);
        QCOMPARE(c.ultimaBusqueda(), u"zz"_s);
    }

    // Enter comes before the pause has ended, so it has to search by itself and also replace the
    // waiting search; otherwise the count of requests would reach 2. No barcode equals "Alfa", so
    // the first article of the answer is the one delivered.
    void enterBuscaYEntregaElPrimero()
    {
        Campo c;
        c.f.server.on("GET", u"/articulos"_s,
                      FakeAnswer::json(pagina({articuloJson("a1", "Alfajor", "7791"), articuloJson("a2", "Otro", "7792")})));
        QTest::keyClicks(c.campo->input(), u"Alfa"_s);
        QTest::keyClick(c.campo->input(), Qt::Key_Return);
        QTRY_COMPARE(c.elegidos.size(), 1);
        QCOMPARE(c.elegidos[0].id, u"a1"_s);
        QCOMPARE(c.pedidos(), 1);
        QVERIFY(c.campo->input()->text().isEmpty());
        QVERIFY(!c.lista()->isVisible());
        QCOMPARE(QApplication::focusWidget(), nullptr);
    }

    // An exact code wins over position. "779" picks "corto" although "77912345", which comes
    // first, also starts with it; "77" equals no code, so the first article is taken.
    void enterPrefiereElCodigoExacto_data()
    {
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("código de barras exacto") << u"779"_s << u"corto"_s;
        QTest::newRow("código interno exacto") << u"INT-5"_s << u"interno"_s;
        QTest::newRow("sin coincidencia exacta") << u"77"_s << u"largo"_s;
    }
    void enterPrefiereElCodigoExacto()
    {
        QFETCH(QString, tecleado);
        QFETCH(QString, esperado);
        Campo c;
        Json interno = articuloJson("interno", "Con código interno");
        interno["codigo_interno"] = "INT-5";
        // The server gives the same three articles for any text, with "largo" in front. Taking
        // simply the first one would therefore fail both rows with an exact code.
        c.f.server.on("GET", u"/articulos"_s,
                      FakeAnswer::json(pagina({articuloJson("largo", "Largo", "77912345"), interno,
                                               articuloJson("corto", "Corto", "779")})));
        QTest::keyClicks(c.campo->input(), tecleado);
        QTest::keyClick(c.campo->input(), Qt::Key_Enter);
        QTRY_COMPARE(c.elegidos.size(), 1);
        QCOMPARE(c.elegidos[0].id, esperado);
    }

    void enterSinResultadosConservaElTexto()
    {
        Campo c;
        c.f.server.on("GET", u"/articulos"_s, FakeAnswer::json(pagina(Json::array())));
        QTest::keyClicks(c.campo->input(), u"00000"_s);
        QTest::keyClick(c.campo->input(), Qt::Key_Return);
        QTRY_COMPARE(c.pedidos(), 1);
        // The request is counted when it reaches the server, before the field has handled the
        // answer. Only when the field is idle does an empty elegidos mean that nothing was picked.
        QTRY_VERIFY(!c.campo->ocupado());
        QVERIFY(c.elegidos.isEmpty());
        QCOMPARE(c.campo->input()->text(), u"00000"_s);
    }

    // Blank text with Enter must not even start a search, so ocupado() is checked right after the
    // key. The later search for "x" brings the count to exactly 1, which shows that the blanks
    // were never sent.
    void enterEnBlancoNoHaceNada()
    {
        Campo c;
        c.f.server.on("GET", u"/articulos"_s, FakeAnswer::json(pagina({articuloJson("a1", "Yerba")})));
        c.campo->input()->setText(u"  "_s);
        QTest::keyClick(c.campo->input(), Qt::Key_Return);
        QVERIFY(!c.campo->ocupado());
        QVERIFY(c.elegidos.isEmpty());
        // Only a later search reaches the server.
        QTest::keyClicks(c.campo->input(), u"x"_s);
        QTest::keyClick(c.campo->input(), Qt::Key_Return);
        QTRY_COMPARE(c.elegidos.size(), 1);
        QCOMPARE(c.pedidos(), 1);
    }

    void respuestaViejaSeDescarta()
    {
        Campo c;
        // The answer for "ye" comes late (after the time-out, from the local copy).
        c.f.articuloLocal(LocalArticulosCompanion::insert(u"viejo"_s, u"Yerba vieja"_s, 1, 2));
        // Only "ye" is left without an answer. Its fallback would find "Yerba vieja" in the local
        // copy, so a stale result is easy to tell from the server's "nuevo".
        c.f.server.on("GET", u"/articulos"_s, [](const RecordedRequest& r) {
            if (r.query.queryItemValue(u"search"_s) == u"ye"_s)
                return FakeAnswer::stall();
            return FakeAnswer::json(pagina({articuloJson("nuevo", "Yerba nueva")}));
        });
        c.campo->setDebounce(std::chrono::milliseconds(10));
        QTest::keyClicks(c.campo->input(), u"ye"_s);
        // The request for "ye" must be in flight before more is typed; otherwise it would just be
        // cancelled in its pause and no late answer would exist.
        QTRY_COMPARE(c.pedidos(), 1);
        QTest::keyClicks(c.campo->input(), u"rba"_s);
        QTRY_COMPARE(c.pedidos(), 2);
        QTRY_COMPARE(c.campo->resultados().size(), 1);
        // Waits for the field to be idle and then checks the results a second time, because the
        // first check may pass before the older search has ended. The abandoned search must not
        // raise a message either.
        QTRY_VERIFY_WITH_TIMEOUT(!c.campo->ocupado(), 5000);
        QCOMPARE(c.campo->resultados().size(), 1);
        QCOMPARE(c.campo->resultados()[0].id, u"nuevo"_s);
        QVERIFY(c.pantalla->snack().isEmpty());
    }

    // Both rows are answers that did arrive but cannot be used: a status 500, and a status 200
    // whose article has a number as id and lacks the other fields. They are reported to the user,
    // unlike a closed connection, which falls back to the local copy.
    void errorDejaLosResultadosYAvisa_data()
    {
        QTest::addColumn<int>("estado");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::newRow("error del servidor") << 500 << QByteArray(R"({"message": "Falla"})");
        QTest::newRow("respuesta mal formada") << 200 << QByteArray(R"({"data": [{"id": 1}], "current_page": 1, "last_page": 1, "total": 1})");
    }
    void errorDejaLosResultadosYAvisa()
    {
        QFETCH(int, estado);
        QFETCH(QByteArray, cuerpo);
        Campo c;
        // The first search gets the good page and the second the failing answer, so there are
        // results on screen that the failure must leave in place.
        c.f.server.onSequence("GET", u"/articulos"_s,
                              {FakeAnswer::json(pagina({articuloJson("a1", "Yerba")})),
                               FakeAnswer::raw(estado, cuerpo, "application/json")});
        c.campo->setDebounce(std::chrono::milliseconds(10));
        QTest::keyClicks(c.campo->input(), u"ye"_s);
        QTRY_COMPARE(c.campo->resultados().size(), 1);
        QTest::keyClick(c.campo->input(), Qt::Key_R);
        QTRY_COMPARE(c.pedidos(), 2);
        QTRY_VERIFY(!c.pantalla->snack().isEmpty());
        QVERIFY(c.pantalla->snack().startsWith(u"No pudimos buscar artículos: "_s));
        QVERIFY(!c.campo->ocupado());
        QCOMPARE(c.campo->resultados().size(), 1);
    }

    // The closed connection makes the field search the local articles. "agua" stands at the end of
    // the description, so a match may lie anywhere in the text, and Enter picks from local matches
    // too.
    void sinConexionUsaLaCopiaLocal()
    {
        Campo c;
        c.f.articuloLocal(LocalArticulosCompanion::insert(u"l1"_s, u"Galletitas de agua"_s, 1, 2));
        c.f.server.on("GET", u"/articulos"_s, FakeAnswer::closeConnection());
        QTest::keyClicks(c.campo->input(), u"agua"_s);
        QTest::keyClick(c.campo->input(), Qt::Key_Return);
        QTRY_COMPARE(c.elegidos.size(), 1);
        QCOMPARE(c.elegidos[0].id, u"l1"_s);
    }

    // Without a connection a whole catalogue can match: the list holds every match, scrolls inside
    // its box, and after a narrower search holds exactly the new matches.
    void sinConexionMuestraCadaCoincidencia()
    {
        Campo c;
        c.f.server.on("GET", u"/articulos"_s, FakeAnswer::closeConnection());
        await(c.f.db->transaction([](Tx& tx) {
            for (int i = 0; i < 300; ++i)
                tx.insert(LocalArticulosCompanion::insert(u"a%1"_s.arg(i), u"Artículo %1"_s.arg(i), 100, 1000 + i));
        }));
        c.campo->setDebounce(std::chrono::milliseconds(10));
        // Compares the view's model with resultados() row by row. The row counts are compared
        // first, so that the loop never reads past the end of the results.
        const auto filasDeLaRespuesta = [&c] {
            const auto* modelo = c.lista()->model();
            const auto& resultados = c.campo->resultados();
            if (modelo->rowCount() != resultados.size())
                return false;
            for (int i = 0; i < modelo->rowCount(); ++i) {
                const QModelIndex fila = modelo->index(i, 0);
                if (fila.data(Qt::DisplayRole).toString() != resultados[i].descripcion ||
                    fila.data(Qt::UserRole + 1).toString() != ArticuloSearchField::lineaPrecio(resultados[i]))
                    return false;
            }
            return true;
        };
        // "culo" is part of "Artículo", so it matches all 300 rows inserted above.
        QTest::keyClicks(c.campo->input(), u"culo"_s);
        QTRY_COMPARE(c.campo->resultados().size(), 300);
        QVERIFY(filasDeLaRespuesta());
        QVERIFY(c.lista()->isVisible());
        QVERIFY(c.lista()->height() <= 240);
        QVERIFY(c.lista()->verticalScrollBar()->maximum() > 0);

        // "Artículo 1", "Artículo 10" to "19" and "100" to "199".
        QTest::keyClicks(c.campo->input(), u" 1"_s);
        // One match with one digit, ten with two and one hundred with three: 1 + 10 + 100 = 111.
        QTRY_COMPARE(c.campo->resultados().size(), 111);
        QVERIFY(filasDeLaRespuesta());
        // The last row picks the last match of the new answer.
        const QString ultimo = c.campo->resultados().last().id;
        // Rows count from 0, so 110 is the last of the 111 matches. A model still holding rows of
        // the wider search would deliver another article here.
        c.lista()->setCurrentIndex(c.lista()->model()->index(110, 0));
        QTest::keyClick(c.lista(), Qt::Key_Return);
        QCOMPARE(c.elegidos.size(), 1);
        QCOMPARE(c.elegidos[0].id, ultimo);
        QCOMPARE(c.lista()->model()->rowCount(), 0);
    }

    void focoTrasElegir()
    {
        Campo c(true);
        c.f.server.on("GET", u"/articulos"_s, FakeAnswer::json(pagina({articuloJson("a1", "Yerba")})));
        // hasFocus() is true only in the active window, so the window has to be activated before
        // any check of the focus.
        c.pantalla->app.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&c.pantalla->app));
        c.campo->setDebounce(std::chrono::milliseconds(10));
        QTest::keyClicks(c.campo->input(), u"ye"_s);
        QTRY_COMPARE(c.campo->resultados().size(), 1);
        // A click on the row picks it.
        const QRect fila = c.lista()->visualRect(c.lista()->model()->index(0, 0));
        // visualRect() gives viewport coordinates, so the click goes to the viewport and not to
        // the list itself.
        QTest::mouseClick(c.lista()->viewport(), Qt::LeftButton, {}, fila.center());
        QCOMPARE(c.elegidos.size(), 1);
        QTRY_VERIFY(c.campo->input()->hasFocus());
    }

    // A cashier reaches any match without the mouse: Down from the input, arrows between the
    // matches, Enter picks the one under the focus; Up on the first goes back to the input.
    void tecladoEligeCualquierCoincidencia()
    {
        Campo c(true);
        c.f.server.on("GET", u"/articulos"_s,
                      FakeAnswer::json(pagina({articuloJson("a1", "Yerba"), articuloJson("a2", "Yerba compuesta"),
                                               articuloJson("a3", "Yerba con palo")})));
        c.pantalla->app.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&c.pantalla->app));
        c.campo->setDebounce(std::chrono::milliseconds(10));
        c.campo->input()->setFocus();
        QTest::keyClicks(c.campo->input(), u"yer"_s);
        QTRY_COMPARE(c.campo->resultados().size(), 3);
        QTest::keyClick(c.campo->input(), Qt::Key_Down);
        QVERIFY(c.lista()->hasFocus());
        QCOMPARE(c.lista()->currentIndex().row(), 0);
        QTest::keyClick(c.lista(), Qt::Key_Up);
        QVERIFY(c.campo->input()->hasFocus());
        // Entering the list again starts at row 0, and two more steps down reach row 2, the
        // article "a3". The picture is taken before Enter because a pick hides the list.
        QTest::keyClick(c.campo->input(), Qt::Key_Down);
        QTest::keyClick(c.lista(), Qt::Key_Down);
        QTest::keyClick(c.lista(), Qt::Key_Down);
        QCOMPARE(c.lista()->currentIndex().row(), 2);
        QVERIFY(guardarCaptura(&c.pantalla->app, u"articulo_search_field_teclado"_s));
        QTest::keyClick(c.lista(), Qt::Key_Return);
        QCOMPARE(c.elegidos.size(), 1);
        QCOMPARE(c.elegidos[0].id, u"a3"_s);
        // Moving between the matches and picking one must not search again.
        QCOMPARE(c.pedidos(), 1);
        QVERIFY(c.campo->input()->text().isEmpty());
        QVERIFY(!c.lista()->isVisible());
        QTRY_VERIFY(c.campo->input()->hasFocus());
    }

    void salirAntesDeLaPausaNoBusca()
    {
        Campo c;
        c.f.server.on("GET", u"/articulos"_s, FakeAnswer::json(pagina(Json::array())));
        QTest::keyClicks(c.campo->input(), u"abc"_s);
        // Deletes the field while its pause is running. From here on c.campo and lista() must not
        // be used; pedidos() and ultimaBusqueda() read only the server.
        delete c.campo;
        // The second field starts its pause later than the deleted one. When its "zz" arrives, a
        // surviving "abc" search would already have been sent and counted.
        auto* centinela = new ArticuloSearchField(c.f.container, {[](const ArticuloModel&) {}});
        c.pantalla->pantalla->layout()->addWidget(centinela);
        QTest::keyClicks(centinela->input(), u"zz"_s);
        QTRY_COMPARE(c.pedidos(), 1);
        QCOMPARE(c.ultimaBusqueda(), u"zz"_s);
    }

    void capturas()
    {
        for (const QSize tamano : {QSize(1280, 800), QSize(800, 700)}) {
            Campo c;
            Json promo = articuloJson("a1", "Yerba mate suave 1 kg", "7790001");
            promo["promocion_vigente"] = true;
            promo["precio_vigente"] = 999;
            promo["stock_actual"] = 7;
            // The braces make a JSON array because the elements are objects, not pairs of a name
            // and a value. That allows items[1] and push_back below.
            Json items = {promo, articuloJson("a2", "Yerba compuesta 500 g"), articuloJson("a3", "Yerba orgánica 1 kg")};
            items[1]["stock_actual"] = 12;
            items.push_back(articuloJson("a4", "Yerba con palo 1 kg"));
            items.push_back(articuloJson("a5", "Yerba despalada 500 g"));
            c.f.server.on("GET", u"/articulos"_s, FakeAnswer::json(pagina(items)));
            c.pantalla->app.resize(tamano);
            c.campo->setDebounce(std::chrono::milliseconds(10));
            QTest::keyClicks(c.campo->input(), u"yerba"_s);
            QTRY_COMPARE(c.campo->resultados().size(), 5);
            QVERIFY(guardarCaptura(&c.pantalla->app, u"articulo_search_%1x%2"_s.arg(tamano.width()).arg(tamano.height())));
        }
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included because
// the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TstCatalogArticuloSearchField)
#include "tst_catalog_articulo_search_field.moc"
