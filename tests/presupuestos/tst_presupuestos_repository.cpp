/*
 * Checks PresupuestosRepository by running it through the real API service and client against a
 * fake HTTP server, then looking at both ends: the JSON the server received and the models or
 * exceptions the caller got. Each test registers the answers for its routes first, awaits the
 * repository call, and only then reads the recorded requests. Bodies are mostly compared as dumped
 * text, so key order, nulls and number format count as part of the contract.
 */
#include "support/await.h"
#include "support/fake_api_server.h"
#include "support/memory_protected_store.h"

#include "services/presupuestos_repository.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Smallest answer these tests use for a single quote. The default id matches the p1 in the routes;
// pass another one where a test must tell two quotes apart.
Json presupuestoJson(const char* id = "p1")
{
    return Json{{"id", id}, {"numero", 3}, {"total", 1000}};
}

// Member order matters: initializers run top to bottom, so the server must exist before the client
// asks it for settings, and client and storage before the repository takes them. Destruction runs
// in reverse, so the repository goes first and the server last.
struct Fixture {
    FakeApiServer server;
    std::shared_ptr<ApiClient> client = std::make_shared<ApiClient>(server.clientSettings(1000, 1000));
    std::shared_ptr<MemoryProtectedStore> store = std::make_shared<MemoryProtectedStore>();
    std::shared_ptr<SecureStorageService> storage =
        std::make_shared<SecureStorageService>(store, [] { return QByteArray("maquina-1"); });
    PresupuestosRepository repo{std::make_shared<PresupuestosApiService>(client), storage};

    // Reads only the first request recorded for that method and route, so the call under test must
    // already have been awaited, and a second call to the same route would go unnoticed here.
    Json cuerpo(const QByteArray& metodo, const QString& ruta) { return server.requestsTo(metodo, ruta).at(0).json(); }
};
} // namespace

// Qt Test runs each private slot, pairing a slot with its _data namesake and running it once per
// row. Every run builds its own Fixture, so request lists start empty and no stored state leaks
// between rows.
class TstPresupuestosRepository : public QObject {
    Q_OBJECT

private slots:
    // The body of create and update, keys in order; nothing left out, blanks sent as null.
    void cuerpoDelPresupuesto_data()
    {
        QTest::addColumn<bool>("actualizar");
        QTest::newRow("crear") << false;
        QTest::newRow("actualizar") << true;
    }
    void cuerpoDelPresupuesto()
    {
        QFETCH(bool, actualizar);
        Fixture f;
        f.server.on("POST", u"/presupuestos"_s, FakeAnswer::json(201, presupuestoJson()));
        f.server.on("PUT", u"/presupuestos/p1"_s, FakeAnswer::json(presupuestoJson()));
        DatosPresupuesto d;
        // Whitespace and a newline only: must reach the server as null, not as an empty string.
        d.observaciones = u"   \n "_s;
        // A line without a price is the exception to sending everything: its precio_unitario key
        // is dropped instead of sent as null.
        d.lineas = {{u"a1"_s, 2, std::nullopt}};
        const PresupuestoModel p = actualizar ? await(f.repo.actualizar(u"p1"_s, d)) : await(f.repo.crear(d));
        QCOMPARE(p.id, u"p1"_s);
        const Json body = actualizar ? f.cuerpo("PUT", u"/presupuestos/p1"_s) : f.cuerpo("POST", u"/presupuestos"_s);
        QCOMPARE(json::dump(body), QByteArray(R"({"cliente_id":null,"dias_validez":null,"observaciones":null,)"
                                              R"("descuento_porcentaje":0.0,"items":[{"articulo_id":"a1","cantidad":2}]})"));
    }

    void cuerpoCompleto()
    {
        Fixture f;
        f.server.on("POST", u"/presupuestos"_s, FakeAnswer::json(201, presupuestoJson()));
        DatosPresupuesto d;
        d.clienteId = u"c1"_s;
        d.diasValidez = 15;
        d.observaciones = u"  Entrega en 48 h  "_s;
        d.descuentoPorcentaje = 12.5;
        // One line with a price and one without, so the expected text shows precio_unitario 1999
        // on a1 and no such key on a2. The note above loses its outer spaces but keeps the inner
        // ones.
        d.lineas = {{u"a1"_s, 2, 1999}, {u"a2"_s, 1, std::nullopt}};
        await(f.repo.crear(d));
        QCOMPARE(json::dump(f.cuerpo("POST", u"/presupuestos"_s)),
                 QByteArray(R"({"cliente_id":"c1","dias_validez":15,"observaciones":"Entrega en 48 h",)"
                            R"("descuento_porcentaje":12.5,"items":[{"articulo_id":"a1","cantidad":2,"precio_unitario":1999},)"
                            R"({"articulo_id":"a2","cantidad":1}]})"));
    }

    void listarPideLaPrimeraPagina()
    {
        Fixture f;
        // Announces three pages so that the single request checked below proves listar() stops
        // after page 1 instead of following the rest.
        f.server.on("GET", u"/presupuestos"_s,
                    FakeAnswer::json(Json{{"data", Json::array({presupuestoJson("p2"), presupuestoJson("p1")})},
                                          {"current_page", 1},
                                          {"last_page", 3},
                                          {"total", 40}}));
        const auto pagina = await(f.repo.listar());
        QCOMPARE(pagina.data.size(), 2);
        QCOMPARE(pagina.data.at(0).id, u"p2"_s);
        const auto pedidos = f.server.requestsTo("GET", u"/presupuestos"_s);
        QCOMPARE(pedidos.size(), 1);
        QCOMPARE(pedidos.at(0).query.toString(), u"page=1"_s);
    }

    void acciones()
    {
        Fixture f;
        Json anulado = presupuestoJson();
        // The base answer has no estado, so estaAnulado() can only turn true from what the server
        // returned.
        anulado["estado"] = "anulado";
        f.server.on("POST", u"/presupuestos/p1/anular"_s, FakeAnswer::json(anulado));
        f.server.on("POST", u"/presupuestos/p1/duplicar"_s, FakeAnswer::json(201, presupuestoJson("p9")));
        f.server.on("POST", u"/presupuestos/p1/convertir-venta"_s,
                    FakeAnswer::json(201, Json{{"id", "v1"}, {"numero", 40}, {"total", 1000}, {"forma_pago", "tarjeta"},
                                               {"tipo_comprobante", "X"}}));

        QVERIFY(await(f.repo.anular(u"p1"_s, u"Cambió de idea"_s)).estaAnulado());
        QCOMPARE(json::dump(f.cuerpo("POST", u"/presupuestos/p1/anular"_s)), QByteArray(R"({"motivo":"Cambió de idea"})"));
        QCOMPARE(await(f.repo.duplicar(u"p1"_s)).id, u"p9"_s);
        // Duplicating sends no body at all, not even an empty JSON object.
        QVERIFY(f.server.requestsTo("POST", u"/presupuestos/p1/duplicar"_s).at(0).body.isEmpty());

        const VentaModel venta = await(f.repo.convertirAVenta(u"p1"_s, u"tarjeta"_s));
        QCOMPARE(venta.id, u"v1"_s);
        const Json cuerpo = f.cuerpo("POST", u"/presupuestos/p1/convertir-venta"_s);
        // Asked for after the conversion, so the comparison below holds only if storage hands back
        // the same id the repository already sent. tipo_comprobante is likewise filled in by the
        // repository, since the caller passes just the quote id and the payment method.
        const QString deviceId = await(f.storage->getOrCreateDeviceId());
        // Without this check, an empty id on both sides would still compare equal.
        QVERIFY(!deviceId.isEmpty());
        QCOMPARE(json::dump(cuerpo), json::dump(Json{{"tipo_comprobante", "X"}, {"forma_pago", "tarjeta"},
                                                     {"device_id", deviceId.toStdString()}}));
    }

    // Every call asks again; "texto" is required even though it is not kept.
    void enlace_data()
    {
        QTest::addColumn<QString>("respuesta");
        QTest::addColumn<bool>("valido");
        QTest::newRow("completo") << uR"({"enlace":"https://x.test/p/1","texto":"Hola","whatsapp":"https://wa.test/?t=1"})"_s << true;
        QTest::newRow("sin texto") << uR"({"enlace":"https://x.test/p/1","whatsapp":"https://wa.test/?t=1"})"_s << false;
        QTest::newRow("whatsapp null") << uR"({"enlace":"https://x.test/p/1","texto":"Hola","whatsapp":null})"_s << false;
        // Valid JSON of the wrong shape: an array must be rejected as a format error too, not just
        // an object with missing or null fields.
        QTest::newRow("no objeto") << uR"(["https://x.test/p/1"])"_s << false;
    }
    void enlace()
    {
        QFETCH(QString, respuesta);
        QFETCH(bool, valido);
        Fixture f;
        f.server.on("POST", u"/presupuestos/p1/enlace"_s, FakeAnswer::json(Json::parse(respuesta.toStdString())));
        if (!valido) {
            QVERIFY_THROWS_EXCEPTION(FormatoError, await(f.repo.enlace(u"p1"_s)));
            return;
        }
        const EnlacePresupuesto e = await(f.repo.enlace(u"p1"_s));
        QCOMPARE(e.enlace, u"https://x.test/p/1"_s);
        QCOMPARE(e.whatsapp, u"https://wa.test/?t=1"_s);
        // Repeats the same call so the count reaches 2; a cached link would leave it at 1.
        await(f.repo.enlace(u"p1"_s));
        QCOMPARE(f.server.count("POST", u"/presupuestos/p1/enlace"_s), 2);
    }

    void errorDelServidorLlegaTalCual()
    {
        Fixture f;
        f.server.on("GET", u"/presupuestos/p1"_s, FakeAnswer::json(404, Json{{"message", "No encontrado."}}));
        try {
            await(f.repo.ver(u"p1"_s));
            // Reached only if ver() returns normally. An exception of another type skips the catch
            // below and fails the test as well, so the 404 has to surface as a RequestError that
            // carries the response.
            QFAIL("debía fallar");
        } catch (const RequestError& e) {
            QVERIFY(e.hasResponse());
        }
    }
};

QTEST_MAIN(TstPresupuestosRepository)
#include "tst_presupuestos_repository.moc"
