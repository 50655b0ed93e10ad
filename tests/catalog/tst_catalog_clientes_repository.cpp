/*
 * Tests the customer repository against a fake HTTP server and a local database, both held by a
 * CatalogFixture that each test builds for itself. A test first tells the server what to answer
 * for a method and path, then calls the repository, then checks the result, the recorded requests
 * and the rows left in the local tables. What matters most is whether the server answered: without
 * an answer the repository lists local rows and queues a creation, while an error answer reaches
 * the caller as a RequestError. Calls expected to succeed go through await; settle keeps a failure
 * so it can be examined.
 */
#include "catalog_fixture.h"

#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {
// Holds just the fields a customer cannot be read without: an answer lacking nombre or
// condicion_iva is refused as malformed.
Json clienteJson(const char* id, const char* nombre)
{
    return Json{{"id", id}, {"nombre", nombre}, {"condicion_iva", "consumidor_final"}};
}
} // namespace

// Qt Test runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data, so the two must be renamed together.
class TstCatalogClientesRepository : public QObject {
    Q_OBJECT

private slots:
    void listar_data()
    {
        QTest::addColumn<QVariant>("search");
        QTest::addColumn<bool>("conQuery");
        // An invalid QVariant stands for no search text at all, while the next row holds a valid
        // but empty string. Both must reach the server as a request without a query.
        QTest::newRow("sin texto") << QVariant() << false;
        QTest::newRow("vacío") << QVariant(u""_s) << false;
        QTest::newRow("nombre") << QVariant(u"ana"_s) << true;
    }
    void listar()
    {
        QFETCH(QVariant, search);
        QFETCH(bool, conQuery);
        CatalogFixture f;
        f.server.on("GET", u"/clientes"_s, FakeAnswer::json(pagina({clienteJson("c1", "Ana")})));
        // isValid separates the two empty cases: the invalid variant becomes nullopt, and the
        // empty string stays an optional that has a value.
        const auto texto = search.isValid() ? std::optional<QString>(search.toString()) : std::nullopt;
        QCOMPARE(await(f.clientes.listar(texto)).data[0].nombre, u"Ana"_s);
        const auto pedido = f.server.requestsTo("GET", u"/clientes"_s)[0];
        QCOMPARE(pedido.query.isEmpty(), !conQuery);
        if (conQuery)
            QCOMPARE(pedido.query.queryItemValue(u"search"_s), search.toString());
    }

    // Without an answer the local copy is listed, matched on name or id number (literally); with an
    // answer, customers created here and not yet synchronised head the server's page until it knows them.
    void listarConClientesLocales_data()
    {
        QTest::addColumn<bool>("enLinea");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("ids");
        // Rows are expected in this exact order. Offline, the pending customer has no privilege
        // and comes last, after Ana and Beto.
        QTest::newRow("sin conexión, todo") << false << QString() << QStringList{"l-ana", "l-beto", "l-pend"};
        QTest::newRow("sin conexión, por nombre") << false << u"BET"_s << QStringList{"l-beto"};
        // The text is part of the number 20334445556, which only l-pend has; the other two local
        // rows have no id number.
        QTest::newRow("sin conexión, por DNI") << false << u"2033"_s << QStringList{"l-pend"};
        // As an SQL LIKE wildcard, % would match all three rows. Taken literally it is in no name
        // or number, so the list is empty.
        QTest::newRow("sin conexión, % literal") << false << u"%"_s << QStringList{};
        // Once the server answers, the synchronised rows l-ana and l-beto are left out, and only
        // the pending one is added before the page.
        QTest::newRow("en línea, pendiente primero") << true << QString() << QStringList{"l-pend", "s1"};
        // The pending customer is called Carla, so the search drops it. The fake server sends s1
        // whatever the text, so the filter seen here is the one applied to local rows.
        QTest::newRow("en línea, pendiente que no coincide") << true << u"ana"_s << QStringList{"s1"};
    }
    void listarConClientesLocales()
    {
        QFETCH(bool, enLinea);
        QFETCH(QString, search);
        QFETCH(QStringList, ids);
        CatalogFixture f;
        // closeConnection gives no HTTP status at all, which is what sends the repository to its
        // local copy; an error status would not.
        f.server.on("GET", u"/clientes"_s,
                    enLinea ? FakeAnswer::json(pagina({clienteJson("s1", "Ana del servidor")})) : FakeAnswer::closeConnection());
        // Inserts one local customer: id and name go in as arguments, the remaining columns
        // through the companion. The insert is awaited, so the row exists before the listing
        // starts.
        const auto local = [&f](const char* id, const char* nombre, std::optional<QString> dni, bool pendiente) {
            LocalClientesCompanion fila;
            fila.condicionIva = u"consumidor_final"_s;
            fila.dniCuit = dni;
            fila.pendienteSync = pendiente;
            await(f.db->insert(LocalClientesCompanion::insert(QString::fromLatin1(id), QString::fromUtf8(nombre), fila)));
        };
        local("l-ana", "Ana Local", std::nullopt, false);
        local("l-beto", "Beto", std::nullopt, false);
        local("l-pend", "Carla", u"20334445556"_s, true);
        // The empty text of the table means no search here, so it is passed as nullopt.
        const auto lista = await(f.clientes.listar(search.isEmpty() ? std::nullopt : std::optional(search)));
        QStringList obtenidos;
        for (const auto& c : lista.data) {
            obtenidos.append(c.id);
            // Only the local pending row may carry the mark; a server row such as s1 must come out
            // without it.
            QCOMPARE(c.pendienteSync, c.id == u"l-pend"_s);
        }
        QCOMPARE(obtenidos, ids);
    }

    // A 500 is still an answer, so the listing fails instead of falling back to local rows.
    // hasResponse tells this apart from a lost connection.
    void listarConRespuestaDeErrorFalla()
    {
        CatalogFixture f;
        f.server.on("GET", u"/clientes"_s, FakeAnswer::json(500, Json{{"message", "Caído"}}));
        QVERIFY(settle(f.clientes.listar(std::nullopt)).failure<RequestError>()->hasResponse());
    }

    // The same id is both pending locally and in the server's page. One entry must remain, the
    // server's, which is why its pending mark is off.
    void listarNoRepiteElPendienteQueElServidorYaConoce()
    {
        CatalogFixture f;
        f.server.on("GET", u"/clientes"_s, FakeAnswer::json(pagina({clienteJson("l-pend", "Carla")})));
        LocalClientesCompanion fila;
        fila.condicionIva = u"consumidor_final"_s;
        fila.pendienteSync = true;
        await(f.db->insert(LocalClientesCompanion::insert(u"l-pend"_s, u"Carla"_s, fila)));
        const auto lista = await(f.clientes.listar(std::nullopt));
        QCOMPARE(lista.data.size(), 1);
        QVERIFY(!lista.data[0].pendienteSync);
    }

    // When the server accepts the creation, the customer returned carries the server's id, c9, and
    // neither a local row nor a queued operation is left.
    void crearEnLinea()
    {
        CatalogFixture f;
        f.server.on("POST", u"/clientes"_s, FakeAnswer::json(201, clienteJson("c9", "Ana")));
        const auto c = await(f.clientes.crear(Json{{"nombre", "Ana"}, {"condicion_iva", "consumidor_final"}}));
        QCOMPARE(c.id, u"c9"_s);
        QCOMPARE(f.contar(u"local_clientes"_s), 0);
        QCOMPARE(f.contar(u"operaciones_pendientes"_s), 0);
    }

    // A 422 is a decision of the server, not a lost connection, so the creation must not be kept
    // for later: both tables stay empty.
    void crearRechazadoNoGuardaNada()
    {
        CatalogFixture f;
        f.server.on("POST", u"/clientes"_s,
                    FakeAnswer::json(422, {{"message", "Datos inválidos"}, {"errors", {{"nombre", {"Obligatorio"}}}}}));
        QCOMPARE(settle(f.clientes.crear(Json{{"nombre", "Ana"}})).failure<RequestError>()->statusCode(), 422);
        QCOMPARE(f.contar(u"local_clientes"_s), 0);
        QCOMPARE(f.contar(u"operaciones_pendientes"_s), 0);
    }

    // The second row leaves out the tax condition and the discount: the stored customer then takes
    // consumidor_final and 0. Both bodies carry the phone 11, which the test checks as a fixed
    // value.
    void crearSinConexion_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<QString>("condicion");
        QTest::addColumn<qint64>("descuento");
        QTest::newRow("formulario completo")
            << QByteArray(R"({"nombre": "Ana", "condicion_iva": "responsable_inscripto", "dni_cuit": "20-1", "telefono": "11", "porcentaje_descuento": 10, "limite_cuenta_corriente": 5000})")
            << u"responsable_inscripto"_s << qint64(10);
        QTest::newRow("sin condición") << QByteArray(R"({"nombre": "Ana", "telefono": "11"})") << u"consumidor_final"_s
                                       << qint64(0);
    }
    void crearSinConexion()
    {
        QFETCH(QByteArray, cuerpo);
        QFETCH(QString, condicion);
        QFETCH(qint64, descuento);
        CatalogFixture f;
        f.server.on("POST", u"/clientes"_s, FakeAnswer::closeConnection());
        const Json body = json::parse(cuerpo);
        const auto c = await(f.clientes.crear(body));
        // QUuid::fromString gives a null id for malformed text, so this proves the locally made id
        // is a well-formed UUID before its version is looked at.
        QVERIFY(!QUuid::fromString(c.id).isNull());
        QCOMPARE(QUuid::fromString(c.id).version(), QUuid::Random);
        QCOMPARE(c.condicionIva, condicion);
        QCOMPARE(c.porcentajeDescuento, descuento);
        QVERIFY(c.activo);
        // The caller opens it as the local row it is, not as a customer the server knows.
        QVERIFY(c.pendienteSync);

        const auto filas = await(f.db->select<LocalCliente>());
        QCOMPARE(filas.size(), size_t(1));
        QCOMPARE(filas[0].id, c.id);
        QVERIFY(filas[0].pendienteSync);
        QVERIFY(filas[0].activo);
        QCOMPARE(filas[0].version, 1);
        QCOMPARE(filas[0].condicionIva, condicion);
        QCOMPARE(filas[0].porcentajeDescuento, descuento);
        QCOMPARE(filas[0].telefono, u"11"_s);

        const auto cola = await(f.db->select<OperacionesPendiente>());
        QCOMPARE(cola.size(), size_t(1));
        QCOMPARE(cola[0].tipoOperacion, u"crear_cliente"_s);
        QCOMPARE(cola[0].entidadLocalId, c.id);
        const Json payload = json::parse(cola[0].payload.toUtf8());
        // The queued payload must be the body as the caller gave it plus two keys. Defaults filled
        // in for the local row, such as consumidor_final, must not appear in it.
        Json esperado = body;
        // The dumps are compared as text and keys keep their insertion order, so id has to be
        // added before ocurrida_en, as in the payload.
        esperado["id"] = c.id.toStdString();
        QVERIFY(payload.contains("ocurrida_en"));
        const QString ocurrida = json::str(payload["ocurrida_en"]);
        // The time cannot be known beforehand, so its form is checked (UTC, ISO 8601) and the
        // value is then copied into the expected object.
        QVERIFY(ocurrida.endsWith(u'Z'));
        QVERIFY(QDateTime::fromString(ocurrida, Qt::ISODateWithMs).isValid());
        esperado["ocurrida_en"] = payload["ocurrida_en"];
        QCOMPARE(json::dump(payload), json::dump(esperado));
        // The online attempts carried the same id.
        for (const RecordedRequest& r : f.server.requestsTo("POST", u"/clientes"_s))
            QCOMPARE(json::str(r.json().at("id")), c.id);
    }

    void crearSinConexionEsUnaSolaTransaccion()
    {
        CatalogFixture f;
        f.server.on("POST", u"/clientes"_s, FakeAnswer::closeConnection());
        // The queue refuses the row: the customer must not stay behind without its operation.
        await(f.db->run([](Tx& tx) {
            // In SQLite, RAISE(ABORT) undoes the failing statement but not earlier ones of the
            // same transaction. A customer row written before the queue row disappears only if the
            // whole transaction is rolled back.
            tx.execute(QStringLiteral("CREATE TRIGGER sin_cola BEFORE INSERT ON operaciones_pendientes "
                                      "BEGIN SELECT RAISE(ABORT, 'cola llena'); END"));
        }));
        QVERIFY(settle(f.clientes.crear(Json{{"nombre", "Ana"}})).error);
        QCOMPARE(f.contar(u"local_clientes"_s), 0);
        QCOMPARE(f.contar(u"operaciones_pendientes"_s), 0);
    }

    void otrasOperaciones()
    {
        CatalogFixture f;
        f.server.on("GET", u"/clientes/c1"_s, FakeAnswer::json(clienteJson("c1", "Ana")));
        f.server.on("PUT", u"/clientes/c1"_s, FakeAnswer::json(clienteJson("c1", "Ana María")));
        f.server.on("GET", u"/clientes/c1/cuenta-corriente"_s,
                    FakeAnswer::json({{"saldo", 1500}, {"limite", 10000}, {"movimientos", pagina(Json::array())}}));
        f.server.on("GET", u"/clientes/c1/estadisticas"_s,
                    FakeAnswer::json({{"hoy", {{"total", 1}, {"cantidad", 1}}},
                                      {"mes", {{"total", 2}, {"cantidad", 2}}},
                                      {"anio", {{"total", 3}, {"cantidad", 3}}}}));
        // The page is changed to claim four pages, so lastPage can be seen to come from the
        // answer.
        Json ventas = pagina({{{"id", "v1"}, {"numero", 1}, {"total", 100}, {"forma_pago", "efectivo"}, {"tipo_comprobante", "X"}}});
        ventas["last_page"] = 4;
        f.server.on("GET", u"/clientes/c1/ventas"_s, FakeAnswer::json(ventas));
        f.server.on("POST", u"/clientes/c1/pagos"_s, FakeAnswer::json({{"saldo", 500}}));

        QCOMPARE(await(f.clientes.ver(u"c1"_s)).nombre, u"Ana"_s);
        QCOMPARE(await(f.clientes.actualizar(u"c1"_s, Json{{"nombre", "Ana María"}, {"activo", true}})).nombre, u"Ana María"_s);
        QCOMPARE(await(f.clientes.cuentaCorriente(u"c1"_s)).limite, 10000);
        QCOMPARE(await(f.clientes.estadisticas(u"c1"_s)).anio.total, 3);
        const auto pagina1 = await(f.clientes.ventas(u"c1"_s));
        QCOMPARE(pagina1.data[0].id, u"v1"_s);
        QCOMPARE(pagina1.lastPage, 4);
        // One call fetches one page, even though the answer announces four.
        QCOMPARE(f.server.count("GET", u"/clientes/c1/ventas"_s), 1);
        // The value returned is the balance in the server's answer: 1500 owed less 1000 paid
        // leaves 500.
        QCOMPARE(await(f.clientes.registrarPago(u"c1"_s, u"efectivo"_s, 1000, std::nullopt)), 500);
        const Json pago = f.server.requestsTo("POST", u"/clientes/c1/pagos"_s)[0].json();
        // The first 49 characters end right after the null note, so the comparison proves that a
        // missing note is sent as null and leaves out what follows. The device id is checked by
        // its presence alone.
        QCOMPARE(json::dump(pago).left(49), QByteArray(R"({"monto":1000,"forma_pago":"efectivo","nota":null)"));
        QVERIFY(pago.contains("device_id"));
    }

    // The server took the money: an answer without a readable balance still means "registered".
    void pagoConSaldoIlegibleQuedaRegistrado_data()
    {
        QTest::addColumn<Json>("respuesta");
        // None of these answers has a whole-number balance: a fraction, no key, a text and an
        // empty body. Each must give nullopt rather than an error, which could lead someone to
        // charge again.
        QTest::newRow("con decimales") << Json{{"saldo", 500.5}};
        QTest::newRow("sin saldo") << Json{{"ok", true}};
        QTest::newRow("texto") << Json{{"saldo", "500"}};
        QTest::newRow("vacía") << Json();
    }
    void pagoConSaldoIlegibleQuedaRegistrado()
    {
        QFETCH(Json, respuesta);
        CatalogFixture f;
        f.server.on("POST", u"/clientes/c1/pagos"_s, FakeAnswer::json(respuesta));
        QCOMPARE(await(f.clientes.registrarPago(u"c1"_s, u"efectivo"_s, 1000, u"a cuenta"_s)), std::nullopt);
        // Exactly one request: the unreadable answer must not make the repository post the payment
        // a second time.
        QCOMPARE(f.server.count("POST", u"/clientes/c1/pagos"_s), 1);
    }

    // The answer has an id but no name or tax condition, so reading it fails. Asking again would
    // bring the same body, so the provider must settle in error after a single request.
    void proveedorNoReintentaUnaRespuestaMalFormada()
    {
        CatalogFixture f;
        f.server.on("GET", u"/clientes/c1"_s, FakeAnswer::json({{"id", "c1"}}));
        auto detalle = f.container.read(clienteDetailProvider(u"c1"_s));
        const auto estado = await(detalle->future());
        QVERIFY(estado.hasError());
        QCOMPARE(f.server.count("GET", u"/clientes/c1"_s), 1);
    }
};

QTEST_GUILESS_MAIN(TstCatalogClientesRepository)
#include "tst_catalog_clientes_repository.moc"
