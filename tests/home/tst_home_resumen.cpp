// The dashboard: the day summary's panels, money and cards, the shortcut grid and the refresh.
#include "home_pantalla.h"
#include "support/teclado.h"
#include "screens/home/home_screen.h"
#include "screens/home/home_top_bar.h"
#include "screens/home/widgets/resumen_del_dia.h"
#include "screens/home/widgets/user_avatar.h"
#include "support/venta_registrada.h"
#include "providers/offline_providers.h"
#include "providers/ventas_providers.h"

#include <QBuffer>
#include <QScrollArea>

namespace {

// An open register with 619050 cents in cash, shown as "$ 6.190,50". Keys in extra replace whole
// values: passing resumen as null drops the entire summary, not a part of it.
Json cajaAbierta(Json extra = Json::object())
{
    Json c{{"id", "srv-1"}, {"monto_inicial", 500000}, {"monto_final_declarado", nullptr},
           {"monto_final_calculado", nullptr}, {"diferencia", nullptr}, {"estado", "abierta"},
           {"cerrada_at", nullptr}, {"usuario", {{"name", "Ana"}}}, {"nombre_dispositivo", "Caja 2"},
           {"resumen", {{"monto_inicial", 500000}, {"ventas", 120000}, {"ingresos", 1000}, {"retiros", 2000},
                        {"total_efectivo", 619050}, {"total_tarjeta", 0}, {"total_transferencia", 0},
                        {"total_mercado_pago", 0}, {"total_cuenta_corriente", 0}}}};
    c.update(extra);
    return c;
}

// Encodes a plain 48×48 square in memory, so the fake server can answer an image request with a
// real PNG and no file on disk.
QByteArray png(QColor color)
{
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Looks only at the top of the navigator and gives null when another screen covers the dashboard.
// A test that pushes something has to take the pointer first and keep it, as cifrasAlDia does.
ResumenDelDia* resumenDe(HomePantalla& h)
{
    auto* home = qobject_cast<HomeScreen*>(h.arriba());
    return home ? home->resumen() : nullptr;
}

} // namespace

// Most tests sign in, open a HomeScreen and read the summary through resumenDe. Answers arrive
// through the event loop, so they wait for a provider or a text to settle before comparing the
// rest. Answers meant for the first read have to be set before abrir, and a user's roles and
// permissions before ingresar.
class TstHomeResumen : public QObject {
    Q_OBJECT
private slots:
    void paneles_data()
    {
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QStringList>("permisos");
        QTest::addColumn<int>("ancho");
        QTest::addColumn<bool>("panel");
        QTest::addColumn<bool>("boton");
        const QStringList admin{u"admin_comercio"_s}, empleado{u"empleado"_s};
        const QStringList ambos{u"consultar_ventas"_s, u"ingresar_ventas"_s};
        // The administrator has no permission listed: the role alone gives both the figures and
        // the sale button. An employee gets each from its own permission.
        QTest::newRow("admin wide") << admin << QStringList() << 1280 << true << true;
        QTest::newRow("both wide") << empleado << ambos << 1280 << true << true;
        QTest::newRow("both narrow") << empleado << ambos << 800 << true << true;
        QTest::newRow("only selling wide") << empleado << QStringList{u"ingresar_ventas"_s} << 1280 << false << true;
        QTest::newRow("only selling narrow") << empleado << QStringList{u"ingresar_ventas"_s} << 800 << false << true;
        QTest::newRow("only figures") << empleado << QStringList{u"consultar_ventas"_s} << 1280 << true << false;
        QTest::newRow("neither") << empleado << QStringList() << 1280 << false << false;
    }

    void paneles()
    {
        QFETCH(QStringList, roles);
        QFETCH(QStringList, permisos);
        QFETCH(int, ancho);
        QFETCH(bool, panel);
        QFETCH(bool, boton);
        HomePantalla h;
        QVERIFY(h.ingresar(roles, permisos));
        QVERIFY(h.abrir(new HomeScreen(h.s.container), {ancho, 800}));
        ResumenDelDia* r = resumenDe(h);
        QVERIFY(r);
        // The panel's visibility is polled; once it is right, the button is expected to be right
        // too.
        QTRY_COMPARE(r->panelVentas()->isVisible(), panel);
        QCOMPARE(r->botonNuevaVenta()->isVisible(), boton);
        // Without the figures' permission they are never asked for: by the time the register,
        // asked at the same moment, has answered, no request for them has come.
        QTRY_VERIFY(!h.s.container.read(cajaControllerProvider)->state().isLoading);
        if (panel)
            QTRY_VERIFY(h.server().count("GET", u"/ventas/estadisticas"_s) > 0);
        else
            QCOMPARE(h.server().count("GET", u"/ventas/estadisticas"_s), 0);

        const QRect p = r->panelVentas()->geometry(), b = r->botonNuevaVenta()->geometry();
        QWidget* caja = r->findChild<QWidget*>(u"tarjetaCaja"_s);
        QWidget* avisos = r->findChild<QWidget*>(u"tarjetaAvisos"_s);
        // Width of the whole row, from the left edge of the first card to the right edge of the
        // second. QRect::right() is the last pixel inside, hence the + 1: from 0 to 99 there are
        // 100.
        const int fila = avisos->geometry().right() - caja->geometry().left() + 1;
        // The same limit that marcoYGrilla checks: above 900 the pieces sit side by side, at 800
        // they are stacked.
        if (ancho > 900) {
            if (panel && boton) {
                QCOMPARE(p.height(), b.height());
                QCOMPARE(p.top(), b.top());
                // Pixels strictly between the two: if the panel ends at 599 and the button starts
                // at 616, the gap is 616 - 599 - 1 = 16.
                QCOMPARE(b.left() - p.right() - 1, 16);
                // For 600 and 400 both products are 1200. Moving one pixel across, 601 and 399,
                // gives 1202 and 1197, a difference of 5, which is why that much is allowed.
                QVERIFY(qAbs(p.width() * 2 - b.width() * 3) <= 5); // three fifths and two fifths
            } else if (panel || boton) {
                // When only one of them is shown it takes the full row, with no space kept for the
                // other.
                QCOMPARE((panel ? p : b).width(), fila);
            }
            // Cards: one share and two, equally high.
            QCOMPARE(caja->geometry().height(), avisos->geometry().height());
            // Here one pixel moved across, 301 and 599 instead of 300 and 600, gives a difference
            // of 3.
            QVERIFY(qAbs(caja->width() * 2 - avisos->width()) <= 3);
        } else {
            if (panel && boton)
                QCOMPARE(b.top() - p.bottom() - 1, 12);
            // Stacked, the second card starts 12 below the first instead of beside it.
            QCOMPARE(avisos->geometry().top() - caja->geometry().bottom() - 1, 12);
        }
        // With neither, the cards follow the header after 20 and 16.
        if (!panel && !boton) {
            QWidget* saludo = r->findChild<QWidget*>(u"resumenSaludo"_s);
            // The hidden row must not leave its space behind. The 6 is slack over the 36 of the
            // two margins, so the gap may reach 42 at most.
            QVERIFY(caja->geometry().top() - saludo->geometry().bottom() - 1 <= 20 + 16 + 6);
        }
    }

    void ventas_data()
    {
        QTest::addColumn<Json>("hoy");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("cantidad");
        QTest::addColumn<QStringList>("desglose");
        // Methods at zero are left out of the breakdown, so a day without sales has an empty list
        // rather than a row of zeros.
        QTest::newRow("nothing sold") << periodo(0, 0) << "$ 0" << "0 ventas" << QStringList();
        // Cents appear only when there are some: 150050 is "$ 1.500,50", while 200000 in the next
        // row is "$ 2.000". A count of one also takes the singular.
        QTest::newRow("one sale in cash") << periodo(150050, 1, {{"efectivo", 150050}}) << "$ 1.500,50" << "1 venta"
                                          << QStringList{u"Efectivo $ 1.500,50"_s};
        QTest::newRow("only current account") << periodo(200000, 3, {{"cuenta_corriente", 200000}}) << "$ 2.000" << "3 ventas"
                                              << QStringList{u"Cuenta corriente $ 2.000"_s};
        // The five listed amounts add up to $ 8.000 and the total says $ 10.000: the missing $
        // 2.000 are mercado_pago, which counts in the total but is not listed. The order is fixed
        // by the panel, since "Mercado Pago" here is mercado_pago_directo and comes before the
        // current account.
        QTest::newRow("every method, point ones left out")
            << periodo(1000000, 7,
                       {{"efectivo", 100000}, {"tarjeta", 200000}, {"transferencia", 300000}, {"mercado_pago_directo", 150000},
                        {"cuenta_corriente", 50000}, {"mercado_pago", 200000}, {"mercado_pago_sin_registrar", 5000}})
            << "$ 10.000" << "7 ventas"
            << QStringList{u"Efectivo $ 1.000"_s, u"Tarjeta $ 2.000"_s, u"Transferencia $ 3.000"_s, u"Mercado Pago $ 1.500"_s,
                           u"Cuenta corriente $ 500"_s};
    }

    void ventas()
    {
        QFETCH(Json, hoy);
        QFETCH(QString, total);
        QFETCH(QString, cantidad);
        QFETCH(QStringList, desglose);
        HomePantalla h;
        h.server().holdAnswers(true);
        h.server().on("GET", u"/ventas/estadisticas"_s, FakeAnswer::json(estadisticas(hoy)));
        h.server().holdAnswers(false);
        QVERIFY(h.ingresar({u"admin_comercio"_s}, {}));
        // Held only after signing in, which needs its own answers. With the figures kept back, the
        // panel can be seen in its waiting state: a dash and "Cargando…", never a false zero.
        h.server().holdAnswers(true);
        QVERIFY(h.abrir(new HomeScreen(h.s.container)));
        ResumenDelDia* r = resumenDe(h);
        QCOMPARE(r->totalVendido(), u"—"_s);
        QCOMPARE(r->cantidadVendida(), u"Cargando…"_s);
        h.server().releaseAnswers();
        h.server().holdAnswers(false);
        // The total is the sign that the figures have arrived; count and breakdown come from the
        // same answer and are compared without waiting.
        QTRY_COMPARE(r->totalVendido(), total);
        QCOMPARE(r->cantidadVendida(), cantidad);
        QCOMPARE(r->desglose(), desglose);
    }

    // Today's figures follow a sale made over the dashboard, and the sales a synchronisation
    // replayed, without the refresh; a sale kept offline and a run with nothing queued read nothing.
    void cifrasAlDia_data()
    {
        // The words drive the test: a start of "venta" makes a sale, "sin conexion" drops the
        // connection for it, and "sincronizacion" runs a synchronisation afterwards.
        QTest::addColumn<QString>("suceso");
        QTest::addColumn<bool>("relee");
        QTest::newRow("a sale") << "venta" << true;
        QTest::newRow("a sale kept offline") << "venta sin conexion" << false;
        QTest::newRow("a run that replayed it") << "venta sin conexion + sincronizacion" << true;
        QTest::newRow("a run with nothing queued") << "sincronizacion" << false;
    }
    void cifrasAlDia()
    {
        QFETCH(QString, suceso);
        QFETCH(bool, relee);
        HomePantalla h;
        QVERIFY(h.ingresar({u"admin_comercio"_s}, {}));
        QVERIFY(h.abrir(new HomeScreen(h.s.container)));
        ResumenDelDia* r = resumenDe(h);
        QTRY_COMPARE(r->cantidadVendida(), u"0 ventas"_s);
        auto sync = h.s.container.read(syncControllerProvider);
        // The synchronisation made at start-up has to be over, or its effects could be taken for
        // those of the event under test.
        QTRY_COMPARE(sync->state().estado, SyncEstado::sincronizado);
        // The dashboard stays below the screen where the sale is made.
        h.app->navigator()->push(new QLabel(u"Otra pantalla"_s));
        const int antes = h.server().count("GET", u"/ventas/estadisticas"_s);

        // Set before the event, so that any later read would turn "0 ventas" into "1 venta" and
        // give itself away.
        h.server().on("GET", u"/ventas/estadisticas"_s,
                      FakeAnswer::json(estadisticas(periodo(150000, 1, {{"efectivo", 150000}}))));
        // A closed connection, unlike an error answer, is what makes the sale stay queued on this
        // device.
        h.server().on("POST", u"/ventas"_s, suceso.contains(u"sin conexion"_s) ? FakeAnswer::closeConnection()
                                                                                 : FakeAnswer::json(201, ventaRegistradaJson()));
        if (suceso.startsWith(u"venta"_s))
            await(vender(h.s.container));
        if (suceso.contains(u"sincronizacion"_s)) {
            // The server accepts sales again, so the run can deliver the queued one.
            h.server().on("POST", u"/ventas"_s, FakeAnswer::json(201, ventaRegistradaJson()));
            // The run must find the sale in the queue, so its count is awaited first. value_or(0)
            // covers the time in which the count has no value yet.
            if (suceso.contains(u"sin conexion"_s))
                QTRY_COMPARE(h.s.container.read(operacionesPendientesCountProvider)->state().value.value_or(0), 1);
            await(sync->sincronizar());
            QCOMPARE(sync->state().estado, SyncEstado::sincronizado);
        }
        h.app->navigator()->pop();
        if (relee) {
            QTRY_COMPARE(r->cantidadVendida(), u"1 venta"_s);
            QCOMPARE(r->totalVendido(), u"$ 1.500"_s);
            // Exactly one more: the figures were read again, and not once for each thing that
            // could have caused it.
            QCOMPARE(h.server().count("GET", u"/ventas/estadisticas"_s), antes + 1);
        } else {
            // A reload would be under way by now: invalidating starts it at once.
            QVERIFY(!h.s.container.read(ventasEstadisticasProvider)->state().isLoading);
            QCOMPARE(h.server().count("GET", u"/ventas/estadisticas"_s), antes);
            QCOMPARE(r->cantidadVendida(), u"0 ventas"_s);
        }
    }

    // The figures fail to read: the panel keeps "—" and "Cargando…", no error there.
    void ventasQueFallan()
    {
        HomePantalla h;
        // A successful answer of the wrong shape, with a number where today's object belongs, so
        // the error comes from reading the content and not from the connection.
        h.server().on("GET", u"/ventas/estadisticas"_s, FakeAnswer::json(Json{{"hoy", 1}}));
        QVERIFY(h.ingresar({u"admin_comercio"_s}, {}));
        QVERIFY(h.abrir(new HomeScreen(h.s.container)));
        // The waiting state shows the same texts, so the error has to be there before they mean
        // anything.
        QTRY_VERIFY(h.s.container.read(ventasEstadisticasProvider)->state().hasError());
        QCOMPARE(resumenDe(h)->totalVendido(), u"—"_s);
        QCOMPARE(resumenDe(h)->cantidadVendida(), u"Cargando…"_s);
    }

    void caja_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("detalle");
        // The 404 counts as an answer and leads to a definite title. The 500 leaves the state
        // unknown, so the title falls back to plain "Caja" and the detail gives the reason.
        QTest::newRow("closed") << FakeAnswer::json(404, Json{{"message", "Sin caja"}}) << "Caja cerrada"
                                << "Abrila para empezar a vender";
        QTest::newRow("open") << FakeAnswer::json(cajaAbierta()) << "Caja abierta" << "En efectivo: $ 6.190,50";
        // An open register whose summary is missing is still open; only the cash amount is
        // replaced, and not by a zero.
        QTest::newRow("open without summary") << FakeAnswer::json(cajaAbierta({{"resumen", nullptr}}))
                                              << "Caja abierta" << "Sin datos del efectivo";
        QTest::newRow("read fails") << FakeAnswer::json(500, Json{{"message", "Servidor caído"}}) << "Caja"
                                    << "No se pudo consultar la caja: El servidor respondió 500: Servidor caído";
    }

    void caja()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, titulo);
        QFETCH(QString, detalle);
        HomePantalla h;
        h.server().on("GET", u"/caja/actual"_s, respuesta);
        QVERIFY(h.ingresar({u"admin_comercio"_s}, {}));
        QVERIFY(h.abrir(new HomeScreen(h.s.container)));
        ResumenDelDia* r = resumenDe(h);
        // A failed first read is tried again before it counts as failed. HomePantalla sets the
        // waits between tries to zero, so the failing row settles without delay.
        QTRY_VERIFY(!h.s.container.read(cajaControllerProvider)->state().isLoading);
        QCOMPARE(r->tituloCaja(), titulo);
        QCOMPARE(r->detalleCaja(), detalle);
    }

    void tarjetaDeAvisos_data()
    {
        QTest::addColumn<Json>("respuesta");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QRgb>("colorStock");
        QTest::addColumn<QString>("otros");
        QTest::addColumn<QRgb>("colorOtros");
        QTest::addColumn<QRgb>("acento"); // 0: none
        const QRgb verde = 0xFF1E9E6F, rojo = 0xFFE0505F, ambar = 0xFFE8A23C, pizarra = 0xFF5B6386;
        QTest::newRow("nothing") << avisos(0, Json::array()) << "Stock en orden" << verde << "Sin otros avisos" << pizarra << QRgb(0);
        // The line adds up the quantities of the stock notices, 3 + 2 = 5, not the number of
        // notices. A missing level counts as a plain notice, so the colour stays amber.
        QTest::newRow("two stock notices") << avisos(2, Json::array({aviso("stock", "aviso", 3), aviso("stock", nullptr, 2)}))
                                           << "5 productos para reponer" << ambar << "Sin otros avisos" << pizarra << ambar;
        // A single alert is enough to turn the line and the accent red, whatever the other notices
        // say.
        QTest::newRow("one of them an alert")
            << avisos(2, Json::array({aviso("stock", "aviso", 3), aviso("stock", "alerta", 2)})) << "5 productos para reponer"
            << rojo << "Sin otros avisos" << pizarra << rojo;
        // The other notices are red even at the lowest level, but the accent follows the stock
        // alone and stays amber.
        QTest::newRow("one product, one notice") << avisos(2, Json::array({aviso("stock", "aviso", 1), aviso("point", "aviso", 1)}))
                                                 << "1 producto para reponer" << ambar << "1 aviso" << rojo << ambar;
        // Quantities add up across kinds, an unknown one included: 2 + 3 + 0 = 5. With no stock
        // notice the card has no accent, even with an alert among the others.
        QTest::newRow("other kinds count their quantity")
            << avisos(3, Json::array({aviso("point", "aviso", 2), aviso("presupuesto", "alerta", 3), aviso("nuevo", "aviso", 0)}))
            << "Stock en orden" << verde << "5 avisos" << rojo << QRgb(0);
        // The total of 1 plays no part here: the sum of quantities is 0, so the card reads as if
        // there were no notice.
        QTest::newRow("others of quantity 0") << avisos(1, Json::array({aviso("point", "alerta", 0)})) << "Stock en orden" << verde
                                              << "Sin otros avisos" << pizarra << QRgb(0);
    }

    void tarjetaDeAvisos()
    {
        QFETCH(Json, respuesta);
        QFETCH(QString, stock);
        QFETCH(QRgb, colorStock);
        QFETCH(QString, otros);
        QFETCH(QRgb, colorOtros);
        QFETCH(QRgb, acento);
        HomePantalla h(respuesta);
        QVERIFY(h.ingresar({u"admin_comercio"_s}, {}));
        QVERIFY(h.abrir(new HomeScreen(h.s.container)));
        ResumenDelDia* r = resumenDe(h);
        // Waits for a value rather than for the end of loading, so a failed read could not pass
        // for an empty list.
        QTRY_VERIFY(h.s.container.read(notificacionesProvider)->state().hasValue());
        QCOMPARE(r->tituloStock(), stock);
        QCOMPARE(r->colorStock(), QColor::fromRgba(colorStock));
        QCOMPARE(r->tituloOtros(), otros);
        QCOMPARE(r->colorOtros(), QColor::fromRgba(colorOtros));
        // 0 in the row stands for "no accent", which the card reports as an invalid QColor rather
        // than as black.
        QCOMPARE(r->acentoAvisos(), acento ? QColor::fromRgba(acento) : QColor());
    }

    // Notices that fail to read are not "in order".
    void avisosQueFallan()
    {
        HomePantalla h;
        h.server().on("GET", u"/notificaciones"_s, FakeAnswer::json(500, Json{{"message", "Caído"}}));
        QVERIFY(h.ingresar({u"admin_comercio"_s}, {}));
        QVERIFY(h.abrir(new HomeScreen(h.s.container)));
        // Both halves of the card depend on this one read, so both have to admit that they have no
        // data.
        QTRY_VERIFY(h.s.container.read(notificacionesProvider)->state().hasError());
        QCOMPARE(resumenDe(h)->tituloStock(), u"Stock sin datos"_s);
        QCOMPARE(resumenDe(h)->tituloOtros(), u"Avisos sin datos"_s);
    }

    // Each card opens its screen over the dashboard.
    void tarjetasAbren_data()
    {
        // The first column is the object name by which the button is found, so renaming a widget
        // breaks its row.
        QTest::addColumn<QString>("objeto");
        QTest::addColumn<QString>("pantalla");
        QTest::newRow("Nueva Venta") << "nuevaVentaButton" << "PosScreen";
        QTest::newRow("cash register") << "tarjetaCaja" << "CajaScreen";
        QTest::newRow("stock") << "avisosStock" << "StockFaltanteScreen";
        QTest::newRow("notices") << "avisosOtros" << "NotificacionesScreen";
    }

    void tarjetasAbren()
    {
        QFETCH(QString, objeto);
        QFETCH(QString, pantalla);
        HomePantalla h;
        // An employee who may only sell: the four screens must open without the administrator
        // role.
        QVERIFY(h.ingresar({u"empleado"_s}, {u"ingresar_ventas"_s}));
        QVERIFY(h.abrir(new HomeScreen(h.s.container)));
        // Kept because arriba changes when a screen is pushed. The dashboard stays alive beneath,
        // and so does the button found in it.
        QWidget* home = h.arriba();
        auto* boton = home->findChild<QAbstractButton*>(objeto);
        QVERIFY(boton && boton->isVisible());
        QTest::mouseClick(boton, Qt::LeftButton, {}, boton->rect().center());
        QTRY_COMPARE(QString::fromLatin1(h.arriba()->metaObject()->className()), pantalla);
        h.app->navigator()->pop();
        // The same pointer proves that going back uncovers the original dashboard instead of a new
        // one, which also keeps boton valid for the second half.
        QTRY_COMPARE(h.arriba(), home);
        // The keyboard reaches it too.
        boton->setFocus();
        QTest::keyClick(boton, Qt::Key_Return);
        QTRY_COMPARE(QString::fromLatin1(h.arriba()->metaObject()->className()), pantalla);
    }

    // With the keyboard alone the dashboard reads in order: the refresh, "Nueva Venta", the cash
    // card, both halves of the notices card and then each shortcut; Enter on a shortcut opens it.
    void teclado()
    {
        HomePantalla h;
        QVERIFY(h.ingresar({u"empleado"_s}, {u"ingresar_ventas"_s}));
        QVERIFY(h.abrir(new HomeScreen(h.s.container)));
        // Keys move the focus only once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(h.app.get()));
        // Eight Tabs give nine names, because the starting button counts as the first. This
        // employee has only four shortcuts, against the administrator's twelve in marcoYGrilla, so
        // the walk ends on the last of them.
        QCOMPARE(recorridoDeTab(h.hijo<QWidget>("actualizarButton"), 8),
                 (QStringList{u"actualizarButton"_s, u"nuevaVentaButton"_s, u"tarjetaCaja"_s, u"avisosStock"_s, u"avisosOtros"_s,
                              u"homeSection_articulos"_s, u"homeSection_clientes"_s, u"homeSection_caja"_s, u"homeSection_proveedores"_s}));
        // The focus is still on homeSection_proveedores, where the walk stopped.
        enterEnElFoco();
        QTRY_COMPARE(QString::fromLatin1(h.arriba()->metaObject()->className()), u"ProveedoresListScreen"_s);
    }

    void saludo_data()
    {
        QTest::addColumn<Json>("nombre");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("first name") << Json("Ana María Pérez") << "Buenas tardes, Ana";
        // The name is cut at the first space and not trimmed before, so a leading space leaves an
        // empty first name and the greeting goes without it, comma included.
        QTest::newRow("leading space") << Json(" Ana") << "Buenas tardes";
        QTest::newRow("empty") << Json("") << "Buenas tardes";
    }

    void saludo()
    {
        QFETCH(Json, nombre);
        QFETCH(QString, esperado);
        HomePantalla h;
        QVERIFY(h.ingresar({u"admin_comercio"_s}, {}, Json{{"name", nombre}}));
        const UserModel* user = usuarioDe(h.s.controller()->state());
        // The third argument gives the widget its time: a fixed 15:00 keeps the greeting at
        // "Buenas tardes" whenever the test runs.
        ResumenDelDia r(h.s.container, nullptr, [] { return QDateTime(QDate(2026, 3, 2), QTime(15, 0)); });
        r.mostrar(user, true);
        QCOMPARE(r.saludo(), esperado);
        // Without a user the greeting must drop the name it showed a moment ago, not keep it.
        r.mostrar(nullptr, true);
        QCOMPARE(r.saludo(), u"Buenas tardes"_s);
    }

    // Wide strictly above 900: sidebar, margin 28, four columns; narrow: 3 columns above 520 of grid, else 2.
    void marcoYGrilla_data()
    {
        QTest::addColumn<int>("ancho");
        QTest::addColumn<bool>("wide");
        QTest::newRow("1280") << 1280 << true;
        // 901 and 900 are the two sides of the limit: the comparison is strict, so 900 is still
        // narrow.
        QTest::newRow("901") << 901 << true;
        QTest::newRow("900") << 900 << false;
        QTest::newRow("600") << 600 << false;
        QTest::newRow("560") << 560 << false;
        QTest::newRow("480") << 480 << false;
    }

    void marcoYGrilla()
    {
        QFETCH(int, ancho);
        QFETCH(bool, wide);
        HomePantalla h;
        QVERIFY(h.ingresar({u"admin_comercio"_s}, {}));
        QVERIFY(h.abrir(new HomeScreen(h.s.container), {ancho, 800}));
        auto* home = qobject_cast<HomeScreen*>(h.arriba());
        QTRY_COMPARE(home->isWide(), wide);
        QCOMPARE(home->findChild<QWidget*>(u"appSidebar"_s)->isVisible(), wide);
        // Screen and bar each keep their own idea of wide; they have to agree or the frame would
        // mix both layouts.
        QCOMPARE(home->topBar()->isWide(), wide);
        QWidget* pagina = home->findChild<QWidget*>(u"homePage"_s);
        QCOMPARE(pagina->geometry().top(), wide ? 28 : 16);
        // The columns are decided when the grid is laid out, so the tile positions mean nothing
        // until there is a count.
        QTRY_VERIFY(home->columns() > 0);
        // The shortcuts share the start of their object name, and the comparison below fixes which
        // ones an administrator gets and in what order.
        const auto tiles = home->findChildren<QAbstractButton*>(QRegularExpression(u"^homeSection_"_s));
        QStringList labels;
        for (auto* t : tiles)
            labels << t->text();
        QCOMPARE(labels, (QStringList{u"Artículos"_s, u"Clientes"_s, u"Ventas"_s, u"Caja"_s, u"Perfil"_s, u"Empleados"_s,
                                      u"Proveedores"_s, u"Compras"_s, u"Reportes"_s, u"Presupuestos"_s, u"Remitos"_s,
                                      u"Notas de crédito"_s}));
        // The grid's own width, which is less than the window's because margins and sidebar take
        // their part. The limit of 520 applies to this one.
        const int grilla = tiles.first()->parentWidget()->width();
        QCOMPARE(home->columns(), wide ? 4 : grilla > 520 ? 3 : 2);
        const int columnas = home->columns();
        QTRY_COMPARE(tiles[1]->geometry().left() - tiles[0]->geometry().right() - 1, 12);
        // The gaps are taken off before sharing out: a grid of 960 with 4 columns has 3 gaps, so
        // each tile gets (960 - 36) / 4 = 231. One pixel is allowed for the remainder.
        QVERIFY(qAbs(tiles[0]->width() - (grilla - (columnas - 1) * 12) / columnas) <= 1);
        // The tile at index columnas is the first of the second row, right under tile 0.
        QCOMPARE(tiles[columnas]->geometry().top() - tiles[0]->geometry().bottom() - 1, 12);
        // Compact tiles: on a 1280×800 window every shortcut shows without scrolling.
        if (ancho == 1280) {
            // The bottom edge of the last tile in the viewport's coordinates: beyond its height
            // the tile would need scrolling.
            auto* vista = home->findChild<QScrollArea*>(u"homeScroll"_s)->viewport();
            QTRY_VERIFY(tiles.last()->mapTo(vista, QPoint(0, tiles.last()->height())).y() <= vista->height());
        }
    }

    // "Actualizar" and F5 read the figures, the notices and the register again.
    void actualizar()
    {
        HomePantalla h;
        QVERIFY(h.ingresar({u"admin_comercio"_s}, {}));
        QVERIFY(h.abrir(new HomeScreen(h.s.container)));
        QTRY_VERIFY(!h.s.container.read(cajaControllerProvider)->state().isLoading);
        // The figures must have been read exactly once, since the counts of 2 and 3 below start
        // from there. The notices may have been read more often, as the window's activation can
        // reload them.
        QTRY_VERIFY(h.server().count("GET", u"/ventas/estadisticas"_s) == 1 && h.pedidosDeAvisos() >= 1);
        const int avisosAntes = h.pedidosDeAvisos(), cajaAntes = h.server().count("GET", u"/caja/actual"_s);
        QCOMPARE(resumenDe(h)->tituloCaja(), u"Caja cerrada"_s);
        // Holding the answers back stretches the reload, so that its intermediate state can be
        // looked at.
        h.server().holdAnswers(true);
        QTest::keyClick(h.arriba(), Qt::Key_F5);
        // While the register is read again it keeps what it showed, under the plain title; the
        // action waits for it.
        QTRY_COMPARE(resumenDe(h)->tituloCaja(), u"Caja"_s);
        QCOMPARE(resumenDe(h)->detalleCaja(), u"Abrila para empezar a vender"_s);
        QVERIFY(!resumenDe(h)->botonActualizar()->isEnabled());
        QTRY_COMPARE(h.server().count("GET", u"/caja/actual"_s), cajaAntes + 1);
        h.server().holdAnswers(false);
        h.server().releaseAnswers();
        // The first read plus this refresh.
        QTRY_COMPARE(h.server().count("GET", u"/ventas/estadisticas"_s), 2);
        QTRY_COMPARE(h.pedidosDeAvisos(), avisosAntes + 1);
        // Compared again after the release: the register's answer must not have set off another
        // read.
        QTRY_COMPARE(h.server().count("GET", u"/caja/actual"_s), cajaAntes + 1);
        QAbstractButton* boton = resumenDe(h)->botonActualizar();
        // A disabled button ignores clicks, so the second refresh has to wait until the first has
        // ended.
        QTRY_VERIFY(boton->isEnabled());
        QTest::mouseClick(boton, Qt::LeftButton);
        QTRY_COMPARE(h.server().count("GET", u"/ventas/estadisticas"_s), 3);
    }

    // The bar's business and user: logo or initials, name, roles; no business block without a name.
    void barraDelNegocio_data()
    {
        // The block needs a name: empty and missing behave alike. The initials come from the first
        // and the last word, so "Almacén La Esquina" gives "AE" and not "AL".
        QTest::addColumn<Json>("tenant");
        QTest::addColumn<bool>("bloque");
        QTest::addColumn<QString>("iniciales");
        QTest::newRow("name without logo") << Json{{"nombre_comercio", "Almacén La Esquina"}} << true << "AE";
        QTest::newRow("empty name") << Json{{"nombre_comercio", ""}} << false << "";
        QTest::newRow("no name") << Json::object() << false << "";
    }

    void barraDelNegocio()
    {
        QFETCH(Json, tenant);
        QFETCH(bool, bloque);
        QFETCH(QString, iniciales);
        HomePantalla h;
        // Two roles, to see them joined with a comma in the bar, each under its display name.
        QVERIFY(h.ingresar({u"admin_comercio"_s, u"empleado"_s}, {}, Json{{"tenant", tenant}}));
        // The same session serves both widths; the second abrir replaces the first window, so the
        // bar is looked up again each time.
        for (const int ancho : {1280, 800}) {
            QVERIFY(h.abrir(new HomeScreen(h.s.container), {ancho, 800}));
            HomeTopBar* bar = qobject_cast<HomeScreen*>(h.arriba())->topBar();
            QCOMPARE(bar->findChild<QWidget*>(u"homeTopBarComercio"_s)->isVisible(), bloque);
            if (bloque)
                QCOMPARE(bar->logo()->inicialesMostradas(), iniciales);
            QCOMPARE(bar->findChild<QLabel*>(u"homeTopBarRol"_s)->text(), u"Administrador, Empleado"_s);
            QCOMPARE(bar->avatar()->inicialesMostradas(), u"AP"_s);
        }
    }

    // Written only when ORDAVIO_SHOTS_DIR names a folder: an administrator with figures, an
    // open register and notices; an employee who may only sell, with the register closed.
    void capturas()
    {
        // Two users by two sizes make four pictures, each with a fixture of its own.
        for (const bool admin : {true, false})
            for (const QSize tamano : {QSize(1280, 800), QSize(800, 700)}) {
                HomePantalla h(avisos(3, Json::array({aviso("stock", "alerta", 2), aviso("stock", "aviso", 3),
                                                      aviso("point", "aviso", 1)})));
                // The three methods add up to the total: 2100000 + 1523050 + 900000 = 4523050.
                h.server().on("GET", u"/ventas/estadisticas"_s,
                              FakeAnswer::json(estadisticas(periodo(4523050, 12, {{"efectivo", 2100000}, {"tarjeta", 1523050},
                                                                                  {"mercado_pago_directo", 900000}}))));
                // The employee keeps the fixture's 404, which is the closed register.
                if (admin)
                    h.server().on("GET", u"/caja/actual"_s, FakeAnswer::json(cajaAbierta()));
                // The administrator and the business have pictures; the employee shows initials.
                const QString raiz = h.server().baseUrl().toString(QUrl::RemovePath | QUrl::StripTrailingSlash);
                h.server().on("GET", u"/media/avatar.png"_s, FakeAnswer::raw(200, png(QColor(0x26, 0x96, 0x8c)), "image/png"));
                h.server().on("GET", u"/media/logo.png"_s, FakeAnswer::raw(200, png(QColor(0xff, 0x70, 0x0f)), "image/png"));
                const Json conImagenes{{"avatar_url", (raiz + u"/media/avatar.png"_s).toStdString()},
                                       {"tenant", {{"nombre_comercio", "Almacén La Esquina"},
                                                   {"logo_url", (raiz + u"/media/logo.png"_s).toStdString()}}}};
                // The employee gets only a different name and no picture addresses, which leaves
                // the avatar with its initials.
                QVERIFY(admin ? h.ingresar({u"admin_comercio"_s}, {}, conImagenes)
                              : h.ingresar({u"empleado"_s}, {u"ingresar_ventas"_s}, Json{{"name", "Bruno Díaz"}}));
                QVERIFY(h.abrir(new HomeScreen(h.s.container), tamano));
                ResumenDelDia* r = resumenDe(h);
                QTRY_VERIFY(!h.s.container.read(cajaControllerProvider)->state().isLoading);
                // The two stock notices add up to 2 + 3 = 5 for both users; waiting for the text
                // means that the notices are already drawn.
                QTRY_COMPARE(r->tituloStock(), u"5 productos para reponer"_s);
                // Only the administrator sees figures and pictures here; waiting for them as the
                // employee would run into the time limit.
                if (admin) {
                    QTRY_COMPARE(r->cantidadVendida(), u"12 ventas"_s);
                    HomeTopBar* bar = qobject_cast<HomeScreen*>(h.arriba())->topBar();
                    // Each picture comes with a request of its own, after the user's data. Without
                    // this wait the capture could still show initials.
                    QTRY_VERIFY(bar->avatar()->muestraImagen() && bar->logo()->muestraImagen());
                }
                // Runs what is left of layout and painting before the window is grabbed.
                QCoreApplication::processEvents();
                // The user and the size go into the name, as in home_admin_1280x800, so no picture
                // overwrites another.
                QVERIFY(guardarCaptura(h.app->grab().toImage(), u"home_%1_%2x%3"_s.arg(admin ? u"admin"_s : u"empleado"_s)
                                                                   .arg(tamano.width())
                                                                   .arg(tamano.height())));
            }
    }
};

QTEST_MAIN(TstHomeResumen)
#include "tst_home_resumen.moc"
