// The sale attempt: its id belongs to what was sent, and it is written to the business's database
// before its first request, so that every way out of a sale leaves it to be finished, once.
#include "ventas_fixture.h"

#include "core/offline/operaciones_pendientes.h"
#include "services/intento_de_venta.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

NuevaVenta ventaDePrueba()
{
    NuevaVenta v;
    v.formaPago = u"efectivo"_s;
    v.items = {CartItem{articulo("a1", 1000), 2}, CartItem{articulo("a2", 250), 1}};
    return v;
}

ClienteModel clienteDePrueba()
{
    ClienteModel c;
    c.id = u"c-1"_s;
    c.nombre = u"Marta Gómez"_s;
    c.porcentajeDescuento = 10;
    return c;
}

struct Intentos : VentasFixture {
    QString estadoDe(const QString& id)
    {
        const auto filas = consulta(u"SELECT estado FROM intentos_de_venta WHERE id = ?"_s, {id});
        return filas.empty() ? QString() : filas.front().values().front().toString();
    }
    // A sale of the server's, as the sync's pull stores it.
    void traidaPorLaSincronizacion(const QString& id, qint64 numero, qint64 total)
    {
        LocalVentasCompanion fila;
        fila.numero = std::optional<qint64>(numero);
        await(db->insert(LocalVentasCompanion::insert(id, u"efectivo"_s, u"X"_s, total, 0, total,
                                                      QDateTime::currentDateTime(), fila)));
    }
    IntentosDeVenta::Retomadas retomar()
    {
        return await(db->transaction([](Tx& tx) { return IntentosDeVenta::retomar(tx); }));
    }
};

} // namespace

class TstVentasIntento : public QObject {
    Q_OBJECT

private slots:
    // The id stays with the content sent: a retry of the same sale keeps it, any change of lines,
    // quantities, customer or payment method makes a new one.
    void idSegunElContenido_data()
    {
        QTest::addColumn<int>("cambio");
        QTest::addColumn<bool>("mismoId");
        QTest::newRow("sin cambios") << 0 << true;
        QTest::newRow("otra cantidad") << 1 << false;
        QTest::newRow("una línea menos y otra más") << 2 << false;
        QTest::newRow("otro cliente") << 3 << false;
        QTest::newRow("otra forma de pago") << 4 << false;
        QTest::newRow("otro precio en pantalla no cambia la venta") << 5 << true;
    }
    void idSegunElContenido()
    {
        QFETCH(int, cambio);
        QFETCH(bool, mismoId);
        IntentoDeVenta intento;
        NuevaVenta v = ventaDePrueba();
        const QString primero = intento.idPara(v);
        switch (cambio) {
        case 1: v.items[0].cantidad = 3; break;
        case 2: v.items.removeLast(); v.items.append(CartItem{articulo("a3", 250), 1}); break;
        case 3: v.clienteId = u"c-9"_s; break;
        case 4: v.formaPago = u"transferencia"_s; break;
        case 5: v.items[0].articulo.precioVigente = 999; break;
        }
        const QString segundo = intento.idPara(v);
        QCOMPARE(segundo == primero, mismoId);
        QCOMPARE(intento.idActual(), std::optional<QString>(segundo));
        // And the next retry of that content keeps the new one.
        QCOMPARE(intento.idPara(v), segundo);
        intento.registrada();
        QVERIFY(intento.idPara(v) != segundo);
    }

    // Stored before the request; an answer ends it (a 2xx, or a refusal that goes back to the
    // cart in memory), a 401 or a refused sale with a charged card stays for the cart, and no
    // answer at all stores and queues the sale and ends the attempt in one transaction.
    void desenlaceDelIntentoGuardado_data()
    {
        QTest::addColumn<int>("status"); // 0: no answer
        QTest::addColumn<bool>("conReferencia");
        QTest::addColumn<QString>("estado"); // empty: no attempt left
        QTest::addColumn<int>("encoladas");
        QTest::newRow("registrada") << 201 << false << QString() << 0;
        QTest::newRow("422") << 422 << false << QString() << 0;
        QTest::newRow("500") << 500 << false << QString() << 0;
        QTest::newRow("500 con la tarjeta cobrada") << 500 << true << u"en_carrito"_s << 0;
        QTest::newRow("401") << 401 << false << u"en_carrito"_s << 0;
        QTest::newRow("sin respuesta") << 0 << true << QString() << 1;
    }
    void desenlaceDelIntentoGuardado()
    {
        QFETCH(int, status);
        QFETCH(bool, conReferencia);
        QFETCH(QString, estado);
        QFETCH(int, encoladas);
        Intentos f;
        NuevaVenta v = ventaDePrueba();
        v.ventaId = u"v-1"_s;
        if (conReferencia)
            v.referenciaPoint = u"pi-1"_s;
        // Dropped, the HTTP stack may send it once more: that one gets no answer either.
        f.server.onSequence("POST", u"/ventas"_s,
                            {status ? FakeAnswer::json(status, status < 300 ? ventaJson("v-1") : Json{{"message", "No"}})
                                    : FakeAnswer::stall(),
                             FakeAnswer::closeConnection()});
        f.server.holdAnswers(true);
        auto pedido = f.ventas.crear(v);
        QTRY_COMPARE(f.server.count("POST", u"/ventas"_s), 1);
        // In flight: stored with what the queue and the cart need.
        QCOMPARE(f.estadoDe(u"v-1"_s), u"enviada"_s);
        const auto guardado = f.consulta(u"SELECT cuerpo, forma_pago, referencia_point FROM intentos_de_venta"_s);
        QVERIFY(json::parse(guardado.front().values()[0].toString().toUtf8()) ==
                f.server.requestsTo("POST", u"/ventas"_s).front().json());
        QCOMPARE(guardado.front().values()[1].toString(), u"efectivo"_s);
        QCOMPARE(guardado.front().values()[2].isNull(), !conReferencia);

        f.server.holdAnswers(false);
        if (status)
            f.server.releaseAnswers();
        else
            f.server.dropStalled();
        const auto fin = settle(std::move(pedido));
        QCOMPARE(bool(fin.error), status >= 300);
        QCOMPARE(f.estadoDe(u"v-1"_s), estado);
        QCOMPARE(f.contar(u"operaciones_pendientes"_s), qint64(encoladas));
    }

    // When the database opens, a sale whose request may have reached the server is queued with
    // its id, the lines and the time it was made; one the server took meanwhile is only dropped;
    // one the server did not take is handed to the cart as it was sent.
    void alAbrirLaBase()
    {
        Intentos f;
        // The database keeps whole seconds.
        const QDateTime hecha = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 600);
        NuevaVenta enviada = ventaDePrueba();
        enviada.ventaId = u"v-enviada"_s;
        enviada.cliente = clienteDePrueba();
        enviada.clienteId = u"c-1"_s;
        const Json cuerpo = VentasRepository::cuerpoDeVenta(enviada, u"disp-1"_s);
        NuevaVenta tomada = ventaDePrueba();
        tomada.ventaId = u"v-tomada"_s;
        NuevaVenta devuelta = ventaDePrueba();
        devuelta.ventaId = u"v-devuelta"_s;
        devuelta.formaPago = u"tarjeta"_s;
        devuelta.referenciaPoint = u"pi-1"_s;
        devuelta.mpOrderId = u"pi-1"_s;
        devuelta.cliente = clienteDePrueba();
        devuelta.clienteId = u"c-1"_s;
        await(f.db->transaction([&](Tx& tx) {
            IntentosDeVenta::guardar(tx, devuelta, VentasRepository::cuerpoDeVenta(devuelta, u"disp-1"_s), hecha);
            IntentosDeVenta::rechazada(tx, u"v-devuelta"_s, true);
            IntentosDeVenta::guardar(tx, enviada, cuerpo, hecha);
        }));
        // Saving another sale gives up a cart's returned one: the cart sends this one now.
        QCOMPARE(f.estadoDe(u"v-devuelta"_s), QString());
        await(f.db->transaction([&](Tx& tx) {
            IntentosDeVenta::guardar(tx, tomada, VentasRepository::cuerpoDeVenta(tomada, u"disp-1"_s), hecha);
            IntentosDeVenta::guardar(tx, devuelta, VentasRepository::cuerpoDeVenta(devuelta, u"disp-1"_s), hecha);
            IntentosDeVenta::rechazada(tx, u"v-devuelta"_s, true);
        }));
        f.traidaPorLaSincronizacion(u"v-tomada"_s, 15, 2250);

        const IntentosDeVenta::Retomadas r = f.retomar();
        QCOMPARE(r.encoladas, 1);
        const auto cola = f.consulta(u"SELECT entidad_local_id, tipo_operacion, payload FROM operaciones_pendientes"_s);
        QCOMPARE(cola.size(), size_t(1));
        QCOMPARE(cola.front().values()[0].toString(), u"v-enviada"_s);
        QCOMPARE(cola.front().values()[1].toString(), TipoOperacion::crearVenta);
        QVERIFY(json::parse(cola.front().values()[2].toString().toUtf8()) == payloadConIdentidad(cuerpo, u"v-enviada"_s, hecha));
        const auto venta = f.consulta(u"SELECT total, (SELECT COUNT(*) FROM local_venta_items WHERE venta_id = v.id) "
                                      "FROM local_ventas v WHERE id = 'v-enviada'"_s);
        QCOMPARE(venta.front().values()[0], SqlValue(2250));
        QCOMPARE(venta.front().values()[1], SqlValue(2));
        QCOMPARE(f.contar(u"local_ventas"_s), qint64(2));

        QVERIFY(r.alCarrito);
        QCOMPARE(r.alCarrito->ventaId, std::optional<QString>(u"v-devuelta"_s));
        QCOMPARE(r.alCarrito->referenciaPoint, std::optional<QString>(u"pi-1"_s));
        QCOMPARE(r.alCarrito->formaPago, u"tarjeta"_s);
        QCOMPARE(r.alCarrito->items, devuelta.items);
        QVERIFY(r.alCarrito->cliente && r.alCarrito->cliente->nombre == u"Marta Gómez"_s);
        QCOMPARE(r.alCarrito->cliente->porcentajeDescuento, qint64(10));
        // Handed to the cart, the same content keeps the id and the charge.
        IntentoDeVenta intento;
        intento.retomar(*r.alCarrito);
        QCOMPARE(intento.idPara(*r.alCarrito), u"v-devuelta"_s);
        QVERIFY(!intento.pideCobroPoint(u"tarjeta"_s, true));
        QCOMPARE(intento.mpOrderId(), std::optional<QString>(u"pi-1"_s));

        // Only the returned one is left, and it stays until the cart sends it.
        QCOMPARE(f.contar(u"intentos_de_venta"_s), qint64(1));
        QCOMPARE(f.retomar().encoladas, 0);
        QCOMPARE(f.contar(u"operaciones_pendientes"_s), qint64(1));
    }

    // The request's answer never came, but a sync brought the server's sale meanwhile: the sale
    // went through, and it is that one, not a refusal and not a second copy in the queue.
    void sinRespuestaPeroYaTraida()
    {
        Intentos f;
        f.server.onSequence("POST", u"/ventas"_s, {FakeAnswer::stall(), FakeAnswer::closeConnection()});
        NuevaVenta v = ventaDePrueba();
        v.ventaId = u"v-1"_s;
        auto pedido = f.ventas.crear(v);
        QTRY_COMPARE(f.server.count("POST", u"/ventas"_s), 1);
        f.traidaPorLaSincronizacion(u"v-1"_s, 15, 120000);
        f.server.dropStalled();
        const VentaModel hecha = await(std::move(pedido));
        QCOMPARE(hecha.id, u"v-1"_s);
        QCOMPARE(hecha.numero, std::optional<qint64>(15));
        QCOMPARE(hecha.total, qint64(120000));
        QVERIFY(!hecha.offline);
        QCOMPARE(f.contar(u"operaciones_pendientes"_s), qint64(0));
        QCOMPARE(f.contar(u"local_ventas"_s), qint64(1));
        QCOMPARE(f.contar(u"intentos_de_venta"_s), qint64(0));
    }
};

QTEST_MAIN(TstVentasIntento)
#include "tst_ventas_intento.moc"
