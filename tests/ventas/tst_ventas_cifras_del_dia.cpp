// The figures follow the day: every operation that moves the day's money, made from its own screen
// over the home screen, leaves the register, the home summary and the sales figures as the server
// has them now, without a refresh; a synchronisation that succeeds after a failed one reads the
// notices again.
#include "ventas_pantalla.h"

#include "controllers/sync_controller.h"
#include "providers/notificaciones_providers.h"
#include "providers/ventas_providers.h"
#include "screens/clientes/cliente_detail_screen.h"
#include "screens/home/home_screen.h"
#include "screens/home/widgets/resumen_del_dia.h"
#include "screens/notas_credito/nota_credito_form_screen.h"
#include "screens/presupuestos/presupuesto_detail_screen.h"
#include "screens/remitos/remito_detail_screen.h"
#include "screens/ventas/venta_detail_screen.h"
#include "support/venta_registrada.h"

#include <QAbstractButton>
#include <QDialog>

namespace {

// Runs each operation that moves the day's money over an open home screen and checks that the
// register, the sales figures and the notices follow without a manual refresh. Dia serves a first
// set of answers and opens the home screen. The test waits until those are shown, swaps in a
// second set, notes the request counts, performs one operation and looks for the new figures. That
// order matters: a first read still under way at the swap could bring the new figures by itself.
// The last test applies the same counting to synchronisation runs.
const QStringList kPermisos{u"consultar_ventas"_s, u"ingresar_ventas"_s, u"ingresar_devoluciones"_s,
                            u"modificar_clientes"_s, u"abrir_caja"_s, u"actualizar_caja"_s};

// Amounts are in cents: 1776100 is shown as "$ 17.761". The whole total is put under cash, so the
// breakdown adds up to it.
Json periodoJson(qint64 total, qint64 cantidad)
{
    return Json{{"total", total}, {"cantidad", cantidad}, {"efectivo", total}, {"tarjeta", 0}, {"cuenta_corriente", 0},
                {"transferencia", 0}, {"mercado_pago_directo", 0}, {"mercado_pago", 0}, {"mercado_pago_sin_registrar", 0}};
}

// The four periods share the same figures; the checks below read only "hoy".
Json estadisticasJson(qint64 hoy, qint64 cantidad)
{
    return Json{{"hoy", periodoJson(hoy, cantidad)}, {"semana", periodoJson(hoy, cantidad)},
                {"mes", periodoJson(hoy, cantidad)}, {"anio", periodoJson(hoy, cantidad)}};
}

// The register as the server sums it: its sales and its cash income.
Json cajaConJson(qint64 ventas, qint64 ingresos)
{
    // Starts from the fixture's open register and replaces two amounts of its summary, leaving the
    // other fields as they were.
    Json c = cajaAbiertaJson();
    c["resumen"]["ventas"] = ventas;
    c["resumen"]["ingresos"] = ingresos;
    return c;
}

// The total counts entries in the list, not units: 0 gives an empty list and a total of 0, while
// any other number gives one notice, with a total of 1 and that number as its "cantidad".
Json avisosJson(qint64 cantidad)
{
    Json data = Json::array();
    if (cantidad)
        data.push_back(Json{{"tipo", "stock"}, {"titulo", "Stock bajo"}, {"detalle", "Yerba"}, {"nivel", "aviso"},
                            {"cantidad", cantidad}});
    return Json{{"total", data.size()}, {"data", data}};
}

// One body serves both a quote and a delivery note: one line of 3 at 1250, which makes the 3750 of
// the total.
Json documentoJson(const char* id, Json cambios)
{
    Json d{{"id", id},
           {"numero", 12},
           {"total", 3750},
           {"subtotal", 3750},
           {"descuento", 0},
           {"estado", "vigente"},
           {"created_at", "2026-03-05T12:30:00Z"},
           {"cliente", nullptr},
           {"vendedor", {{"name", "Ana"}}},
           {"items", Json::array({Json{{"articulo_id", "art-1"}, {"articulo", {{"descripcion", "Yerba 1 kg"}}}, {"cantidad", 3},
                                       {"precio_unitario", 1250}, {"subtotal", 3750}}})}};
    // Keys in cambios replace the defaults above, and new ones are added.
    d.update(cambios);
    return d;
}

// An open register with $17761 of sales and no income, today's figures to match, no notices; the
// home screen at the bottom, reading all three.
struct Dia : VentasPantalla {
    // The answers are set before the home screen is pushed, because its first reads need them.
    Dia() : VentasPantalla(kPermisos)
    {
        server().on("GET", u"/caja/actual"_s, FakeAnswer::json(cajaConJson(1776100, 0)));
        server().on("GET", u"/ventas/estadisticas"_s, FakeAnswer::json(estadisticasJson(1776100, 3)));
        server().on("GET", u"/notificaciones"_s, FakeAnswer::json(avisosJson(0)));
        // An empty pull lets the synchronisation succeed without changing any local data.
        server().on("GET", u"/sync/pull"_s,
                    FakeAnswer::json(Json{{"server_time", "2026-03-02T12:00:00Z"}, {"changes", Json::object()}}));
        push(new HomeScreen(s.container));
    }

    // The text shown by the summary widget, so the test covers what the user sees and not only the
    // provider's state.
    QString ventasDeHoy() const { return inicio()->resumen()->totalVendido(); }
    // The search goes through all descendants, so the home screen is found even with other pages
    // on top of it.
    HomeScreen* inicio() const { return app->findChild<HomeScreen*>(); }
    // Null until the figures have loaded. The pointer leads into the provider's state, so ask for
    // it again at each check instead of keeping it across a refresh.
    const VentasEstadisticasModel* cifras() { return s.container.read(ventasEstadisticasProvider)->state().value ? &*s.container.read(ventasEstadisticasProvider)->state().value : nullptr; }
    // Folds two layers into one: a register not read yet and one read as not open both come back
    // empty.
    std::optional<CajaModel> caja() { return controller()->state().value.value_or(std::nullopt); }
    // -1 means not loaded yet, which keeps a wait for 0 notices from passing before the first read
    // has finished.
    qint64 avisos() { return s.container.read(notificacionesProvider)->state().value ? s.container.read(notificacionesProvider)->state().value->total : -1; }
    int lecturas(const char* ruta) const { return s.server.count("GET", QString::fromLatin1(ruta)); }

    // The server after the operation: $31261 of sales, $5005 of income, one notice.
    void cambiaElServidor()
    {
        // Only the server's answers change here. The screens keep the old figures until something
        // makes them read again.
        server().on("GET", u"/caja/actual"_s, FakeAnswer::json(cajaConJson(3126100, 500500)));
        server().on("GET", u"/ventas/estadisticas"_s, FakeAnswer::json(estadisticasJson(3126100, 5)));
        server().on("GET", u"/notificaciones"_s, FakeAnswer::json(avisosJson(1)));
    }

    // Polls for up to 5 seconds, since a page may create or enable its buttons only after its data
    // arrives. Visibility is checked relative to the app widget, so this does not depend on the
    // window itself being shown.
    QAbstractButton* esperarBoton(const char* nombre)
    {
        QAbstractButton* b = nullptr;
        QTest::qWaitFor([&] { return (b = hijo<QAbstractButton>(nombre)) && b->isVisibleTo(app.get()) && b->isEnabled(); }, 5000);
        return b;
    }
    QDialog* esperarDialogo(const char* nombre)
    {
        QDialog* d = nullptr;
        QTest::qWaitFor([&] { return (d = app->findChild<QDialog*>(QString::fromLatin1(nombre))) && d->isVisible(); }, 5000);
        return d;
    }
    // A quote or delivery note sold in cash from its page.
    void convertir(QWidget* pagina, const char* dialogo)
    {
        push(pagina);
        QAbstractButton* convertir = esperarBoton("convertirButton");
        QVERIFY(convertir);
        // The click has to return with the dialog still open, since the next lines look for it and
        // confirm it. A dialog run with a blocking exec() would hang the test here.
        convertir->click();
        QDialog* d = esperarDialogo(dialogo);
        QVERIFY(d);
        d->findChild<QAbstractButton*>(u"confirmarButton"_s)->click();
        // The conversion is over when the page of the resulting sale is on top.
        QTRY_VERIFY(qobject_cast<VentaDetailScreen*>(arriba()));
    }
};

} // namespace

class TstVentasCifrasDelDia : public QObject {
    Q_OBJECT
private slots:
    void cadaOperacionDelDia_data()
    {
        QTest::addColumn<QString>("operacion");
        // Each name is also the value compared in the branches of the test, so a new operation
        // needs the same text in both places. A row without a branch would perform nothing and
        // fail waiting for the new figures.
        for (const char* o : {"venta del mostrador", "presupuesto convertido", "remito convertido", "pago a cuenta",
                              "nota de credito", "movimiento de caja", "apertura", "cierre", "reproduccion"})
            QTest::newRow(o) << QString::fromLatin1(o);
    }
    void cadaOperacionDelDia()
    {
        QFETCH(QString, operacion);
        Dia f;
        // All three readings must show the first set of answers before the server changes,
        // otherwise the new figures could arrive without the operation having done anything.
        QTRY_COMPARE(f.ventasDeHoy(), u"$ 17.761"_s);
        QTRY_VERIFY(f.caja() && f.caja()->resumen && f.caja()->resumen->ventas == 1776100);
        QTRY_COMPARE(f.avisos(), 0);
        const bool reproduccion = operacion == u"reproduccion"_s;
        auto sync = f.s.container.read(syncControllerProvider);
        // The synchronisation made at the start must be over too, so that it neither adds reads to
        // the counts nor overlaps with the one run later.
        QTRY_COMPARE(sync->state().estado, SyncEstado::sincronizado);
        if (reproduccion) {
            // A sale kept on this machine while the server was away.
            f.server().on("POST", u"/ventas"_s, FakeAnswer::closeConnection());
            // With the connection dropped, the sale is stored and queued. The pending count of 1
            // confirms there is something to replay.
            await(vender(f.s.container));
            QTRY_COMPARE(f.s.container.read(operacionesPendientesCountProvider)->state().value.value_or(0), 1);
            // Keeping the sale offline refreshes the register and the notices as well. Those reads
            // must finish before the answers change, or they would bring the new figures ahead of
            // the replay.
            QTRY_VERIFY(!f.controller()->state().isLoading && !f.s.container.read(notificacionesProvider)->state().isLoading);
        }
        f.cambiaElServidor();
        // Taken when no read is expected to be under way, so any increase from here on belongs to
        // the operation.
        const int caja = f.lecturas("/caja/actual"), cifras = f.lecturas("/ventas/estadisticas"),
                  avisos = f.lecturas("/notificaciones");

        if (operacion == u"venta del mostrador"_s) {
            f.server().on("POST", u"/ventas"_s, FakeAnswer::json(201, ventaRegistradaJson()));
            await(vender(f.s.container));
        } else if (operacion == u"presupuesto convertido"_s) {
            f.server().on("GET", u"/presupuestos/pre-1"_s, FakeAnswer::json(documentoJson("pre-1", Json::object())));
            f.server().on("POST", u"/presupuestos/pre-1/convertir-venta"_s, FakeAnswer::json(201, Dia::venta()));
            // Set before the conversion starts, because it ends on the page of this sale.
            f.conVenta(Dia::venta());
            f.convertir(new PresupuestoDetailScreen(f.s.container, u"pre-1"_s), "convertirPresupuestoDialog");
        } else if (operacion == u"remito convertido"_s) {
            f.server().on("GET", u"/remitos/rem-1"_s, FakeAnswer::json(documentoJson("rem-1", Json::object())));
            f.server().on("POST", u"/remitos/rem-1/convertir-venta"_s, FakeAnswer::json(201, Dia::venta()));
            f.conVenta(Dia::venta());
            f.convertir(new RemitoDetailScreen(f.s.container, u"rem-1"_s), "convertirRemitoDialog");
        } else if (operacion == u"pago a cuenta"_s) {
            f.server().on("GET", u"/clientes/c1"_s, FakeAnswer::json(Json{{"id", "c1"}, {"nombre", "Ana Gómez"}, {"activo", true}}));
            // The customer owes 500500 cents, the $5005 paid below, which is why the payment is
            // answered with a balance of 0.
            f.server().on("GET", u"/clientes/c1/cuenta-corriente"_s,
                          FakeAnswer::json(Json{{"saldo", 500500}, {"limite", nullptr},
                                                {"movimientos", {{"data", Json::array()}, {"current_page", 1}, {"last_page", 1}, {"total", 0}}}}));
            f.server().on("POST", u"/clientes/c1/pagos"_s, FakeAnswer::json(Json{{"saldo", 0}}));
            f.push(new ClienteDetailScreen(f.s.container, u"c1"_s));
            QAbstractButton* pagar = f.esperarBoton("clienteRegistrarPago");
            QVERIFY(pagar);
            pagar->click();
            QDialog* d = f.esperarDialogo("pagoCtaCteDialog");
            QVERIFY(d);
            // Typed in pesos, while the balance in the answers is in cents: "5005" stands for
            // 500500.
            escribirEn(d, "pagoMonto", u"5005"_s);
            d->findChild<QAbstractButton*>(u"registrarButton"_s)->click();
            QTRY_COMPARE(f.snack(), u"Pago registrado"_s);
        } else if (operacion == u"nota de credito"_s) {
            f.server().on("GET", u"/ventas/ven-1/notas-credito"_s, FakeAnswer::json(Json::array()));
            f.server().on("POST", u"/ventas/ven-1/notas-credito"_s, FakeAnswer::json(201, notaJson(1, {{"l1", 1}})));
            f.push(new NotaCreditoFormScreen(f.s.container, VentaModel::fromJson(Dia::venta())));
            QAbstractButton* generar = f.esperarBoton("generarButton");
            QVERIFY(generar);
            // One press of the plus button credits one unit of line l1, as in the note the server
            // answers with.
            f.visto(u"linea_l1"_s)->findChild<QAbstractButton*>(u"masButton"_s)->click();
            escribirEn(f.arriba(), "motivoField", u"Fallado"_s);
            generar->click();
            // This waits only for the request to reach the server; the refresh it causes is
            // awaited by the shared checks below.
            QTRY_COMPARE(f.server().count("POST", u"/ventas/ven-1/notas-credito"_s), 1);
        } else if (operacion == u"movimiento de caja"_s) {
            f.server().on("POST", u"/caja/movimiento"_s, FakeAnswer::json(201, {{"id", "m1"}, {"tipo", "ingreso"}, {"monto", 500500}}));
            // The 500500 of income is the amount the changed register reports as its "ingresos".
            await(f.controller()->registrarMovimiento(500500, u"Cambio"_s, u"ingreso"_s));
        } else if (operacion == u"apertura"_s) {
            // The answer to the opening carries zeros, while the shared check expects 3126100 of
            // sales. It can pass only if the register is read again after opening, not if this
            // answer is simply kept.
            f.server().on("POST", u"/caja/abrir"_s, FakeAnswer::json(201, cajaConJson(0, 0)));
            await(f.controller()->abrir(500000));
        } else if (operacion == u"cierre"_s) {
            // The server returns the register marked as closed, and the controller must then hold
            // no register at all.
            Json cerrada = cajaAbiertaJson();
            cerrada["estado"] = "cerrada";
            f.server().on("POST", u"/caja/cerrar"_s, FakeAnswer::json(cerrada));
            await(f.controller()->cerrar(619000));
        } else if (reproduccion) {
            // The server accepts sales again, so this run sends the one queued earlier.
            f.server().on("POST", u"/ventas"_s, FakeAnswer::json(201, ventaRegistradaJson()));
            await(sync->sincronizar());
            QCOMPARE(sync->state().estado, SyncEstado::sincronizado);
        }

        // The register reads the server again, unless it was just closed.
        if (operacion == u"cierre"_s) {
            QVERIFY(!f.caja());
            // The answer to the closing is enough, so no further read is made. The fake server
            // would still return an open register if asked.
            QCOMPARE(f.lecturas("/caja/actual"), caja);
        } else {
            QTRY_VERIFY(f.caja() && f.caja()->resumen && f.caja()->resumen->ventas == 3126100);
            QCOMPARE(f.caja()->resumen->ingresos, 500500);
            // At least one new read; the exact number is left open, unlike for the figures and the
            // notices below.
            QVERIFY(f.lecturas("/caja/actual") > caja);
        }
        // The home summary and the sales section's "Hoy" read the same figures.
        QTRY_COMPARE(f.ventasDeHoy(), u"$ 31.261"_s);
        QTRY_COMPARE(f.cifras()->hoy.total, 3126100);
        // Exactly one request, although both the home summary and the sales figures changed: they
        // share a single read.
        QCOMPARE(f.lecturas("/ventas/estadisticas"), cifras + 1);
        QTRY_COMPARE(f.avisos(), 1);
        // One operation costs one read of the notices, even when it touches several of the day's
        // figures.
        QCOMPARE(f.lecturas("/notificaciones"), avisos + 1);
    }

    // The notices that failed to load while the server was away are read again by the first run
    // that reaches it; a run after a good one does not read them again.
    void avisosTrasVolverLaConexion()
    {
        Dia f;
        auto sync = f.s.container.read(syncControllerProvider);
        QTRY_COMPARE(sync->state().estado, SyncEstado::sincronizado);
        QTRY_COMPARE(f.avisos(), 0);
        // A second good run before the baseline is taken, so the count below starts from a
        // settled, successful state.
        await(sync->sincronizar());
        const int antes = f.lecturas("/notificaciones");
        // Only the pull fails. The notices would still answer, so an unchanged count shows that
        // the failed run did not ask for them.
        f.server().on("GET", u"/sync/pull"_s, FakeAnswer::closeConnection());
        await(sync->sincronizar());
        QCOMPARE(sync->state().estado, SyncEstado::error);
        QCOMPARE(f.lecturas("/notificaciones"), antes);

        f.cambiaElServidor();
        f.server().on("GET", u"/sync/pull"_s,
                      FakeAnswer::json(Json{{"server_time", "2026-03-02T12:00:00Z"}, {"changes", Json::object()}}));
        // The first good run after the error is the one that must read the notices again, exactly
        // once.
        await(sync->sincronizar());
        QCOMPARE(sync->state().estado, SyncEstado::sincronizado);
        QTRY_COMPARE(f.avisos(), 1);
        QCOMPARE(f.lecturas("/notificaciones"), antes + 1);
        await(sync->sincronizar());
        // Lets events already queued run first, so a read that was posted but not yet sent would
        // show up in the count.
        QCoreApplication::processEvents();
        QCOMPARE(f.lecturas("/notificaciones"), antes + 1);
    }
};

// These tests build real widgets, so they need the application object that QTEST_MAIN creates.
QTEST_MAIN(TstVentasCifrasDelDia)
#include "tst_ventas_cifras_del_dia.moc"
