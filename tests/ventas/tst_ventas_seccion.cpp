// The sales section over the fake API: its two layouts, the panels' states, the filters kept in
// their providers, the way to a sale and to the Point charges, and "Actualizar" reading all four.
#include "ventas_pantalla.h"

#include "core/navigation/app_section.h"
#include "providers/ventas_providers.h"
#include "screens/notas_credito/notas_credito_list_screen.h"
#include "screens/ventas/point_cobros_screen.h"
#include "screens/ventas/venta_detail_screen.h"
#include "screens/ventas/ventas_list_screen.h"
#include "support/captura.h"
#include "support/venta_registrada.h"

#include <QLabel>
#include <QPushButton>

namespace {
// Builds one period's figures in cents. The three payment forms come from whole-number division,
// so they need not add up to the total: 1234550 gives 617275 in cash and 308637 for each of the
// other two, one cent short.
Json periodo(qint64 total, qint64 cantidad, Json extra = Json::object())
{
    Json p{{"total", total}, {"cantidad", cantidad}, {"efectivo", total / 2}, {"tarjeta", total / 4}, {"cuenta_corriente", total / 4}};
    // Members in `extra` are added, or replace one of the same name. That is how a period gets its
    // fourth breakdown row.
    p.update(extra);
    return p;
}

// The page claims to be 1 of 3 with 60 sales, whatever it carries. With an empty array the list
// must still show its empty notice, so the notice can't hang on "total".
Json paginaDeVentas(Json ventas)
{
    return Json{{"data", std::move(ventas)}, {"current_page", 1}, {"last_page", 3}, {"total", 60}};
}

// Registers an answer for every GET the section and the Point charges screen make, before any
// screen exists. A test that needs another answer calls `on()` again for that path before the
// request goes out.
struct Seccion : VentasPantalla {
    explicit Seccion(QSize tamano = {1280, 800}) : VentasPantalla({u"consultar_ventas"_s}, tamano)
    {
        // The months are counted back from today because the chart has to recognise the last one
        // as the current month.
        const QDate hoy = QDate::currentDate();
        Json meses = Json::array();
        // Runs from 5 down to 0, so the six months go out oldest first. The month three back lands
        // at index 2 with a total of 0, the column `tarjetas` expects without an amount.
        // QDate::addMonths clamps the day to the month's end (31 March less one month is the end
        // of February), so no month is skipped or repeated.
        for (int atras = 5; atras >= 0; --atras) {
            const QDate m = hoy.addMonths(-atras);
            meses.push_back(Json{{"anio", m.year()}, {"mes", m.month()}, {"total", atras == 3 ? 0 : 1000000 + atras * 870000},
                                 {"cantidad", 12}});
        }
        // Today has a count of 1 to reach the singular "1 venta", and each period carries a
        // different extra payment member so that `tarjetas` sees a different last row on each
        // card.
        server().on("GET", u"/ventas/estadisticas"_s,
                    FakeAnswer::json(Json{{"hoy", periodo(1234550, 1, {{"mercado_pago", 5000}})},
                                          {"semana", periodo(8800000, 23, {{"transferencia", 40000}})},
                                          {"mes", periodo(31000000, 90, {{"mercado_pago_sin_registrar", 150000},
                                                                         {"mercado_pago_sin_registrar_cantidad", 3}})},
                                          {"anio", periodo(250000000, 1000, {{"mercado_pago_directo", 700000}})}}));
        server().on("GET", u"/ventas/estadisticas-mensuales"_s, FakeAnswer::json(Json{{"meses", meses}}));
        server().on("GET", u"/ventas/productos-mas-vendidos"_s,
                    FakeAnswer::json(Json{{"productos", Json::array({Json{{"articulo_id", "a1"}, {"descripcion", "Yerba 1 kg"},
                                                                          {"cantidad_vendida", 48}, {"total_vendido", 7200000}},
                                                                     Json{{"articulo_id", "a2"}, {"descripcion", "Azúcar"},
                                                                          {"cantidad_vendida", 30}, {"total_vendido", 2100000}}})}}));
        // One completed and one voided sale. Other tests rely on there being two rows in this
        // order: row 0 is ven-1, row 1 is number 40.
        server().on("GET", u"/ventas"_s,
                    FakeAnswer::json(paginaDeVentas(Json::array(
                        {Detalleventa("ven-1", 41, "completada"), Detalleventa("ven-2", 40, "anulada")}))));
        server().on("GET", u"/tenant/mercadopago/cobros"_s,
                    FakeAnswer::json(Json{{"data", Json::array()}, {"current_page", 1}, {"last_page", 1}, {"total", 0}}));
    }
    // Changes only the identity, state and date of the base sale and keeps its lines: 3 × 1000 + 2
    // × 500 + 1 × 300 = 4300, the "$43.00" read in `abreUnaVentaYLosCobros`.
    static Json Detalleventa(const char* id, int numero, const char* estado)
    {
        return VentasPantalla::venta({{"id", id}, {"numero", numero}, {"estado", estado}, {"created_at", "2026-03-05T12:05:00Z"}});
    }
    // Makes a new screen on every call, so whatever is still there on a second visit was kept in
    // the container and not in the widget.
    void abrir() { push(new VentasListScreen(s.container)); }
    // Null while a screen of another type is on top, which lets a test wait for the return to the
    // list.
    VentasListScreen* pantalla() const { return qobject_cast<VentasListScreen*>(arriba()); }
    QListView* lista() const { return visto<QListView>(u"ventasLista"_s); }
    // The four panels load on their own requests, so one visible sign of each is awaited: a row, a
    // figures card, a ranking product and the chart. Leaving one out would let a test count
    // requests while that panel is still loading.
    bool listo() const
    {
        auto* l = lista();
        return l && l->model()->rowCount() > 0 && visto(u"estadisticaCard"_s) && visto(u"producto"_s) &&
               visto(u"tendenciaGrafico"_s);
    }
    // Null when no chip of that name is visible, so the tests wait for `listo()` before they use
    // the result.
    QPushButton* chip(const QString& nombre) const { return visto<QPushButton>(nombre); }
    // The count line of the "Hoy" card on screen.
    QString ventasDeHoy() const
    {
        // Hidden cards are passed over because a rebuild can leave the old ones behind for a
        // while. With no "Hoy" card on screen the result is an empty string, which a QTRY_COMPARE
        // can keep polling.
        for (QWidget* card : arriba()->findChildren<QWidget*>(u"estadisticaCard"_s))
            if (card->isVisibleTo(app.get()) && card->accessibleName() == u"Hoy"_s)
                return card->findChild<QLabel*>(u"cantidad"_s)->text();
        return {};
    }
};
} // namespace

// Every test makes its own `Seccion`, so request counts, chosen filters and replaced answers don't
// pass from one test to the next.
class TstVentasSeccion : public QObject {
    Q_OBJECT

private slots:
    void lasSeccionesAbrenSusPantallas()
    {
        Seccion f;
        // The builders are called directly, without the navigator, so the test owns the widgets.
        // Declared after `f`, they are destroyed before the container they were given.
        std::unique_ptr<QWidget> ventas(appSectionEntry(AppSection::ventas, nullptr).builder(f.s.container));
        QVERIFY(qobject_cast<VentasListScreen*>(ventas.get()));
        std::unique_ptr<QWidget> notas(appSectionEntry(AppSection::notasCredito, nullptr).builder(f.s.container));
        QVERIFY(qobject_cast<NotasCreditoListScreen*>(notas.get()));
    }

    void disposicion_data()
    {
        QTest::addColumn<int>("ancho");
        QTest::addColumn<bool>("cuadrantes");
        // The two widths on either side of the change: 900 is still stacked, 901 is the first with
        // quadrants.
        QTest::newRow("900") << 900 << false;
        QTest::newRow("901") << 901 << true;
    }
    void disposicion()
    {
        QFETCH(int, ancho);
        QFETCH(bool, cuadrantes);
        Seccion f({ancho, 800});
        f.abrir();
        QTRY_VERIFY(f.listo());
        QCOMPARE(f.pantalla()->enCuadrantes(), cuadrantes);
        // Both containers are checked, so showing the two at once or neither would fail.
        QCOMPARE(f.visto(u"ventasCuadrantes"_s) != nullptr, cuadrantes);
        QCOMPARE(f.visto(u"ventasApilado"_s) != nullptr, !cuadrantes);
        // Crossing the line changes the layout; the figures are not asked again.
        f.app->resize(cuadrantes ? 900 : 901, 800);
        // The window has just moved one pixel over the line, from 901 to 900 or the other way
        // round, so the opposite layout is expected.
        QTRY_COMPARE(f.pantalla()->enCuadrantes(), !cuadrantes);
        QTRY_VERIFY(f.listo());
        // Still the one request of the first load: the rebuilt panels have to take their figures
        // from what is already loaded.
        QCOMPARE(f.server().count("GET", u"/ventas/estadisticas"_s), 1);
    }

    void tarjetas()
    {
        Seccion f;
        f.abrir();
        QTRY_VERIFY(f.listo());
        // Each visible card becomes one line of text, so a single comparison covers the order of
        // the cards, the count's singular or plural and the order of the breakdown rows.
        QStringList porTarjeta;
        for (QWidget* card : f.arriba()->findChildren<QWidget*>(u"estadisticaCard"_s)) {
            if (!card->isVisibleTo(f.app.get()))
                continue;
            QStringList formas;
            for (QWidget* d : card->findChildren<QWidget*>(u"desglose"_s))
                formas << d->accessibleName();
            porTarjeta << card->accessibleName() + u": "_s + card->findChild<QLabel*>(u"cantidad"_s)->text() + u" · "_s +
                              formas.join(u", "_s);
        }
        // The last row depends on the period's extra member. The 3 in "Point sin venta (3)" is
        // `mercado_pago_sin_registrar_cantidad`, not an amount.
        QCOMPARE(porTarjeta, (QStringList{u"Hoy: 1 venta · Efectivo, Tarjeta, Cta. cte., Cobrado con Point"_s,
                                          u"Esta semana: 23 ventas · Efectivo, Tarjeta, Cta. cte., Transferencia"_s,
                                          u"Este mes: 90 ventas · Efectivo, Tarjeta, Cta. cte., Point sin venta (3)"_s,
                                          u"Este año: 1000 ventas · Efectivo, Tarjeta, Cta. cte., Mercado Pago"_s}));
        // The first visible total is today's card: 1234550 cents, written out in full in the
        // tooltip.
        QCOMPARE(f.visto<QLabel>(u"total"_s)->toolTip(), u"$12345.50"_s);
        auto* grafico = f.visto<TendenciaMensualGrafico>(u"tendenciaGrafico"_s);
        QCOMPARE(grafico->columnas().size(), 6);
        QVERIFY(grafico->columnas().last().actual);
        // Index 2 is the month sent with a total of 0; its amount is an empty text, not a zero.
        QCOMPARE(grafico->columnas().at(2).monto, QString());
    }

    // The filter lives in its provider: still chosen after leaving the section and coming back.
    void filtroDeEstado()
    {
        Seccion f;
        f.abrir();
        QTRY_VERIFY(f.listo());
        // The first state chip is the default, with no choice made yet.
        QVERIFY(f.chip(u"estado_0"_s)->isChecked());
        f.chip(u"estado_2"_s)->click();
        // One request from opening and one from the chip. The new filter asks for page 1 again.
        QTRY_COMPARE(f.server().count("GET", u"/ventas"_s), 2);
        QCOMPARE(f.server().requestsTo("GET", u"/ventas"_s).last().query.toString(), u"estado=anulada&page=1"_s);
        f.chip(u"periodo_0"_s)->click();
        // Polled because the earlier ranking request stays the last one until the new period's
        // request arrives.
        QTRY_COMPARE(f.server().requestsTo("GET", u"/ventas/productos-mas-vendidos"_s).last().query.toString(), u"periodo=dia"_s);
        f.nav()->pop();
        f.abrir();
        QTRY_VERIFY(f.listo());
        QVERIFY(f.chip(u"estado_2"_s)->isChecked());
        QVERIFY(f.chip(u"periodo_0"_s)->isChecked());
        // Coming back adds no request: the 2 are the opening and the filter, and the figures were
        // read once. A registered sale in between changes this, as `abiertaDeNuevoTrasUnaVenta`
        // shows.
        QCOMPARE(f.server().count("GET", u"/ventas"_s), 2);
        QCOMPARE(f.server().count("GET", u"/ventas/estadisticas"_s), 1);
    }

    void estadosDeLosPaneles_data()
    {
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<QString>("texto");
        // Well-formed JSON without the members the panels read, so the failure comes from reading
        // the answer and not from the connection.
        const FakeAnswer mala = FakeAnswer::json(Json{{"x", 1}});
        QTest::newRow("ranking vacío") << u"/ventas/productos-mas-vendidos"_s << FakeAnswer::json(Json{{"productos", Json::array()}})
                                       << u"rankingAviso"_s << u"Todavía no hay ventas en este período."_s;
        QTest::newRow("ranking falla") << u"/ventas/productos-mas-vendidos"_s << mala << u"rankingAviso"_s
                                       << u"No pudimos cargar el ranking."_s;
        QTest::newRow("ventas vacías") << u"/ventas"_s << FakeAnswer::json(paginaDeVentas(Json::array())) << u"ventasVacias"_s
                                       << u"No hay ventas para mostrar."_s;
        QTest::newRow("ventas fallan") << u"/ventas"_s << mala << u"ventasFallo"_s << u"No pudimos cargar las ventas."_s;
        QTest::newRow("tendencia falla") << u"/ventas/estadisticas-mensuales"_s << mala << u"tendenciaFallo"_s
                                         << u"No pudimos cargar la tendencia."_s;
    }
    // Each panel shows its own failure; the others go on.
    void estadosDeLosPaneles()
    {
        QFETCH(QString, ruta);
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, aviso);
        QFETCH(QString, texto);
        Seccion f;
        // Replaced before the section opens, so the panel's first load already gets this answer.
        f.server().on("GET", ruta, respuesta);
        f.abrir();
        QTRY_VERIFY(f.visto<QLabel>(aviso));
        QCOMPARE(f.visto<QLabel>(aviso)->text(), texto);
        // No row of the table touches the figures' path, so the cards must appear in every case.
        QTRY_VERIFY(f.visto(u"estadisticaCard"_s));
    }

    // Failed figures leave their panel empty, without a message.
    void estadisticasFallidas()
    {
        Seccion f;
        // "hoy" is a number where an object is expected, and the other periods are absent.
        f.server().on("GET", u"/ventas/estadisticas"_s, FakeAnswer::json(Json{{"hoy", 1}}));
        f.abrir();
        // `listo()` would never be true here because it needs a figures card, so the wait is on
        // the two rows of the list.
        QTRY_VERIFY(f.lista() && f.lista()->model()->rowCount() == 2);
        // The error has to be in before the absence of cards is checked; earlier, they would be
        // absent just because the answer was still on its way.
        QTRY_VERIFY(f.s.container.read(ventasEstadisticasProvider)->state().hasError());
        QVERIFY(!f.visto(u"estadisticaCard"_s));
        const auto* contenido = f.visto(u"estadisticasContent"_s);
        QVERIFY(contenido);
        // Child widgets may exist, but none may be visible.
        for (QWidget* w : contenido->findChildren<QWidget*>())
            QVERIFY(!w->isVisibleTo(f.app.get()));
    }

    void actualizarLeeLosCuatro()
    {
        Seccion f;
        f.abrir();
        QTRY_VERIFY(f.listo());
        // Waiting for `listo()` first means every path has its opening request, so the 2 expected
        // below is that one plus the refresh.
        f.boton("actualizarButton")->click();
        for (const QString& ruta : {u"/ventas"_s, u"/ventas/estadisticas"_s, u"/ventas/productos-mas-vendidos"_s,
                                    u"/ventas/estadisticas-mensuales"_s})
            QTRY_COMPARE(f.server().count("GET", ruta), 2);
    }

    // Opened again after a sale, the section shows the sales as they are now, not as on its first
    // visit; a sale kept offline asks for nothing.
    void abiertaDeNuevoTrasUnaVenta_data()
    {
        QTest::addColumn<bool>("conConexion");
        QTest::newRow("registered") << true;
        QTest::newRow("kept offline") << false;
    }
    void abiertaDeNuevoTrasUnaVenta()
    {
        QFETCH(bool, conConexion);
        Seccion f;
        f.abrir();
        QTRY_VERIFY(f.listo());
        QCOMPARE(f.ventasDeHoy(), u"1 venta"_s);
        f.nav()->pop();

        // Set after the first visit has loaded, so "2 ventas" can appear only if the figures are
        // asked for again. The other periods are zero because only today's card is read.
        f.server().on("GET", u"/ventas/estadisticas"_s,
                      FakeAnswer::json(Json{{"hoy", periodo(1384550, 2)}, {"semana", periodo(0, 0)}, {"mes", periodo(0, 0)},
                                            {"anio", periodo(0, 0)}}));
        // A dropped connection makes the sale stay on this machine; a 201 registers it.
        f.server().on("POST", u"/ventas"_s, conConexion ? FakeAnswer::json(201, ventaRegistradaJson()) : FakeAnswer::closeConnection());
        // The sale must be finished before the section is opened again, or the reopening could
        // come before its effect.
        await(vender(f.s.container));
        f.abrir();
        QTRY_VERIFY(f.listo());
        // Registered: the first visit plus one new read of each path. Kept offline: the first
        // visit alone.
        const int veces = conConexion ? 2 : 1;
        // Polled because `listo()` tells that a card is there, not which figures it holds.
        QTRY_COMPARE(f.ventasDeHoy(), conConexion ? u"2 ventas"_s : u"1 venta"_s);
        for (const QString& ruta : {u"/ventas"_s, u"/ventas/estadisticas"_s, u"/ventas/productos-mas-vendidos"_s,
                                    u"/ventas/estadisticas-mensuales"_s})
            QTRY_COMPARE(f.server().count("GET", ruta), veces);
    }

    void abreUnaVentaYLosCobros()
    {
        Seccion f;
        // Gives the detail screen its answers for ven-1 and its credit notes, which the section's
        // own setup doesn't register.
        f.conVenta(VentasPantalla::venta());
        f.abrir();
        QTRY_VERIFY(f.listo());
        QCOMPARE(f.lista()->model()->index(1, 0).data().toString(), u"Venta #40 · $43.00"_s);
        f.clickFila(f.lista(), 0);
        QTRY_VERIFY(qobject_cast<VentaDetailScreen*>(f.arriba()));
        QCOMPARE(qobject_cast<VentaDetailScreen*>(f.arriba())->ventaId(), u"ven-1"_s);
        f.nav()->pop();
        // `visto` searches the screen on top, so the list has to be back before its button is
        // looked up.
        QTRY_VERIFY(f.pantalla());
        f.visto<QPushButton>(u"cobrosPointButton"_s)->click();
        QTRY_VERIFY(qobject_cast<PointCobrosScreen*>(f.arriba()));
    }

    void capturas_data()
    {
        QTest::addColumn<QSize>("tamano");
        // The sizes fall on either side of the 900 line, so there is a picture of each layout.
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("800x700") << QSize(800, 700);
    }
    void capturas()
    {
        QFETCH(QSize, tamano);
        Seccion f(tamano);
        f.abrir();
        QTRY_VERIFY(f.listo());
        // The row's tag goes into the name, as in "ventas_1280x800", so the second picture doesn't
        // replace the first.
        QVERIFY(guardarCaptura(f.app.get(), u"ventas_"_s + QString::fromLatin1(QTest::currentDataTag())));
    }
};

// The test class is declared in this .cpp, so the code moc generates for it has to be included
// here, after the class.
QTEST_MAIN(TstVentasSeccion)
#include "tst_ventas_seccion.moc"
