// The counter screen on real widgets over the fake API and a real database: the discount, both
// layouts and the keys, every path of the charge and the result of each sale with its invoice.
#include "pos_pantalla.h"
#include "support/teclado.h"

#include "arca/factura_fixture.h"

#include "core/formato/formato.h"
#include "core/widgets/lista_de_filas.h"
#include "models/lectura_json.h"
#include "screens/ventas/widgets/cart_list.h"
#include "core/widgets/app_text_field.h"
#include "screens/ventas/widgets/articulo_search_field.h"
#include "screens/ventas/widgets/forma_pago_selector.h"
#include "screens/ventas/widgets/pairing_dialog.h"
#include "screens/ventas/widgets/point_charge_dialog.h"
#include "support/captura.h"
#include "offline/offline_fixture.h"
#include "providers/ventas_providers.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

QString montoEnPantalla(qint64 centavos)
{
    return pesos(double(centavos) / 100.0);
}

ClienteModel cliente(const char* id, qint64 porcentaje)
{
    ClienteModel c;
    c.id = QString::fromLatin1(id);
    c.nombre = u"Marta Gómez"_s;
    c.porcentajeDescuento = porcentaje;
    return c;
}

void elegirForma(PosPantalla& p, const QString& clave)
{
    auto* formas = p.hijo<FormaPagoSelector>("posFormaPago");
    QVERIFY(formas && formas->boton(clave));
    formas->boton(clave)->click();
    QCOMPARE(p.pantalla->formaPago(), clave);
}

QString totalMostrado(const PosPantalla& p)
{
    auto* total = p.hijo<QWidget>("posTotal");
    return total ? total->accessibleName() : QString();
}

// Pays the open cash dialog with exactly what it asks for.
void pagarEnEfectivo(PosPantalla& p, const QString& monto)
{
    EfectivoPagoDialog* d = nullptr;
    QTRY_VERIFY((d = p.dialogo<EfectivoPagoDialog>()));
    auto* campo = d->findChild<AppTextField*>(u"efectivoMonto"_s);
    QTest::keyClicks(campo->lineEdit(), monto);
    QTest::keyClick(campo->lineEdit(), Qt::Key_Return);
}

// The counter on top of the navigator, or null.
PosScreen* mostrador(const PosPantalla& p)
{
    return qobject_cast<PosScreen*>(p.app->navigator()->top());
}

// A section opened from the sidebar of the screen on top, as a cashier clicks it; true once
// another screen is on top.
bool irA(PosPantalla& p, const QString& seccion)
{
    QPointer<QWidget> arriba = p.app->navigator()->top();
    auto* tile = arriba ? arriba->findChild<QAbstractButton*>(u"sidebarTile_"_s + seccion) : nullptr;
    if (!tile)
        return false;
    tile->click();
    return QTest::qWaitFor([&] { return p.app->navigator()->top() != arriba.data(); }, 5000);
}

// The sales go through a client that waits for their answers as long as a test needs: the answer
// the test releases, or the connection it drops, comes first, however slow the machine.
bool ventasSinLimiteDeEspera(PosPantalla& p)
{
    if (p.s.container.isAlive(ventasRepositoryProvider))
        return false;
    auto cliente = std::make_shared<ApiClient>(p.server().clientSettings(2000, 600000));
    cliente->setToken(u"tok-ui"_s);
    p.s.container.overrideWith(ventasRepositoryProvider, Provider<VentasRepository>::Builder([cliente](Ref& ref) {
        return std::make_shared<VentasRepository>(std::make_shared<VentasApiService>(cliente),
                                                  ref.read(secureStorageServiceProvider), ref.watch(appDatabaseProvider));
    }));
    return true;
}

// The question asked before leaving with a charged card, once it shows.
QMessageBox* preguntaDeSalida(const PosPantalla& p)
{
    QMessageBox* m = nullptr;
    if (!QTest::qWaitFor([&] { return (m = p.dialogo<QMessageBox>()) != nullptr; }, 5000))
        return nullptr;
    return m;
}

// The visible result dialogs.
QList<VentaResultadoDialog*> resultados(const PosPantalla& p)
{
    QList<VentaResultadoDialog*> abiertos;
    for (auto* d : p.app->findChildren<VentaResultadoDialog*>())
        if (d->isVisible())
            abiertos << d;
    return abiertos;
}

// The sales queued for the server, by id.
QStringList ventasEnCola(PosPantalla& p)
{
    QStringList ids;
    auto db = p.s.container.read(appDatabaseProvider);
    for (const auto& fila : consulta(*db, u"SELECT entidad_local_id FROM operaciones_pendientes WHERE tipo_operacion = 'crear_venta'"_s))
        ids << fila.values().front().toString();
    return ids;
}

// The counter again, after a new sign-in.
PosScreen* abrirMostrador(PosPantalla& p)
{
    auto* pantalla = qobject_cast<PosScreen*>(appSectionEntry(AppSection::nuevaVenta).builder(p.s.container));
    p.app->navigator()->push(pantalla);
    p.pantalla = pantalla;
    return pantalla;
}

// The rows of a test run in the wide layout and in the compact one.
void ambasDisposiciones()
{
    QTest::addColumn<QSize>("tamano");
    QTest::newRow("ancha") << QSize(1280, 800);
    QTest::newRow("compacta") << QSize(800, 700);
}

Json paginaDeArticulos(Json items)
{
    return Json{{"data", std::move(items)}, {"current_page", 1}, {"last_page", 1}, {"total", 1}};
}

const QString kDevices = u"/tenant/mercadopago/devices"_s;
const QString kIntentos = u"/tenant/mercadopago/payment-intent"_s;

// The counter with a connected Mercado Pago account and one Point terminal, paying by card.
struct PosConPoint : PosPantalla {
    PosConPoint()
        : PosPantalla({1280, 800}, {u"ingresar_ventas"_s, u"modificar_articulos"_s}, Json::object(), Json{{"activo", false}},
                      FakeAnswer::json(Json{{"connected", true}}))
    {
        server().on("GET", kDevices,
                    FakeAnswer::json(Json{{"devices", Json::array({Json{{"id", "T1"}, {"operating_mode", "PDV"}}})},
                                          {"otros_dispositivos", Json::array()}}));
        server().on("POST", kIntentos, FakeAnswer::json(201, Json{{"payment_intent_id", "pi-1"}}));
        server().on("GET", kIntentos + u"/pi-1"_s, FakeAnswer::json(Json{{"status", "FINISHED"}}));
    }
    bool conectado() { return QTest::qWaitFor([&] { return pantalla->mercadoPagoConectado(); }, 5000); }
    PointChargeDialog* point()
    {
        PointChargeDialog* d = nullptr;
        if (!QTest::qWaitFor([&] { return (d = dialogo<PointChargeDialog>()) != nullptr; }, 5000))
            return nullptr;
        return d;
    }
    // The terminal charges the card: the first poll finds it paid, the approval shows, the dialog closes.
    bool cobraLaTarjeta()
    {
        PointChargeDialog* d = point();
        if (!d)
            return false;
        // One terminal: the charge starts on it by itself (the top bar's bell keeps a timer of its own).
        if (!QTest::qWaitFor([&] { return reloj->periodosActivos().count(2000) == 1; }, 5000))
            return false;
        reloj->avanzar(std::chrono::milliseconds(2000));
        if (!QTest::qWaitFor([&] { return d->etapa() == PointChargeDialog::Etapa::aprobado; }, 5000))
            return false;
        reloj->avanzar(PointChargeDialog::kPausaAprobado);
        return QTest::qWaitFor([&] { return !dialogo<PointChargeDialog>(); }, 5000);
    }
    // The card charged and the sale refused: the charge waits, held with the cart.
    bool cobroRetenido()
    {
        if (!conectado())
            return false;
        server().on("POST", u"/ventas"_s, FakeAnswer::json(500, Json{{"message", "Caído"}}));
        elegirForma(*this, u"tarjeta"_s);
        agregar("a1", 1500);
        cobrar()->click();
        return cobraLaTarjeta() && QTest::qWaitFor([&] { return fijo() && venta()->state().hasError(); }, 5000);
    }
    bool fijo() const
    {
        return visible("posBloqueo") && !hijo<QWidget>("posBuscador")->isEnabled() && !hijo<QWidget>("posCarrito")->isEnabled() &&
               !hijo<QWidget>("posCliente")->isEnabled() && !pantalla->findChild<QToolButton*>(u"emparejarButton"_s)->isEnabled();
    }
};

} // namespace

class TstPosScreen : public QObject {
    Q_OBJECT

private slots:
    void totalConDescuento_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("porcentaje");
        QTest::addColumn<qint64>("esperado");
        QTest::newRow("sin descuento") << qint64(905) << qint64(0) << qint64(905);
        QTest::newRow("10 %: 90,5 sube a 91") << qint64(905) << qint64(10) << qint64(814);
        QTest::newRow("12 %: 108,6 sube a 109") << qint64(905) << qint64(12) << qint64(796);
        QTest::newRow("12 % de 1: 0,12 baja a 0") << qint64(1) << qint64(12) << qint64(1);
        QTest::newRow("50 % de 1: la mitad sube") << qint64(1) << qint64(50) << qint64(0);
        QTest::newRow("100 %") << qint64(905) << qint64(100) << qint64(0);
        QTest::newRow("más de 100 % no da negativo") << qint64(905) << qint64(150) << qint64(0);
        QTest::newRow("negativo no cobra de más") << qint64(905) << qint64(-10) << qint64(905);
        QTest::newRow("carrito vacío") << qint64(0) << qint64(12) << qint64(0);
        QTest::newRow("montos grandes sin redondeo binario") << qint64(123456789) << qint64(7) << qint64(114814814);
    }
    void totalConDescuento()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, porcentaje);
        QFETCH(qint64, esperado);
        QCOMPARE(::totalConDescuento(total, porcentaje), esperado);
    }

    // Exactly 900 is compact; from 901 the wide layout with its key hints. Crossing rebuilds the
    // parts around the same cart.
    void disposicion_data()
    {
        QTest::addColumn<QSize>("tamano");
        QTest::addColumn<bool>("compacto");
        QTest::addColumn<QString>("etiqueta");
        QTest::newRow("900") << QSize(900, 700) << true << u"Cobrar"_s;
        QTest::newRow("901") << QSize(901, 700) << false << u"Cobrar  (F12)"_s;
        QTest::newRow("800x700") << QSize(800, 700) << true << u"Cobrar"_s;
        QTest::newRow("1280x800") << QSize(1280, 800) << false << u"Cobrar  (F12)"_s;
    }
    void disposicion()
    {
        QFETCH(QSize, tamano);
        QFETCH(bool, compacto);
        QFETCH(QString, etiqueta);
        PosPantalla p(compacto ? QSize(1280, 800) : QSize(800, 700));
        p.agregar("a1", 1500);
        p.app->resize(tamano);
        QTRY_COMPARE(p.pantalla->compacto(), compacto);
        QCOMPARE(p.cobrar()->text(), etiqueta);
        QVERIFY(p.cobrar()->isEnabled());
        QCOMPARE(p.visible("posBarraInferior"), compacto);
        QCOMPARE(p.visible("posCarritoCaja"), !compacto);
        QCOMPARE(totalMostrado(p), montoEnPantalla(1500));
        QCOMPARE(p.hijo<QWidget>("posTotal")->height(), QFontMetrics(AppTheme::font(compacto ? 30 : 44, QFont::Bold)).height());
    }

    void f2EnfocaLaBusqueda()
    {
        PosPantalla p;
        p.app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.app.get()));
        auto* cuerpo = p.hijo<QWidget>("posCuerpo");
        QTRY_VERIFY(cuerpo->hasFocus());
        QTest::keyClick(cuerpo, Qt::Key_F2);
        QTRY_VERIFY(p.hijo<ArticuloSearchField>("posBuscador")->input()->hasFocus());
    }

    // F12 and "Cobrar" do nothing with an empty cart or while the sale is in flight.
    void f12SinEfecto()
    {
        PosPantalla p;
        p.app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.app.get()));
        QVERIFY(!p.cobrar()->isEnabled());
        p.teclaCobrar();
        QTest::qWait(0);
        QVERIFY(!p.dialogo<EfectivoPagoDialog>());
        QVERIFY(!p.pantalla->intento().idActual());

        p.server().on("POST", u"/ventas"_s, FakeAnswer::stall());
        elegirForma(p, u"transferencia"_s);
        p.agregar("a1", 1500);
        QVERIFY(p.cobrar()->isEnabled());
        p.teclaCobrar();
        QTRY_VERIFY(p.venta()->state().isLoading);
        QTRY_COMPARE(p.ventasEnviadas().size(), 1);
        QVERIFY(!p.cobrar()->isEnabled());
        p.teclaCobrar();
        p.cobrar()->click();
        QTest::qWait(0);
        QCOMPARE(p.ventasEnviadas().size(), 1);
    }

    void cuentaCorrienteSinCliente()
    {
        PosPantalla p;
        elegirForma(p, u"cuenta_corriente"_s);
        p.agregar("a1", 1500);
        p.cobrar()->click();
        QTRY_COMPARE(p.snack(), u"Elegí un cliente para vender a cuenta corriente"_s);
        QVERIFY(!p.dialogo<EfectivoPagoDialog>());
        QVERIFY(!p.pantalla->intento().idActual());
        QCOMPARE(p.ventasEnviadas().size(), 0);

        // With the customer it goes straight to the request, with the customer's id.
        p.server().on("POST", u"/ventas"_s, FakeAnswer::json(201, ventaRegistrada("v-1", 1500)));
        p.pantalla->elegirCliente(cliente("c-9", 0));
        p.cobrar()->click();
        QTRY_COMPARE(p.ventasEnviadas().size(), 1);
        QCOMPARE(json::str(p.ventasEnviadas().at(0).json().at("cliente_id")), u"c-9"_s);
    }

    // A cancelled cash dialog registers nothing and makes no sale id; paying it registers the sale,
    // empties the cart and the customer, keeps the payment method, and shows the result once.
    void efectivoYResultado()
    {
        PosPantalla p;
        p.server().onSequence("POST", u"/ventas"_s,
                              {FakeAnswer::json(201, ventaRegistrada("v-1", 1800)),
                               FakeAnswer::json(201, ventaRegistrada("v-2", 500, {{"numero", 42}}))});
        p.agregar("a1", 1000, 2);
        p.pantalla->elegirCliente(cliente("c-1", 10));
        QCOMPARE(totalMostrado(p), montoEnPantalla(1800));

        p.cobrar()->click();
        EfectivoPagoDialog* d = nullptr;
        QTRY_VERIFY((d = p.dialogo<EfectivoPagoDialog>()));
        QCOMPARE(d->total(), qint64(1800));
        d->reject();
        QTRY_VERIFY(!p.dialogo<EfectivoPagoDialog>());
        QVERIFY(!p.pantalla->intento().idActual());
        QCOMPARE(p.ventasEnviadas().size(), 0);

        p.cobrar()->click();
        pagarEnEfectivo(p, u"20"_s);
        VentaResultadoDialog* r = nullptr;
        QTRY_VERIFY((r = p.dialogo<VentaResultadoDialog>()));
        QCOMPARE(r->findChild<QLabel*>(u"resultadoTitulo"_s)->text(), u"¡Venta registrada!"_s);
        QCOMPARE(r->findChild<QLabel*>(u"resultadoResumen"_s)->text(), u"Venta #41\nTotal: "_s + montoEnPantalla(1800));
        const Json enviada = p.ventasEnviadas().at(0).json();
        QCOMPARE(json::str(enviada.at("forma_pago")), u"efectivo"_s);
        QCOMPARE(json::str(enviada.at("tipo_comprobante")), u"X"_s);
        QVERIFY(p.carrito()->state().isEmpty());
        QVERIFY(!p.pantalla->cliente());
        QVERIFY(!p.pantalla->intento().idActual());
        QCOMPARE(p.pantalla->formaPago(), u"efectivo"_s);
        QCOMPARE(totalMostrado(p), montoEnPantalla(0));

        // Escape closes it; the next sale shows only its own result, once.
        QTest::keyClick(r, Qt::Key_Escape);
        QTRY_VERIFY(!p.dialogo<VentaResultadoDialog>());
        elegirForma(p, u"transferencia"_s);
        p.agregar("a2", 500);
        p.cobrar()->click();
        QTRY_VERIFY(p.dialogo<VentaResultadoDialog>());
        QTest::qWait(0);
        const QList<VentaResultadoDialog*> abiertos = resultados(p);
        QCOMPARE(abiertos.size(), 1);
        QCOMPARE(abiertos.at(0)->venta().id, u"v-2"_s);
        QCOMPARE(p.ventasEnviadas().size(), 2);
        QVERIFY(json::str(p.ventasEnviadas().at(0).json().at("id")) != json::str(p.ventasEnviadas().at(1).json().at("id")));

        // "Nueva venta" clears the registered sale.
        abiertos.at(0)->findChild<QPushButton*>(u"resultadoNuevaVenta"_s)->click();
        QTRY_VERIFY(!p.dialogo<VentaResultadoDialog>());
        QVERIFY(p.venta()->state().hasValue() && !p.venta()->state().value->has_value());
    }

    // Cash handed over as "5.000" is refused under the field and no sale goes out; "5000" pays.
    void efectivoConPuntoDeMiles()
    {
        PosPantalla p;
        p.server().on("POST", u"/ventas"_s, FakeAnswer::json(201, ventaRegistrada("v-1", 500000)));
        p.agregar("a1", 500000);
        p.cobrar()->click();
        EfectivoPagoDialog* d = nullptr;
        QTRY_VERIFY((d = p.dialogo<EfectivoPagoDialog>()));
        auto* campo = d->findChild<AppTextField*>(u"efectivoMonto"_s);
        QTRY_VERIFY(campo->lineEdit()->hasFocus());
        QTest::keyClicks(campo->lineEdit(), u"5.000"_s);
        QTest::keyClick(campo->lineEdit(), Qt::Key_Return);
        QCOMPARE(campo->text(), u"5.000"_s);
        QCOMPARE(campo->errorText(), u"Escribilo sin puntos de miles."_s);
        QVERIFY(guardarCaptura(d, u"efectivo_con_punto_de_miles"_s));
        QCoreApplication::processEvents();
        QVERIFY(p.dialogo<EfectivoPagoDialog>());
        QCOMPARE(p.ventasEnviadas().size(), 0);

        campo->lineEdit()->clear();
        QCOMPARE(campo->errorText(), QString());
        pagarEnEfectivo(p, u"5000"_s);
        QTRY_VERIFY(p.dialogo<VentaResultadoDialog>());
        QCOMPARE(p.ventasEnviadas().size(), 1);
    }

    // A sale by keyboard alone in both layouts: from the search field Tab reaches the cart, the
    // customer, every payment method and "Cobrar"; Enter on it opens the cash dialog, Enter there
    // registers the sale.
    void tabLlegaACobrar_data()
    {
        ambasDisposiciones();
    }
    void tabLlegaACobrar()
    {
        QFETCH(QSize, tamano);
        PosPantalla p(tamano);
        p.server().on("POST", u"/ventas"_s, FakeAnswer::json(201, ventaRegistrada("v-1", 1500)));
        p.agregar("a1", 1500);
        QVERIFY(QTest::qWaitForWindowActive(p.app.get()));
        QWidget* busqueda = p.hijo<ArticuloSearchField>("posBuscador")->input();
        // In reading order, without invisible stops (the scrolling panes, the screen's body).
        QCOMPARE(recorridoDeTab(busqueda, 8),
                 (QStringList{u"articuloSearchInput"_s, u"cartListFilas"_s, u"clienteSelectorButton"_s, u"formaPago_efectivo"_s,
                              u"formaPago_tarjeta"_s, u"formaPago_transferencia"_s, u"formaPago_mercado_pago"_s,
                              u"formaPago_cuenta_corriente"_s, u"cobrarButton"_s}));
        enterEnElFoco();
        pagarEnEfectivo(p, u"15"_s);
        QTRY_VERIFY(p.dialogo<VentaResultadoDialog>());
        QCOMPARE(p.ventasEnviadas().size(), 1);
    }

    // At the largest price a shop can hold, a second unit is refused however it comes (scanned,
    // "+" on the line): the snack bar says why, and the total and the sale stay at one unit.
    void totalFueraDeRango()
    {
        constexpr qint64 M = lectura::kMontoMaximo;
        PosPantalla p;
        p.server().on("GET", u"/articulos"_s,
                      FakeAnswer::json(paginaDeArticulos(Json::array({Json{{"id", "a7"},
                                                                           {"descripcion", "Lingote"},
                                                                           {"codigo_barras", "7790001"},
                                                                           {"precio_costo", 100},
                                                                           {"precio_venta", M}}}))));
        p.server().on("POST", u"/ventas"_s, FakeAnswer::json(201, ventaRegistrada("v-1", M)));
        elegirForma(p, u"transferencia"_s);
        QVERIFY(reactivar(p.app.get()));
        QWidget* busqueda = p.hijo<ArticuloSearchField>("posBuscador")->input();
        const auto escanear = [&] {
            busqueda->setFocus();
            QTest::keyClicks(busqueda, u"7790001"_s);
            QTest::keyClick(busqueda, Qt::Key_Return);
        };
        escanear();
        QTRY_COMPARE(p.carrito()->state().size(), 1);
        QCOMPARE(totalMostrado(p), u"$ 10.000.000.000.000"_s);
        QCOMPARE(p.snack(), QString());

        escanear();
        QTRY_COMPARE(p.snack(), CartNotifier::kTotalFueraDeRango);
        QCOMPARE(p.snack(), u"El total de la venta no puede pasar de $ 10.000.000.000.000."_s);
        QCOMPARE(p.carrito()->state().at(0).cantidad, 1);
        QVERIFY(guardarCaptura(p.app.get(), u"pos_total_fuera_de_rango"_s));

        p.app->snackBar()->hide();
        QListView* filas = p.hijo<CartList>("posCarrito")->lista();
        filas->setFocus();
        filas->setCurrentIndex(filas->model()->index(0, 0));
        QTest::keyClick(filas, Qt::Key_Plus);
        QTRY_COMPARE(p.snack(), CartNotifier::kTotalFueraDeRango);
        QCOMPARE(p.carrito()->state().at(0).cantidad, 1);
        QCOMPARE(totalMostrado(p), u"$ 10.000.000.000.000"_s);

        p.cobrar()->click();
        QTRY_VERIFY(p.dialogo<VentaResultadoDialog>());
        QCOMPARE(p.ventasEnviadas().size(), 1);
        QCOMPARE(json::dump(p.ventasEnviadas().front().json().at("items")), QByteArray(R"([{"articulo_id":"a7","cantidad":1}])"));
    }

    // A 100 % customer: the total is 0 and the cash dialog takes 0.
    void clienteConTodoDescontado()
    {
        PosPantalla p;
        p.server().on("POST", u"/ventas"_s, FakeAnswer::json(201, ventaRegistrada("v-1", 0)));
        p.agregar("a1", 905);
        p.pantalla->elegirCliente(cliente("c-1", 100));
        QCOMPARE(totalMostrado(p), montoEnPantalla(0));
        p.cobrar()->click();
        pagarEnEfectivo(p, u"0"_s);
        QTRY_COMPARE(p.ventasEnviadas().size(), 1);
        QTRY_VERIFY(p.dialogo<VentaResultadoDialog>());
    }

    // A failed registration keeps everything for the retry, which sends the same id.
    void reintentoConElMismoId()
    {
        PosPantalla p;
        p.server().onSequence("POST", u"/ventas"_s,
                              {FakeAnswer::json(500, Json{{"message", "Caído"}}), FakeAnswer::json(201, ventaRegistrada("v-1", 1500))});
        elegirForma(p, u"transferencia"_s);
        p.agregar("a1", 1500);
        p.pantalla->elegirCliente(cliente("c-1", 0));
        p.cobrar()->click();
        QTRY_COMPARE(p.snack(), u"No pudimos registrar la venta. Probá de nuevo."_s);
        QVERIFY(!p.dialogo<VentaResultadoDialog>());
        QCOMPARE(p.carrito()->state().size(), 1);
        QVERIFY(p.pantalla->cliente());
        const std::optional<QString> id = p.pantalla->intento().idActual();
        QVERIFY(id);
        QVERIFY(p.cobrar()->isEnabled());

        p.cobrar()->click();
        QTRY_VERIFY(p.dialogo<VentaResultadoDialog>());
        QCOMPARE(p.ventasEnviadas().size(), 2);
        for (const RecordedRequest& r : p.ventasEnviadas())
            QCOMPARE(json::str(r.json().at("id")), *id);
    }

    // A refused sale keeps its id for an unchanged retry; a changed cart is another sale, with
    // an id of its own (a server that stored the first would keep it and drop the second).
    void reintentoTrasRechazo_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("cambia");
        QTest::newRow("422 sin cambios") << 422 << false;
        QTest::newRow("422 con otra línea") << 422 << true;
        QTest::newRow("500 sin cambios") << 500 << false;
        QTest::newRow("500 con otra línea") << 500 << true;
    }
    void reintentoTrasRechazo()
    {
        QFETCH(int, status);
        QFETCH(bool, cambia);
        PosPantalla p;
        p.server().onSequence("POST", u"/ventas"_s,
                              {FakeAnswer::json(status, Json{{"message", "No"}}), FakeAnswer::json(201, ventaRegistrada("v-1", 900))});
        elegirForma(p, u"transferencia"_s);
        p.agregar("a1", 1500);
        p.cobrar()->click();
        QTRY_COMPARE(p.snack(), u"No pudimos registrar la venta. Probá de nuevo."_s);
        if (cambia) {
            p.carrito()->quitar(u"a1"_s);
            p.agregar("a2", 900);
        }
        p.cobrar()->click();
        QTRY_VERIFY(p.dialogo<VentaResultadoDialog>());
        const auto enviadas = p.ventasEnviadas();
        QCOMPARE(enviadas.size(), 2);
        QCOMPARE(json::str(enviadas.at(1).json().at("id")) == json::str(enviadas.at(0).json().at("id")), !cambia);
        QCOMPARE(json::str(enviadas.at(1).json().at("items").at(0).at("articulo_id")), cambia ? u"a2"_s : u"a1"_s);
    }

    // The answer came after the time-out, and the sync had brought the server's sale meanwhile:
    // the sale went through. The counter finishes it once, from the stored sale, and says no refusal.
    void ventaTraidaDuranteLaEspera()
    {
        PosPantalla p;
        QVERIFY(ventasSinLimiteDeEspera(p));
        p.server().onSequence("POST", u"/ventas"_s, {FakeAnswer::stall(), FakeAnswer::closeConnection()});
        elegirForma(p, u"transferencia"_s);
        p.agregar("a1", 1200);
        p.cobrar()->click();
        QTRY_COMPARE(p.ventasEnviadas().size(), 1);
        const QString id = json::str(p.ventasEnviadas().at(0).json().at("id"));
        LocalVentasCompanion fila;
        fila.numero = std::optional<qint64>(15);
        await(p.s.container.read(appDatabaseProvider)
                  ->insert(LocalVentasCompanion::insert(id, u"transferencia"_s, u"X"_s, 1200, 0, 1200, QDateTime::currentDateTime(), fila)));
        p.server().dropStalled();
        QTRY_COMPARE(resultados(p).size(), 1);
        VentaResultadoDialog* r = resultados(p).at(0);
        QCOMPARE(r->findChild<QLabel*>(u"resultadoTitulo"_s)->text(), u"¡Venta registrada!"_s);
        QCOMPARE(r->findChild<QLabel*>(u"resultadoResumen"_s)->text(), u"Venta #15\nTotal: "_s + montoEnPantalla(1200));
        QVERIFY(p.snack().isEmpty());
        QVERIFY(p.carrito()->state().isEmpty());
        QVERIFY(!p.pantalla->intento().idActual());
        QVERIFY(ventasEnCola(p).isEmpty());
    }

    // Closing the window or signing out with a sale in flight asks first and says the sale is sent
    // later; it stays stored, and the next opening of this business's database queues it with its
    // id, once, saying so. The answer may be held by the server or the request never read.
    void salirConVentaEnVuelo_data()
    {
        QTest::addColumn<bool>("ventana");
        QTest::addColumn<bool>("leida");
        QTest::newRow("cerrar la ventana, respuesta retenida") << true << true;
        QTest::newRow("cerrar la ventana, pedido sin leer") << true << false;
        QTest::newRow("cerrar sesión, respuesta retenida") << false << true;
        QTest::newRow("cerrar sesión, pedido sin leer") << false << false;
    }
    void salirConVentaEnVuelo()
    {
        QFETCH(bool, ventana);
        QFETCH(bool, leida);
        PosPantalla p;
        QVERIFY(ventasSinLimiteDeEspera(p));
        if (leida) {
            p.server().on("POST", u"/ventas"_s, FakeAnswer::json(201, ventaRegistrada("v-1", 3000)));
            p.server().holdAnswers(true);
        } else {
            p.server().onSequence("POST", u"/ventas"_s, {FakeAnswer::stall(), FakeAnswer::closeConnection()});
        }
        elegirForma(p, u"transferencia"_s);
        p.agregar("a1", 1500, 2);
        p.cobrar()->click();
        QTRY_COMPARE(p.ventasEnviadas().size(), 1);
        const QString id = json::str(p.ventasEnviadas().at(0).json().at("id"));

        const auto salir = [&] {
            if (ventana)
                p.app->close();
            else
                p.app->navigator()->top()->findChild<QAbstractButton*>(u"cerrarSesionButton"_s)->click();
        };
        salir();
        QMessageBox* m = preguntaDeSalida(p);
        QVERIFY(m);
        QCOMPARE(m->objectName(), u"posConfirmarSalidaEnVuelo"_s);
        QVERIFY(m->text().contains(u"se envía"_s));
        m->findChild<QAbstractButton*>(u"posQuedarme"_s)->click();
        QTRY_VERIFY(!p.dialogo<QMessageBox>());
        QVERIFY(p.app->isVisible());
        QVERIFY(usuarioDe(p.s.controller()->state()));
        salir();
        QVERIFY((m = preguntaDeSalida(p)));
        m->findChild<QAbstractButton*>(u"posSalirIgual"_s)->click();
        if (ventana) {
            QTRY_VERIFY(!p.app->isVisible());
        } else {
            QTRY_VERIFY(!usuarioDe(p.s.controller()->state()));
            // An answer that comes after the sign-out finds nothing to show it to.
            p.server().holdAnswers(false);
            if (leida)
                p.server().releaseAnswers();
        }
        QVERIFY(resultados(p).isEmpty());

        // The next start of this business: a new sign-in opens its database again.
        p.s.container.invalidate(negocioLocalProvider);
        if (ventana) {
            p.app->show();
        } else {
            QVERIFY(p.s.ingresarComo(UiSesion::usuario({u"empleado"_s}, {u"ingresar_ventas"_s})));
        }
        QTRY_COMPARE(ventasEnCola(p), QStringList{id});
        QTRY_COMPARE(p.app->snackBar()->text(), u"Se envía una venta que quedó pendiente."_s);
        // Said once.
        p.s.container.read(ventasRetomadasProvider)->sumar(0);
        QCOMPARE(p.s.container.read(ventasRetomadasProvider)->pendientes(), 0);
        auto db = p.s.container.read(appDatabaseProvider);
        QCOMPARE(std::get<qint64>(consulta(*db, u"SELECT COUNT(*) FROM intentos_de_venta"_s).front().values().front().data), qint64(0));
        if (!ventana)
            p.server().dropStalled();
    }

    // A 401 with a charged card held: the session ends, not the sale. After signing in again the
    // cart holds the sale as it was, and "Cobrar" registers it with that reference and no new charge.
    void rechazoDeSesionConTarjetaCobrada()
    {
        PosConPoint p;
        QVERIFY(p.cobroRetenido());
        const QString id = json::str(p.ventasEnviadas().at(0).json().at("id"));
        p.server().on("POST", u"/ventas"_s, FakeAnswer::json(401, Json{{"message", "Unauthenticated."}}));
        p.cobrar()->click();
        QTRY_VERIFY(!usuarioDe(p.s.controller()->state()));
        QTRY_VERIFY(p.app->navigator()->top() && !mostrador(p));

        p.server().on("POST", u"/ventas"_s, FakeAnswer::json(201, ventaRegistrada("v-1", 1500)));
        QVERIFY(p.s.ingresarComo(UiSesion::usuario({u"empleado"_s}, {u"ingresar_ventas"_s, u"modificar_articulos"_s})));
        QTRY_COMPARE(p.carrito()->state().size(), 1);
        PosScreen* pantalla = abrirMostrador(p);
        QVERIFY(p.conectado());
        QCOMPARE(pantalla->intento().referenciaPoint(), std::optional<QString>(u"pi-1"_s));
        QCOMPARE(pantalla->formaPago(), u"tarjeta"_s);
        QVERIFY(p.fijo());
        p.cobrar()->click();
        QTRY_VERIFY(p.dialogo<VentaResultadoDialog>());
        QVERIFY(!p.dialogo<PointChargeDialog>());
        QCOMPARE(p.server().count("POST", kIntentos), 1);
        const auto enviadas = p.ventasEnviadas();
        QCOMPARE(enviadas.size(), 3);
        QCOMPARE(json::str(enviadas.last().json().at("id")), id);
        QCOMPARE(json::str(enviadas.last().json().at("mp_order_id")), u"pi-1"_s);
        QVERIFY(p.carrito()->state().isEmpty());
        QVERIFY(!pantalla->intento().referenciaPoint());
        auto db = p.s.container.read(appDatabaseProvider);
        QCOMPARE(std::get<qint64>(consulta(*db, u"SELECT COUNT(*) FROM intentos_de_venta"_s).front().values().front().data), qint64(0));
    }

    // The switch shows only with invoicing active; otherwise every sale goes as "X", whatever the
    // switch holds.
    void interruptorDeFactura_data()
    {
        QTest::addColumn<FakeAnswer>("estado");
        QTest::addColumn<bool>("apagar");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("subtitulo");
        QTest::addColumn<QString>("tipo");
        Json prueba = Json{{"activo", true}, {"ambiente", "homologacion"}};
        Json produccion = Json{{"activo", true}, {"ambiente", "produccion"}};
        QTest::newRow("inactiva") << FakeAnswer::json(Json{{"activo", false}}) << false << false << QString() << u"X"_s;
        QTest::newRow("cargando") << FakeAnswer::stall() << false << false << QString() << u"X"_s;
        QTest::newRow("falla") << FakeAnswer::json(500, Json{{"message", "x"}}) << false << false << QString() << u"X"_s;
        QTest::newRow("prueba") << FakeAnswer::json(prueba) << false << true << u"En modo prueba: no tiene validez fiscal"_s << u"F"_s;
        QTest::newRow("producción") << FakeAnswer::json(produccion) << false << true << u"Se pide el CAE a ARCA al cobrar"_s << u"F"_s;
        QTest::newRow("apagado") << FakeAnswer::json(produccion) << true << true << u"Se pide el CAE a ARCA al cobrar"_s << u"X"_s;
    }
    void interruptorDeFactura()
    {
        QFETCH(FakeAnswer, estado);
        QFETCH(bool, apagar);
        QFETCH(bool, visible);
        QFETCH(QString, subtitulo);
        QFETCH(QString, tipo);
        PosPantalla p;
        p.server().on("GET", u"/arca/estado"_s, estado);
        p.server().on("POST", u"/ventas"_s, FakeAnswer::json(201, ventaRegistrada("v-1", 1500)));
        // A new screen reads the state again (the first one read it when the fixture signed in).
        p.app->navigator()->pop();
        p.pantalla = new PosScreen(p.s.container);
        p.app->navigator()->push(p.pantalla);
        QTRY_VERIFY(p.server().count("GET", u"/arca/estado"_s) >= 1);
        if (visible)
            QTRY_VERIFY(p.visible("posFilaFactura"));
        QCOMPARE(p.visible("posFilaFactura"), visible);
        if (visible)
            QCOMPARE(p.hijo<QLabel>("posFacturaSubtitulo")->text(), subtitulo);
        if (apagar)
            p.hijo<QCheckBox>("posFactura")->click();
        elegirForma(p, u"transferencia"_s);
        p.agregar("a1", 1500);
        p.cobrar()->click();
        QTRY_COMPARE(p.ventasEnviadas().size(), 1);
        QCOMPARE(json::str(p.ventasEnviadas().at(0).json().at("tipo_comprobante")), tipo);
    }

    // What the result says of each sale and its voucher, and which print actions it offers.
    void resultado_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("alSincronizar");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("resumen");
        QTest::addColumn<QString>("factura");
        QTest::addColumn<QString>("tono");
        QTest::addColumn<bool>("imprime");
        const QString total = u"\nTotal: "_s + montoEnPantalla(540000);
        const QString enLinea = u"Venta #41"_s + total;
        const auto venta = [](const Json& comprobante) {
            Json v = ventaJson(itemsDeAlmacen(), {{"total", 540000}});
            if (!comprobante.is_null())
                v["comprobante_arca"] = comprobante;
            return QByteArray::fromStdString(v.dump());
        };
        const QString registrada = u"¡Venta registrada!"_s;
        QTest::newRow("sin factura") << venta(Json()) << false << false << registrada << enLinea << QString() << QString()
                                     << false;
        QTest::newRow("autorizada") << venta(comprobanteJson()) << false << false << registrada << enLinea
                                    << u"Factura B 0003-00000012\nCAE 74123456789012"_s << u"verde"_s << true;
        QTest::newRow("rechazada") << venta(comprobanteJson({{"estado", "rechazado"}, {"cae", nullptr}, {"error", "CUIT inválido"}}))
                                   << false << false << registrada << enLinea << u"ARCA rechazó la factura: CUIT inválido"_s
                                   << u"rojo"_s << false;
        QTest::newRow("rechazada sin texto") << venta(comprobanteJson({{"estado", "rechazado"}, {"cae", nullptr}}))
                                             << false << false << registrada << enLinea << u"ARCA rechazó la factura: "_s
                                             << u"rojo"_s << false;
        QTest::newRow("pendiente") << venta(comprobanteJson({{"estado", "pendiente"}, {"cae", nullptr}})) << false << false
                                   << registrada << enLinea
                                   << u"La factura queda pendiente: se pide sola apenas ARCA responda."_s << u"ambar"_s << false;
        const QString sinConexion = u"Venta guardada sin conexión"_s;
        const QString resumenSinConexion = u"Se sincroniza sola apenas vuelva internet."_s + total;
        QTest::newRow("sin conexión con factura") << venta(Json()) << true << true << sinConexion << resumenSinConexion
                                                  << u"La factura se hace al sincronizar."_s << u"ambar"_s << false;
        QTest::newRow("sin conexión sin factura") << venta(Json()) << true << false << sinConexion << resumenSinConexion
                                                  << QString() << QString() << false;
    }
    void resultado()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, offline);
        QFETCH(bool, alSincronizar);
        QFETCH(QString, titulo);
        QFETCH(QString, resumen);
        QFETCH(QString, factura);
        QFETCH(QString, tono);
        QFETCH(bool, imprime);
        PosPantalla p;
        VentaModel venta = VentaModel::fromJson(json::parse(json));
        if (offline) {
            venta.offline = true;
            venta.numero.reset();
        }
        VentaResultadoDialog d(p.s.container, venta, {.facturaAlSincronizar = alSincronizar, .imprimirTicket = {}}, p.app.get());
        d.show();
        QCOMPARE(d.findChild<QLabel*>(u"resultadoTitulo"_s)->text(), titulo);
        QCOMPARE(d.findChild<QLabel*>(u"resultadoResumen"_s)->text(), resumen);
        auto* linea = d.findChild<QLabel*>(u"resultadoFactura"_s);
        QCOMPARE(linea ? linea->text() : QString(), factura);
        QCOMPARE(linea ? linea->property("tono").toString() : QString(), tono);
        QCOMPARE(bool(d.findChild<QPushButton*>(u"resultadoTicket"_s)), imprime);
        QCOMPARE(bool(d.findChild<QPushButton*>(u"resultadoFacturaA4"_s)), imprime);
        QVERIFY(!d.findChild<QPushButton*>(u"resultadoTicketFiscal"_s));
        QVERIFY(d.findChild<QPushButton*>(u"resultadoNuevaVenta"_s));
        guardarCaptura(&d, u"pos_resultado_"_s + QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'_'));
    }

    // A sale that got no answer is stored offline; with the invoice asked, the result says when
    // it is made.
    void ventaSinConexion()
    {
        PosPantalla p({1280, 800}, {u"ingresar_ventas"_s}, Json::object(), Json{{"activo", true}, {"ambiente", "produccion"}});
        p.server().on("POST", u"/ventas"_s, FakeAnswer::closeConnection());
        QTRY_VERIFY(p.visible("posFilaFactura"));
        elegirForma(p, u"transferencia"_s);
        p.agregar("a1", 1500);
        p.cobrar()->click();
        VentaResultadoDialog* r = nullptr;
        QTRY_VERIFY((r = p.dialogo<VentaResultadoDialog>()));
        QVERIFY(r->venta().offline);
        QCOMPARE(r->findChild<QLabel*>(u"resultadoTitulo"_s)->text(), u"Venta guardada sin conexión"_s);
        QCOMPARE(r->findChild<QLabel*>(u"resultadoFactura"_s)->text(), u"La factura se hace al sincronizar."_s);
        QVERIFY(p.carrito()->state().isEmpty());
    }

    // The fiscal printer's ticket: offered only when the shop stored both a model and a port, and
    // then a click always answers; every model says it is not supported yet, with its name.
    void ticketFiscal_data()
    {
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<bool>("boton");
        QTest::addColumn<QString>("aviso");
        const QString fin = u". La venta se registró igual, pero el ticket fiscal hay que emitirlo por fuera de la app por ahora."_s;
        QTest::newRow("sin impresora") << u"{}"_s << false << QString();
        QTest::newRow("modelo conocido") << uR"({"impresora_fiscal_marca":"epson_tm_t900fa","impresora_fiscal_puerto":"/dev/ttyUSB0"})"_s
                                         << true << u"Todavía no hay soporte para imprimir en Epson TM-T900FA (impresora)"_s + fin;
        QTest::newRow("modelo desconocido") << uR"({"impresora_fiscal_marca":"nueva_x1","impresora_fiscal_puerto":"COM3"})"_s
                                            << true << u"Todavía no hay soporte para imprimir en nueva_x1"_s + fin;
        QTest::newRow("sin puerto") << uR"({"impresora_fiscal_marca":"epson_tm_t900fa"})"_s << false << QString();
        QTest::newRow("puerto vacío") << uR"({"impresora_fiscal_marca":"epson_tm_t900fa","impresora_fiscal_puerto":""})"_s
                                      << false << QString();
        QTest::newRow("puerto sin modelo") << uR"({"impresora_fiscal_puerto":"COM3"})"_s << false << QString();
    }
    void ticketFiscal()
    {
        QFETCH(QString, tenant);
        QFETCH(bool, boton);
        QFETCH(QString, aviso);
        PosPantalla p({1280, 800}, {u"ingresar_ventas"_s}, json::parse(tenant.toUtf8()));
        p.server().on("POST", u"/ventas"_s, FakeAnswer::json(201, ventaRegistrada("v-1", 1500)));
        elegirForma(p, u"transferencia"_s);
        p.agregar("a1", 1500);
        p.cobrar()->click();
        VentaResultadoDialog* r = nullptr;
        QTRY_VERIFY((r = p.dialogo<VentaResultadoDialog>()));
        auto* fiscal = r->findChild<QPushButton*>(u"resultadoTicketFiscal"_s);
        QCOMPARE(bool(fiscal), boton);
        if (!fiscal)
            return;
        fiscal->click();
        QTRY_COMPARE(p.snack(), aviso);
        QVERIFY(r->isVisible());
    }

    void emparejarSegunPermisos_data()
    {
        QTest::addColumn<QStringList>("permisos");
        QTest::addColumn<bool>("visible");
        QTest::newRow("vende y modifica artículos") << QStringList{u"ingresar_ventas"_s, u"modificar_articulos"_s} << true;
        QTest::newRow("solo vende") << QStringList{u"ingresar_ventas"_s} << false;
    }
    void emparejarSegunPermisos()
    {
        QFETCH(QStringList, permisos);
        QFETCH(bool, visible);
        PosPantalla p({1280, 800}, permisos);
        auto* boton = p.pantalla->findChild<QToolButton*>(u"emparejarButton"_s);
        QVERIFY(boton);
        QCOMPARE(boton->isVisibleTo(p.app.get()), visible);
        QCOMPARE(boton->toolTip(), u"Emparejar celular"_s);
        if (!visible)
            return;
        boton->click();
        PairingDialog* d = nullptr;
        QTRY_VERIFY((d = p.dialogo<PairingDialog>()));
        QVERIFY(d->isModal() || d->windowModality() != Qt::NonModal);
        d->reject();
        QTRY_VERIFY(!p.dialogo<PairingDialog>());
    }

    // Closing the Point dialog without a result registers nothing and makes no sale id.
    void pointSinResultado()
    {
        PosConPoint p;
        QVERIFY(p.conectado());
        elegirForma(p, u"tarjeta"_s);
        p.agregar("a1", 1500, 2);
        p.cobrar()->click();
        PointChargeDialog* d = p.point();
        QVERIFY(d);
        QCOMPARE(d->monto(), qint64(3000));
        d->reject();
        QTRY_VERIFY(!p.dialogo<PointChargeDialog>());
        QTest::qWait(0);
        QVERIFY(!p.pantalla->intento().idActual());
        QVERIFY(!p.pantalla->intento().referenciaPoint());
        QCOMPARE(p.ventasEnviadas().size(), 0);
        QVERIFY(!p.fijo());
    }

    // The card was charged but the sale failed: the cart, the customer and the pairing wait
    // locked; the retry sends the same sale and payment without charging again.
    void pointCobradoYReintento()
    {
        PosConPoint p;
        QVERIFY(p.conectado());
        p.server().onSequence("POST", u"/ventas"_s,
                              {FakeAnswer::json(500, Json{{"message", "Caído"}}), FakeAnswer::json(201, ventaRegistrada("v-1", 3000))});
        elegirForma(p, u"tarjeta"_s);
        p.agregar("a1", 1500, 2);
        p.pantalla->elegirCliente(cliente("c-1", 0));
        p.cobrar()->click();
        QVERIFY(p.cobraLaTarjeta());
        QTRY_COMPARE(p.snack(), u"No pudimos registrar la venta. Probá de nuevo."_s);
        QCOMPARE(p.pantalla->intento().referenciaPoint(), std::optional<QString>(u"pi-1"_s));
        QVERIFY(p.fijo());
        p.pantalla->elegirCliente(std::nullopt);
        QVERIFY(p.pantalla->cliente());
        guardarCaptura(p.app.get(), u"pos_tarjeta_cobrada"_s);

        p.cobrar()->click();
        QTRY_VERIFY(p.dialogo<VentaResultadoDialog>());
        QVERIFY(!p.dialogo<PointChargeDialog>());
        QCOMPARE(p.server().count("POST", kIntentos), 1);
        const auto enviadas = p.ventasEnviadas();
        QCOMPARE(enviadas.size(), 2);
        for (const RecordedRequest& r : enviadas) {
            QCOMPARE(json::str(r.json().at("id")), json::str(enviadas.at(0).json().at("id")));
            QCOMPARE(json::str(r.json().at("mp_order_id")), u"pi-1"_s);
            QCOMPARE(json::str(r.json().at("cliente_id")), u"c-1"_s);
        }
        QVERIFY(!p.pantalla->intento().referenciaPoint());
        QVERIFY(!p.fijo());
    }

    // Leaving with a charged card and no sale asks first; "Quedarme" keeps the screen, "Salir igual" goes.
    void salirConCobroRetenido()
    {
        PosConPoint p;
        QVERIFY(p.cobroRetenido());

        const auto pregunta = [&] { return preguntaDeSalida(p); };
        p.app->findChild<QToolButton*>(u"volverButton"_s)->click();
        QMessageBox* m = pregunta();
        QVERIFY(m);
        QCOMPARE(m->objectName(), u"posConfirmarSalida"_s);
        m->findChild<QAbstractButton*>(u"posQuedarme"_s)->click();
        QTRY_VERIFY(!p.dialogo<QMessageBox>());
        QTest::qWait(0);
        QCOMPARE(p.app->navigator()->top(), p.pantalla.data());

        p.app->findChild<QAbstractButton*>(u"sidebarTile_caja"_s)->click();
        QVERIFY((m = pregunta()));
        QCOMPARE(p.app->navigator()->top(), p.pantalla.data());
        m->findChild<QAbstractButton*>(u"posSalirIgual"_s)->click();
        QTRY_VERIFY(p.app->navigator()->top() != p.pantalla.data());
        QCOMPARE(QString::fromLatin1(p.app->navigator()->top()->metaObject()->className()), u"CajaScreen"_s);
    }


    // A sale left in flight: the cashier goes to Caja and back before the answer. Back at the
    // counter the sale shows in flight, as it was sent, and cannot be sent again; its outcome,
    // reached while the counter was away (the answer, or no answer and the queue), is finished
    // when the counter shows again: one sale, its result once.
    void ventaDejadaEnVuelo_data()
    {
        QTest::addColumn<bool>("responde");
        QTest::newRow("la respuesta llega afuera") << true;
        QTest::newRow("sin respuesta: a la cola") << false;
    }
    void ventaDejadaEnVuelo()
    {
        QFETCH(bool, responde);
        PosPantalla p;
        QVERIFY(ventasSinLimiteDeEspera(p));
        if (responde) {
            p.server().on("POST", u"/ventas"_s, FakeAnswer::json(201, ventaRegistrada("v-1", 3000)));
            p.server().holdAnswers(true);
        } else {
            // Dropped, the HTTP stack may send it once more: that one gets no answer either.
            p.server().onSequence("POST", u"/ventas"_s, {FakeAnswer::stall(), FakeAnswer::closeConnection()});
        }
        elegirForma(p, u"transferencia"_s);
        p.pantalla->elegirCliente(cliente("c-1", 0));
        p.agregar("a1", 1500, 2);
        p.cobrar()->click();
        QTRY_COMPARE(p.ventasEnviadas().size(), 1);
        const QString id = json::str(p.ventasEnviadas().at(0).json().at("id"));

        QVERIFY(irA(p, u"caja"_s));
        QVERIFY(irA(p, u"nuevaVenta"_s));
        QPointer<PosScreen> vuelta = mostrador(p);
        QVERIFY(vuelta);
        QVERIFY(p.venta()->state().isLoading);
        auto* cobrar = vuelta->findChild<QAbstractButton*>(u"cobrarButton"_s);
        QVERIFY(!cobrar->isEnabled());
        QCOMPARE(vuelta->formaPago(), u"transferencia"_s);
        QVERIFY(vuelta->cliente() && vuelta->cliente()->id == u"c-1"_s);
        QCOMPARE(vuelta->intento().idActual(), std::optional<QString>(id));
        QCOMPARE(p.carrito()->state().size(), 1);
        QCOMPARE(vuelta->totalACobrar(), qint64(3000));
        cobrar->click();
        QTest::keyClick(vuelta->findChild<QWidget*>(u"posCuerpo"_s), Qt::Key_F12);
        QVERIFY(!p.dialogo<EfectivoPagoDialog>());

        // Away again when the outcome comes.
        QVERIFY(irA(p, u"caja"_s));
        if (responde) {
            p.server().holdAnswers(false);
            p.server().releaseAnswers();
        } else {
            p.server().dropStalled();
        }
        QTRY_VERIFY(p.venta()->state().hasValue() && p.venta()->state().value->has_value());
        QVERIFY(p.carrito()->state().isEmpty());
        QVERIFY(resultados(p).isEmpty());

        QVERIFY(irA(p, u"nuevaVenta"_s));
        vuelta = mostrador(p);
        QVERIFY(vuelta);
        QTRY_COMPARE(resultados(p).size(), 1);
        VentaResultadoDialog* r = resultados(p).at(0);
        QCOMPARE(r->findChild<QLabel*>(u"resultadoTitulo"_s)->text(),
                 responde ? u"¡Venta registrada!"_s : u"Venta guardada sin conexión"_s);
        QVERIFY(p.carrito()->state().isEmpty());
        QVERIFY(!vuelta->intento().idActual());
        QVERIFY(!vuelta->cliente());
        QCOMPARE(vuelta->findChild<QWidget*>(u"posTotal"_s)->accessibleName(), montoEnPantalla(0));
        QTest::keyClick(r, Qt::Key_Escape);
        QTRY_VERIFY(resultados(p).isEmpty());
        QVERIFY(irA(p, u"caja"_s));
        QVERIFY(irA(p, u"nuevaVenta"_s));
        QTest::qWait(0);
        QVERIFY(resultados(p).isEmpty());

        // One sale: every request carries its id, and the queue holds it once or not at all.
        for (const RecordedRequest& enviada : p.ventasEnviadas())
            QCOMPARE(json::str(enviada.json().at("id")), id);
        auto db = p.s.container.read(appDatabaseProvider);
        const auto cola = consulta(*db, u"SELECT entidad_local_id FROM operaciones_pendientes WHERE tipo_operacion = 'crear_venta'"_s);
        QCOMPARE(cola.size(), size_t(responde ? 0 : 1));
        if (!responde)
            QCOMPARE(cola.front().values().front().toString(), id);
    }

    // A charged card whose sale is not registered is lost by signing out or by closing the
    // window, from the counter or from another section: both ask first, as leaving the counter does.
    void cerrarConCobroRetenido_data()
    {
        QTest::addColumn<bool>("ventana");
        QTest::addColumn<bool>("desdeCaja");
        QTest::newRow("cerrar sesión") << false << false;
        QTest::newRow("cerrar sesión desde Caja") << false << true;
        QTest::newRow("cerrar la ventana") << true << false;
        QTest::newRow("cerrar la ventana desde Caja") << true << true;
    }
    void cerrarConCobroRetenido()
    {
        QFETCH(bool, ventana);
        QFETCH(bool, desdeCaja);
        PosConPoint p;
        QVERIFY(p.cobroRetenido());
        if (desdeCaja) {
            p.app->findChild<QAbstractButton*>(u"sidebarTile_caja"_s)->click();
            QMessageBox* m = preguntaDeSalida(p);
            QVERIFY(m);
            m->findChild<QAbstractButton*>(u"posSalirIgual"_s)->click();
            QTRY_VERIFY(!mostrador(p));
            QTRY_VERIFY(!p.dialogo<QMessageBox>());
        }

        const auto salir = [&] {
            if (ventana)
                p.app->close();
            else
                p.app->navigator()->top()->findChild<QAbstractButton*>(u"cerrarSesionButton"_s)->click();
        };
        const auto salio = [&] { return ventana ? !p.app->isVisible() : p.server().count("POST", u"/logout"_s) > 0; };
        salir();
        QMessageBox* m = preguntaDeSalida(p);
        QVERIFY(m);
        QCOMPARE(m->objectName(), u"posConfirmarSalida"_s);
        m->findChild<QAbstractButton*>(u"posQuedarme"_s)->click();
        QTRY_VERIFY(!p.dialogo<QMessageBox>());
        QTest::qWait(0);
        QVERIFY(!salio());
        QVERIFY(p.app->isVisible());
        QVERIFY(usuarioDe(p.s.controller()->state()));
        QCOMPARE(p.carrito()->intento().referenciaPoint(), std::optional<QString>(u"pi-1"_s));

        salir();
        QVERIFY((m = preguntaDeSalida(p)));
        m->findChild<QAbstractButton*>(u"posSalirIgual"_s)->click();
        QTRY_VERIFY(salio());
        if (!ventana)
            QTRY_VERIFY(!usuarioDe(p.s.controller()->state()));
    }

    // Closed with Enter ("Nueva venta"), the result gives the keys back to the search: the next
    // scanned code lands in the cart at once, in both layouts.
    void elEscanerSigueDespuesDelResultado_data()
    {
        ambasDisposiciones();
    }
    void elEscanerSigueDespuesDelResultado()
    {
        QFETCH(QSize, tamano);
        PosPantalla p(tamano);
        p.server().on("POST", u"/ventas"_s, FakeAnswer::json(201, ventaRegistrada("v-1", 1500)));
        p.server().on("GET", u"/articulos"_s,
                      FakeAnswer::json(paginaDeArticulos(Json::array({Json{{"id", "a7"},
                                                                           {"descripcion", "Yerba 1 kg"},
                                                                           {"codigo_barras", "7790001"},
                                                                           {"precio_costo", 100},
                                                                           {"precio_venta", 1250}}}))));
        QVERIFY(reactivar(p.app.get()));
        elegirForma(p, u"transferencia"_s);
        p.agregar("a1", 1500);
        p.teclaCobrar();
        VentaResultadoDialog* r = nullptr;
        QTRY_VERIFY((r = p.dialogo<VentaResultadoDialog>()));
        QVERIFY(r->focusWidget());
        QCOMPARE(r->focusWidget()->objectName(), u"resultadoNuevaVenta"_s);
        QTest::keyClick(r->focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!p.dialogo<VentaResultadoDialog>());
        // A desktop gives the activation back to the window; the offscreen platform does not.
        QVERIFY(reactivar(p.app.get()));
        QTRY_COMPARE(QApplication::focusWidget(), p.hijo<ArticuloSearchField>("posBuscador")->input());
        QTest::keyClicks(QApplication::focusWidget(), u"7790001"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(p.carrito()->state().size(), 1);
        QCOMPARE(p.carrito()->state().at(0).articulo.id, u"a7"_s);
    }

    // A click anywhere else on the counter closes the result, as Escape does: the click does not
    // reach what lies beneath (not even "Cobrar" again) and the keys come back to the search.
    void clicFueraCierraElResultado()
    {
        PosPantalla p;
        p.server().on("POST", u"/ventas"_s, FakeAnswer::json(201, ventaRegistrada("v-1", 1500)));
        QVERIFY(reactivar(p.app.get()));
        elegirForma(p, u"transferencia"_s);
        p.agregar("a1", 1500);
        p.cobrar()->click();
        QPointer<VentaResultadoDialog> r;
        QTRY_VERIFY((r = p.dialogo<VentaResultadoDialog>()));
        p.agregar("a2", 500);
        auto* velo = p.app->findChild<QWidget*>(u"veloDelDialogo"_s);
        QVERIFY(velo && velo->isVisible());
        QCOMPARE(velo->geometry(), p.app->rect());
        QTest::mouseClick(velo, Qt::LeftButton, {}, velo->mapFromGlobal(p.cobrar()->mapToGlobal(p.cobrar()->rect().center())));
        QTRY_VERIFY(!r);
        QTRY_VERIFY(!p.app->findChild<QWidget*>(u"veloDelDialogo"_s));
        QCOMPARE(p.ventasEnviadas().size(), 1);
        QCOMPARE(p.carrito()->state().size(), 1);
        QVERIFY(reactivar(p.app.get()));
        QTRY_COMPARE(QApplication::focusWidget(), p.hijo<ArticuloSearchField>("posBuscador")->input());
    }

    // Without a held charge the screen is left at once.
    void salirSinCobroRetenido()
    {
        PosPantalla p;
        p.agregar("a1", 1500);
        p.app->findChild<QToolButton*>(u"volverButton"_s)->click();
        QTRY_VERIFY(p.app->navigator()->top() != p.pantalla.data());
        QVERIFY(!p.dialogo<QMessageBox>());
        // The cart outlives the screen.
        QCOMPARE(p.carrito()->state().size(), 1);
    }

    // "Registrar sin Point": a card sale without a payment intent; its retry goes straight to the request.
    void pointManual()
    {
        PosConPoint p;
        QVERIFY(p.conectado());
        p.server().on("GET", kDevices, FakeAnswer::json(500, Json{{"message", "Sin terminales"}}));
        p.server().onSequence("POST", u"/ventas"_s,
                              {FakeAnswer::json(500, Json{{"message", "Caído"}}), FakeAnswer::json(201, ventaRegistrada("v-1", 1500))});
        elegirForma(p, u"tarjeta"_s);
        p.agregar("a1", 1500);
        p.cobrar()->click();
        PointChargeDialog* d = p.point();
        QVERIFY(d);
        QPushButton* manual = nullptr;
        QTRY_VERIFY((manual = d->findChild<QPushButton*>(u"pointManual"_s)));
        manual->click();
        QTRY_COMPARE(p.snack(), u"No pudimos registrar la venta. Probá de nuevo."_s);
        p.cobrar()->click();
        QTRY_VERIFY(p.dialogo<VentaResultadoDialog>());
        QCOMPARE(p.server().count("GET", kDevices), 1);
        const auto enviadas = p.ventasEnviadas();
        QCOMPARE(enviadas.size(), 2);
        for (const RecordedRequest& r : enviadas) {
            QCOMPARE(json::str(r.json().at("forma_pago")), u"tarjeta"_s);
            QVERIFY(!r.json().contains("mp_order_id"));
        }
    }

    // Enter where the answers differ in money takes the one that keeps things as they are: the
    // Point dialog opened straight into its error stage records no card sale; the question about a
    // charged card keeps the counter (leaving it) and the window (closing it).
    void enterNoRegistraNiSale_data()
    {
        QTest::addColumn<QString>("donde");
        QTest::newRow("Point sin terminales") << u"point"_s;
        QTest::newRow("salir con el cobro retenido") << u"volver"_s;
        QTest::newRow("cerrar la ventana con el cobro retenido") << u"ventana"_s;
    }
    void enterNoRegistraNiSale()
    {
        QFETCH(QString, donde);
        PosConPoint p;
        QWidget* pregunta = nullptr;
        if (donde == u"point"_s) {
            QVERIFY(p.conectado());
            p.server().on("GET", kDevices, FakeAnswer::json(500, Json{{"message", "Cuenta desconectada"}}));
            elegirForma(p, u"tarjeta"_s);
            p.agregar("a1", 1500);
            p.cobrar()->click();
            PointChargeDialog* d = p.point();
            QVERIFY(d);
            QTRY_COMPARE(d->etapa(), PointChargeDialog::Etapa::error);
            pregunta = d;
        } else {
            QVERIFY(p.cobroRetenido());
            // The refused sale has come back before the cashier leaves.
            QTRY_COMPARE(p.snack(), u"No pudimos registrar la venta. Probá de nuevo."_s);
            if (donde == u"volver"_s)
                p.app->findChild<QToolButton*>(u"volverButton"_s)->click();
            else
                p.app->close();
            pregunta = preguntaDeSalida(p);
            QVERIFY(pregunta);
        }
        QVERIFY(QTest::qWaitForWindowActive(pregunta));
        QTRY_VERIFY(pregunta->isAncestorOf(QApplication::focusWidget()));
        const QString enfocado = QApplication::focusWidget()->objectName();
        const auto enviadasAntes = p.ventasEnviadas().size();
        enterEnElFoco();
        QTRY_VERIFY(!pregunta->isVisible());
        QTest::qWait(0);
        QCOMPARE(enfocado, donde == u"point"_s ? u"pointCerrar"_s : u"posQuedarme"_s);
        QVERIFY(p.app->isVisible());
        QCOMPARE(p.app->navigator()->top(), p.pantalla.data());
        QCOMPARE(p.ventasEnviadas().size(), enviadasAntes);
        if (donde == u"point"_s)
            QVERIFY(!p.pantalla->intento().referenciaPoint());
        else
            QCOMPARE(p.carrito()->intento().referenciaPoint(), std::optional<QString>(u"pi-1"_s));
    }

    // The terminal approves after a cancel that could not be confirmed, and the cashier then
    // taps "Registrar sin Point": the terminal is asked once more, and an approved charge goes
    // with the sale; one still open does not.
    void registrarSinPointTrasCancelarSinConfirmar_data()
    {
        QTest::addColumn<QString>("alFinal");
        QTest::addColumn<QString>("orden"); // empty: the sale goes without one
        QTest::newRow("el Point lo aprobó") << u"FINISHED"_s << u"pi-1"_s;
        QTest::newRow("sigue abierto") << u"OPEN"_s << QString();
    }
    void registrarSinPointTrasCancelarSinConfirmar()
    {
        QFETCH(QString, alFinal);
        QFETCH(QString, orden);
        PosConPoint p;
        QVERIFY(p.conectado());
        bool registrando = false;
        p.server().on("GET", kIntentos + u"/pi-1"_s, [&](const RecordedRequest&) {
            return FakeAnswer::json(Json{{"status", registrando ? alFinal.toStdString() : "OPEN"}});
        });
        p.server().on("DELETE", kIntentos + u"/pi-1"_s, FakeAnswer::json(504, Json::object()));
        p.server().on("POST", u"/ventas"_s, FakeAnswer::json(201, ventaRegistrada("v-1", 2600)));
        elegirForma(p, u"tarjeta"_s);
        p.agregar("a1", 1300, 2);
        p.cobrar()->click();
        PointChargeDialog* d = p.point();
        QVERIFY(d);
        QTRY_COMPARE(p.reloj->periodosActivos().count(2000), 1);
        p.reloj->avanzar(std::chrono::milliseconds(2000));
        QTRY_COMPARE(p.server().count("GET", kIntentos + u"/pi-1"_s), 1);
        QPushButton* cancelar = d->findChild<QPushButton*>(u"pointCancelar"_s);
        QTRY_VERIFY(cancelar->isEnabled());
        cancelar->click();
        QTRY_COMPARE(d->etapa(), PointChargeDialog::Etapa::error);
        registrando = true;
        d->findChild<QPushButton*>(u"pointManual"_s)->click();
        if (!orden.isEmpty()) {
            QTRY_COMPARE(d->etapa(), PointChargeDialog::Etapa::aprobado);
            p.reloj->avanzar(PointChargeDialog::kPausaAprobado);
        }
        QTRY_VERIFY(p.dialogo<VentaResultadoDialog>());
        const auto enviadas = p.ventasEnviadas();
        QCOMPARE(enviadas.size(), 1);
        QCOMPARE(json::str(enviadas.at(0).json().at("forma_pago")), u"tarjeta"_s);
        if (orden.isEmpty())
            QVERIFY(!enviadas.at(0).json().contains("mp_order_id"));
        else
            QCOMPARE(json::str(enviadas.at(0).json().at("mp_order_id")), orden);
        QCOMPARE(p.server().count("POST", kIntentos), 1);
    }

    // Without an answer about the account, card sales are recorded without the terminal.
    void mercadoPagoSinRespuesta()
    {
        PosPantalla p({1280, 800}, {u"ingresar_ventas"_s}, Json::object(), Json{{"activo", false}},
                      FakeAnswer::json(500, Json{{"message", "x"}}));
        p.server().on("POST", u"/ventas"_s, FakeAnswer::json(201, ventaRegistrada("v-1", 1500)));
        QTRY_VERIFY(p.server().count("GET", u"/tenant/mercadopago/status"_s) >= 1);
        elegirForma(p, u"tarjeta"_s);
        p.agregar("a1", 1500);
        p.cobrar()->click();
        QTRY_VERIFY(p.dialogo<VentaResultadoDialog>());
        QVERIFY(!p.pantalla->mercadoPagoConectado());
        QCOMPARE(p.server().count("GET", kDevices), 0);
    }

    // Pictures of the empty screen and of a cart with several lines and a customer, both sizes.
    void capturas_data()
    {
        QTest::addColumn<QSize>("tamano");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("800x700") << QSize(800, 700);
    }
    void capturas()
    {
        QFETCH(QSize, tamano);
        PosPantalla p(tamano, {u"ingresar_ventas"_s, u"modificar_articulos"_s}, Json::object(),
                      Json{{"activo", true}, {"ambiente", "produccion"}});
        QTRY_VERIFY(p.visible("posFilaFactura"));
        const QString sufijo = QString::fromUtf8(QTest::currentDataTag());
        guardarCaptura(p.app.get(), u"pos_vacia_"_s + sufijo);
        p.agregar("yerba", 250000, 2);
        p.agregar("galletitas", 100000);
        p.agregar("aceite", 242000);
        p.agregar("harina", 110500, 3);
        p.pantalla->elegirCliente(cliente("c-1", 10));
        QCOMPARE(totalMostrado(p), montoEnPantalla(::totalConDescuento(250000 * 2 + 100000 + 242000 + 110500 * 3, 10)));
        QTest::qWait(0);
        guardarCaptura(p.app.get(), u"pos_carrito_"_s + sufijo);
    }
};

QTEST_MAIN(TstPosScreen)
#include "tst_pos_screen.moc"
