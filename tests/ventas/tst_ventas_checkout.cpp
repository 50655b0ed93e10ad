// The checkout: the cart becomes a registered sale; retries keep the sale's id and the Point charge.
#include "ventas_fixture.h"

#include "controllers/venta_controller.h"
#include "providers/caja_providers.h"
#include "providers/notificaciones_providers.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Charges a cart through the checkout controller against a fake server, then checks the requests
// that reached it and the state the controller ends in. The fixture keeps one IntentoDeVenta, from
// which each sale it builds takes its id and its Point reference. Charging twice on the same
// attempt is therefore a retry with the same id, while calling registrada() in between makes the
// second charge a new sale. Refreshes are measured by counting GET requests, starting from the one
// read of the notices made during setup. The last test exercises the attempt alone, without a
// server.
struct Cobro : VentasFixture {
    IntentoDeVenta intento;
    QObject dueno;
    ProviderSubscription avisos;

    Cobro()
    {
        server.on("GET", u"/caja/actual"_s, FakeAnswer::json(404, Json{{"message", "Sin caja"}}));
        server.on("GET", u"/notificaciones"_s, FakeAnswer::json(Json{{"data", Json::array()}, {"total", 0}}));
        // Someone shows the notices, so an invalidation reads them again.
        avisos = container.listen(notificacionesProvider, &dueno, [] {});
        // Waits for the first read to arrive, so every test starts from a count of exactly 1 and a
        // later 2 means one refresh. Without the wait, this read could be mistaken for one caused
        // by a sale.
        QTRY_COMPARE(server.count("GET", u"/notificaciones"_s), 1);
    }
    std::shared_ptr<VentaController> controller() { return container.read(ventaControllerProvider); }
    // Two units of a1 at 1000, with the Point values taken from the attempt. The id is asked for
    // last because idPara takes the sale itself, which by then holds its method, items and Point
    // values.
    NuevaVenta venta(const QString& formaPago = u"efectivo"_s)
    {
        NuevaVenta v;
        v.formaPago = formaPago;
        v.items = {CartItem{articulo("a1", 1000), 2}};
        v.mpOrderId = intento.mpOrderId();
        v.referenciaPoint = intento.referenciaPoint();
        v.ventaId = intento.idPara(v);
        return v;
    }
    // Returns once the charge has finished, so the state read next is its outcome. It does not
    // call registrada(): a test that wants a new sale next must do that itself.
    void cobrar(const QString& formaPago = u"efectivo"_s) { await(controller()->confirmar(venta(formaPago))); }
    // Takes the id from the body of each sale request, so the tests compare what was really sent
    // and not what the attempt holds.
    QList<QString> idsEnviados() const
    {
        QList<QString> ids;
        for (const auto& r : server.requestsTo("POST", u"/ventas"_s))
            ids.append(json::str(r.json().at("id")));
        return ids;
    }
};
} // namespace

// Every slot that talks to the server builds its own Cobro, so request counts, the attempt and the
// stored data are not carried over from another test.
class TstVentasCheckout : public QObject {
    Q_OBJECT

private slots:
    // The state has two layers: the outer value says there is a result, the inner one whether it
    // holds a sale. Idle is an outer value with nothing inside, which differs from both loading
    // and error.
    void empiezaSinVenta()
    {
        Cobro c;
        const auto& estado = c.controller()->state();
        QVERIFY(!estado.isLoading && !estado.hasError());
        QVERIFY(estado.hasValue() && !estado.value->has_value());
    }

    // A server error keeps the sale's id; the retry sends the same one, and only a registered
    // sale refreshes the register and the notices.
    void errorYReintentoConElMismoId()
    {
        Cobro c;
        // Answers are used in order: the first charge gets the 500, the retry gets the 201 with
        // v-1.
        c.server.onSequence("POST", u"/ventas"_s,
                            {FakeAnswer::json(500, Json{{"message", "Caído"}}), FakeAnswer::json(201, ventaJson("v-1"))});
        c.cobrar();
        const auto& fallida = c.controller()->state();
        QVERIFY(fallida.hasError());
        QVERIFY(!fallida.hasValue());
        QCOMPARE(c.server.count("GET", u"/caja/actual"_s), 0);
        // Still the single read made by the constructor: the failed charge did not invalidate the
        // notices.
        QCOMPARE(c.server.count("GET", u"/notificaciones"_s), 1);

        c.cobrar();
        const auto& registrada = c.controller()->state();
        QVERIFY(registrada.hasValue() && registrada.value->has_value());
        QCOMPARE((*registrada.value)->id, u"v-1"_s);
        QCOMPARE(c.idsEnviados().size(), 2);
        // No registrada() came between the two charges, so idPara had to give the same id for
        // both.
        QCOMPARE(c.idsEnviados().at(0), c.idsEnviados().at(1));
        QVERIFY(c.server.count("GET", u"/caja/actual"_s) >= 1);
        // Retried because the charge can finish before the notices are read again.
        QTRY_COMPARE(c.server.count("GET", u"/notificaciones"_s), 2);
    }

    // No answer at all: the sale is kept offline and still counts as registered.
    void ventaSinConexionTambienRefresca()
    {
        Cobro c;
        // The connection drops without any HTTP answer. A 500 is an answer and ends in an error;
        // this ends in an offline sale.
        c.server.on("POST", u"/ventas"_s, FakeAnswer::closeConnection());
        c.cobrar();
        const auto& estado = c.controller()->state();
        QVERIFY2(estado.hasValue() && estado.value->has_value(), qPrintable(estado.errorMessage()));
        QVERIFY((*estado.value)->offline);
        // No server answer supplies an id here, so the offline sale must carry the one the attempt
        // gave it. The attempt still has it because nothing has called registrada().
        QCOMPARE((*estado.value)->id, *c.intento.idActual());
        QVERIFY(c.server.count("GET", u"/caja/actual"_s) >= 1);
        QTRY_COMPARE(c.server.count("GET", u"/notificaciones"_s), 2);
        // One queued operation, so the sale will be sent later and only once.
        QCOMPARE(c.contar(u"operaciones_pendientes"_s), 1);
    }

    // A failure after an earlier sale shows no sale and refreshes nothing.
    void fallaDespuesDeUnaVenta()
    {
        Cobro c;
        c.server.onSequence("POST", u"/ventas"_s,
                            {FakeAnswer::json(201, ventaJson("v-1")), FakeAnswer::json(422, Json{{"message", "Sin stock"}})});
        c.cobrar();
        // The first sale's refresh must be over before the counts below are used as a baseline, or
        // its late read would be blamed on the failed charge.
        QTRY_COMPARE(c.server.count("GET", u"/notificaciones"_s), 2);
        const int cajas = c.server.count("GET", u"/caja/actual"_s);
        // Closes the first attempt, so the charge that follows is a new sale and not a retry of
        // v-1.
        c.intento.registrada();
        c.cobrar();
        const auto& estado = c.controller()->state();
        QVERIFY(estado.hasError());
        // The error must not keep v-1 as its value, or a screen could show the earlier sale as the
        // result of this charge.
        QVERIFY(!estado.hasValue());
        QCOMPARE(c.server.count("GET", u"/caja/actual"_s), cajas);
        QCOMPARE(c.server.count("GET", u"/notificaciones"_s), 2);
    }

    // "Nueva venta": nothing registered, and the next charge is a new sale.
    void limpiarEmpiezaOtraVenta()
    {
        Cobro c;
        c.server.on("POST", u"/ventas"_s, FakeAnswer::json(201, ventaJson("v-1")));
        c.cobrar();
        c.intento.registrada();
        // Two separate resets: registrada() ends the attempt and its id, limpiar() takes the
        // controller back to its idle state.
        c.controller()->limpiar();
        const auto& limpio = c.controller()->state();
        QVERIFY(!limpio.isLoading && limpio.hasValue() && !limpio.value->has_value());
        c.cobrar();
        QCOMPARE(c.idsEnviados().size(), 2);
        QVERIFY(c.idsEnviados().at(0) != c.idsEnviados().at(1));
    }

    // The cart's charge ends with its registered sale, whether a sale screen is open or not: the
    // cart empties, the id, the Point charge and the customer go (the method stays), and the
    // outcome waits to be shown once. A failure keeps all of it for the retry.
    void laVentaRegistradaTerminaElCobroDelCarrito()
    {
        Cobro c;
        // Set before cartProvider is read, so the controller and the test work on the same cart.
        // The checks on the emptied cart depend on that.
        c.container.overrideWithValue(cartProvider, std::make_shared<CartNotifier>([] {}));
        c.server.onSequence("POST", u"/ventas"_s,
                            {FakeAnswer::json(500, Json{{"message", "Caído"}}), FakeAnswer::json(201, ventaJson("v-1"))});
        auto carrito = c.container.read(cartProvider);
        carrito->agregar(articulo("a1", 1000));
        // A reference into the cart's own attempt, not a copy: the checks below see what the
        // controller changes in it.
        IntentoDeVenta& intento = carrito->intento();
        intento.formaPago = u"tarjeta"_s;
        intento.cliente = ClienteModel{};
        intento.cliente->id = u"c-1"_s;
        intento.guardarReferenciaPoint(u"pi-1"_s);
        NuevaVenta venta;
        venta.clienteId = intento.cliente->id;
        venta.formaPago = intento.formaPago;
        venta.items = carrito->state();
        venta.mpOrderId = intento.mpOrderId();
        venta.referenciaPoint = intento.referenciaPoint();
        // The sale is built once and confirmed twice, so the retry carries the same id, customer
        // and Point reference.
        venta.ventaId = intento.idPara(venta);

        await(c.controller()->confirmar(venta));
        QVERIFY(c.controller()->state().hasError());
        QCOMPARE(carrito->state().size(), 1);
        QVERIFY(intento.idActual() && intento.referenciaPoint() && intento.cliente);
        // Taking the outcome consumes it: the first call gets it and the second finds none. A
        // failure leaves an outcome just as a registered sale does.
        QVERIFY(c.controller()->tomarDesenlace());
        QVERIFY(!c.controller()->tomarDesenlace());

        await(c.controller()->confirmar(venta));
        QVERIFY(c.controller()->state().hasValue() && c.controller()->state().value->has_value());
        QVERIFY(carrito->state().isEmpty());
        QVERIFY(!intento.enCurso());
        QVERIFY(!intento.cliente);
        // The payment method is the one choice that survives the end of the charge.
        QCOMPARE(intento.formaPago, u"tarjeta"_s);
        QVERIFY(c.controller()->tomarDesenlace());
        QVERIFY(!c.controller()->tomarDesenlace());
        c.controller()->limpiar();
        QVERIFY(!c.controller()->tomarDesenlace());
    }

    // A double click or a repeated F12 while the sale is in flight sends one request.
    void unCobroALaVez()
    {
        Cobro c;
        c.server.on("POST", u"/ventas"_s, FakeAnswer::json(201, ventaJson("v-1")));
        // Not awaited yet, so the first charge is still in flight when the second is asked for.
        // The state must already be loading when confirmar returns.
        auto primero = c.controller()->confirmar(c.venta());
        QVERIFY(c.controller()->state().isLoading);
        await(c.controller()->confirmar(c.venta()));
        // The first charge has to finish before the requests are counted and before the fixture is
        // destroyed.
        await(std::move(primero));
        QCOMPARE(c.server.count("POST", u"/ventas"_s), 1);
    }

    void referenciaPoint_data()
    {
        QTest::addColumn<QString>("referencia");
        QTest::addColumn<QString>("formaPago");
        QTest::addColumn<QString>("enviado"); // empty: no mp_order_id
        QTest::newRow("manual no se envía") << u"manual"_s << u"tarjeta"_s << QString();
        QTest::newRow("intención aprobada") << u"pi-77"_s << u"tarjeta"_s << u"pi-77"_s;
        // The money was already taken through Point, so the reference goes out even when the
        // method is now cash.
        QTest::newRow("se envía aunque cambie el medio") << u"pi-77"_s << u"efectivo"_s << u"pi-77"_s;
        QTest::newRow("sin referencia") << QString() << u"tarjeta"_s << QString();
    }
    void referenciaPoint()
    {
        QFETCH(QString, referencia);
        QFETCH(QString, formaPago);
        QFETCH(QString, enviado);
        Cobro c;
        c.server.on("POST", u"/ventas"_s, FakeAnswer::json(201, ventaJson("v-1")));
        // An empty column stores nothing, so the attempt has no reference at all rather than an
        // empty one.
        if (!referencia.isEmpty())
            c.intento.guardarReferenciaPoint(referencia);
        c.cobrar(formaPago);
        const Json cuerpo = c.server.requestsTo("POST", u"/ventas"_s).first().json();
        const auto mp = cuerpo.find("mp_order_id");
        // A missing key and an explicit null are both accepted as "no order".
        if (enviado.isEmpty())
            QVERIFY(mp == cuerpo.end() || mp->is_null());
        else
            QCOMPARE(json::str(*mp), enviado);
    }

    // Only one combination asks for a Point charge: card, connected account and no reference yet.
    // Each other row changes one of the three.
    void pideCobroPoint_data()
    {
        QTest::addColumn<QString>("formaPago");
        QTest::addColumn<bool>("conectada");
        QTest::addColumn<QString>("referencia");
        QTest::addColumn<bool>("pide");
        QTest::newRow("tarjeta conectada") << u"tarjeta"_s << true << QString() << true;
        QTest::newRow("cuenta sin conectar") << u"tarjeta"_s << false << QString() << false;
        QTest::newRow("efectivo") << u"efectivo"_s << true << QString() << false;
        QTest::newRow("ya cobrada: el reintento no cobra otra vez") << u"tarjeta"_s << true << u"pi-1"_s << false;
        QTest::newRow("cargada a mano") << u"tarjeta"_s << true << u"manual"_s << false;
    }
    void pideCobroPoint()
    {
        QFETCH(QString, formaPago);
        QFETCH(bool, conectada);
        QFETCH(QString, referencia);
        QFETCH(bool, pide);
        IntentoDeVenta intento;
        if (!referencia.isEmpty())
            intento.guardarReferenciaPoint(referencia);
        QCOMPARE(intento.pideCobroPoint(formaPago, conectada), pide);
        // Registered: both values go, and the next sale starts afresh.
        const NuevaVenta venta;
        // The same empty sale gives the same id until registrada(), and another one afterwards, so
        // the id cannot depend on the contents alone.
        const QString id = intento.idPara(venta);
        QCOMPARE(intento.idPara(venta), id);
        intento.registrada();
        QVERIFY(!intento.referenciaPoint());
        QVERIFY(intento.idPara(venta) != id);
    }
};

QTEST_MAIN(TstVentasCheckout)
#include "tst_ventas_checkout.moc"
