// Monthly reports and commissions: their records, the month arithmetic and the days asked for, the
// rows as shown (amounts in cents), the permission asked when a screen opens and before a change,
// and the figures the stand-in API computes from sales really made.
#include "caja/caja_pantalla.h"

#include "core/formato/formato.h"
#include "core/navigation/app_section.h"
#include "core/network/request_error.h"
#include "core/widgets/lista_de_filas.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/comisiones_providers.h"
#include "providers/empleados_providers.h"
#include "providers/reportes_providers.h"
#include "screens/empleados/comisiones_screen.h"
#include "screens/reportes/reportes_screen.h"
#include "screens/reportes/widgets/cuerpo_de_reporte.h"
#include "screens/reportes/widgets/grafico_de_barras.h"
#include "screens/reportes/widgets/selector_de_mes.h"
#include "support/captura.h"
#include "support/dev_api_proceso.h"
#include "support/teclado.h"

#include <QToolButton>

#include <cstring>

namespace {

// These two paths serve both sides of a test: the fake server is told what to answer at them, and
// the recorded requests are later looked up by the same text.
const QString kRubro = u"/reportes/ventas-por-rubro"_s;
const QString kComisiones = u"/empleados/comisiones"_s;

// Builds one report row as the server would send it. Cost and profit start as JSON null and extra
// is merged on top, so {{"ganancia", -1250}} gives a row with a loss and a cost that is still
// null.
Json fila(const char* etiqueta, qint64 cantidad, qint64 total, Json extra = Json::object())
{
    // Null is not the same as absent: both keys exist here. A test that needs a key missing has to
    // pass the row through sinClave.
    Json f{{"etiqueta", etiqueta}, {"cantidad", cantidad}, {"total_vendido", total}, {"costo", nullptr}, {"ganancia", nullptr}};
    f.update(extra);
    return f;
}

// Takes the JSON by value, so the caller's object keeps its key and one good sample can feed many
// broken variants. Calls nest to drop several keys, and erasing a key that isn't there changes
// nothing.
Json sinClave(Json j, const char* clave)
{
    j.erase(clave);
    return j;
}

// Builds one employee's line of the commissions report. The percentage is a Json and not an int so
// that a caller can pass nullptr for an employee with none; user_id is the same in every line
// built here.
Json linea(const char* nombre, Json porcentaje, qint64 ventas, qint64 total, qint64 comision)
{
    return Json{{"user_id", "u-1"}, {"name", nombre}, {"comision_porcentaje", porcentaje}, {"cantidad_ventas", ventas},
                {"total_vendido", total}, {"comision_calculada", comision}};
}

// Wraps employee lines in a whole report. The dates are fixed to March 2026 whatever month is
// asked for, so tests that change month have to look at the query sent and not at the dates that
// come back.
Json reporteComisiones(Json empleados)
{
    return Json{{"desde", "2026-03-01"}, {"hasta", "2026-03-31"}, {"empleados", std::move(empleados)}};
}

// Three rows that cover the ways a profit can come: 434550 with a cost, -1250 with a null cost,
// and null. They run from largest to smallest amount, and the last has no sales at all.
Json filasDeMarzo()
{
    return Json::array({fila("Almacén", 3, 1234550, {{"costo", 800000}, {"ganancia", 434550}}),
                        fila("Lácteos", 1, 89000, {{"ganancia", -1250}}), fila("Sin rubro", 0, 0)});
}

// The screens in a main window over the fake API, both months starting in March 2026.
struct Reportes : CajaPantalla {
    // The defaults describe an employee who may see reports but is no administrator: enough for
    // the reports screen, not for the commissions one. Tests of either rule pass their own roles
    // and permissions.
    explicit Reportes(const QStringList& roles = {u"empleado"_s}, const QStringList& permisos = {u"ver_reportes"_s},
                      QSize tamano = {1280, 800})
        : CajaPantalla(roles, permisos, tamano)
    {
        // Fixing the starting day makes the expected texts and queries independent of the date the
        // tests run. Day 17 is in mid-month on purpose of the check: the state must still come out
        // as March 1. This has to be in place before a screen is pushed.
        s.container.overrideWith(reporteMesProvider, [](Ref&) { return std::make_shared<ReporteMesNotifier>(QDate(2026, 3, 17)); });
        s.container.overrideWith(comisionesMesProvider,
                                 [](Ref&) { return std::make_shared<ComisionesMesNotifier>(QDate(2026, 3, 17)); });
        // Every grouping and every month gets the same three rows, so rows on screen don't prove
        // which request was made; the tests read the recorded paths and queries for that. A test
        // wanting another answer registers it for the exact path with on().
        s.server.setFallback([](const RecordedRequest& r) {
            if (r.path.startsWith(u"/reportes/"_s))
                return FakeAnswer::json(filasDeMarzo());
            return FakeAnswer::json(404, {{"message", "No encontrado"}});
        });
        // One employee with a percentage and one with null, so both forms of the subtitle appear
        // in the same list.
        s.server.on("GET", kComisiones, FakeAnswer::json(reporteComisiones(Json::array(
                                            {linea("Emilio Empleado", 10, 3, 150000, 15000), linea("Ana", nullptr, 1, 5000, 0)}))));
    }
    // Runs before the members inherited from the base are destroyed, so the window and its screens
    // go while the provider container they were given still exists.
    ~Reportes()
    {
        app.reset();
        // Widgets released with deleteLater() wait for an event that may not be delivered once a
        // test function has ended. Sending those events by hand finishes the deletions here,
        // before the container goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Each call builds a new screen over the same container. That is how the tests tell state kept
    // in the providers, which survives a pop, from state held by the widgets, which doesn't.
    void abrirReportes() { push(new ReportesScreen(s.container)); }
    void abrirComisiones() { push(new ComisionesScreen(s.container)); }
    // Gives null both when the list doesn't exist and when it is hidden, as it may be behind a
    // notice or an error. isVisibleTo() asks about visibility relative to the window, so a list on
    // a hidden page doesn't count.
    QAbstractItemModel* filas(const char* lista) const
    {
        auto* l = hijo<ListaDeFilas>(lista);
        return l && l->isVisibleTo(app.get()) ? l->model() : nullptr;
    }
    // A missing or hidden list reads as an empty one, which lets QTRY_COMPARE poll from the moment
    // a screen opens. For the same reason an empty result alone doesn't prove that a report has no
    // rows.
    QStringList textos(const char* lista) const
    {
        QStringList r;
        if (QAbstractItemModel* m = filas(lista))
            for (int i = 0; i < m->rowCount(); ++i)
                r << m->index(i, 0).data().toString();
        return r;
    }
    // Returns the notice of the first visible report body on the top screen, or an empty string if
    // none is visible. Skipping hidden bodies keeps a notice that isn't on show from satisfying a
    // test.
    QString aviso() const
    {
        for (auto* cuerpo : arriba()->findChildren<CuerpoDeReporte*>())
            if (cuerpo->isVisibleTo(app.get()))
                return cuerpo->aviso();
        return {};
    }
    VistaDeDatos* vista() const { return arriba()->findChild<VistaDeDatos*>(); }
    // Dereferences the selector without a check, so a screen that has one must be on top. The text
    // comes from the widget itself, not from the provider, and so proves that the change reached
    // the screen.
    QString mes() const { return hijo<SelectorDeMes>("selectorDeMes")->texto(); }
    // click() runs the connected slots before it returns and needs neither focus nor a visible
    // button; on a disabled button it does nothing. Tests can therefore check a refusal straight
    // after the call.
    void clic(const char* boton) { hijo<QAbstractButton>(boton)->click(); }
    // The query of each request to this path, as "desde..hasta".
    QStringList dias(const QString& ruta) const
    {
        // Repeats are kept, in the order the server recorded them. Comparing the whole list with a
        // single query therefore proves the path was asked once, while contains() proves only that
        // it was asked.
        QStringList r;
        for (const RecordedRequest& q : s.server.requestsTo("GET", ruta))
            r << q.query.toString();
        return r;
    }
    // Counts requests for all groupings together, whatever their month. Commissions live under
    // /empleados/ and are left out.
    int pedidosDeReportes() const
    {
        return int(std::count_if(s.server.requests.cbegin(), s.server.requests.cend(),
                                 [](const RecordedRequest& r) { return r.path.startsWith(u"/reportes/"_s); }));
    }
};

// Writes the expected query in the form dias() returns, for example
// "desde=2026-03-01&hasta=2026-03-31". The comparison is plain text, so the order of the two
// parameters matters.
QString consulta(const char* desde, const char* hasta)
{
    return u"desde="_s + QString::fromLatin1(desde) + u"&hasta="_s + QString::fromLatin1(hasta);
}

} // namespace

class TstReportes : public QObject {
    Q_OBJECT

private slots:
    // ---- records ----

    void filaDeReporte_data()
    {
        // In the third column an invalid QVariant stands for "no profit", which is different from
        // a profit of zero. Rows marked as not valid don't use that column.
        QTest::addColumn<Json>("json");
        QTest::addColumn<bool>("valida");
        QTest::addColumn<QVariant>("ganancia");
        QTest::newRow("completa") << fila("Almacén", 3, 1234550, {{"costo", 800000}, {"ganancia", 434550}}) << true
                                  << QVariant(qint64(434550));
        QTest::newRow("pérdida") << fila("Lácteos", 1, 100, {{"ganancia", -1250}}) << true << QVariant(qint64(-1250));
        QTest::newRow("ganancia nula") << fila("Almacén", 3, 100) << true << QVariant();
        // A missing key is accepted just like a null one, for both optional amounts. Label,
        // quantity and total have no such leeway.
        QTest::newRow("sin ganancia ni costo") << sinClave(sinClave(fila("Almacén", 3, 100), "ganancia"), "costo") << true
                                               << QVariant();
        // The cost is optional but not ignored: when present it must be an integer, or the whole
        // row is refused.
        QTest::newRow("costo como texto") << fila("Almacén", 3, 100, {{"costo", "800"}}) << false << QVariant();
        QTest::newRow("costo con decimales") << fila("Almacén", 3, 100, {{"costo", 8.5}}) << false << QVariant();
        QTest::newRow("sin etiqueta") << sinClave(fila("Almacén", 3, 100), "etiqueta") << false << QVariant();
        QTest::newRow("etiqueta nula") << fila("Almacén", 3, 100, {{"etiqueta", nullptr}}) << false << QVariant();
        QTest::newRow("sin cantidad") << sinClave(fila("Almacén", 3, 100), "cantidad") << false << QVariant();
        // 1500.0 has a whole value but is stored as a JSON floating-point number, and it is
        // refused all the same. Amounts are cents and must arrive as integers, so the type decides
        // and not the value.
        QTest::newRow("total con decimales") << fila("Almacén", 3, 100, {{"total_vendido", 1500.0}}) << false << QVariant();
        QTest::newRow("ganancia como texto") << fila("Almacén", 3, 100, {{"ganancia", "10"}}) << false << QVariant();
        QTest::newRow("no es un objeto") << Json::array() << false << QVariant();
    }
    void filaDeReporte()
    {
        QFETCH(Json, json);
        QFETCH(bool, valida);
        QFETCH(QVariant, ganancia);
        // The broken rows end here: they must throw FormatoError and not yield a half-filled
        // record, so there is nothing further to compare.
        if (!valida) {
            QVERIFY_THROWS_EXCEPTION(FormatoError, ReporteFilaModel::fromJson(json));
            return;
        }
        const ReporteFilaModel f = ReporteFilaModel::fromJson(json);
        QCOMPARE(f.etiqueta, QString::fromStdString(json["etiqueta"].get<std::string>()));
        QCOMPARE(f.cantidad, json["cantidad"].get<qint64>());
        QCOMPARE(f.totalVendido, json["total_vendido"].get<qint64>());
        // Presence is compared first, because the next step dereferences the optional. QCOMPARE
        // leaves the function on failure, so an empty one is never read.
        QCOMPARE(f.ganancia.has_value(), ganancia.isValid());
        if (ganancia.isValid())
            QCOMPARE(*f.ganancia, ganancia.toLongLong());
    }

    void reporteDeComisiones_data()
    {
        QTest::addColumn<Json>("json");
        QTest::addColumn<int>("lineas"); // -1: fails as a whole
        const Json buena = linea("Emilio", 10, 3, 150000, 15000);
        // Puts a single line inside a report that is otherwise good, so that when a case fails the
        // line is the only possible cause.
        const auto con = [](Json l) { return reporteComisiones(Json::array({std::move(l)})); };
        QTest::newRow("una línea") << con(buena) << 1;
        // An absent percentage is legal and means the employee has none configured. The line must
        // survive, with an empty optional.
        QTest::newRow("sin porcentaje") << con(sinClave(buena, "comision_porcentaje")) << 1;
        QTest::newRow("vacío") << reporteComisiones(Json::array()) << 0;
        QTest::newRow("desde que no es fecha") << [&] { Json r = con(buena); r["desde"] = "marzo"; return r; }() << -1;
        QTest::newRow("sin hasta") << sinClave(con(buena), "hasta") << -1;
        QTest::newRow("sin empleados") << sinClave(con(buena), "empleados") << -1;
        QTest::newRow("empleados nulo") << [&] { Json r = con(buena); r["empleados"] = nullptr; return r; }() << -1;
        // From here several cases break one field of the line. The expected -1 shows that a bad
        // line makes the whole report fail; it isn't dropped to leave a shorter list.
        QTest::newRow("user_id numérico") << con([&] { Json l = buena; l["user_id"] = 7; return l; }()) << -1;
        QTest::newRow("sin cantidad de ventas") << con(sinClave(buena, "cantidad_ventas")) << -1;
        QTest::newRow("comisión con decimales") << con([&] { Json l = buena; l["comision_calculada"] = 1.5; return l; }()) << -1;
        QTest::newRow("sin nombre") << con(sinClave(buena, "name")) << -1;
        QTest::newRow("no es un objeto") << Json::array() << -1;
    }
    void reporteDeComisiones()
    {
        QFETCH(Json, json);
        QFETCH(int, lineas);
        if (lineas < 0) {
            QVERIFY_THROWS_EXCEPTION(FormatoError, ComisionesReporteModel::fromJson(json));
            return;
        }
        const ComisionesReporteModel r = ComisionesReporteModel::fromJson(json);
        QCOMPARE(r.empleados.size(), lineas);
        if (lineas == 1) {
            QCOMPARE(r.empleados[0].name, u"Emilio"_s);
            // The expected presence is read from the JSON itself, so the same check serves the row
            // with 10 percent and the row whose key was erased.
            QCOMPARE(r.empleados[0].comisionPorcentaje.has_value(), json["empleados"][0].contains("comision_porcentaje"));
            QCOMPARE(r.empleados[0].totalVendido, qint64(150000));
            QCOMPARE(r.empleados[0].comisionCalculada, qint64(15000));
        }
    }

    // ---- the month ----

    void meses_data()
    {
        // "dia" is any day of the month; the other dates are what must be derived from it: the
        // last day, and the first day of the months on either side.
        QTest::addColumn<QDate>("dia");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QDate>("hasta");
        QTest::addColumn<QDate>("anterior");
        QTest::addColumn<QDate>("siguiente");
        // January must step back into the year before, to December 1, 2025, and the next row must
        // step forward from December 2026 to January 1, 2027.
        QTest::newRow("enero") << QDate(2026, 1, 20) << u"enero 2026"_s << QDate(2026, 1, 31) << QDate(2025, 12, 1) << QDate(2026, 2, 1);
        QTest::newRow("diciembre") << QDate(2026, 12, 31) << u"diciembre 2026"_s << QDate(2026, 12, 31) << QDate(2026, 11, 1)
                                   << QDate(2027, 1, 1);
        // The February rows check that the last day follows the calendar: 29 in 2024 and 2028, 28
        // in 2026.
        QTest::newRow("febrero bisiesto") << QDate(2024, 2, 29) << u"febrero 2024"_s << QDate(2024, 2, 29) << QDate(2024, 1, 1)
                                          << QDate(2024, 3, 1);
        QTest::newRow("febrero común") << QDate(2026, 2, 1) << u"febrero 2026"_s << QDate(2026, 2, 28) << QDate(2026, 1, 1)
                                       << QDate(2026, 3, 1);
        QTest::newRow("febrero 2028") << QDate(2028, 2, 10) << u"febrero 2028"_s << QDate(2028, 2, 29) << QDate(2028, 1, 1)
                                      << QDate(2028, 3, 1);
        // Day 31 is the awkward start, since neither February nor April has one. Reducing it to
        // March 1 first makes both steps land on a day 1.
        QTest::newRow("marzo, tras 31") << QDate(2026, 3, 31) << u"marzo 2026"_s << QDate(2026, 3, 31) << QDate(2026, 2, 1)
                                        << QDate(2026, 4, 1);
        QTest::newRow("septiembre") << QDate(2026, 9, 5) << u"septiembre 2026"_s << QDate(2026, 9, 30) << QDate(2026, 8, 1)
                                    << QDate(2026, 10, 1);
    }
    void meses()
    {
        QFETCH(QDate, dia);
        QFETCH(QString, texto);
        QFETCH(QDate, hasta);
        QFETCH(QDate, anterior);
        QFETCH(QDate, siguiente);
        // The notifier is built directly, with no container. Its constructor turns any day into
        // the first of that month at midnight, and the helpers below rely on that form.
        const QDateTime m = ReporteMesNotifier(dia).state();
        QCOMPARE(m, QDateTime(QDate(dia.year(), dia.month(), 1), QTime(0, 0)));
        QCOMPARE(mesYAnio(m.date()), texto);
        QCOMPARE(mes::desde(m), QDate(dia.year(), dia.month(), 1));
        QCOMPARE(mes::hasta(m), hasta);
        QCOMPARE(mes::anterior(m), QDateTime(anterior, QTime(0, 0)));
        QCOMPARE(mes::siguiente(m), QDateTime(siguiente, QTime(0, 0)));
        QCOMPARE(mes::consulta(mes::hasta(m)), hasta.toString(u"yyyy-MM-dd"_s));
    }

    // ---- rows as shown: cents as pesos with two decimals ----

    void textosDeFila_data()
    {
        QTest::addColumn<Json>("json");
        QTest::addColumn<QString>("subtitulo");
        QTest::addColumn<QString>("monto");
        // Amounts are divided by 100 for display: 12345 gives $123.45 and 434550 gives $4345.50,
        // with no thousands separator.
        QTest::newRow("con ganancia") << fila("Almacén", 3, 12345, {{"ganancia", 434550}}) << u"3 ventas · Ganancia: $4345.50"_s
                                      << u"$123.45"_s;
        QTest::newRow("una venta") << fila("Almacén", 1, 100) << u"1 venta"_s << u"$1.00"_s;
        QTest::newRow("ninguna") << fila("Almacén", 0, 0) << u"0 ventas"_s << u"$0.00"_s;
        // A profit of zero is a known figure and is shown, whereas a null one removes that part of
        // the subtitle, as in the two rows before. The amount of 5 cents also checks the padding:
        // $0.05 and not $0.5.
        QTest::newRow("ganancia cero") << fila("Almacén", 2, 5, {{"ganancia", 0}}) << u"2 ventas · Ganancia: $0.00"_s << u"$0.05"_s;
        // For a loss the minus sign goes after the currency sign: -1250 cents read $-12.50.
        QTest::newRow("pérdida") << fila("Almacén", 2, 99999999, {{"ganancia", -1250}}) << u"2 ventas · Ganancia: $-12.50"_s
                                 << u"$999999.99"_s;
    }
    void textosDeFila()
    {
        QFETCH(Json, json);
        QFETCH(QString, subtitulo);
        QFETCH(QString, monto);
        const auto t = ReportesScreen::textos(ReporteFilaModel::fromJson(json));
        QCOMPARE(t.titulo, u"Almacén"_s);
        QCOMPARE(t.subtitulo, subtitulo);
        QCOMPARE(t.monto, monto);
    }

    void textosDeComision_data()
    {
        QTest::addColumn<Json>("json");
        QTest::addColumn<QString>("subtitulo");
        QTest::addColumn<QString>("monto");
        QTest::newRow("con comisión") << linea("Emilio", 10, 3, 150000, 15000) << u"10% · 3 ventas · $1500.00 vendidos"_s
                                      << u"$150.00"_s;
        // The commission is shown as the server sent it. Five percent of 1999 cents is 99.95, and
        // the 100 received is printed as $1.00.
        QTest::newRow("una venta") << linea("Emilio", 5, 1, 1999, 100) << u"5% · 1 venta · $19.99 vendidos"_s << u"$1.00"_s;
        QTest::newRow("ninguna") << linea("Emilio", 0, 0, 0, 0) << u"0% · 0 ventas · $0.00 vendidos"_s << u"$0.00"_s;
        // Without a percentage the notice replaces the whole subtitle, sales included. The amount
        // still comes from comision_calculada, here 250 cents, which shows that the screen doesn't
        // work it out.
        QTest::newRow("sin porcentaje") << linea("Emilio", nullptr, 4, 90000, 250) << u"Sin comisión configurada"_s << u"$2.50"_s;
    }
    void textosDeComision()
    {
        QFETCH(Json, json);
        QFETCH(QString, subtitulo);
        QFETCH(QString, monto);
        const auto t = ComisionesScreen::textos(ComisionEmpleadoModel::fromJson(json));
        QCOMPARE(t.titulo, u"Emilio"_s);
        QCOMPARE(t.subtitulo, subtitulo);
        QCOMPARE(t.monto, monto);
    }

    void graficoPrincipales()
    {
        using B = GraficoDeBarras::Barra;
        // The amounts are 5, 40, 20, 7 and 1, out of order. With room for five they are only
        // sorted: 40, 20, 7, 5, 1. With a limit of three, "a" and "e" fall out and merge as 5 + 1
        // = 6, with parts 1 + 1 = 2, so the chart has four bars.
        const QList<B> todas{{u"a"_s, 5, 1}, {u"b"_s, 40, 10}, {u"c"_s, 20, std::nullopt}, {u"d"_s, 7, 2}, {u"e"_s, 1, 1}};
        QCOMPARE(GraficoDeBarras::principales(todas, 5), (QList<B>{todas[1], todas[2], todas[3], todas[0], todas[4]}));
        // Past the largest three, the rest add up in "Otros", with the parts they have.
        QCOMPARE(GraficoDeBarras::principales(todas, 3), (QList<B>{todas[1], todas[2], todas[3], {u"Otros"_s, 6, 2}}));
        // A negative amount gives no bar, and a maximum of zero gives 0 where a division would
        // have no usable result. Otherwise it is the plain ratio: 10 of 40 is 0.25.
        QCOMPARE(GraficoDeBarras::fraccion(-5, 40), 0.0);
        QCOMPARE(GraficoDeBarras::fraccion(10, 0), 0.0);
        QCOMPARE(GraficoDeBarras::fraccion(10, 40), 0.25);
    }

    // ---- the reports screen ----

    // March 2026 by rubro first; each grouping its own path, the same days; the rows in the
    // server's order and the bars by amount.
    void reportesPorTipo()
    {
        Reportes f;
        f.abrirReportes();
        QTRY_COMPARE(f.textos("reporteLista").size(), 3);
        QCOMPARE(f.mes(), u"marzo 2026"_s);
        QVERIFY(f.hijo<QPushButton>("tipo_0")->isChecked());
        QCOMPARE(f.textos("reporteLista"),
                 (QStringList{u"Almacén · 3 ventas · Ganancia: $4345.50 · $12345.50"_s, u"Lácteos · 1 venta · Ganancia: $-12.50 · $890.00"_s,
                              u"Sin rubro · 0 ventas · $0.00"_s}));
        // The whole list is compared, so opening the screen must ask exactly once.
        QCOMPARE(f.dias(kRubro), QStringList{consulta("2026-03-01", "2026-03-31")});
        const auto barras = f.hijo<GraficoDeBarras>("graficoDeBarras")->barras();
        QCOMPARE(barras.size(), 3);
        QCOMPARE(barras[0], (GraficoDeBarras::Barra{u"Almacén"_s, 1234550, 434550}));
        QCOMPARE(f.texto("graficoTitulo"), u"Ventas por rubro"_s);

        const QStringList rutas{kRubro, u"/reportes/ventas-por-marca"_s, u"/reportes/ventas-por-zona"_s,
                                u"/reportes/ventas-por-vendedor"_s};
        // Starts at 1 because the first grouping was loaded when the screen opened.
        for (int i = 1; i < 4; ++i) {
            f.clic(qPrintable(u"tipo_"_s + QString::number(i)));
            // The request is awaited before the rows. The fake server gives every grouping the
            // same three rows, so the row count alone could be met by those of the grouping just
            // left.
            QTRY_COMPARE(f.dias(rutas[i]), QStringList{consulta("2026-03-01", "2026-03-31")});
            QTRY_COMPARE(f.textos("reporteLista").size(), 3);
            QVERIFY(f.hijo<QPushButton>(qPrintable(u"tipo_"_s + QString::number(i)))->isChecked());
        }
        QCOMPARE(f.texto("graficoTitulo"), u"Ventas por vendedor"_s);
        // The segment already chosen asks nothing.
        f.clic("tipo_3");
        // Gives the event loop a turn before counting, so that work queued by the click has a
        // chance to run.
        QTest::qWait(0);
        // One request for each of the four groupings. The click on the segment already chosen
        // added none.
        QCOMPARE(f.pedidosDeReportes(), 4);
        // Reopened: the same grouping and month, and the rows kept.
        f.nav()->pop();
        // The first screen was popped, so this one is new. Finding "tipo_3" checked and the count
        // still at 4 shows that the choice and the loaded rows are held outside the widgets.
        f.abrirReportes();
        QTRY_COMPARE(f.textos("reporteLista").size(), 3);
        QVERIFY(f.hijo<QPushButton>("tipo_3")->isChecked());
        QCOMPARE(f.pedidosDeReportes(), 4);
    }

    // The chevrons move a month at a time across the year's edges and ask for whole months. Quick
    // clicks send their requests over parallel connections, so they may arrive in any order.
    void reportesNavegacion()
    {
        Reportes f;
        f.abrirReportes();
        QTRY_COMPARE(f.textos("reporteLista").size(), 3);
        f.clic("mesAnteriorButton");
        QTRY_COMPARE(f.mes(), u"febrero 2026"_s);
        QTRY_VERIFY(f.dias(kRubro).contains(consulta("2026-02-01", "2026-02-28")));
        f.clic("mesAnteriorButton");
        f.clic("mesAnteriorButton");
        QTRY_COMPARE(f.mes(), u"diciembre 2025"_s);
        QTRY_VERIFY(f.dias(kRubro).contains(consulta("2025-12-01", "2025-12-31")));
        // From December 2025, four steps forward pass January, February and March and end in April
        // 2026, crossing the year's edge the other way.
        for (int i = 0; i < 4; ++i)
            f.clic("mesSiguienteButton");
        QTRY_COMPARE(f.mes(), u"abril 2026"_s);
        QTRY_VERIFY(f.dias(kRubro).contains(consulta("2026-04-01", "2026-04-30")));
        // A month already left is asked again.
        const auto febreros = [&f] { return f.dias(kRubro).count(consulta("2026-02-01", "2026-02-28")); };
        // February was already visited earlier in this test, so the check is on the increase and
        // not on a fixed total.
        const qsizetype antes = febreros();
        // April to March to February: the second click is the one that must add a February
        // request.
        f.clic("mesAnteriorButton");
        f.clic("mesAnteriorButton");
        QTRY_COMPARE(febreros(), antes + 1);
        // The commissions keep their own month.
        QCOMPARE(f.s.container.read(comisionesMesProvider)->state(), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    }

    // With the keyboard alone: the groupings are one stop of the Tab chain (arrows move between
    // them, as between radio buttons), then come the two chevrons; Enter acts on each.
    void reportesTeclado()
    {
        Reportes f;
        f.abrirReportes();
        // Key events and focus need an active window; without this wait focusWidget() could be
        // null when the first key is sent.
        QVERIFY(QTest::qWaitForWindowActive(f.app.get()));
        QTRY_COMPARE(f.textos("reporteLista").size(), 3);
        // The second argument is the number of Tab presses after the starting widget, so 2 gives
        // three names. "tipo_1" to "tipo_3" must not show up between the first segment and the
        // chevrons.
        QCOMPARE(recorridoDeTab(f.hijo<QWidget>("tipo_0"), 2), (QStringList{u"tipo_0"_s, u"mesAnteriorButton"_s, u"mesSiguienteButton"_s}));
        f.hijo<QWidget>("tipo_0")->setFocus(Qt::TabFocusReason);
        // The arrow moves the focus to the next segment, and Enter then chooses it. From there the
        // Tab stop of the group has to follow the choice.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), f.hijo<QWidget>("tipo_1"));
        enterEnElFoco();
        QTRY_COMPARE(f.dias(u"/reportes/ventas-por-marca"_s), QStringList{consulta("2026-03-01", "2026-03-31")});
        QVERIFY(f.hijo<QPushButton>("tipo_1")->isChecked());
        // The chosen grouping is the one Tab stops at.
        QCOMPARE(recorridoDeTab(f.hijo<QWidget>("mesSiguienteButton"), 0), QStringList{u"mesSiguienteButton"_s});
        // Going back from the last chevron, the first press reaches "mesAnteriorButton" and the
        // second enters the group, which must receive the focus at the chosen segment and not at
        // its first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), f.hijo<QWidget>("tipo_1"));
        f.hijo<QWidget>("mesAnteriorButton")->setFocus(Qt::TabFocusReason);
        enterEnElFoco();
        QTRY_COMPARE(f.mes(), u"febrero 2026"_s);
        QTRY_VERIFY(f.dias(u"/reportes/ventas-por-marca"_s).contains(consulta("2026-02-01", "2026-02-28")));
    }

    void reportesVacioYError_data()
    {
        // Each row fills either the notice or the error. An empty error text is what sends the
        // test down the branch that expects a notice.
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<QString>("error");
        QTest::newRow("vacío") << FakeAnswer::json(Json::array()) << u"No hay ventas en este período"_s << QString();
        QTest::newRow("no es una lista") << FakeAnswer::json(Json::object()) << QString() << u"Error: El reporte no es una lista."_s;
        QTest::newRow("fila sin total") << FakeAnswer::json(Json::array({sinClave(fila("A", 1, 1), "total_vendido")})) << QString()
                                        << u"Error: "_s;
    }
    void reportesVacioYError()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, aviso);
        QFETCH(QString, error);
        Reportes f;
        // Must come before the screen is opened, since opening it sends the first request. An
        // answer for the exact path takes the place of the general one set by the fixture.
        f.server().on("GET", kRubro, respuesta);
        f.abrirReportes();
        VistaDeDatos* vista = f.vista();
        if (error.isEmpty()) {
            QTRY_COMPARE(f.aviso(), aviso);
        } else {
            // The whole text where it is ours; the decoder's own words after "Error: " otherwise.
            QTRY_VERIFY(vista->textoDeError().startsWith(error));
            // Where the row gives a full message the text must equal it. Where it gives just the
            // prefix, startsWith() above has done the check and this line lets it pass.
            QVERIFY(vista->textoDeError() == error || error == u"Error: "_s);
            // "Error: " is 7 characters long, so something must follow the prefix.
            QVERIFY(vista->textoDeError().size() > 7);
        }
        // Another month asks again.
        f.server().on("GET", kRubro, FakeAnswer::json(filasDeMarzo()));
        // The new answer has no effect on what is already loaded; the change of month causes the
        // request that brings it in. This shows that an empty or failed month doesn't block the
        // next.
        f.clic("mesSiguienteButton");
        QTRY_COMPARE(f.textos("reporteLista").size(), 3);
    }

    // Without "ver_reportes" nothing is asked and the screen says why; losing it while the screen
    // is open stops the next change before it asks.
    void reportesSinPermiso()
    {
        {
            // This fixture lives in its own block so that its window and server are gone before
            // the second one is built.
            Reportes f({u"empleado"_s}, {u"consultar_ventas"_s});
            // The "Reportes" section opens this screen (its entry is hidden from this user).
            QWidget* pantalla = appSectionEntry(AppSection::reportes, nullptr).builder(f.s.container);
            QVERIFY(qobject_cast<ReportesScreen*>(pantalla));
            f.push(pantalla);
            QTRY_COMPARE(f.aviso(), ReportesScreen::kSinPermiso);
            QVERIFY(!f.visible("selectorDeMes"));
            // Lets queued work run before counting; a zero read at once could merely mean that a
            // request had not left yet.
            QTest::qWait(0);
            QCOMPARE(f.pedidosDeReportes(), 0);
        }
        Reportes f;
        f.abrirReportes();
        QTRY_COMPARE(f.textos("reporteLista").size(), 3);
        // The session changes under an open screen. The rows already loaded must give way to the
        // notice, without the user having touched anything.
        f.pasaASer({u"empleado"_s}, {u"consultar_ventas"_s});
        QTRY_COMPARE(f.aviso(), ReportesScreen::kSinPermiso);
        // The permission is checked again at the moment of the change, so the refusal shows up as
        // a snack. The same must hold for the grouping two lines below.
        f.clic("mesSiguienteButton");
        QCOMPARE(f.snack(), ReportesScreen::kSinPermiso);
        f.clic("tipo_2");
        QCOMPARE(f.snack(), ReportesScreen::kSinPermiso);
        // A refusal must leave no trace: grouping and month stay as they were in the providers,
        // and the only request is the one from opening the screen. Otherwise the change would
        // appear once the permission came back.
        QCOMPARE(f.s.container.read(reporteTipoProvider)->state(), TipoReporte::rubro);
        QCOMPARE(f.s.container.read(reporteMesProvider)->state(), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        QCOMPARE(f.pedidosDeReportes(), 1);
        // An administrator holds every permission.
        f.pasaASer({u"admin_comercio"_s});
        QTRY_COMPARE(f.textos("reporteLista").size(), 3);
    }

    // ---- the commissions screen ----

    void comisiones()
    {
        // No permissions are listed: the administrator role is enough by itself to open the
        // commissions.
        Reportes f({u"admin_comercio"_s}, {});
        f.abrirComisiones();
        QTRY_COMPARE(f.textos("comisionesLista"),
                     (QStringList{u"Emilio Empleado · 10% · 3 ventas · $1500.00 vendidos · $150.00"_s,
                                  u"Ana · Sin comisión configurada · $0.00"_s}));
        QCOMPARE(f.mes(), u"marzo 2026"_s);
        QCOMPARE(f.dias(kComisiones), QStringList{consulta("2026-03-01", "2026-03-31")});
        f.clic("mesSiguienteButton");
        // One change of month is under way here, so the last recorded request can be compared.
        // After the two quick clicks further on, that order is no longer certain.
        QTRY_COMPARE(f.dias(kComisiones).last(), consulta("2026-04-01", "2026-04-30"));
        // Swapped once April has been requested, so the months chosen next receive an empty report
        // and the notice can be awaited.
        f.server().on("GET", kComisiones, FakeAnswer::json(reporteComisiones(Json::array())));
        f.clic("mesAnteriorButton");
        f.clic("mesAnteriorButton");
        QTRY_COMPARE(f.aviso(), u"No hay empleados cargados"_s);
        // Quick clicks go out over parallel connections: February was asked, in whatever order.
        QVERIFY(f.dias(kComisiones).contains(consulta("2026-02-01", "2026-02-28")));
        // The reports keep their own month.
        QCOMPARE(f.s.container.read(reporteMesProvider)->state(), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        // Reopened on the month last chosen, without asking again.
        const int pedidos = f.server().count("GET", kComisiones);
        f.nav()->pop();
        f.abrirComisiones();
        // Compared without waiting, because the month comes from the provider and needs no answer
        // from the server.
        QCOMPARE(f.mes(), u"febrero 2026"_s);
        QTRY_COMPARE(f.aviso(), u"No hay empleados cargados"_s);
        QCOMPARE(f.server().count("GET", kComisiones), pedidos);
    }

    void comisionesSoloAdministrador()
    {
        {
            // Being allowed to see reports isn't enough here: commissions depend on the role and
            // not on a permission.
            Reportes f({u"empleado"_s}, {u"ver_reportes"_s});
            f.abrirComisiones();
            QTRY_COMPARE(f.aviso(), ComisionesScreen::kSoloAdministrador);
            QTest::qWait(0);
            QCOMPARE(f.server().count("GET", kComisiones), 0);
        }
        Reportes f({u"admin_comercio"_s}, {});
        f.abrirComisiones();
        QTRY_COMPARE(f.textos("comisionesLista").size(), 2);
        // The role changes while the list is on screen, and "ver_reportes" again makes no
        // difference. The later click is refused and the count stays at the one request made on
        // opening.
        f.pasaASer({u"cajero"_s}, {u"ver_reportes"_s});
        QTRY_COMPARE(f.aviso(), ComisionesScreen::kSoloAdministrador);
        f.clic("mesAnteriorButton");
        QCOMPARE(f.snack(), ComisionesScreen::kSoloAdministrador);
        QCOMPARE(f.server().count("GET", kComisiones), 1);
    }

    // ---- the stand-in API computes both from the sales really made ----

    void devApiCalculaDeLasVentas()
    {
        DevApiProceso api;
        const QString fallo = api.iniciar();
        // If the API process can't be started the test is skipped and not failed, with the reason
        // it gave.
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto admin = api.cliente();
        DevApiProceso::ingresar(*admin);
        // A separate client with its own session. Both stay signed in at once, so each sale can be
        // made as one user or the other.
        auto empleado = api.cliente();
        DevApiProceso::ingresar(*empleado, "empleado@demo.ordavio", "demo-empleado");
        // Prices and costs are read from the API, so the expected totals follow its data and need
        // no fixed amounts here.
        const auto precio = [&](const char* id) {
            return await(admin->get(u"/articulos/"_s + QString::fromLatin1(id))).data.at("precio_vigente").get<qint64>();
        };
        const auto costo = [&](const char* id) {
            return await(admin->get(u"/articulos/"_s + QString::fromLatin1(id))).data.at("precio_costo").get<qint64>();
        };
        const auto vender = [&](ApiClient& c, Json items) {
            await(c.post(u"/ventas"_s, Json{{"forma_pago", "efectivo"}, {"items", std::move(items)}}));
        };
        // art-1 is Almacén / Campo Verde, art-31 Lácteos / La Pradera.
        vender(*admin, Json::array({Json{{"articulo_id", "art-1"}, {"cantidad", 2}}, Json{{"articulo_id", "art-31"}, {"cantidad", 1}}}));
        vender(*empleado, Json::array({Json{{"articulo_id", "art-31"}, {"cantidad", 3}}}));
        // The two sales hold 2 units of art-1, and 1 + 3 = 4 of art-31. The amounts of art-31 are
        // kept apart by seller because the report by seller and the commissions need them
        // separately.
        const qint64 almacen = 2 * precio("art-1"), lacteosAdmin = precio("art-31"), lacteosEmpleado = 3 * precio("art-31");

        // The sales were made just now, so the month to ask for is the current one.
        const QDateTime hoy = mes::de(QDate::currentDate());
        ReportesRepository reportes(std::make_shared<ReportesApiService>(admin));
        const auto leer = [&](TipoReporte t, const QDateTime& m) { return await(reportes.ventasPor(t, mes::desde(m), mes::hasta(m))); };
        const auto rubros = leer(TipoReporte::rubro, hoy);
        QCOMPARE(rubros.size(), 2);
        // Largest first; a line counts in its article's rubro, a sale once per rubro it touches.
        QCOMPARE(rubros[0], (ReporteFilaModel{u"Almacén"_s, 1, almacen, almacen - 2 * costo("art-1")}));
        // Two sales touch this rubro, so the count is 2 although 4 units were sold. Profit is what
        // was charged minus the cost of those 4 units.
        QCOMPARE(rubros[1], (ReporteFilaModel{u"Lácteos"_s, 2, lacteosAdmin + lacteosEmpleado,
                                              lacteosAdmin + lacteosEmpleado - 4 * costo("art-31")}));
        // Each sale counts for whoever was signed in when it was made.
        const auto vendedores = leer(TipoReporte::vendedor, hoy);
        QCOMPARE(vendedores.size(), 2);
        QCOMPARE(vendedores[0].etiqueta, u"Ana Administradora"_s);
        QCOMPARE(vendedores[0].totalVendido, almacen + lacteosAdmin);
        QCOMPARE(vendedores[1].etiqueta, u"Emilio Empleado"_s);
        QCOMPARE(vendedores[1].totalVendido, lacteosEmpleado);
        // Neither sale names a customer, so both gather in a single row with a fixed label.
        const auto zonas = leer(TipoReporte::zona, hoy);
        QCOMPARE(zonas.size(), 1);
        QCOMPARE(zonas[0].etiqueta, u"Sin cliente"_s);
        QCOMPARE(zonas[0].cantidad, 2);
        QCOMPARE(leer(TipoReporte::marca, hoy).size(), 2);
        // The same sales must not show up in next month's report, which proves that the dates sent
        // really limit the figures.
        QVERIFY(leer(TipoReporte::rubro, mes::siguiente(hoy)).isEmpty());

        EmpleadosRepository comisiones(std::make_shared<EmpleadosApiService>(admin));
        const auto r = await(comisiones.comisiones(mes::desde(hoy), mes::hasta(hoy)));
        QCOMPARE(r.empleados.size(), 2);
        // Ana has no percentage: her sale and its total are still listed, with a commission of 0.
        QCOMPARE(r.empleados[0], (ComisionEmpleadoModel{u"Ana Administradora"_s, std::nullopt, 1, almacen + lacteosAdmin, 0}));
        // Five percent of the total, rounded to the nearest cent: a total of 1999 would give 99.95
        // and so 100. The test rounds in the same way so that both sides agree to the cent.
        QCOMPARE(r.empleados[1], (ComisionEmpleadoModel{u"Emilio Empleado"_s, 5, 1, lacteosEmpleado,
                                                        qint64(std::llround(double(lacteosEmpleado) * 0.05))}));

        // An employee without the permission or the role is refused by the server too.
        ReportesRepository ajenos(std::make_shared<ReportesApiService>(empleado));
        // The repository is called directly, with no screen to refuse first, so the 403 comes from
        // the server. settle() keeps the failure as a value that can be inspected, where await()
        // is used for calls expected to succeed.
        QCOMPARE(settle(ajenos.ventasPor(TipoReporte::rubro, mes::desde(hoy), mes::hasta(hoy))).failure<RequestError>()->statusCode(), 403);
        EmpleadosRepository ajenas(std::make_shared<EmpleadosApiService>(empleado));
        QCOMPARE(settle(ajenas.comisiones(mes::desde(hoy), mes::hasta(hoy))).failure<RequestError>()->statusCode(), 403);
    }

    // ---- screenshots ----

    void capturas_data()
    {
        QTest::addColumn<QSize>("tamano");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("800x700") << QSize(800, 700);
    }
    void capturas()
    {
        QFETCH(QSize, tamano);
        // The name of the data row becomes part of the picture's name, for example
        // "reportes_1280x800", so the two sizes don't overwrite each other.
        const QString sufijo = u"_"_s + QString::fromLatin1(QTest::currentDataTag());
        Reportes f({u"admin_comercio"_s}, {}, tamano);
        Json muchas = filasDeMarzo();
        // Seven more rows make ten in all. Their amounts grow with the length of the name in
        // bytes, so the bars differ: "Bebidas" has 7 and gives 90000 + 7 * 23000 = 251000.
        for (const char* r : {"Bebidas", "Limpieza", "Perfumería", "Kiosco", "Varios", "Panadería", "Verdulería"})
            muchas.push_back(fila(r, 4, 90000 + qint64(std::strlen(r)) * 23000, {{"ganancia", 30000}}));
        f.server().on("GET", kRubro, FakeAnswer::json(muchas));
        f.abrirReportes();
        // Waiting for the full list makes sure the picture isn't taken while the report is still
        // loading.
        QTRY_COMPARE(f.textos("reporteLista").size(), 10);
        QVERIFY(guardarCaptura(f.app.get(), u"reportes"_s + sufijo));
        // Registered before the click, because choosing the grouping is what sends the request.
        f.server().on("GET", u"/reportes/ventas-por-marca"_s, FakeAnswer::json(Json::array()));
        f.clic("tipo_1");
        QTRY_COMPARE(f.aviso(), u"No hay ventas en este período"_s);
        QVERIFY(guardarCaptura(f.app.get(), u"reportes_vacio"_s + sufijo));
        // Pushed on top of the reports screen, which stays open below; the helpers look at the
        // screen on top.
        f.abrirComisiones();
        QTRY_COMPARE(f.textos("comisionesLista").size(), 2);
        QVERIFY(guardarCaptura(f.app.get(), u"comisiones"_s + sufijo));
    }
};

QTEST_MAIN(TstReportes)
#include "tst_reportes.moc"
