// The sales figures: reading the server's answers, the providers of the sales section over the
// fake API, and what the cards and the monthly chart make of the figures.
#include "providers/ventas_providers.h"
#include "screens/ventas/ventas_list_screen.h"
#include "ui/ui_sesion.h"

#include <QTest>

// Makes the model known to Qt's meta-type system, through which the rows of grafico_data() are
// stored and fetched.
Q_DECLARE_METATYPE(EstadisticaMensualModel)

using namespace Qt::StringLiterals;

namespace {
// One period of the summary with the five keys that every valid row carries. The extra keys are
// merged last, so they can add optional amounts or replace a base one: {"total", 10.5} overrides
// the total passed in.
Json periodo(qint64 total, Json extra = Json::object())
{
    Json p{{"total", total}, {"cantidad", 3}, {"efectivo", 100}, {"tarjeta", 200}, {"cuenta_corriente", 300}};
    p.update(extra);
    return p;
}

// Varies today's figures alone. The other periods are well formed and have distinct totals, so a
// failed reading is due to "hoy" and a mixed-up period would show.
Json estadisticas(Json hoy)
{
    return Json{{"hoy", std::move(hoy)}, {"semana", periodo(2000)}, {"mes", periodo(3000)}, {"anio", periodo(4000)}};
}

EstadisticaMensualModel mes(int anio, int m, qint64 total)
{
    return {anio, m, total, 1};
}

// Signed in: the sales repository opens the owner's local database.
struct Sesion : UiSesion {
    Sesion()
    {
        if (!ingresarComo(usuario({QStringLiteral("empleado")}, {QStringLiteral("consultar_ventas")})))
            qFatal("no se pudo ingresar");
    }
};

// Reads the provider and waits until it settles, giving back either the value or the error, so the
// same helper serves the tests that expect a failure.
template <class T>
AsyncValue<T> asentado(ProviderContainer& c, const FutureProvider<T>& p)
{
    return await(c.read(p)->future());
}
} // namespace

class TstVentasEstadisticas : public QObject {
    Q_OBJECT

private slots:
    // Optional amounts may be missing or null and then count as zero. A missing required key, a
    // decimal amount or a number sent as text makes the reading fail. In those rows the zeros are
    // fillers, since resumen() returns before comparing them.
    void resumen_data()
    {
        QTest::addColumn<Json>("hoy");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<qint64>("transferencia");
        QTest::addColumn<qint64>("point");
        QTest::addColumn<qint64>("sinRegistrarCantidad");
        QTest::newRow("sin claves opcionales") << periodo(600) << true << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("opcionales nulas") << periodo(600, {{"transferencia", nullptr}, {"mercado_pago", nullptr}}) << true
                                          << qint64(0) << qint64(0) << qint64(0);
        // "point" is taken from mercado_pago, 70, and not from mercado_pago_directo, 1. The last
        // column is the count, 3, and not the unregistered amount of 900.
        QTest::newRow("con todas") << periodo(600, {{"transferencia", 50}, {"mercado_pago", 70}, {"mercado_pago_directo", 1},
                                                    {"mercado_pago_sin_registrar", 900}, {"mercado_pago_sin_registrar_cantidad", 3}})
                                   << true << qint64(50) << qint64(70) << qint64(3);
        Json sinTarjeta = periodo(600);
        sinTarjeta.erase("tarjeta");
        QTest::newRow("sin tarjeta") << sinTarjeta << false << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("total con decimales") << periodo(0, {{"total", 10.5}}) << false << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("opcional de texto") << periodo(600, {{"transferencia", "50"}}) << false << qint64(0) << qint64(0) << qint64(0);
    }
    void resumen()
    {
        QFETCH(Json, hoy);
        QFETCH(bool, valido);
        QFETCH(qint64, transferencia);
        QFETCH(qint64, point);
        QFETCH(qint64, sinRegistrarCantidad);
        Sesion s;
        s.server.on("GET", u"/ventas/estadisticas"_s, FakeAnswer::json(estadisticas(hoy)));
        const auto estado = asentado(s.container, ventasEstadisticasProvider);
        // A malformed summary fails whole, at once (it is not asked again).
        QCOMPARE(estado.hasValue(), valido);
        QCOMPARE(s.server.count("GET", u"/ventas/estadisticas"_s), 1);
        // Without a value there is nothing to compare, and the lines below dereference it.
        if (!valido)
            return;
        QCOMPARE(estado.value->hoy.total, 600);
        QCOMPARE(estado.value->hoy.transferencia, transferencia);
        QCOMPARE(estado.value->hoy.mercadoPago, point);
        QCOMPARE(estado.value->hoy.mercadoPagoSinRegistrarCantidad, sinRegistrarCantidad);
        QCOMPARE(estado.value->anio.total, 4000);
    }

    // The ranking is built so that sorting it again would show: Yerba comes first although Azúcar
    // precedes it by id and by name and has the larger total, 4000 against 900.
    void listasEnElOrdenRecibido()
    {
        Sesion s;
        s.server.on("GET", u"/ventas/estadisticas-mensuales"_s,
                    FakeAnswer::json(Json{{"meses", Json::array({Json{{"anio", 2026}, {"mes", 11}, {"total", 5}, {"cantidad", 1}},
                                                                 Json{{"anio", 2026}, {"mes", 12}, {"total", 0}, {"cantidad", 0}}})}}));
        s.server.on("GET", u"/ventas/productos-mas-vendidos"_s,
                    FakeAnswer::json(Json{{"productos", Json::array({Json{{"articulo_id", "b"}, {"descripcion", "Yerba"},
                                                                           {"cantidad_vendida", 9}, {"total_vendido", 900}},
                                                                      Json{{"articulo_id", "a"}, {"descripcion", "Azúcar"},
                                                                           {"cantidad_vendida", 2}, {"total_vendido", 4000}}})}}));
        const auto meses = asentado(s.container, ventasEstadisticasMensualesProvider);
        QCOMPARE(meses.value->size(), 2);
        QCOMPARE(meses.value->at(0).mes, 11);
        const auto ranking = asentado(s.container, productosMasVendidosProvider);
        QCOMPARE(ranking.value->at(0).descripcion, u"Yerba"_s);
        QCOMPARE(ranking.value->at(1).totalVendido, 4000);

        // Without its list the answer cannot be read.
        Sesion otra;
        // The answer is valid JSON but its list is under "data" instead of "meses". It must end as
        // an error and not as an empty list.
        otra.server.on("GET", u"/ventas/estadisticas-mensuales"_s, FakeAnswer::json(Json{{"data", Json::array()}}));
        QVERIFY(asentado(otra.container, ventasEstadisticasMensualesProvider).hasError());
    }

    // Each choice of period asks again; the ranking is not kept per period.
    void periodoDelRanking()
    {
        Sesion s;
        s.server.on("GET", u"/ventas/productos-mas-vendidos"_s, FakeAnswer::json(Json{{"productos", Json::array()}}));
        // Read before any choice is made, which shows the period used at the start: the first
        // query sent is periodo=mes.
        QVERIFY(asentado(s.container, productosMasVendidosProvider).hasValue());
        auto periodo = s.container.read(productoRankingPeriodoProvider);
        periodo->setState(u"dia"_s);
        QVERIFY(asentado(s.container, productosMasVendidosProvider).hasValue());
        periodo->setState(u"mes"_s);
        QVERIFY(asentado(s.container, productosMasVendidosProvider).hasValue());
        QStringList enviados;
        for (const auto& r : s.server.requestsTo("GET", u"/ventas/productos-mas-vendidos"_s))
            enviados << r.query.toString();
        // The third query repeats the first. Going back to a period already seen asks the server
        // again, which a cache per period would have avoided.
        QCOMPARE(enviados, (QStringList{u"periodo=mes"_s, u"periodo=dia"_s, u"periodo=mes"_s}));
    }

    // Changing the filter makes the next reading of the list a new request. With no filter the
    // query leaves "estado" out altogether instead of sending it empty, and the page stays at 1
    // throughout.
    void filtroDeEstado()
    {
        Sesion s;
        s.server.on("GET", u"/ventas"_s,
                    FakeAnswer::json(Json{{"data", Json::array()}, {"current_page", 1}, {"last_page", 1}, {"total", 0}}));
        QVERIFY(asentado(s.container, ventasListProvider).hasValue());
        auto filtro = s.container.read(ventaFiltroEstadoProvider);
        filtro->setState(u"anulada"_s);
        QVERIFY(asentado(s.container, ventasListProvider).hasValue());
        filtro->setState(std::nullopt);
        QVERIFY(asentado(s.container, ventasListProvider).hasValue());
        QStringList enviados;
        for (const auto& r : s.server.requestsTo("GET", u"/ventas"_s))
            enviados << r.query.toString();
        QCOMPARE(enviados, (QStringList{u"page=1"_s, u"estado=anulada&page=1"_s, u"page=1"_s}));
    }

    // The singular is for exactly one; zero takes the plural.
    void cantidadDeVentas_data()
    {
        QTest::addColumn<qint64>("cantidad");
        QTest::addColumn<QString>("texto");
        QTest::newRow("cero") << qint64(0) << u"0 ventas"_s;
        QTest::newRow("una") << qint64(1) << u"1 venta"_s;
        QTest::newRow("varias") << qint64(7) << u"7 ventas"_s;
    }
    void cantidadDeVentas()
    {
        QFETCH(qint64, cantidad);
        QFETCH(QString, texto);
        QCOMPARE(EstadisticaCard::cantidadDeVentas(cantidad), texto);
    }

    // The three fixed labels are there even at zero, while the others need an amount of their own.
    // The order is that of the labels, not of the keys: mercado_pago_directo gives "Mercado Pago"
    // and mercado_pago gives "Cobrado con Point".
    void desglose_data()
    {
        QTest::addColumn<Json>("periodo");
        QTest::addColumn<QStringList>("etiquetas");
        const QStringList fijas{u"Efectivo"_s, u"Tarjeta"_s, u"Cta. cte."_s};
        QTest::newRow("sólo las fijas, aun en cero")
            << periodo(0, {{"efectivo", 0}, {"tarjeta", 0}, {"cuenta_corriente", 0}}) << fijas;
        QTest::newRow("Point sin transferencia") << periodo(9, {{"transferencia", 0}, {"mercado_pago", 5}})
                                                 << fijas + QStringList{u"Cobrado con Point"_s};
        QTest::newRow("todas, en orden")
            << periodo(9, {{"transferencia", 1}, {"mercado_pago_directo", 2}, {"mercado_pago", 3},
                           {"mercado_pago_sin_registrar", 4}, {"mercado_pago_sin_registrar_cantidad", 3}})
            << fijas + QStringList{u"Transferencia"_s, u"Mercado Pago"_s, u"Cobrado con Point"_s, u"Point sin venta (3)"_s};
        // A count of 2 without its amount adds no row: the amount decides, and the count just goes
        // into the label.
        QTest::newRow("cantidad sin monto") << periodo(9, {{"mercado_pago_sin_registrar_cantidad", 2}}) << fijas;
    }
    void desglose()
    {
        QFETCH(Json, periodo);
        QFETCH(QStringList, etiquetas);
        QStringList vistas;
        // The amounts are not compared here; the test is about which rows appear and in what
        // order.
        for (const auto& [etiqueta, monto] : EstadisticaCard::desglose(VentaResumenPeriodo::fromJson(periodo)))
            vistas << etiqueta;
        QCOMPARE(vistas, etiquetas);
    }

    // Amounts are in cents and each bar is a fraction of the highest month, with a floor of 0.02.
    // In the first row 10000 of 1000000 is 0.01, raised to 0.02, and the text is $100. A month at
    // zero keeps the minimum bar but has no text. "actual" is the index of the current month, or
    // -1.
    void grafico_data()
    {
        QTest::addColumn<QList<EstadisticaMensualModel>>("meses");
        QTest::addColumn<QStringList>("montos");
        QTest::addColumn<QList<double>>("fracciones");
        QTest::addColumn<QStringList>("nombres");
        QTest::addColumn<int>("actual");
        QTest::newRow("centésimo y cero")
            << QList<EstadisticaMensualModel>{mes(2026, 10, 1000000), mes(2026, 11, 10000), mes(2026, 12, 0)}
            << QStringList{u"$10000"_s, u"$100"_s, QString()} << QList<double>{1.0, 0.02, 0.02}
            << QStringList{u"Oct"_s, u"Nov"_s, u"Dic"_s} << 2;
        // The highest month is zero here, so there is nothing to divide by; both bars stay at the
        // floor.
        QTest::newRow("todo en cero") << QList<EstadisticaMensualModel>{mes(2026, 1, 0), mes(2026, 2, 0)}
                                      << QStringList{QString(), QString()} << QList<double>{0.02, 0.02}
                                      << QStringList{u"Ene"_s, u"Feb"_s} << -1;
        // Whole pesos, halves away from zero; the year counts for the current month.
        QTest::newRow("redondeo y otro año")
            << QList<EstadisticaMensualModel>{mes(2025, 12, 123450), mes(2026, 12, 246900)}
            << QStringList{u"$1235"_s, u"$2469"_s} << QList<double>{0.5, 1.0} << QStringList{u"Dic"_s, u"Dic"_s} << 1;
        // There is no month 13: the name is left empty, while the amount and the bar are still
        // drawn.
        QTest::newRow("mes fuera de rango") << QList<EstadisticaMensualModel>{mes(2026, 13, 100)} << QStringList{u"$1"_s}
                                            << QList<double>{1.0} << QStringList{QString()} << -1;
    }
    void grafico()
    {
        QFETCH(QList<EstadisticaMensualModel>, meses);
        QFETCH(QStringList, montos);
        QFETCH(QList<double>, fracciones);
        QFETCH(QStringList, nombres);
        QFETCH(int, actual);
        // The date is passed in, so the current month is December 2026 whatever day the test runs.
        const auto columnas = TendenciaMensualGrafico::columnas(meses, QDate(2026, 12, 17));
        QCOMPARE(columnas.size(), meses.size());
        for (int i = 0; i < columnas.size(); ++i) {
            QCOMPARE(columnas[i].monto, montos[i]);
            QCOMPARE(columnas[i].fraccion, fracciones[i]);
            QCOMPARE(columnas[i].mes, nombres[i]);
            QCOMPARE(columnas[i].actual, i == actual);
        }
    }

    // 2 % of the 110 high area would be 2.2: a bar is never under 3.
    void altoMinimoDeBarra()
    {
        QCOMPARE(TendenciaMensualGrafico::altoDeBarra(0.02), 3);
        // Above the minimum the height is proportional: half of 110 is 55, and a full bar takes
        // the whole area.
        QCOMPARE(TendenciaMensualGrafico::altoDeBarra(0.5), 55);
        QCOMPARE(TendenciaMensualGrafico::altoDeBarra(1.0), TendenciaMensualGrafico::kAltoBarras);
    }
};

QTEST_MAIN(TstVentasEstadisticas)
#include "tst_ventas_estadisticas.moc"
