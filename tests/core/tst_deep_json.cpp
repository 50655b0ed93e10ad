// JSON nested far deeper than any answer, given to every reader of server JSON: the parse refuses
// it before anything walks it recursively (copies, dumps, the readers of errors and models).

#include "sync/sync_fixture.h"

#include "support/dev_api_proceso.h"

#include "core/network/validation_errors.h"
#include "core/offline/operaciones_pendientes.h"
#include "services/articulos_repository.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

namespace {

// Roughly 390 times the 256 levels that the parse still accepts.
constexpr int kHostil = 100000;
const QString kNoEsJson = QStringLiteral("Respuesta inválida del servidor: no es JSON.");

// `depth` arrays ("[[[]]]") or objects ({"a":{"a":1}}) inside each other.
QByteArray nested(int depth, char open = '[')
{
    // nested(3) gives "[[[]]]", so the innermost array is empty and the depth equals the number of
    // opening brackets.
    if (open == '[')
        return QByteArray(depth, '[') + QByteArray(depth, ']');
    // nested(2, '{') gives {"a":{"a":1}}. The 1 is needed because a key must have a value, and it
    // adds no level. At kHostil the text is 5 * 100,000 + 1 + 100,000 = 600,001 bytes.
    return QByteArray("{\"a\":").repeated(depth) + '1' + QByteArray(depth, '}');
}

const QDateTime kAhora = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

} // namespace

class TestDeepJson : public QObject {
    Q_OBJECT
private slots:
    // The rows fix the limit from both sides and then check what counts as depth: only brackets
    // that are open at the same time and outside a string.
    void parseRefusesDeepNesting_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("arrays 100,000 deep") << nested(kHostil) << false;
        QTest::newRow("objects 100,000 deep") << nested(kHostil, '{') << false;
        // This text is also malformed, yet it must end in the same FormatoError and not in a crash
        // on the way down.
        QTest::newRow("100,000 open arrays, cut short") << QByteArray(kHostil, '[') << false;
        QTest::newRow("arrays 256 deep") << nested(256) << true;
        QTest::newRow("objects 256 deep") << nested(256, '{') << true;
        // One level past the accepted 256. Moving the limit means changing this row together with
        // the two before it.
        QTest::newRow("arrays 257 deep") << nested(257) << false;
        // The 200,000 brackets are characters of a string, so the real depth is 1.
        QTest::newRow("brackets inside a text")
            << QByteArray("{\"a\":\"" + QByteArray(kHostil, '[') + QByteArray(kHostil, '{') + "\"}") << true;
        // The text begins ["\" and the escaped quote does not close the string. A scan that took
        // it for the end would count the brackets that follow as levels.
        QTest::newRow("escaped quote keeps the text open")
            << QByteArray("[\"\\\"" + QByteArray(kHostil, '[') + "\"]") << true;
        // Here the string holds one escaped backslash and ends at the next quote, so the arrays
        // after it are real: 1 + 300 = 301 levels, over the limit.
        QTest::newRow("escaped backslash ends the text")
            << QByteArray("[\"\\\\\"," + nested(300) + "]") << false;
        // About 100,000 arrays are opened in total but at most 1 + 200 = 201 at once, so the depth
        // has to go down again at each closing bracket. The final 1 follows the last comma, which
        // would otherwise be a syntax error.
        QTest::newRow("deep siblings, each shallow")
            << QByteArray("[" + (nested(200) + ",").repeated(500) + "1]") << true;
    }
    void parseRefusesDeepNesting()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        if (accepted) {
            const Json j = json::parse(text);
            QVERIFY(j.is_array() || j.is_object());
        } else {
            // Only FormatoError is caught; another exception type would leave the function and
            // fail the test.
            try {
                json::parse(text);
                QFAIL("a value nested this deep must be refused");
            } catch (const FormatoError& e) {
                QCOMPARE(QString::fromUtf8(e.what()), kNoEsJson);
            }
        }
    }

    // A success that deep is a format error; an error answer keeps its text, which the readers
    // of errors (the copy, its message, ValidationErrors) take like any page that is not JSON.
    void apiClientAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<char>("open");
        QTest::newRow("200 arrays") << 200 << '[';
        QTest::newRow("200 objects") << 200 << '{';
        QTest::newRow("422 arrays") << 422 << '[';
        QTest::newRow("422 objects") << 422 << '{';
        QTest::newRow("500 arrays") << 500 << '[';
    }
    void apiClientAnswers()
    {
        QFETCH(int, status);
        QFETCH(char, open);
        FakeApiServer server;
        const QByteArray body = nested(kHostil, open);
        // The body is sent as given and labelled as JSON, so the client cannot set it aside
        // because of its content type.
        server.on("POST", "/clientes", FakeAnswer::raw(status, body, "application/json"));
        ApiClient client(server.clientSettings());
        const auto outcome = settle(client.post("/clientes", Json{{"nombre", "Ana"}}));
        // A 200 carries no RequestError, so the checks below apply to the 422 and 500 rows only.
        if (status == 200) {
            QVERIFY(outcome.failure<FormatoError>().has_value());
            QCOMPARE(outcome.message(), kNoEsJson);
            return;
        }
        const std::optional<RequestError> error = outcome.failure<RequestError>();
        QVERIFY(error.has_value());
        // Copying the error copies its body too. With the body held as one flat string, the copy
        // does not recurse 100,000 levels.
        const RequestError copy = *error;
        QCOMPARE(*copy.statusCode(), status);
        QVERIFY(copy.body().is_string());
        // The text is kept byte for byte, neither shortened nor re-encoded.
        QCOMPARE(QByteArray::fromStdString(copy.body().get<std::string>()), body);
        QCOMPARE(QString::fromUtf8(copy.what()), QStringLiteral("El servidor respondió %1").arg(status));
        const auto v = ValidationErrors::fromRequestError(copy);
        // With no JSON object to read, 422 and 500 get the same general message and no field
        // errors.
        QCOMPARE(v.message, QStringLiteral("Ocurrió un error. Intentá de nuevo."));
        QVERIFY(v.errors.isEmpty());
    }

    // The model readers (here an article with its VAT rate) never see such a value.
    void modelReaders()
    {
        SyncFixture f;
        ArticulosRepository articulos{std::make_shared<ArticulosApiService>(f.client), f.db};
        // The other fields are ordinary values, which leaves the depth of alicuota_iva as the
        // reason for the refusal.
        const QByteArray articulo = "{\"id\":\"a1\",\"descripcion\":\"Yerba\",\"precio_costo\":100,\"precio_venta\":1500,"
                                    "\"alicuota_iva\":" + nested(kHostil) + "}";
        f.server.on("GET", "/articulos/a1", FakeAnswer::raw(200, articulo, "application/json"));
        const auto outcome = settle(articulos.ver(QStringLiteral("a1")));
        QVERIFY(outcome.failure<FormatoError>().has_value());
        QCOMPARE(outcome.message(), kNoEsJson);
    }

    void syncPull()
    {
        SyncFixture f;
        // The deep object sits where an article would be in the list of changes, inside an
        // otherwise normal pull answer.
        const QByteArray respuesta = "{\"server_time\":\"t1\",\"changes\":{\"articulos\":[" + nested(kHostil, '{') + "]}}";
        f.server.on("GET", "/sync/pull", FakeAnswer::raw(200, respuesta, "application/json"));
        QCOMPARE(f.correr(), kNoEsJson);
        // The answer is refused as a whole: its server_time "t1" is not recorded, and no article
        // is stored.
        QVERIFY(f.consulta("SELECT valor FROM sync_meta").empty());
        QVERIFY(f.consulta("SELECT id FROM local_articulos").empty());
    }

    // The replay reads the error answer of a queued operation for its error text.
    void replayErrorText_data()
    {
        // The status alone decides the outcome: 422 marks the operation as failed, while 500
        // leaves it pending. The unreadable body must not change that.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("estado");
        QTest::newRow("refused") << 422 << "fallida";
        QTest::newRow("server fault") << 500 << "pendiente";
    }
    void replayErrorText()
    {
        QFETCH(int, status);
        QFETCH(QString, estado);
        SyncFixture f;
        // The operation has to be in the queue before correr() runs, or there would be nothing to
        // replay.
        await(encolarOperacion(*f.db, TipoOperacion::crearCliente, "c1", kAhora, Json{{"id", "c1"}, {"nombre", "Ana"}}));
        f.server.on("POST", "/clientes", FakeAnswer::raw(status, nested(kHostil, '{'), "application/json"));
        // The pull gets a valid answer, so the deep body of the POST is the only abnormal one in
        // the run.
        f.server.on("GET", "/sync/pull", FakeAnswer::json(Json{{"server_time", "t1"}}));
        f.correr();
        // One run sends the operation once, even in the 500 row where it stays pending.
        QCOMPARE(f.server.count("POST", "/clientes"), 1);
        QCOMPARE(f.valor("SELECT estado FROM operaciones_pendientes").toString(), estado);
    }

    // The stand-in API reads the client's bodies: a deep one is not a JSON object to it.
    void devApiBodies()
    {
        DevApiProceso api;
        // An empty text means the process started; otherwise it holds the reason, and the test is
        // skipped, not failed.
        const QString fallo = api.iniciar();
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto cliente = api.cliente();
        ApiClient& client = *cliente;
        DevApiProceso::ingresar(client);

        // Sent as bytes: the client itself could not even build such a value.
        QNetworkAccessManager nam;
        QNetworkRequest pedido(QUrl(api.base.toString() + QStringLiteral("/articulos")));
        // Copied after ingresar(), so the handmade request carries the same default headers as the
        // client's own.
        for (const auto& [name, value] : client.defaultHeaders())
            pedido.setRawHeader(name, value);
        pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        for (char open : {'[', '{'}) {
            const QByteArray cuerpo = "{\"descripcion\":\"Cuerpo hondo\",\"precio_venta\":1500,\"marca\":" + nested(kHostil, open) + "}";
            QNetworkReply* reply = nam.post(pedido, cuerpo);
            // qWaitFor runs the event loop, which the reply needs in order to progress, and gives
            // up after 10 seconds.
            QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000));
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
            reply->deleteLater();
        }
        // Still there, and nothing was added.
        const ApiResponse lista = await(client.get(QStringLiteral("/articulos"), {{"search", "Cuerpo hondo"}}));
        // Both bodies used this descripcion, so an empty list shows that neither was stored.
        QVERIFY(lista.data.at("data").empty());
    }
};

QTEST_MAIN(TestDeepJson)
#include "tst_deep_json.moc"
