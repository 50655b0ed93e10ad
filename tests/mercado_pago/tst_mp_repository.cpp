// The Mercado Pago repository over the fake API: every request it sends, the strict reading of
// the answers, and the state of a payment intent by exact words only.
#include "support/await.h"
#include "support/fake_api_server.h"
#include "support/recording_url_opener.h"

#include "services/mercado_pago_repository.h"

#include <QTest>

// Puts the enum in Qt's meta-type system, so estadoDelCobro_data can hold it in a column and
// QFETCH can take it back out. The macro has to stand at global scope, outside the anonymous
// namespace below.
Q_DECLARE_METATYPE(PointPaymentEstado)

using namespace Qt::StringLiterals;

namespace {

// One answer that every reader of the repository accepts.
const Json kTodoLeible{{"connected", true},
                       {"authorization_url", "https://auth.example.com/x"},
                       {"devices", Json::array()},
                       {"payment_intent_id", "pi-1"},
                       {"status", "OPEN"},
                       {"data", Json::array()},
                       {"current_page", 1},
                       {"last_page", 1},
                       {"total", 0}};

// Member order matters. The initializers run from top to bottom: the client takes its settings
// from a server that already exists, and the repository takes the finished client. Destruction
// runs the other way, so the server outlives what talks to it. Each test run builds its own Mp,
// which keeps recorded requests and answers from leaking between rows.
struct Mp {
    FakeApiServer server;
    std::shared_ptr<ApiClient> client = std::make_shared<ApiClient>(server.clientSettings(1000, 1000));
    MercadoPagoRepository repo{std::make_shared<MercadoPagoApiService>(client)};
};

// Runs one operation of the repository by name; its failure is kept.
Settled<void> correr(MercadoPagoRepository& repo, const QString& op)
{
    // Turns a task of any result type into a Task<void>, so that one return type serves all
    // operations. The value is dropped, but an exception passes through co_await and reaches
    // settle. The task is taken by value and so lives in the coroutine frame while it is
    // suspended.
    auto ignorar = [](auto task) -> QCoro::Task<void> { co_await std::move(task); };
    if (op == u"estaConectado")
        return settle(ignorar(repo.estaConectado()));
    if (op == u"obtenerUrlDeConexion")
        return settle(ignorar(repo.obtenerUrlDeConexion()));
    if (op == u"desconectar")
        return settle(repo.desconectar());
    if (op == u"listarDispositivos")
        return settle(ignorar(repo.listarDispositivos()));
    if (op == u"listarDispositivosNoIntegrados")
        return settle(ignorar(repo.listarDispositivosNoIntegrados()));
    // The id holds a space and a slash on purpose. Sent raw, the slash would split the id into two
    // path segments, so pedidos expects this one as PAX%20A910%2F1.
    if (op == u"activarModoIntegrado")
        return settle(repo.activarModoIntegrado(u"PAX A910/1"_s));
    if (op == u"crearCobro")
        return settle(ignorar(repo.crearCobro(u"T 1"_s, 123456)));
    if (op == u"consultarEstado")
        return settle(ignorar(repo.consultarEstado(u"pi-1"_s)));
    // Cancelling takes two ids that travel separately: pi-1 ends up in the path and "T 1" in the
    // body. Unlike the path, the JSON body keeps the space as it is.
    if (op == u"cancelarCobro")
        return settle(repo.cancelarCobro(u"T 1"_s, u"pi-1"_s));
    // The third argument is left to its default here. pedidos expects the query to be just page=1,
    // so neither a missing state nor the default flag may add a key.
    if (op == u"listarCobros")
        return settle(ignorar(repo.listarCobros(std::nullopt, 1)));
    if (op == u"listarCobrosFiltrados")
        return settle(ignorar(repo.listarCobros(u"aprobado"_s, 2, true)));
    if (op == u"listarCobrosSinVenta")
        return settle(ignorar(repo.listarCobros(std::nullopt, 3, true)));
    // A misspelled name in a data table aborts the whole test program instead of passing as a row
    // that did nothing. qFatal does not return, which is why no value follows it.
    qFatal("operación desconocida");
}

// Reads the message only when there is an error. The fixed text covers rows that had to fail but
// succeeded, so the log shows that instead of a blank reason.
QString textoDeFalla(const Settled<void>& s)
{
    return s.error ? s.message() : u"sin falla"_s;
}

// Starts from a charge the reader accepts and lays the given keys over it. The merge is shallow: a
// key in extra replaces the whole top-level value, and null is stored as null rather than removing
// the key. So {"terminal_id": null} gives a charge whose terminal is present but null, with the
// other fields intact.
Json cobro(const char* extra = "{}")
{
    Json j = Json::parse(R"({"id": "c1", "monto": 150000, "estado": "aprobado", "terminal_id": "T1", "created_at": "2026-03-05T14:30:00Z"})");
    j.update(Json::parse(extra));
    return j;
}

// The page numbers are fixed and do not follow the items. They differ from one another (2, 5, 90),
// so a reader that mixed up the current and last page would be caught in cobros.
Json pagina(Json items)
{
    return Json{{"data", std::move(items)}, {"current_page", 2}, {"last_page", 5}, {"total", 90}};
}

} // namespace

// Qt Test runs each slot ending in _data first, then runs the slot of the same name once per row.
// QFETCH finds a column by its name and type, so a change to addColumn must be repeated in the
// matching slot.
class TstMpRepository : public QObject {
    Q_OBJECT

private slots:
    void pedidos_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("metodo");
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("cuerpo"); // exactly as sent; empty: no body
        QTest::newRow("estado de la cuenta") << u"estaConectado"_s << "GET"_ba << u"/tenant/mercadopago/status"_s << QString() << QByteArray();
        QTest::newRow("conectar") << u"obtenerUrlDeConexion"_s << "POST"_ba << u"/tenant/mercadopago/connect"_s << QString() << QByteArray();
        QTest::newRow("desconectar") << u"desconectar"_s << "POST"_ba << u"/tenant/mercadopago/disconnect"_s << QString() << QByteArray();
        QTest::newRow("terminales") << u"listarDispositivos"_s << "GET"_ba << u"/tenant/mercadopago/devices"_s << QString() << QByteArray();
        // Both terminal lists come from the same request. The two operations differ only in which
        // array of the answer they read, devices or otros_dispositivos.
        QTest::newRow("terminales no integradas") << u"listarDispositivosNoIntegrados"_s << "GET"_ba
                                                  << u"/tenant/mercadopago/devices"_s << QString() << QByteArray();
        QTest::newRow("modo integrado: el id va codificado")
            << u"activarModoIntegrado"_s << "POST"_ba << u"/tenant/mercadopago/devices/PAX%20A910%2F1/modo-integrado"_s
            << QString() << QByteArray();
        // The amount goes out as the integer it was given, 123456, with no scaling and no
        // decimals. The body is compared byte by byte, so key order and spacing count too.
        QTest::newRow("crear el cobro") << u"crearCobro"_s << "POST"_ba << u"/tenant/mercadopago/payment-intent"_s << QString()
                                        << R"({"device_id":"T 1","monto":123456})"_ba;
        QTest::newRow("estado del cobro") << u"consultarEstado"_s << "GET"_ba << u"/tenant/mercadopago/payment-intent/pi-1"_s
                                          << QString() << QByteArray();
        QTest::newRow("cancelar el cobro") << u"cancelarCobro"_s << "DELETE"_ba << u"/tenant/mercadopago/payment-intent/pi-1"_s
                                           << QString() << R"({"device_id":"T 1"})"_ba;
        QTest::newRow("cobros: solo la página") << u"listarCobros"_s << "GET"_ba << u"/tenant/mercadopago/cobros"_s << u"page=1"_s
                                                << QByteArray();
        // The query is compared as one string, so page, estado and sin_venta must keep this order.
        // The next row drops the state and expects its key to vanish entirely, not to be sent
        // empty.
        QTest::newRow("cobros: estado y sin venta, en ese orden")
            << u"listarCobrosFiltrados"_s << "GET"_ba << u"/tenant/mercadopago/cobros"_s << u"page=2&estado=aprobado&sin_venta=1"_s
            << QByteArray();
        QTest::newRow("cobros: sin venta sin estado") << u"listarCobrosSinVenta"_s << "GET"_ba << u"/tenant/mercadopago/cobros"_s
                                                      << u"page=3&sin_venta=1"_s << QByteArray();
    }
    void pedidos()
    {
        QFETCH(QString, op);
        QFETCH(QByteArray, metodo);
        QFETCH(QString, ruta);
        QFETCH(QString, query);
        QFETCH(QByteArray, cuerpo);
        Mp mp;
        // The fallback answers whatever method or path arrives. A wrong route therefore still gets
        // a readable answer and shows up in the comparisons below, with the expected and actual
        // values in the log.
        mp.server.setFallback([](const RecordedRequest&) { return FakeAnswer::json(kTodoLeible); });
        const auto s = correr(mp.repo, op);
        QVERIFY2(!s.error, qPrintable(textoDeFalla(s)));
        // Exactly one request, so neither a retry nor an extra call goes unnoticed. The check also
        // has to come before first(), which must not be called on an empty list.
        QCOMPARE(mp.server.requests.size(), 1);
        const RecordedRequest& r = mp.server.requests.first();
        QCOMPARE(r.method, metodo);
        QCOMPARE(r.path, ruta);
        QCOMPARE(r.query.toString(QUrl::FullyEncoded), query);
        QCOMPARE(r.body, cuerpo);
    }

    // Answers of the wrong shape fail with FormatoError; failures of the request reach the
    // caller unchanged.
    void lecturaEstricta_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("falla"); // "", "formato" or "pedido"
        // Parses the text while the table is being built, so a malformed literal breaks here and
        // is not mistaken for an answer the repository rejected.
        const auto j = [](const char* texto) { return FakeAnswer::json(Json::parse(texto)); };
        QTest::newRow("connected como texto") << u"estaConectado"_s << j(R"({"connected": "true"})") << u"formato"_s;
        QTest::newRow("sin connected") << u"estaConectado"_s << j("{}") << u"formato"_s;
        QTest::newRow("sin authorization_url") << u"obtenerUrlDeConexion"_s << j("{}") << u"formato"_s;
        // The answer is HTML with status 200, and the operation still succeeds: for this one the
        // status alone decides.
        QTest::newRow("desconectar no lee el cuerpo") << u"desconectar"_s << FakeAnswer::raw(200, "<html>", "text/html") << QString();
        QTest::newRow("devices vacío") << u"listarDispositivos"_s << j(R"({"devices": []})") << QString();
        // devices is required, and neither a missing key nor null counts as an empty list.
        // otros_dispositivos is optional: further down, missing or null is accepted, and only a
        // value of another type fails.
        QTest::newRow("sin devices") << u"listarDispositivos"_s << j(R"({"otros_dispositivos": []})") << u"formato"_s;
        QTest::newRow("devices null") << u"listarDispositivos"_s << j(R"({"devices": null})") << u"formato"_s;
        QTest::newRow("terminal sin id") << u"listarDispositivos"_s << j(R"({"devices": [{"operating_mode": "PDV"}]})") << u"formato"_s;
        QTest::newRow("id de terminal numérico") << u"listarDispositivos"_s << j(R"({"devices": [{"id": 5}]})") << u"formato"_s;
        QTest::newRow("modo que no es texto") << u"listarDispositivos"_s << j(R"({"devices": [{"id": "T", "operating_mode": 1}]})")
                                              << u"formato"_s;
        QTest::newRow("sin otros_dispositivos") << u"listarDispositivosNoIntegrados"_s << j(R"({"devices": []})") << QString();
        QTest::newRow("otros_dispositivos null") << u"listarDispositivosNoIntegrados"_s << j(R"({"otros_dispositivos": null})")
                                                 << QString();
        QTest::newRow("otros_dispositivos no es lista") << u"listarDispositivosNoIntegrados"_s
                                                        << j(R"({"otros_dispositivos": {}})") << u"formato"_s;
        QTest::newRow("sin payment_intent_id") << u"crearCobro"_s << j(R"({"id": "pi-1"})") << u"formato"_s;
        QTest::newRow("payment_intent_id numérico") << u"crearCobro"_s << j(R"({"payment_intent_id": 7})") << u"formato"_s;
        QTest::newRow("status numérico") << u"consultarEstado"_s << j(R"({"status": 3})") << u"formato"_s;
        // The first charge is good and the second has no terminal. One bad entry fails the whole
        // page, so the caller never gets a shortened list that looks complete.
        QTest::newRow("cobro sin terminal") << u"listarCobros"_s
                                            << FakeAnswer::json(pagina(Json::array({cobro(), cobro(R"({"terminal_id": null})")})))
                                            << u"formato"_s;
        // Amounts must be whole numbers. 1500.5 is rejected, not rounded or cut to 1500.
        QTest::newRow("monto con decimales") << u"listarCobros"_s << FakeAnswer::json(pagina(Json::array({cobro(R"({"monto": 1500.5})")})))
                                             << u"formato"_s;
        QTest::newRow("página sin total") << u"listarCobros"_s << j(R"({"data": [], "current_page": 1, "last_page": 1})")
                                          << u"formato"_s;
        // A 422 answer and a dropped connection both surface as RequestError, distinct from
        // FormatoError, which is kept for answers that arrived but could not be read.
        QTest::newRow("error del servidor") << u"crearCobro"_s << FakeAnswer::json(422, Json{{"message", "Terminal ocupada"}})
                                            << u"pedido"_s;
        QTest::newRow("sin respuesta") << u"cancelarCobro"_s << FakeAnswer::closeConnection() << u"pedido"_s;
    }
    void lecturaEstricta()
    {
        QFETCH(QString, op);
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, falla);
        Mp mp;
        mp.server.setFallback([respuesta](const RecordedRequest&) { return respuesta; });
        const auto s = correr(mp.repo, op);
        // An empty falla asks for success, "formato" for a FormatoError, and any other text for a
        // RequestError. The type of the failure is checked, not just that something failed.
        if (falla.isEmpty())
            QVERIFY2(!s.error, qPrintable(textoDeFalla(s)));
        else if (falla == u"formato")
            QVERIFY2(s.failure<FormatoError>(), qPrintable(textoDeFalla(s)));
        else
            QVERIFY(s.failure<RequestError>());
    }

    // The server lists B before A, and the result must keep that order, so sorting the terminals
    // would break this test. A mode that is missing (A) and one that is null (C) both read as no
    // value.
    void terminalesEnOrden()
    {
        Mp mp;
        mp.server.on("GET", u"/tenant/mercadopago/devices"_s,
                     FakeAnswer::json(Json::parse(R"({"devices": [{"id": "B", "operating_mode": "PDV"}, {"id": "A"}], "otros_dispositivos": [{"id": "C", "operating_mode": null}]})")));
        QCOMPARE(await(mp.repo.listarDispositivos()),
                 (QList<PointDeviceModel>{{u"B"_s, u"PDV"_s}, {u"A"_s, std::nullopt}}));
        QCOMPARE(await(mp.repo.listarDispositivosNoIntegrados()), (QList<PointDeviceModel>{{u"C"_s, std::nullopt}}));
        // Two calls, two requests: the second list is not served from the answer to the first.
        QCOMPARE(mp.server.count("GET", u"/tenant/mercadopago/devices"_s), 2);
    }

    // Only the exact words count, in any letter case; what merely contains one is still waiting.
    void estadoDelCobro_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<PointPaymentEstado>("estado");
        // Wraps a word as {"status": word}. The column holds raw bytes so that the first two rows
        // can also send bodies with no status or with null, which count as waiting. A numeric
        // status is another matter: lecturaEstricta expects it to fail.
        const auto con = [](const char* s) { return QByteArray(json::dump(Json{{"status", s}})); };
        QTest::newRow("sin status") << "{}"_ba << PointPaymentEstado::esperando;
        QTest::newRow("status null") << R"({"status": null})"_ba << PointPaymentEstado::esperando;
        QTest::newRow("vacío") << con("") << PointPaymentEstado::esperando;
        QTest::newRow("abierto") << con("OPEN") << PointPaymentEstado::esperando;
        QTest::newRow("procesando") << con("PROCESSING") << PointPaymentEstado::esperando;
        QTest::newRow("FINISHED") << con("FINISHED") << PointPaymentEstado::aprobado;
        QTest::newRow("finished") << con("finished") << PointPaymentEstado::aprobado;
        QTest::newRow("Approved") << con("Approved") << PointPaymentEstado::aprobado;
        QTest::newRow("APPROVED") << con("APPROVED") << PointPaymentEstado::aprobado;
        QTest::newRow("CANCELED") << con("CANCELED") << PointPaymentEstado::fallido;
        QTest::newRow("cancelled") << con("cancelled") << PointPaymentEstado::fallido;
        QTest::newRow("Rejected") << con("Rejected") << PointPaymentEstado::fallido;
        QTest::newRow("error") << con("error") << PointPaymentEstado::fallido;
        // A search for "approved" inside the text would take this as paid. The same trap is set by
        // UNFINISHED, by the leading space, which is not trimmed, and by APPROVED_REJECTED, which
        // holds a word from each side.
        QTest::newRow("not_approved no es aprobación") << con("not_approved") << PointPaymentEstado::esperando;
        QTest::newRow("UNFINISHED no es aprobación") << con("UNFINISHED") << PointPaymentEstado::esperando;
        QTest::newRow("palabra con espacio") << con(" APPROVED") << PointPaymentEstado::esperando;
        // A requested cancellation is not a finished one, so the state stays waiting until a final
        // word arrives.
        QTest::newRow("cancelación pedida") << con("CANCEL_REQUESTED") << PointPaymentEstado::esperando;
        QTest::newRow("aprobado y rechazado a la vez") << con("APPROVED_REJECTED") << PointPaymentEstado::esperando;
    }
    void estadoDelCobro()
    {
        QFETCH(QByteArray, cuerpo);
        QFETCH(PointPaymentEstado, estado);
        Mp mp;
        mp.server.on("GET", u"/tenant/mercadopago/payment-intent/pi-1"_s, FakeAnswer::raw(200, cuerpo, "application/json"));
        QCOMPARE(textoDe(await(mp.repo.consultarEstado(u"pi-1"_s))), textoDe(estado));
    }

    void cobros()
    {
        Mp mp;
        // Four charges cover the ways a sale can appear: complete and cancelled, key missing,
        // null, and present without a number. Each overlay goes onto the approved charge from
        // cobro(), so only c3 is not approved.
        mp.server.on("GET", u"/tenant/mercadopago/cobros"_s,
                     FakeAnswer::json(pagina(Json::array(
                         {cobro(R"({"venta": {"id": "v9", "numero": 41, "estado": "anulada"}, "usuario": {"name": "Ana"}, "mp_order_id": "pi-1", "mp_payment_id": "987"})"),
                          cobro(R"({"id": "c2", "created_at": null, "mp_order_id": null})"),
                          cobro(R"({"id": "c3", "estado": "rechazado", "venta": null})"),
                          cobro(R"({"id": "c4", "venta": {"id": "v10", "estado": "completada"}})")}))));
        const auto p = await(mp.repo.listarCobros(std::nullopt, 2));
        QCOMPARE(p.currentPage, 2);
        QCOMPARE(p.lastPage, 5);
        QCOMPARE(p.data.size(), 4);
        const PointCobroModel& a = p.data[0];
        QCOMPARE(a.monto, 150000);
        QCOMPARE(a.terminalId, u"T1"_s);
        QCOMPARE(a.createdAt, QDateTime(QDate(2026, 3, 5), QTime(14, 30), Qt::UTC).toLocalTime());
        // QDateTime equality compares instants, so 14:30 UTC would equal its local form even if
        // the conversion had been skipped. The time spec is therefore checked on its own.
        QCOMPARE(a.createdAt->timeSpec(), Qt::LocalTime);
        QCOMPARE(a.ventaId, u"v9"_s);
        QCOMPARE(a.ventaNumero, 41);
        QVERIFY(a.ventaAnulada);
        QCOMPARE(a.usuarioNombre, u"Ana"_s);
        QCOMPARE(a.mpOrderId, u"pi-1"_s);
        QCOMPARE(a.mpPaymentId, u"987"_s);
        // Approved, but it has a sale. A cancelled sale still counts as one here, so the charge is
        // not reported as being without a sale.
        QVERIFY(!a.cobradoSinVenta());
        // Without a sale: no id, no number, not cancelled; approved means charged without a sale.
        const PointCobroModel& b = p.data[1];
        QVERIFY(!b.createdAt && !b.ventaId && !b.ventaNumero && !b.ventaAnulada && !b.usuarioNombre && !b.mpOrderId);
        QVERIFY(b.cobradoSinVenta());
        QVERIFY(!p.data[2].cobradoSinVenta()); // rejected: nothing charged
        // A sale in state "completada" is not cancelled, and its missing number stays empty
        // instead of failing the page.
        QVERIFY(!p.data[3].ventaAnulada && !p.data[3].ventaNumero);
    }

    // The link page is opened only over https; any other address opens nothing and says why.
    void abrirConexion_data()
    {
        QTest::addColumn<QString>("direccion");
        QTest::addColumn<bool>("abierta");
        QTest::newRow("https") << u"https://auth.example.com/authorization?client_id=1&state=x"_s << true;
        // URL schemes ignore letter case, so HTTPS must be accepted just like https.
        QTest::newRow("HTTPS en mayúsculas") << u"HTTPS://auth.example.com/a"_s << true;
        QTest::newRow("http") << u"http://auth.example.com/a"_s << false;
        QTest::newRow("archivo") << u"file:///etc/passwd"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        // Without a scheme the text is only a relative reference. It is refused, not completed
        // with https.
        QTest::newRow("sin esquema") << u"auth.example.com/a"_s << false;
        QTest::newRow("vacía") << QString() << false;
    }
    void abrirConexion()
    {
        QFETCH(QString, direccion);
        QFETCH(bool, abierta);
        Mp mp;
        mp.server.on("POST", u"/tenant/mercadopago/connect"_s, FakeAnswer::json(Json{{"authorization_url", direccion.toStdString()}}));
        // The test keeps its own shared pointer to the opener, so it can look at what was opened
        // after the operation has ended.
        auto navegador = std::make_shared<RecordingUrlOpener>();
        const auto s = settle(mp.repo.abrirConexion(navegador));
        // Checked in both cases before anything else: a refused address must leave the list empty,
        // and an accepted one must be opened once, which also makes first() valid below.
        QCOMPARE(navegador->opened.size(), abierta ? 1 : 0);
        if (abierta) {
            QVERIFY(!s.error);
            QCOMPARE(navegador->opened.first(), QUrl(direccion));
        } else {
            QCOMPARE(s.message(), u"El servidor mandó una dirección de conexión que no es segura."_s);
        }
    }
};

// Creates the application object before running the tests. The requests to the fake server and the
// awaited tasks need its event loop.
QTEST_MAIN(TstMpRepository)
#include "tst_mp_repository.moc"
