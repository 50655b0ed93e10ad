// The electronic-invoicing repository over the fake API, and the state provider that never
// keeps a failed read for the rest of the run.
#include "catalog/catalog_fixture.h"

#include "providers/arca_providers.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const Json kEstado{{"activo", true},
                   {"ambiente", "homologacion"},
                   {"condicion_iva", "responsable_inscripto"},
                   {"razon_social", "Almacén SRL"},
                   {"cuit", "30-71222333-9"}};
// These four members are enough for a configuration to be read.
const Json kConfiguracion{
    {"cuit", "30-71222333-9"}, {"razon_social", "Almacén SRL"}, {"condicion_iva", "responsable_inscripto"}, {"punto_venta", 3}};

// The repository is built on the fixture's client, so `f` must be declared first: members are
// built in that order and destroyed in reverse, which lets the client outlast the repository.
struct Arca {
    CatalogFixture f;
    ArcaRepository repo{f.client};
};
} // namespace

// The first tests script one fake answer per route and look at both sides of a repository call:
// the request that reached the server, and the value or failure that came back. The later ones
// watch the providers through the container, some while the answer changes, and count the reads.
class TstArcaRepository : public QObject {
    Q_OBJECT

private slots:
    // An empty body, `null` and a list all count as no configuration, which is an empty optional
    // and not a failure.
    void configuracion_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<bool>("hay");
        QTest::newRow("cuerpo vacío") << FakeAnswer::raw(200, {}, "application/json") << false;
        QTest::newRow("null") << FakeAnswer::raw(200, "null", "application/json") << false;
        QTest::newRow("una lista") << FakeAnswer::json(Json::array()) << false;
        QTest::newRow("la configuración") << FakeAnswer::json(kConfiguracion) << true;
    }
    void configuracion()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(bool, hay);
        Arca a;
        a.f.server.on("GET", u"/arca/configuracion"_s, respuesta);
        const auto c = await(a.repo.configuracion());
        QCOMPARE(c.has_value(), hay);
        if (hay)
            QCOMPARE(c->puntoVenta, 3);
    }

    // A refusal with a text `message` comes back as a value with `ok` false. Without such a text
    // the RequestError goes through, and a successful answer whose `ultimos` is missing or holds
    // something other than integers is a FormatoError.
    void probar_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        // "ok", "rechazo", "pedido" (RequestError raised) or "formato" (FormatoError raised).
        QTest::addColumn<QString>("resultado");
        QTest::newRow("conectado") << FakeAnswer::json(Json::parse(R"({"message": "Conexión correcta", "ultimos": {"1": 12, "6": 40}})"))
                                   << u"ok"_s;
        QTest::newRow("rechazo con mensaje") << FakeAnswer::json(422, Json{{"message", "Certificado vencido"}}) << u"rechazo"_s;
        QTest::newRow("rechazo sin mensaje") << FakeAnswer::json(500, Json{{"error", "x"}}) << u"pedido"_s;
        QTest::newRow("mensaje que no es texto") << FakeAnswer::json(422, Json{{"message", 3}}) << u"pedido"_s;
        QTest::newRow("sin respuesta") << FakeAnswer::closeConnection() << u"pedido"_s;
        QTest::newRow("últimos no enteros") << FakeAnswer::json(Json::parse(R"({"message": "ok", "ultimos": {"1": "12"}})"))
                                            << u"formato"_s;
        QTest::newRow("sin últimos") << FakeAnswer::json(Json{{"message", "ok"}}) << u"formato"_s;
    }
    void probar()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, resultado);
        Arca a;
        a.f.server.on("POST", u"/arca/probar"_s, respuesta);
        const auto s = settle(a.repo.probar());
        QVERIFY(a.f.server.requestsTo("POST", u"/arca/probar"_s).value(0).body.isEmpty());
        // There is no value to read when the call failed, so the two failing outcomes return
        // before `s.value` is dereferenced.
        if (resultado == u"pedido"_s) {
            QVERIFY(s.failure<RequestError>());
            return;
        }
        if (resultado == u"formato"_s) {
            QVERIFY(s.failure<FormatoError>());
            return;
        }
        if (s.error)
            QFAIL(qPrintable(s.message()));
        const PruebaArca& p = *s.value;
        QCOMPARE(p.ok, resultado == u"ok"_s);
        if (p.ok) {
            QCOMPARE(p.mensaje, u"Conexión correcta"_s);
            // The member names of `ultimos` stay text and are paired with 64-bit numbers, "1"
            // before "6".
            const QList<QPair<QString, qint64>> ultimos{{u"1"_s, 12}, {u"6"_s, 40}};
            QVERIFY(p.ultimos == ultimos);
        } else {
            QCOMPARE(p.mensaje, u"Certificado vencido"_s);
            QVERIFY(p.ultimos.isEmpty());
        }
    }

    void pedidosDeConfiguracionYVenta()
    {
        Arca a;
        a.f.server.on("PUT", u"/arca/configuracion"_s, FakeAnswer::json(kConfiguracion));
        a.f.server.on("POST", u"/arca/certificado"_s, FakeAnswer::json(kConfiguracion));
        a.f.server.on("POST", u"/arca/pedido-certificado"_s,
                      FakeAnswer::json(Json{{"archivo", "pedido.csr"}, {"csr", "-----BEGIN CERTIFICATE REQUEST-----"}}));
        // The route is registered with the space already encoded, so an id "v 1" put into the path
        // as it is would not match it.
        a.f.server.on("POST", u"/ventas/v%201/facturar"_s,
                      FakeAnswer::json(Json{{"id", "c1"}, {"letra", "B"}, {"tipo", 6}, {"punto_venta", 3},
                                            {"importe_total", 12100}, {"importe_neto", 10000}, {"estado", "autorizado"}}));
        a.f.server.on("POST", u"/ventas/v%201/factura/enlace"_s,
                      FakeAnswer::json(Json{{"enlace", "http://127.0.0.1/f/1"}, {"whatsapp", "http://127.0.0.1/w/1"}}));

        const Json datos{{"cuit", "30-71222333-9"}, {"punto_venta", 3}};
        QCOMPARE(await(a.repo.guardar(datos)).puntoVenta, 3);
        // The body is the caller's JSON as given, hyphens included. Both sides go through the same
        // dump, so only a difference in content can fail the check.
        QCOMPARE(json::dump(a.f.server.requestsTo("PUT", u"/arca/configuracion"_s).value(0).json()), json::dump(datos));

        await(a.repo.subirCertificado(u"  -----BEGIN CERTIFICATE-----\n"_s));
        // The certificate travels untouched, with its leading spaces and final newline. In the raw
        // string `\n` is two characters, the JSON escape, not a line break.
        QCOMPARE(json::dump(a.f.server.requestsTo("POST", u"/arca/certificado"_s).value(0).json()),
                 QByteArray(R"({"certificado":"  -----BEGIN CERTIFICATE-----\n"})"));

        const auto pedido = await(a.repo.pedidoCertificado());
        QCOMPARE(pedido.archivo, u"pedido.csr"_s);
        QVERIFY(a.f.server.requestsTo("POST", u"/arca/pedido-certificado"_s).value(0).body.isEmpty());

        // An id from outside stays one path segment.
        QVERIFY(await(a.repo.facturar(u"v 1"_s)).autorizado());
        QCOMPARE(await(a.repo.enlaceFactura(u"v 1"_s)).whatsapp, u"http://127.0.0.1/w/1"_s);
    }

    // Each answer is valid JSON with one thing wrong: `csr` is missing, `enlace` is a number,
    // `activo` is a text. All three must fail rather than yield a half-filled model.
    void respuestasMalformadasFallan()
    {
        Arca a;
        a.f.server.on("POST", u"/arca/pedido-certificado"_s, FakeAnswer::json(Json{{"archivo", "pedido.csr"}}));
        a.f.server.on("POST", u"/ventas/v1/factura/enlace"_s, FakeAnswer::json(Json{{"enlace", 3}, {"whatsapp", "w"}}));
        a.f.server.on("GET", u"/arca/estado"_s, FakeAnswer::json(Json{{"activo", "si"}}));
        QVERIFY(settle(a.repo.pedidoCertificado()).failure<FormatoError>());
        QVERIFY(settle(a.repo.enlaceFactura(u"v1"_s)).failure<FormatoError>());
        QVERIFY(settle(a.repo.estado()).failure<FormatoError>());
    }

    // A failed read looks like invoicing switched off, without retries, and is read again by the next
    // screen that starts watching; a successful read is held.
    void estadoFallidoSeLeeDeNuevo_data()
    {
        QTest::addColumn<FakeAnswer>("falla");
        QTest::newRow("sin conexión") << FakeAnswer::closeConnection();
        QTest::newRow("error del servidor") << FakeAnswer::json(500, Json{{"message", "Caído"}});
        // A number is not taken for a boolean: 1 makes the read fail instead of counting as true.
        QTest::newRow("cuerpo malformado") << FakeAnswer::json(Json{{"activo", 1}});
    }
    void estadoFallidoSeLeeDeNuevo()
    {
        QFETCH(FakeAnswer, falla);
        CatalogFixture f;
        // The client resends a GET whose connection was dropped: the failure lasts until the test ends it.
        bool caido = true;
        // The handler looks at `caido` on every request, so the same route first fails and later
        // answers without being registered again.
        f.server.on("GET", u"/arca/estado"_s, [&](const RecordedRequest&) { return caido ? falla : FakeAnswer::json(kEstado); });
        int avisos = 0;
        auto primera = vigilarArcaEstado(f.container, nullptr, [&] { ++avisos; });
        QVERIFY(!arcaEstadoActual(f.container)); // no value while the first read runs
        // Settled at once: with retries the state would stay loading between the attempts.
        QTRY_VERIFY(arcaEstadoActual(f.container).has_value());
        // The failure shows as a value equal to ArcaEstado::inactivo, not as the empty optional
        // seen while loading.
        QVERIFY(*arcaEstadoActual(f.container) == ArcaEstado::inactivo);
        // Taken as the base instead of assuming 1, since the client may have sent a dropped GET
        // again. With 2 requests here, the final count has to be 3.
        const int lecturas = f.server.count("GET", u"/arca/estado"_s);

        caido = false;
        auto segunda = vigilarArcaEstado(f.container, nullptr, [] {});
        QTRY_VERIFY(arcaEstadoActual(f.container) && arcaEstadoActual(f.container)->activo);
        QCOMPARE(arcaEstadoActual(f.container)->condicionIva.value_or(QString()), u"responsable_inscripto"_s);
        // At least one notice for the inactive state and one for the real one; passing through
        // loading may add more.
        QVERIFY(avisos >= 2);

        auto tercera = vigilarArcaEstado(f.container, nullptr, [] {});
        // A turn of the event loop gives a read started by `tercera` the chance to show. The one
        // extra read counted below is the one `segunda` caused.
        QTest::qWait(0);
        QCOMPARE(f.server.count("GET", u"/arca/estado"_s), lecturas + 1);
    }

    void refrescarTrasUnaFalla()
    {
        CatalogFixture f;
        bool caido = false;
        f.server.on("GET", u"/arca/estado"_s, [&](const RecordedRequest&) {
            return caido ? FakeAnswer::closeConnection() : FakeAnswer::json(kEstado);
        });
        auto s = vigilarArcaEstado(f.container, nullptr, [] {});
        QTRY_VERIFY(arcaEstadoActual(f.container) && arcaEstadoActual(f.container)->activo);
        // A refresh that fails turns invoicing off even though the state had a value before.
        caido = true;
        f.container.refresh(arcaEstadoProvider);
        // Waits for the provider's own error first: until the refresh has failed, the earlier
        // value could still be showing and the next check would run too soon.
        QTRY_VERIFY(f.container.read(arcaEstadoProvider)->state().hasError());
        QVERIFY(*arcaEstadoActual(f.container) == ArcaEstado::inactivo);
        f.container.refresh(arcaEstadoProvider);
        QTRY_VERIFY(arcaEstadoActual(f.container)->activo);
        QCOMPARE(f.server.count("GET", u"/arca/estado"_s), 3);
    }

    void configuracionFallidaEsError()
    {
        CatalogFixture f;
        // Only `cuit` is present, fewer members than kConfiguracion has, and that is too little to
        // read a configuration from.
        f.server.on("GET", u"/arca/configuracion"_s, FakeAnswer::json(Json{{"cuit", "30"}}));
        auto s = f.container.listen(arcaConfiguracionProvider, nullptr, [] {});
        // The future completes with a state that holds the error, so it is awaited like a success.
        // Unlike the invoicing state, which falls back to inactive, a failed configuration stays
        // visible as an error.
        const auto estado = await(f.container.read(arcaConfiguracionProvider)->future());
        QVERIFY(estado.hasError());
        // A malformed answer is a fault of the server, not a blip: read once.
        QCOMPARE(f.server.count("GET", u"/arca/configuracion"_s), 1);
    }
};

QTEST_MAIN(TstArcaRepository)
#include "tst_arca_repository.moc"
