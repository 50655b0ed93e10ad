/*
 * Tests the articles repository, and the providers built on it, against a scripted server and a
 * local copy of the rows. Each test that needs them builds its own CatalogFixture, registers the
 * answers and local rows, and only then makes the call. A call goes through await when its value
 * matters and through settle when its failure is examined by type. Listing reads the local copy
 * only when the server gives no answer at all, while an error status or a malformed body is a
 * failure. The conversion of a local row is also tested directly, with the current time passed in.
 */
#include "catalog_fixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The prices are integers on purpose: the reader rejects a fractional number such as 100.0, as
// listarRespuestaMalFormadaFalla shows.
Json articuloJson(const char* id, const char* descripcion, qint64 precio = 1500)
{
    return Json{{"id", id}, {"descripcion", descripcion}, {"precio_costo", 100}, {"precio_venta", precio}};
}
// A null code leaves its column unset, which is different from storing an empty text. The cost is
// fixed at 100 and the sale price at 1500, and listarSinRespuestaLlevaCadaCampo relies on that
// 1500.
LocalArticulosCompanion fila(const char* id, const char* descripcion, const char* barras = nullptr,
                             const char* interno = nullptr)
{
    LocalArticulosCompanion f;
    if (barras)
        f.codigoBarras = std::optional<QString>(QString::fromUtf8(barras));
    if (interno)
        f.codigoInterno = std::optional<QString>(QString::fromUtf8(interno));
    return LocalArticulosCompanion::insert(QString::fromUtf8(id), QString::fromUtf8(descripcion), 100, 1500, f);
}
// Keeps the order of the page, so comparing the result checks the order of the articles as well as
// which ones came.
QStringList ids(const PaginatedResponse<ArticuloModel>& page)
{
    QStringList out;
    for (const auto& a : page.data)
        out << a.id;
    return out;
}
} // namespace

class TstCatalogArticulosRepository : public QObject {
    Q_OBJECT

private slots:
    void listarEnLinea_data()
    {
        QTest::addColumn<QVariant>("search");
        QTest::addColumn<bool>("conQuery");
        // An invalid QVariant stands for no text at all, which a QString column could not tell
        // apart from an empty text.
        QTest::newRow("sin texto") << QVariant() << false;
        QTest::newRow("texto vacío") << QVariant(u""_s) << false;
        // Online only an empty text is dropped. Blanks are sent untouched, unlike in the local
        // search, where they count as no filter.
        QTest::newRow("tres blancos") << QVariant(u"   "_s) << true;
        QTest::newRow("palabra") << QVariant(u"yerba"_s) << true;
    }
    void listarEnLinea()
    {
        QFETCH(QVariant, search);
        QFETCH(bool, conQuery);
        CatalogFixture f;
        f.server.on("GET", u"/articulos"_s, FakeAnswer::json(pagina({articuloJson("a1", "Yerba")})));
        // The empty text is a valid QVariant, so it arrives as an optional holding an empty string
        // and not as nullopt. Both must lead to a request without "search".
        const auto texto = search.isValid() ? std::optional<QString>(search.toString()) : std::nullopt;
        const auto page = await(f.articulos.listar(texto));
        QCOMPARE(ids(page), QStringList{u"a1"_s});
        const auto pedido = f.server.requestsTo("GET", u"/articulos"_s).value(0);
        QCOMPARE(pedido.query.hasQueryItem(u"search"_s), conQuery);
        // Full decoding turns the escaped spaces back into blanks, so the three-blank row can be
        // compared with what was passed in.
        if (conQuery)
            QCOMPARE(pedido.query.queryItemValue(u"search"_s, QUrl::FullyDecoded), search.toString());
        QVERIFY(!pedido.query.hasQueryItem(u"page"_s));
    }

    void listarErrorNoLeeLaCopiaLocal()
    {
        CatalogFixture f;
        // This row matches the search, so falling back to the local copy would return it and the
        // expected failure would not come.
        f.articuloLocal(fila("l1", "Yerba local"));
        f.server.on("GET", u"/articulos"_s, FakeAnswer::json(500, {{"message", "Falla"}}));
        auto s = settle(f.articulos.listar(u"yerba"_s));
        QCOMPARE(s.failure<RequestError>()->statusCode(), 500);
    }

    void listarRespuestaMalFormadaFalla()
    {
        CatalogFixture f;
        // Only precio_venta is at fault: 100.0 is a floating-point JSON number where an integer is
        // required. The other fields have the same form as in articuloJson.
        f.server.on("GET", u"/articulos"_s,
                    FakeAnswer::json(pagina({{{"id", "a"}, {"descripcion", "d"}, {"precio_costo", 1}, {"precio_venta", 100.0}}})));
        QVERIFY(settle(f.articulos.listar(std::nullopt)).failure<FormatoError>());
    }

    void listarSinRespuestaUsaLaCopiaLocal_data()
    {
        QTest::addColumn<QVariant>("search");
        QTest::addColumn<QStringList>("esperados");
        // The order is that of the ids and of insertion. Sorting by description would put
        // "Fideos", l3, first.
        const QStringList todos{u"l1"_s, u"l2"_s, u"l3"_s, u"l4"_s};
        QTest::newRow("sin texto") << QVariant() << todos;
        QTest::newRow("blancos") << QVariant(u"   "_s) << todos;
        // The local search trims the text and ignores case, so " yerba " finds both "Yerba suave"
        // and "YERBA fuerte".
        QTest::newRow("descripción sin mayúsculas") << QVariant(u" yerba "_s) << QStringList{u"l1"_s, u"l2"_s};
        // Part of a code is enough: 7790 finds 77901234, and INT-9 in the next row finds INT-90.
        QTest::newRow("código de barras") << QVariant(u"7790"_s) << QStringList{u"l2"_s};
        QTest::newRow("código interno") << QVariant(u"INT-9"_s) << QStringList{u"l3"_s};
        QTest::newRow("porcentaje literal") << QVariant(u"50%"_s) << QStringList{u"l4"_s};
        // The row l4 has the internal code "axb". If the underscore acted as the SQL LIKE wildcard
        // it would match that x, so the empty result shows it is taken literally.
        QTest::newRow("guion bajo literal") << QVariant(u"a_b"_s) << QStringList{};
    }
    void listarSinRespuestaUsaLaCopiaLocal()
    {
        QFETCH(QVariant, search);
        QFETCH(QStringList, esperados);
        CatalogFixture f;
        f.articuloLocal(fila("l1", "Yerba suave"));
        f.articuloLocal(fila("l2", "YERBA fuerte", "77901234"));
        auto inactivo = fila("l3", "Fideos", nullptr, "INT-90");
        // An inactive article is still listed: l3 is expected both without a filter and by its
        // internal code.
        inactivo.activo = false;
        f.articuloLocal(inactivo);
        f.articuloLocal(fila("l4", "Oferta 50% azúcar", nullptr, "axb"));
        // Dropping the connection without an answer is what sends the listing to the local copy. A
        // 500 would not, since that is an answer.
        f.server.on("GET", u"/articulos"_s, FakeAnswer::closeConnection());
        const auto texto = search.isValid() ? std::optional<QString>(search.toString()) : std::nullopt;
        const auto page = await(f.articulos.listar(texto));
        QCOMPARE(ids(page), esperados);
        // The local matches come back as one single page, so a caller that pages through results
        // stops there.
        QCOMPARE(page.currentPage, 1);
        QCOMPARE(page.lastPage, 1);
        for (const auto& a : page.data) {
            // The rows set neither value, so the articles made from them have no minimum stock and
            // a rate of 21.0.
            QVERIFY(!a.stockMinimo);
            QCOMPARE(a.alicuotaIva, 21.0);
        }
    }

    // Every field of the local row reaches the article, the texts moved rather than copied.
    void listarSinRespuestaLlevaCadaCampo()
    {
        CatalogFixture f;
        // listar is given no time here, so the promotion must hold at the real moment of the run.
        // A day on each side keeps it in force however long the test takes.
        const QDateTime desde = QDateTime::currentDateTime().addDays(-1);
        const QDateTime hasta = QDateTime::currentDateTime().addDays(1);
        f.articuloLocal(LocalArticulosCompanion::insert(
            u"l1"_s, u"Yerba suave"_s, 800, 1250,
            {.codigoBarras = u"7790001"_s, .codigoInterno = u"INT-1"_s, .marca = u"Playadito"_s, .rubro = u"Almacén"_s,
             .imagenUrl = u"http://img/1.png"_s, .precioPromocional = 999, .promocionDesde = desde,
             .promocionHasta = hasta, .activo = true, .stockActual = 7, .version = 3, .pendienteSync = true}));
        f.articuloLocal(fila("l2", "Yerba sin datos"));
        f.server.on("GET", u"/articulos"_s, FakeAnswer::closeConnection());
        const auto page = await(f.articulos.listar(u"yerba"_s));
        QCOMPARE(ids(page), (QStringList{u"l1"_s, u"l2"_s}));
        const ArticuloModel& a = page.data[0];
        QCOMPARE(a.descripcion, u"Yerba suave"_s);
        QCOMPARE(a.codigoBarras, u"7790001"_s);
        QCOMPARE(a.codigoInterno, u"INT-1"_s);
        QCOMPARE(a.marca, u"Playadito"_s);
        QCOMPARE(a.rubro, u"Almacén"_s);
        QCOMPARE(a.imagenUrl, u"http://img/1.png"_s);
        QCOMPARE(a.precioCosto, 800);
        QCOMPARE(a.precioVenta, 1250);
        QCOMPARE(a.precioPromocional, 999);
        // The local copy keeps dates to the second. A start at 12:00:00.750 comes back as
        // 12:00:00.000, so the expected value drops its milliseconds the same way.
        QCOMPARE(a.promocionDesde, QDateTime::fromSecsSinceEpoch(desde.toSecsSinceEpoch()));
        QCOMPARE(a.promocionHasta, QDateTime::fromSecsSinceEpoch(hasta.toSecsSinceEpoch()));
        QVERIFY(a.promocionVigente);
        // With the promotion in force the current price is the promotional 999, not the sale price
        // of 1250.
        QCOMPARE(a.precioVigente, 999);
        QCOMPARE(a.stockActual, 7);
        const ArticuloModel& b = page.data[1];
        // Columns left unset must come back as empty optionals, not as empty texts or zeros that
        // would look like real data.
        QVERIFY(!b.codigoBarras && !b.codigoInterno && !b.marca && !b.rubro && !b.imagenUrl);
        QVERIFY(!b.precioPromocional && !b.promocionDesde && !b.promocionHasta && !b.stockActual);
        QVERIFY(!b.promocionVigente);
        QCOMPARE(b.precioVigente, 1500);
    }

    void promocionLocal_data()
    {
        QTest::addColumn<QVariant>("desde");
        QTest::addColumn<QVariant>("hasta");
        QTest::addColumn<bool>("vigente");
        // The rows are offsets from this moment, so it has to be the same one that promocionLocal
        // passes as the current time.
        const QDateTime ahora(QDate(2026, 3, 10), QTime(12, 0));
        // A missing date leaves that side of the window open, so with no dates the promotion holds
        // whenever there is a promotional price.
        QTest::newRow("sin fechas") << QVariant() << QVariant() << true;
        QTest::newRow("empieza en el futuro") << QVariant(ahora.addSecs(60)) << QVariant() << false;
        // Both ends are inclusive: a promotion that starts or ends exactly now is in force, while
        // one that ended a second ago is not.
        QTest::newRow("empieza justo ahora") << QVariant(ahora) << QVariant() << true;
        QTest::newRow("termina justo ahora") << QVariant() << QVariant(ahora) << true;
        QTest::newRow("terminó") << QVariant(ahora.addDays(-3)) << QVariant(ahora.addSecs(-1)) << false;
        QTest::newRow("dentro de la ventana") << QVariant(ahora.addDays(-1)) << QVariant(ahora.addDays(1)) << true;
    }
    // Calls the conversion directly with a fixed time, so the edges of the window can be hit to
    // the second without a server, a database or the clock.
    void promocionLocal()
    {
        QFETCH(QVariant, desde);
        QFETCH(QVariant, hasta);
        QFETCH(bool, vigente);
        const QDateTime ahora(QDate(2026, 3, 10), QTime(12, 0));
        LocalArticulo row;
        row.id = u"a"_s;
        row.descripcion = u"d"_s;
        row.precioVenta = 1250;
        row.precioPromocional = 999;
        row.stockActual = 7;
        if (desde.isValid())
            row.promocionDesde = desde.toDateTime();
        if (hasta.isValid())
            row.promocionHasta = hasta.toDateTime();
        const auto a = ArticulosRepository::articuloModelFromLocal(row, ahora);
        QCOMPARE(a.promocionVigente, vigente);
        // Outside the window the current price goes back to 1250, but the promotional price itself
        // stays in the article, as the next check shows.
        QCOMPARE(a.precioVigente, vigente ? 999 : 1250);
        QCOMPARE(a.precioPromocional, 999);
        QCOMPARE(a.stockActual, 7);
    }

    // With no dates the window is open, as in the "sin fechas" row, so here it is the lack of a
    // promotional price alone that keeps the promotion from applying.
    void promocionSinPrecioNoRige()
    {
        LocalArticulo row;
        row.precioVenta = 1250;
        const auto a = ArticulosRepository::articuloModelFromLocal(row, QDateTime::currentDateTime());
        QVERIFY(!a.promocionVigente);
        QCOMPARE(a.precioVigente, 1250);
    }

    // Tells four outcomes apart: a match gives a result, a 404 gives an empty one, any other error
    // status fails with that status, and a dropped connection fails without a response. The local
    // copy is not used as a substitute.
    void buscarPorCodigo()
    {
        CatalogFixture f;
        // The slash in the code 779/1 must be escaped as %2F. Left as it is, it would split the
        // code into two path segments and miss this route.
        f.server.on("GET", u"/articulos/buscar-codigo/779%2F1"_s,
                    FakeAnswer::json({{"origen", "comercio"}, {"articulo", articuloJson("a1", "Yerba")}}));
        f.server.on("GET", u"/articulos/buscar-codigo/000"_s, FakeAnswer::json(404, {{"message", "No encontrado"}}));
        f.server.on("GET", u"/articulos/buscar-codigo/500"_s, FakeAnswer::json(500, {{"message", "Falla"}}));
        f.server.on("GET", u"/articulos/buscar-codigo/999"_s, FakeAnswer::closeConnection());
        const auto r = await(f.articulos.buscarPorCodigo(u"779/1"_s));
        QVERIFY(r && r->esArticuloPropio());
        QVERIFY(!await(f.articulos.buscarPorCodigo(u"000"_s)));
        QCOMPARE(settle(f.articulos.buscarPorCodigo(u"500"_s)).failure<RequestError>()->statusCode(), 500);
        QVERIFY(!settle(f.articulos.buscarPorCodigo(u"999"_s)).failure<RequestError>()->hasResponse());
    }

    void otrasOperaciones()
    {
        CatalogFixture f;
        f.server.on("GET", u"/articulos/a1"_s, FakeAnswer::json(articuloJson("a1", "Yerba")));
        f.server.on("PUT", u"/articulos/a1"_s, FakeAnswer::json(articuloJson("a1", "Yerba 2")));
        f.server.on("POST", u"/articulos"_s, FakeAnswer::json(201, articuloJson("a2", "Nuevo")));
        // Movements come wrapped in "data", and their quantity is signed: 2 for a purchase and -1
        // for a sale.
        f.server.on("GET", u"/articulos/a1/movimientos"_s,
                    FakeAnswer::json({{"data", {{{"id", "m1"}, {"cantidad", 2}, {"motivo", "compra"}, {"created_at", "2026-03-01T10:00:00Z"}},
                                                {{"id", "m2"}, {"cantidad", -1}, {"motivo", "venta"}, {"created_at", "2026-03-02T10:00:00Z"}}}}}));
        f.server.on("POST", u"/articulos/a1/ajustar-stock"_s, FakeAnswer::json({{"ok", true}}));
        f.server.on("POST", u"/articulos/importar"_s, FakeAnswer::json({{"actualizados", 3}, {"no_encontrados", {"x1", "x2"}}}));
        f.server.on("POST", u"/articulos/actualizar-precios-masivo"_s, FakeAnswer::json({{"actualizados", 12}}));
        f.server.on("GET", u"/articulos/exportar"_s, FakeAnswer::raw(200, {}, "text/csv"));

        QCOMPARE(await(f.articulos.ver(u"a1"_s)).descripcion, u"Yerba"_s);
        QCOMPARE(await(f.articulos.actualizar(u"a1"_s, Json{{"descripcion", "Yerba 2"}})).descripcion, u"Yerba 2"_s);
        QCOMPARE(await(f.articulos.crear(Json{{"descripcion", "Nuevo"}})).id, u"a2"_s);
        const auto movimientos = await(f.articulos.movimientos(u"a1"_s));
        QCOMPARE(movimientos.size(), 2);
        QCOMPARE(movimientos[1].cantidad, -1);
        await(f.articulos.ajustarStock(u"a1"_s, -4, u"rotura"_s));
        // The comparison is by bytes, so the order of the keys counts too. The reason for the
        // adjustment travels under the key "nota".
        QCOMPARE(json::dump(f.server.requestsTo("POST", u"/articulos/a1/ajustar-stock"_s)[0].json()), QByteArray(R"({"cantidad":-4,"nota":"rotura"})"));
        const auto importacion = await(f.articulos.importar("codigo;precio\n1;2\n", u"lista.csv"_s));
        QCOMPARE(importacion.actualizados, 3);
        QCOMPARE(importacion.noEncontrados, (QStringList{u"x1"_s, u"x2"_s}));
        const auto multipart = f.server.requestsTo("POST", u"/articulos/importar"_s)[0];
        // The part name "archivo" and the file name given by the caller both have to appear in the
        // multipart header.
        QVERIFY(multipart.body.contains("name=\"archivo\"; filename=\"lista.csv\""));
        QCOMPARE(await(f.articulos.actualizarPreciosMasivo(u"precio_venta"_s, std::nullopt, std::nullopt, u"porcentaje"_s, -5)), 12);
        // Filters that are not given are sent as explicit nulls and not left out. The -5 goes out
        // as a signed value with the type "porcentaje".
        QCOMPARE(json::dump(f.server.requestsTo("POST", u"/articulos/actualizar-precios-masivo"_s)[0].json()),
                 QByteArray(R"({"marca":null,"rubro":null,"campo":"precio_venta","tipo":"porcentaje","valor":-5})"));
        // An export with an empty body is a valid, empty file and not an error.
        QVERIFY(await(f.articulos.exportar()).isEmpty());
    }

    // Reading one article has no local fallback. The failure carries no response, which is how a
    // caller tells a lost connection from an error status.
    void sinConexionSoloListar()
    {
        CatalogFixture f;
        f.server.on("GET", u"/articulos/a1"_s, FakeAnswer::closeConnection());
        QVERIFY(!settle(f.articulos.ver(u"a1"_s)).failure<RequestError>()->hasResponse());
    }

    // An answer of the wrong shape settles the load at once; asking again would not mend it.
    void proveedorNoReintentaUnaRespuestaMalFormada_data()
    {
        QTest::addColumn<QString>("ruta");
        QTest::newRow("lista") << u"/articulos"_s;
        QTest::newRow("detalle") << u"/articulos/a1"_s;
        QTest::newRow("movimientos") << u"/articulos/a1/movimientos"_s;
    }
    void proveedorNoReintentaUnaRespuestaMalFormada()
    {
        QFETCH(QString, ruta);
        CatalogFixture f;
        // The same body is wrong for the three routes: "data" is a text where two of them need a
        // list, and the detail finds none of the fields of an article.
        f.server.on("GET", ruta, FakeAnswer::json({{"data", "no es una lista"}}));
        // The three providers yield different types, so only the error, which they have in common,
        // is kept from each result.
        std::exception_ptr error;
        if (ruta == u"/articulos"_s)
            error = await(f.container.read(articulosListProvider)->future()).error;
        else if (ruta.endsWith(u"/movimientos"_s))
            error = await(f.container.read(articuloMovimientosProvider(u"a1"_s))->future()).error;
        else
            error = await(f.container.read(articuloDetailProvider(u"a1"_s))->future()).error;
        QVERIFY_THROWS_EXCEPTION(FormatoError, std::rethrow_exception(error));
        // Counted once the future has settled, so a retry made before giving up would show here as
        // a second request.
        QCOMPARE(f.server.count("GET", ruta), 1);
    }

    void proveedores()
    {
        CatalogFixture f;
        // The answer depends on the search parameter, so the description of the article tells
        // which request filled the list.
        f.server.on("GET", u"/articulos"_s, [](const RecordedRequest& r) {
            const QString s = r.query.queryItemValue(u"search"_s);
            return FakeAnswer::json(pagina({articuloJson("a1", s.isEmpty() ? "todos" : "filtrado")}));
        });
        auto lista = f.container.read(articulosListProvider);
        auto primera = await(lista->future());
        QCOMPARE(primera.value->data[0].descripcion, u"todos"_s);
        // Changing the filter is enough to make the list load again: nothing here asks for a
        // refresh.
        f.container.read(articuloFiltersProvider)->setState(ArticuloFilters().copyWith(u"ye"_s));
        // The provider is read again on each poll so that the state seen is the one that follows
        // the new filter. Its value is checked only after loading ends.
        QTRY_VERIFY(!f.container.read(articulosListProvider)->state().isLoading);
        QCOMPARE(f.container.read(articulosListProvider)->state().value->data[0].descripcion, u"filtrado"_s);
    }
};

// The repository and the providers need an event loop but no widgets, so this main creates a
// QCoreApplication and the test runs without a display.
QTEST_GUILESS_MAIN(TstCatalogArticulosRepository)
#include "tst_catalog_articulos_repository.moc"
