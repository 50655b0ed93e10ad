/*
 * Runs the sales repository against a fake server and a local database, and checks both the
 * requests sent and the rows stored. A new sale goes to the server first. If an answer comes, even
 * an error, nothing is stored; if none comes, the sale, its lines and a queued operation are
 * written together and the sale is returned as offline. Amounts are then worked out locally, with
 * the customer's discount and limits at both ends. Listing, viewing and cancelling are checked
 * through their requests, and the detail provider through its cached reads.
 */
#include "ventas_fixture.h"

#include "models/lectura_json.h"

#include <QTest>
#include <QUuid>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
using Precios = QList<std::pair<qint64, qint64>>; // price in force, units

// The basic sale: 3 × 1999 + 1 × 500 = 6497 cents. Passing nullopt leaves the choice of an id to
// the repository.
NuevaVenta nuevaVenta(std::optional<QString> id = u"v-1"_s)
{
    NuevaVenta v;
    v.formaPago = u"efectivo"_s;
    v.ventaId = std::move(id);
    v.items = {{articulo("a1", 1999), 3}, {articulo("a2", 500), 1}};
    return v;
}
} // namespace

class TstVentasRepository : public QObject {
    Q_OBJECT

private slots:
    void cuerpoEnLinea_data()
    {
        QTest::addColumn<bool>("conId");
        QTest::addColumn<bool>("factura");
        QTest::addColumn<bool>("conCliente");
        QTest::addColumn<bool>("conPoint");
        QTest::addColumn<QStringList>("claves");
        // The keys are listed in the order they are sent, and the test compares them as lists, so
        // a change of order fails as well as a missing key.
        const QStringList todo{u"id"_s, u"tipo_comprobante"_s, u"forma_pago"_s, u"device_id"_s, u"cliente_id"_s,
                               u"mp_order_id"_s, u"items"_s};
        QTest::newRow("completo") << true << true << true << true << todo;
        // The optional values are left out of the body altogether, not sent as null.
        QTest::newRow("mínimo") << false << false << false << false
                                << QStringList{u"tipo_comprobante"_s, u"forma_pago"_s, u"device_id"_s, u"items"_s};
    }
    void cuerpoEnLinea()
    {
        QFETCH(bool, conId);
        QFETCH(bool, factura);
        QFETCH(bool, conCliente);
        QFETCH(bool, conPoint);
        QFETCH(QStringList, claves);
        VentasFixture f;
        // The server answers with srv-1 while the request may carry v-1, so the check on venta.id
        // shows that the returned sale is read from the answer.
        f.server.on("POST", u"/ventas"_s, FakeAnswer::json(201, ventaJson("srv-1", 6497)));
        NuevaVenta v = nuevaVenta(conId ? std::optional(u"v-1"_s) : std::nullopt);
        v.facturaElectronica = factura;
        if (conCliente)
            v.clienteId = u"c1"_s;
        if (conPoint)
            v.mpOrderId = u"pi-9"_s;
        const VentaModel venta = await(f.ventas.crear(v));
        QCOMPARE(venta.id, u"srv-1"_s);
        QVERIFY(!venta.offline);

        const Json body = f.server.requestsTo("POST", u"/ventas"_s).at(0).json();
        QStringList enviadas;
        for (auto it = body.begin(); it != body.end(); ++it)
            enviadas << QString::fromStdString(it.key());
        QCOMPARE(enviadas, claves);
        // An electronic invoice travels as F, and a sale without one as X.
        QCOMPARE(json::str(body["tipo_comprobante"]), factura ? u"F"_s : u"X"_s);
        QCOMPARE(json::str(body["device_id"]), f.deviceId());
        // No price travels: the server prices the sale.
        QCOMPARE(json::dump(body["items"]), json::dump(Json::parse(R"([{"articulo_id":"a1","cantidad":3},{"articulo_id":"a2","cantidad":1}])")));
        // An answered sale leaves no local copy and nothing to replay, which would send it a
        // second time.
        QCOMPARE(f.contar(u"local_ventas"_s), 0);
        QCOMPARE(f.contar(u"operaciones_pendientes"_s), 0);
    }

    void sinRespuestaGuardaYEncola_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<bool>("factura");
        // This row asks for an electronic invoice, so it also shows how the stored receipt type
        // and the queued one differ.
        QTest::newRow("conexión cerrada") << FakeAnswer::closeConnection() << true;
        // The fixture's client waits 1 s for an answer instead of 15 s.
        QTest::newRow("sin respuesta a tiempo") << FakeAnswer::stall() << false;
    }
    // Follows one unanswered sale through the three places it must reach: the returned model, the
    // local tables and the queue.
    void sinRespuestaGuardaYEncola()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(bool, factura);
        VentasFixture f;
        f.server.on("POST", u"/ventas"_s, respuesta);
        NuevaVenta v = nuevaVenta();
        v.facturaElectronica = factura;
        const VentaModel venta = await(f.ventas.crear(v));
        QVERIFY(venta.offline);
        QCOMPARE(venta.id, u"v-1"_s);
        // There is no number yet: the sale has not been accepted by the server.
        QVERIFY(!venta.numero);
        QCOMPARE(venta.total, 6497);
        QCOMPARE(venta.subtotal, 6497);
        QCOMPARE(venta.descuento, 0);
        QCOMPARE(venta.estado, u"completada"_s);
        QVERIFY(!venta.pagoPointAprobado && !venta.items && !venta.clienteNombre && !venta.comprobanteArca);

        const auto filas = await(f.db->select<LocalVenta>());
        QCOMPARE(filas.size(), size_t(1));
        QCOMPARE(filas[0].id, u"v-1"_s);
        // The local row holds X even when an invoice was asked for; the request for F survives in
        // the queued payload checked below.
        QCOMPARE(filas[0].tipoComprobante, u"X"_s);
        QVERIFY(filas[0].pendienteSync && !filas[0].numero && !filas[0].clienteId);
        QCOMPARE(filas[0].deviceId, f.deviceId());
        QCOMPARE(filas[0].total, 6497);

        // Line ids are random, so rowid is what gives the lines back in the order they were
        // inserted.
        const auto items = await(f.db->select<LocalVentaItem>(QString(), {}, u"rowid"_s));
        QCOMPARE(items.size(), size_t(2));
        QCOMPARE(items[0].articuloId, u"a1"_s);
        QCOMPARE(items[0].cantidad, 3);
        QCOMPARE(items[0].precioUnitario, 1999);
        // 3 × 1999 = 5997.
        QCOMPARE(items[0].subtotal, 5997);
        QCOMPARE(items[1].articuloId, u"a2"_s);
        QCOMPARE(items[0].ventaId, u"v-1"_s);
        // Each line gets a random UUID of its own, made locally.
        QCOMPARE(QUuid::fromString(items[0].id).version(), QUuid::Random);
        QVERIFY(items[0].id != items[1].id);

        const auto cola = await(f.db->select<OperacionesPendiente>());
        QCOMPARE(cola.size(), size_t(1));
        QCOMPARE(cola[0].tipoOperacion, u"crear_venta"_s);
        QCOMPARE(cola[0].entidadLocalId, u"v-1"_s);
        // The replay carries the request that failed, plus when it happened.
        Json esperado = f.server.requestsTo("POST", u"/ventas"_s).at(0).json();
        const Json payload = json::parse(cola[0].payload.toUtf8());
        QCOMPARE(json::str(payload["tipo_comprobante"]), factura ? u"F"_s : u"X"_s);
        // back() is the last value in the object, so this checks that ocurrida_en was added at the
        // end, after the fields of the failed request.
        QCOMPARE(payload.back().get<std::string>(), payload["ocurrida_en"].get<std::string>());
        // The time cannot be known beforehand, so it is copied into the expected body; the
        // comparison then covers the other fields and their order.
        esperado["ocurrida_en"] = payload["ocurrida_en"];
        QCOMPARE(json::dump(payload), json::dump(esperado));
        // The queued time, read back with its milliseconds, must be the same instant as the sale's
        // createdAt, or the two records would disagree on when it happened.
        QCOMPARE(QDateTime::fromString(json::str(payload["ocurrida_en"]), Qt::ISODateWithMs), *venta.createdAt);
    }

    // Without an id the request goes out with no id key. Only when no answer comes is a random one
    // made, and it must be the same in the returned sale and in the payload, so that the replay
    // refers to the sale stored here.
    void sinIdInventaUnoYLoPoneDespuesDeItems()
    {
        VentasFixture f;
        f.server.on("POST", u"/ventas"_s, FakeAnswer::closeConnection());
        const VentaModel venta = await(f.ventas.crear(nuevaVenta(std::nullopt)));
        QCOMPARE(QUuid::fromString(venta.id).version(), QUuid::Random);
        QVERIFY(!f.server.requestsTo("POST", u"/ventas"_s).at(0).json().contains("id"));
        const Json payload = json::parse(await(f.db->select<OperacionesPendiente>())[0].payload.toUtf8());
        QStringList claves;
        for (auto it = payload.begin(); it != payload.end(); ++it)
            claves << QString::fromStdString(it.key());
        // The new id comes after items because it is added to a body already built; a sale that
        // had an id carries it first.
        QCOMPARE(claves, (QStringList{u"tipo_comprobante"_s, u"forma_pago"_s, u"device_id"_s, u"items"_s, u"id"_s,
                                      u"ocurrida_en"_s}));
        QCOMPARE(json::str(payload["id"]), venta.id);
    }

    // An error answer is still an answer: the call fails and the sale is not kept for later,
    // unlike a closed connection.
    void respuestaDeErrorNoGuardaNada_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::newRow("422") << FakeAnswer::json(422, {{"message", "La venta no tiene artículos."}});
        QTest::newRow("500") << FakeAnswer::raw(500, "falla", "text/plain");
        // Even a success status fails when the body cannot be read as a sale, and this too must
        // not queue anything.
        QTest::newRow("no es una venta") << FakeAnswer::json(201, {{"ok", true}});
    }
    void respuestaDeErrorNoGuardaNada()
    {
        QFETCH(FakeAnswer, respuesta);
        VentasFixture f;
        f.server.on("POST", u"/ventas"_s, respuesta);
        QVERIFY(settle(f.ventas.crear(nuevaVenta())).error);
        QCOMPARE(f.contar(u"local_ventas"_s), 0);
        QCOMPARE(f.contar(u"local_venta_items"_s), 0);
        QCOMPARE(f.contar(u"operaciones_pendientes"_s), 0);
    }

    // The lines are 2 × 300 + 305 = 905. The first row takes 10 %, which is 90.5 and rounds to 91,
    // leaving 814.
    void descuentoSinConexion_data()
    {
        QTest::addColumn<QVariant>("porcentaje"); // invalid: the customer is not in the local copy
        QTest::addColumn<bool>("conCliente");
        QTest::addColumn<qint64>("descuento");
        QTest::addColumn<qint64>("total");
        // Lines of 905 cents in all.
        QTest::newRow("10 % redondea 90,5 hacia arriba") << QVariant(10) << true << qint64(91) << qint64(814);
        // With no local copy of the customer the percentage is unknown, so no discount is given;
        // the sale still keeps the customer's id.
        QTest::newRow("cliente desconocido") << QVariant() << true << qint64(0) << qint64(905);
        // 150 % of 905 is 1357.5, rounded to 1358. The discount is stored as it is, but the total
        // stops at 0 instead of going to -453.
        QTest::newRow("más de 100 %") << QVariant(150) << true << qint64(1358) << qint64(0);
        // -90.5 rounds away from zero to -91. Taking that off would raise the total to 996, so it
        // stops at the subtotal, 905.
        QTest::newRow("porcentaje negativo") << QVariant(-10) << true << qint64(-91) << qint64(905);
        // The customer c1 exists here with 50 %, but the sale does not name it, so the discount
        // must not apply.
        QTest::newRow("sin cliente") << QVariant(50) << false << qint64(0) << qint64(905);
    }
    void descuentoSinConexion()
    {
        QFETCH(QVariant, porcentaje);
        QFETCH(bool, conCliente);
        QFETCH(qint64, descuento);
        QFETCH(qint64, total);
        VentasFixture f;
        f.server.on("POST", u"/ventas"_s, FakeAnswer::closeConnection());
        if (porcentaje.isValid()) {
            LocalClientesCompanion resto;
            resto.porcentajeDescuento = qint64(porcentaje.toInt());
            // The customer must be stored before the sale is made, because the offline discount
            // comes from this local row.
            await(f.db->insert(LocalClientesCompanion::insert(u"c1"_s, u"Ana"_s, resto)));
        }
        NuevaVenta v = nuevaVenta();
        v.items = {{articulo("a1", 300), 2}, {articulo("a2", 305), 1}};
        if (conCliente)
            v.clienteId = u"c1"_s;
        const VentaModel venta = await(f.ventas.crear(v));
        QCOMPARE(venta.subtotal, 905);
        QCOMPARE(venta.descuento, descuento);
        QCOMPARE(venta.total, total);
        const auto fila = await(f.db->select<LocalVenta>())[0];
        QCOMPARE(fila.descuento, descuento);
        QCOMPARE(fila.total, total);
        // The customer's id is kept in the row and in the payload even when the customer is not
        // found locally.
        QCOMPARE(fila.clienteId.has_value(), conCliente);
        const Json payload = json::parse(await(f.db->select<OperacionesPendiente>())[0].payload.toUtf8());
        QCOMPARE(payload.contains("cliente_id"), conCliente);
    }

    // The stored sale never holds a wrapped-around amount: lines, subtotal, discount and total
    // stop at the largest amount a shop can hold, and a negative subtotal gives a total of 0.
    void montosExtremosSinConexion_data()
    {
        QTest::addColumn<Precios>("lineas");
        QTest::addColumn<QVariant>("porcentaje"); // invalid: no customer
        QTest::addColumn<qint64>("subtotal");
        QTest::addColumn<qint64>("descuento");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("primeraLinea");
        constexpr qint64 M = lectura::kMontoMaximo;
        constexpr qint64 max64 = std::numeric_limits<qint64>::max();
        constexpr qint64 min64 = std::numeric_limits<qint64>::min();
        // The line is cut to M, and the subtotal and total follow from the cut value.
        QTest::newRow("precio de 64 bits") << Precios{{max64, 1}} << QVariant() << M << qint64(0) << M << M;
        // 1999 times the largest 64-bit number does not fit in 64 bits, so the limit has to hold
        // without relying on a wrapped product.
        QTest::newRow("cantidad de 64 bits") << Precios{{1999, max64}} << QVariant() << M << qint64(0) << M << M;
        // Each line is exactly M and passes unchanged, but their sum, 2M, is cut to M. The 10 % is
        // then taken from the cut subtotal.
        QTest::newRow("la suma pasa el máximo") << Precios{{M, 1}, {M, 1}} << QVariant(10) << M << M / 10 << M - M / 10 << M;
        // 2 × -500 = -1000 stays negative in the line and the subtotal; only the total is raised
        // to 0.
        QTest::newRow("subtotal negativo") << Precios{{-500, 2}} << QVariant() << qint64(-1000) << qint64(0) << qint64(0) << qint64(-1000);
        // 10 % of -1000 is -100, and -1000 + 100 = -900 becomes a total of 0.
        QTest::newRow("subtotal negativo con descuento") << Precios{{-1000, 1}} << QVariant(10) << qint64(-1000) << qint64(-100) << qint64(0) << qint64(-1000);
        // The discount is cut to M, far above the subtotal of 1000, so the total is 0.
        QTest::newRow("porcentaje de 64 bits") << Precios{{1000, 1}} << QVariant(max64) << qint64(1000) << M << qint64(0) << qint64(1000);
        // The discount stops at -M, and the total may not rise above the subtotal, so it stays at
        // 1000.
        QTest::newRow("porcentaje negativo de 64 bits") << Precios{{1000, 1}} << QVariant(min64) << qint64(1000) << -M << qint64(1000) << qint64(1000);
    }
    void montosExtremosSinConexion()
    {
        QFETCH(Precios, lineas);
        QFETCH(QVariant, porcentaje);
        QFETCH(qint64, subtotal);
        QFETCH(qint64, descuento);
        QFETCH(qint64, total);
        QFETCH(qint64, primeraLinea);
        VentasFixture f;
        f.server.on("POST", u"/ventas"_s, FakeAnswer::closeConnection());
        NuevaVenta v = nuevaVenta();
        v.items.clear();
        // The line's position serves as its article id ("0", "1"), which keeps the ids distinct
        // within a sale.
        for (const auto& [precio, cantidad] : lineas)
            v.items.append({articulo(QByteArray::number(v.items.size()).constData(), precio), cantidad});
        if (porcentaje.isValid()) {
            LocalClientesCompanion resto;
            // toLongLong keeps the extreme percentages whole; a conversion to int could not hold
            // them.
            resto.porcentajeDescuento = porcentaje.toLongLong();
            await(f.db->insert(LocalClientesCompanion::insert(u"c1"_s, u"Ana"_s, resto)));
            v.clienteId = u"c1"_s;
        }
        const VentaModel venta = await(f.ventas.crear(v));
        QVERIFY(venta.offline);
        QCOMPARE(venta.subtotal, subtotal);
        QCOMPARE(venta.descuento, descuento);
        QCOMPARE(venta.total, total);
        const auto fila = await(f.db->select<LocalVenta>())[0];
        QCOMPARE(fila.subtotal, subtotal);
        QCOMPARE(fila.descuento, descuento);
        QCOMPARE(fila.total, total);
        QCOMPARE(await(f.db->select<LocalVentaItem>(QString(), {}, u"rowid"_s))[0].subtotal, primeraLinea);
    }

    void ventaSinConexionEsUnaSolaTransaccion()
    {
        VentasFixture f;
        f.server.on("POST", u"/ventas"_s, FakeAnswer::closeConnection());
        // The queue refuses the row: the sale and its lines must not stay behind without it.
        await(f.db->run([](Tx& tx) {
            // The trigger makes SQLite abort the insert into the queue, which forces a failure in
            // the middle of storing the sale.
            tx.execute(QStringLiteral("CREATE TRIGGER sin_cola BEFORE INSERT ON operaciones_pendientes "
                                      "BEGIN SELECT RAISE(ABORT, 'cola llena'); END"));
        }));
        QVERIFY(settle(f.ventas.crear(nuevaVenta())).error);
        // Empty tables show that the sale and its lines were rolled back with the queue row. A
        // sale left here without its operation would never be replayed.
        QCOMPARE(f.contar(u"local_ventas"_s), 0);
        QCOMPARE(f.contar(u"local_venta_items"_s), 0);
        QCOMPARE(f.contar(u"operaciones_pendientes"_s), 0);
    }

    void listar_data()
    {
        QTest::addColumn<QVariant>("estado");
        QTest::addColumn<QString>("query");
        QTest::newRow("sin filtro") << QVariant() << u"page=1"_s;
        // The filter goes before the page in the query, and the comparison is on the exact text.
        QTest::newRow("anuladas") << QVariant(u"anulada"_s) << u"estado=anulada&page=1"_s;
    }
    void listar()
    {
        QFETCH(QVariant, estado);
        QFETCH(QString, query);
        VentasFixture f;
        f.server.on("GET", u"/ventas"_s, FakeAnswer::json(pagina({ventaJson("v1"), ventaJson("v2")})));
        // An invalid variant becomes nullopt, and then estado is absent from the query rather than
        // empty.
        const auto filtro = estado.isValid() ? std::optional(estado.toString()) : std::nullopt;
        const auto pagina = await(f.ventas.listar(filtro));
        QCOMPARE(pagina.data.size(), 2);
        QCOMPARE(pagina.data[1].id, u"v2"_s);
        QCOMPARE(f.server.requestsTo("GET", u"/ventas"_s).at(0).query.toString(), query);
    }

    // Viewing and cancelling depend on the server alone. Cancelling sends just the reason and
    // returns the sale as the server now has it.
    void verYAnularSinRespaldoLocal()
    {
        VentasFixture f;
        f.server.on("GET", u"/ventas/v1"_s, FakeAnswer::json(ventaJson("v1")));
        Json anulada = ventaJson("v1");
        anulada["estado"] = "anulada";
        anulada["motivo_anulacion"] = "Error de carga";
        f.server.on("POST", u"/ventas/v1/anular"_s, FakeAnswer::json(anulada));
        QCOMPARE(await(f.ventas.ver(u"v1"_s)).numero, 7);
        const VentaModel v = await(f.ventas.anular(u"v1"_s, u"Error de carga"_s));
        QVERIFY(v.estaAnulada());
        QCOMPARE(json::dump(f.server.requestsTo("POST", u"/ventas/v1/anular"_s).at(0).json()),
                 json::dump(Json{{"motivo", "Error de carga"}}));

        f.server.on("GET", u"/ventas/v2"_s, FakeAnswer::closeConnection());
        // A lost connection reaches the caller as a RequestError without a response; no local copy
        // is given in its place.
        QVERIFY(!settle(f.ventas.ver(u"v2"_s)).failure<RequestError>()->hasResponse());
        QCOMPARE(f.contar(u"operaciones_pendientes"_s), 0);
    }

    void detalleSeLeeUnaVezHastaInvalidarlo()
    {
        VentasFixture f;
        f.server.on("GET", u"/ventas/v1"_s, FakeAnswer::json(ventaJson("v1", 1500)));
        // Reads through the provider, not the repository, so the result may come from what the
        // container already holds.
        auto leer = [&] { return await(f.container.read(ventaDetailProvider(u"v1"_s))->future()).value->total; };
        QCOMPARE(leer(), 1500);
        QCOMPARE(leer(), 1500);
        // Two reads but one request: the second was served from the first.
        QCOMPARE(f.server.count("GET", u"/ventas/v1"_s), 1);
        // The server's answer changes before the invalidation, so the new total, 900, can only
        // come from a fresh request.
        f.server.on("GET", u"/ventas/v1"_s, FakeAnswer::json(ventaJson("v1", 900)));
        f.container.invalidate(ventaDetailProvider(u"v1"_s));
        QCOMPARE(leer(), 900);
        QCOMPARE(f.server.count("GET", u"/ventas/v1"_s), 2);
    }
};

// No widgets are used here, so a QCoreApplication is enough and no display is needed; it still
// gives the event loop that network calls rely on.
QTEST_GUILESS_MAIN(TstVentasRepository)
#include "tst_ventas_repository.moc"
