/*
 * Drives ApiClient over real requests against a scripted FakeApiServer and checks both what the
 * caller gets back and what went over the wire. A test typically registers answers with server.on,
 * builds the client from server.clientSettings, runs a request to its end, then reads
 * server.requests for what arrived. await rethrows a failed request, failureOf turns a
 * RequestError into a value, and settle keeps either outcome for inspection. Two kinds of failure
 * are told apart throughout: RequestError, with or without a server response, and FormatoError for
 * a success whose JSON cannot be read. The last tests check the path builders that put
 * user-supplied identifiers into URLs.
 */
#include "core/network/api_client.h"
#include "core/network/api_endpoints.h"
#include "support/fake_api_server.h"

#include "support/await.h"
#include "support/sin_servidor.h"

#include <QCoroTask>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Runs a request to completion and hands back its failure, if any.
std::optional<RequestError> failureOf(QCoro::Task<ApiResponse> task)
{
    // Only RequestError is caught. Anything else, such as a FormatoError, passes through and fails
    // the calling test instead of being mistaken for a success.
    try {
        await(std::move(task));
    } catch (const RequestError& e) {
        return e;
    }
    // Reached only when the task ended without throwing, so an empty result means the request
    // succeeded; the response itself is dropped.
    return std::nullopt;
}

// Uploads `bulk` to the import path, as a JSON body or as a multipart file, and waits for the end.
Settled<ApiResponse> upload(ApiClient& client, bool multipart, const QByteArray& bulk)
{
    // Both bodies are built on every call and the flag only picks the post overload. They are
    // locals, but settle finishes the request before they go out of scope.
    MultipartForm form;
    form.files.append(MultipartForm::File{"archivo", "articulos.csv", "text/csv", bulk});
    const Json body{{"csv", bulk.toStdString()}};
    return settle(multipart ? client.post("/articulos/importar", form) : client.post("/articulos/importar", body));
}
} // namespace

// Qt Test runs the private slots one by one. A slot ending in _data fills a table for the slot of
// the same name, which then runs once per row with its own server and client. The name and type in
// each QFETCH must match the addColumn in the _data slot.
class TestApiClient : public QObject {
    Q_OBJECT
private slots:
    void bearerHeaderFollowsSetToken()
    {
        FakeApiServer server;
        server.on("GET", "/me", FakeAnswer::json(Json{{"ok", true}}));
        ApiClient client(server.clientSettings());
        // Snapshot of the headers before any token is set. Clearing the token has to bring back
        // exactly this set, both when there was none and after one was used.
        const auto initial = client.defaultHeaders();

        client.setToken(std::nullopt);
        QCOMPARE(client.defaultHeaders(), initial);

        client.setToken(QStringLiteral("abc123"));
        auto r = await(client.get("/me"));
        QCOMPARE(r.statusCode, 200);
        QCOMPARE(r.data["ok"].get<bool>(), true);
        QCOMPARE(server.requests.last().header("Authorization"), QByteArray("Bearer abc123"));
        QCOMPARE(server.requests.last().header("Accept"), QByteArray("application/json"));

        client.setToken(std::nullopt);
        QCOMPARE(client.defaultHeaders(), initial);
        // A second request shows that the cleared token is also gone from the wire, not just from
        // defaultHeaders.
        await(client.get("/me"));
        QVERIFY(!server.requests.last().headers.contains("authorization"));
    }

    void noAnswerArrivesAsNoResponse_data()
    {
        // The number selects the failure: 0 points the client at an address without a server, 1
        // closes the connection, 2 accepts the request and stays silent.
        QTest::addColumn<int>("kind");
        QTest::newRow("refused") << 0;
        QTest::newRow("connection closed") << 1;
        QTest::newRow("stalled past the time-out") << 2;
    }
    void noAnswerArrivesAsNoResponse()
    {
        QFETCH(int, kind);
        FakeApiServer server;
        // The arguments are the connect and the receive time-out in milliseconds. The receive one
        // is short so that the stalled row ends quickly.
        ApiClientSettings settings = server.clientSettings(2000, 300);
        if (kind == 0)
            settings.baseUrl = urlSinServidor();
        // The refused row registers a stall as well, but its client has another base URL and does
        // not ask this server.
        server.on("GET", "/articulos", kind == 1 ? FakeAnswer::closeConnection() : FakeAnswer::stall());
        ApiClient client(settings);
        QElapsedTimer clock;
        clock.start();
        auto error = failureOf(client.get("/articulos"));
        QVERIFY(error.has_value());
        // Without a response there must be no status and a null body, so callers can tell a
        // network failure from a refusal by the server.
        QVERIFY(!error->hasResponse());
        QVERIFY(!error->statusCode().has_value());
        QVERIFY(error->body().is_null());
        QVERIFY2(clock.elapsed() < 5000, "the receive time-out must end the wait");
    }

    void errorStatusCarriesStatusAndBody_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        // An error body that is not valid JSON is handed over as a JSON string, so its expected
        // dump carries an extra pair of quotes: {nope becomes "{nope".
        QTest::addColumn<QString>("expected"); // decoded body as compact JSON
        QTest::newRow("422 json") << 422 << QByteArray("application/json")
                                  << QByteArray("{\"message\":\"X\",\"errors\":{\"email\":[\"A\"]}}")
                                  << "{\"message\":\"X\",\"errors\":{\"email\":[\"A\"]}}";
        QTest::newRow("500 html page") << 500 << QByteArray("text/html") << QByteArray("<h1>Oops</h1>")
                                       << "\"<h1>Oops</h1>\"";
        // Broken JSON under an error status stays a RequestError and keeps its status. The same
        // defect under a 200 is a FormatoError, see malformedJsonSuccessIsAFormatError.
        QTest::newRow("404 broken json") << 404 << QByteArray("application/json") << QByteArray("{nope")
                                         << "\"{nope\"";
    }
    void errorStatusCarriesStatusAndBody()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        FakeApiServer server;
        server.on("POST", "/clientes", FakeAnswer::raw(status, body, contentType));
        ApiClient client(server.clientSettings());
        auto error = failureOf(client.post("/clientes", Json{{"nombre", "Ana"}}));
        QVERIFY(error.has_value());
        // QVERIFY leaves the slot when it fails, so the dereference of statusCode() below is
        // reached only when there was a response.
        QVERIFY(error->hasResponse());
        QCOMPARE(*error->statusCode(), status);
        QCOMPARE(QString::fromUtf8(json::dump(error->body())), expected);
    }

    // Qt follows redirects on its own; a redirect must fail like any other status instead of
    // turning a POST into the success of a GET somewhere else.
    void redirectFailsTheRequest_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::newRow("GET 301") << QByteArray("GET") << 301;
        QTest::newRow("POST 302") << QByteArray("POST") << 302;
        QTest::newRow("POST 303") << QByteArray("POST") << 303;
        QTest::newRow("PUT 307") << QByteArray("PUT") << 307;
        QTest::newRow("DELETE 308") << QByteArray("DELETE") << 308;
        // Not an HTTP method but a marker for the post overload that takes a form; the test maps
        // it to POST for the route and for the final check.
        QTest::newRow("multipart POST 302") << QByteArray("multipart") << 302;
    }
    void redirectFailsTheRequest()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        const QByteArray verb = method == "multipart" ? QByteArray("POST") : method;
        FakeApiServer server;
        server.on(verb, "/ventas", FakeAnswer::redirect(status, "/api/destino"));
        // The target answers 200 to all four methods, so a client that followed the redirect would
        // end in success whatever method it switched to, and the test would notice the missing
        // error.
        for (const QByteArray m : {"GET", "POST", "PUT", "DELETE"})
            server.on(m, "/destino", FakeAnswer::json(Json{{"ok", true}}));
        ApiClient client(server.clientSettings());
        const Json body{{"total", 1500}};
        MultipartForm form;
        form.fields.append(MultipartForm::Field{"nombre", "Kiosco"});
        std::optional<RequestError> error;
        if (method == "GET")
            error = failureOf(client.get("/ventas"));
        else if (method == "POST")
            error = failureOf(client.post("/ventas", body));
        else if (method == "PUT")
            error = failureOf(client.put("/ventas", body));
        else if (method == "DELETE")
            error = failureOf(client.del("/ventas"));
        else
            error = failureOf(client.post("/ventas", form));
        QVERIFY(error.has_value());
        QVERIFY(error->hasResponse());
        QCOMPARE(*error->statusCode(), status);
        // Exactly one request proves that the target was not contacted, not even with its answer
        // thrown away afterwards.
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests.first().method, verb);
    }

    // The receive time-out measures silence, not the length of an upload: the server below
    // stops reading the body again and again, each time for less than the receive time-out, so
    // the whole upload takes longer than one.
    void uploadThatKeepsMovingOutlastsTheReceiveTimeOut_data()
    {
        QTest::addColumn<bool>("multipart");
        QTest::addColumn<bool>("answers");
        QTest::newRow("json body, answered") << false << true;
        QTest::newRow("multipart body, answered") << true << true;
        // Once the body is through, the receive time-out must still bound the wait for the answer,
        // so a server that stays silent ends in a failure without a response.
        QTest::newRow("json body, no answer") << false << false;
    }
    void uploadThatKeepsMovingOutlastsTheReceiveTimeOut()
    {
        QFETCH(bool, multipart);
        QFETCH(bool, answers);
        // Stops well under the time-out, so a loaded machine's own pauses cannot add up to it.
        constexpr int kReceiveMs = 6000;
        // With a stop at least every 768 KB, 16 MB give about 21 stops; 21 times 350 ms is some
        // 7.3 s, more than the 6 s time-out, while a single stop stays far below it. Changing the
        // size, the hold or the time-out must keep both relations.
        constexpr int kHoldMs = 350;
        constexpr qint64 kPiece = 512 * 1024;
        const QByteArray bulk(16 * 1024 * 1024, 'x');
        FakeApiServer server;
        server.holdBodies(kHoldMs, kPiece); // a stop at the headers and then at least every 768 KB
        server.on("POST", "/articulos/importar", answers ? FakeAnswer::json(201, Json{{"ok", true}}) : FakeAnswer::stall());
        // A generous connect time-out: a loaded machine may take seconds to accept, which is not what this tests.
        ApiClient client(server.clientSettings(20000, kReceiveMs));

        QElapsedTimer clock;
        clock.start();
        auto outcome = upload(client, multipart, bulk);
        const qint64 elapsed = clock.elapsed();
        // Guards the test itself: if the upload finished sooner than the time-out, the result
        // would say nothing about silence versus total length.
        QVERIFY2(elapsed > kReceiveMs, "the upload must have outlasted the receive time-out");
        QVERIFY2(server.requests.size() == 1, outcome.error ? qPrintable(outcome.message()) : "no request");
        // The JSON wrapper or the multipart framing adds bytes around the bulk, so a complete body
        // is strictly larger than it.
        QVERIFY(server.requests.first().body.size() > bulk.size());
        if (answers) {
            QVERIFY2(!outcome.error, outcome.error ? qPrintable(outcome.message()) : "");
            QCOMPARE(outcome.value->statusCode, 201);
        } else {
            // The request was received whole, as checked above, so this failure comes from the
            // wait for the answer and not from the upload.
            const auto error = outcome.failure<RequestError>();
            QVERIFY(error.has_value());
            QVERIFY(!error->hasResponse());
        }
    }

    // A server that takes the headers and then reads nothing more: the upload stops moving, and
    // once it has been still for the receive time-out the request fails without an answer.
    void uploadThatStopsIsNoResponse_data()
    {
        QTest::addColumn<bool>("multipart");
        QTest::newRow("json body") << false;
        QTest::newRow("multipart body") << true;
    }
    void uploadThatStopsIsNoResponse()
    {
        QFETCH(bool, multipart);
        // Much shorter than in the previous test, because here the time-out is meant to strike.
        constexpr int kReceiveMs = 300;
        FakeApiServer server;
        server.holdBodies(24 * 60 * 60 * 1000); // never, within this test
        server.on("POST", "/articulos/importar", FakeAnswer::json(201, Json{{"ok", true}}));
        ApiClient client(server.clientSettings(2000, kReceiveMs));
        QElapsedTimer clock;
        clock.start();
        // Far more than the socket buffers of both ends hold, so the upload really stops.
        auto outcome = upload(client, multipart, QByteArray(16 * 1024 * 1024, 'x'));
        // Empty when the upload succeeded and also when it failed with another exception type; the
        // message below tells the two apart.
        const auto error = outcome.failure<RequestError>();
        QVERIFY2(error.has_value(), outcome.error ? qPrintable(outcome.message()) : "the upload succeeded");
        QVERIFY(!error->hasResponse());
        QVERIFY(!error->statusCode().has_value());
        // (Qt's coarse timers may fire up to 5 % early.)
        QVERIFY2(clock.elapsed() >= kReceiveMs * 9 / 10, "only a whole receive time-out of stillness ends it");
        // Generous upper bound for a slow machine, yet far below the day-long hold, so it shows
        // that the client gave up by itself.
        QVERIFY2(clock.elapsed() < 10000, "the receive time-out must end the wait");
        QVERIFY(server.requests.isEmpty()); // the body never arrived
    }

    // A file name is the user's: a quote or a line break in it must not end the value or the
    // header early. Escaped as browsers send form files (quote %22, CR %0D, LF %0A); a backslash
    // and non-ASCII letters go as they are, in UTF-8.
    void multipartFileNameIsEscaped_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("sent");
        // Left raw, the first quote would close the filename value and the rest would read as a
        // further name parameter of the header.
        QTest::newRow("quotes and a parameter") << u"precios \"nuevos\"; name=x.csv"_s
                                                << QByteArray("precios %22nuevos%22; name=x.csv");
        // Left raw, the first CR LF would end the Content-Disposition header, and the blank line
        // after the forged Content-Type would start the part's content early.
        QTest::newRow("line breaks") << u"a.csv\r\nContent-Type: text/html\r\n\r\n<b>"_s
                                     << QByteArray("a.csv%0D%0AContent-Type: text/html%0D%0A%0D%0A<b>");
        QTest::newRow("lone quote at the end") << u"a.csv\""_s << QByteArray("a.csv%22");
        QTest::newRow("backslash kept") << u"C:\\precios\\a.csv"_s << QByteArray("C:\\precios\\a.csv");
        // The percent sign is not escaped itself. The expected literal is split after \x91 because
        // a hex escape takes in every hex digit that follows, and the a of "and" is one.
        QTest::newRow("utf-8 kept") << u"Ñandú 100%.csv"_s << QByteArray("\xC3\x91" "and\xC3\xBA 100%.csv");
    }
    void multipartFileNameIsEscaped()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, sent);
        FakeApiServer server;
        server.on("POST", "/articulos/importar", FakeAnswer::json(Json{{"ok", true}}));
        ApiClient client(server.clientSettings());
        MultipartForm form;
        form.fields.append(MultipartForm::Field{"modo", "precios"});
        form.files.append(MultipartForm::File{"archivo", fileName, "text/csv", QByteArray("codigo;precio\r\n1;100\r\n")});
        await(client.post("/articulos/importar", form));

        const QByteArray body = server.requests.last().body;
        const QByteArray contentType = server.requests.last().header("Content-Type");
        // Skips the 9 characters of "boundary=" and takes the rest of the header, which works as
        // long as the boundary is its last parameter. Quotes around the value are removed because
        // they do not appear in the body's delimiters.
        const QByteArray boundary = contentType.mid(contentType.indexOf("boundary=") + 9).replace("\"", "");
        QList<QByteArray> parts;
        qsizetype from = 0;
        const QByteArray marker = "--" + boundary;
        // Collects what lies between two consecutive markers. The closing delimiter, the marker
        // followed by two dashes, also matches but has no marker after it, so the loop breaks
        // there: two parts need three markers.
        while ((from = body.indexOf(marker, from)) >= 0) {
            from += marker.size();
            const qsizetype to = body.indexOf(marker, from);
            if (to < 0)
                break;
            parts.append(body.mid(from, to - from));
        }
        QCOMPARE(parts.size(), 2);
        // Each piece begins with the line break that ends the marker line and finishes with the
        // one that belongs to the next delimiter. Fields come before files.
        QCOMPARE(parts[0], QByteArray("\r\nContent-Disposition: form-data; name=\"modo\"\r\n\r\nprecios\r\n"));
        // The file's content ends in its own CR LF and the delimiter adds another, hence two at
        // the end.
        QCOMPARE(parts[1], "\r\nContent-Disposition: form-data; name=\"archivo\"; filename=\"" + sent
                               + "\"\r\nContent-Type: text/csv\r\n\r\ncodigo;precio\r\n1;100\r\n\r\n");
    }

    void malformedJsonSuccessIsAFormatError()
    {
        FakeApiServer server;
        server.on("GET", "/me", FakeAnswer::raw(200, "{\"id\":", "application/json"));
        ApiClient client(server.clientSettings());
        // The exception type matters: the server did accept the request, so a caller must not see
        // this as a RequestError.
        QVERIFY_THROWS_EXCEPTION(FormatoError, await(client.get("/me")));
    }

    // A large answer is decoded on a worker thread, a small one inline: both read the same and
    // fail the same way.
    void largeAnswersDecodeLikeSmallOnes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome"); // "data": the JSON below; "text": the body as a string; "format": FormatoError
        for (const bool large : {false, true}) {
            // The padding alone is as long as kRespuestaGrande, so all the large bodies exceed it,
            // even the one cut short by a byte. The small JSON has 8 + 42 = 50 bytes.
            const QByteArray padding(large ? ApiClient::kRespuestaGrande : 8, 'x');
            const QByteArray json = "{\"padding\":\"" + padding + "\",\"items\":[1,2.5,\"tres\",null]}";
            // Only the closing brace is missing, so the parser has to reach the very end of the
            // body before it can fail.
            const QByteArray broken = json.chopped(1);
            const char* size = large ? "large" : "small";
            QTest::addRow("%s 200 json", size) << 200 << QByteArray("application/json") << json << "data";
            QTest::addRow("%s 200 broken json", size) << 200 << QByteArray("application/json") << broken << "format";
            QTest::addRow("%s 422 json", size) << 422 << QByteArray("application/json") << json << "data";
            QTest::addRow("%s 404 broken json", size) << 404 << QByteArray("application/json") << broken << "text";
            QTest::addRow("%s 500 html page", size) << 500 << QByteArray("text/html") << "<h1>" + padding + "</h1>" << "text";
        }
    }
    void largeAnswersDecodeLikeSmallOnes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        FakeApiServer server;
        server.on("GET", "/sync/pull", FakeAnswer::raw(status, body, contentType));
        ApiClient client(server.clientSettings());
        const auto settled = settle(client.get("/sync/pull"));
        if (outcome == "format") {
            // Nothing was decoded in these rows, so there is no value left to compare.
            QVERIFY(settled.failure<FormatoError>());
            return;
        }
        Json read;
        if (status == 200) {
            if (settled.error)
                QFAIL(qPrintable(settled.message()));
            // The received bytes are kept next to the decoded data even when raw bytes were not
            // asked for.
            QCOMPARE(settled.value->bytes, body);
            read = settled.value->data;
        } else {
            const auto error = settled.failure<RequestError>();
            QVERIFY(error);
            QCOMPARE(*error->statusCode(), status);
            read = error->body();
        }
        if (outcome == "text") {
            QVERIFY(read == Json(body.toStdString()));
        } else {
            QVERIFY(read["items"] == Json::parse(R"([1,2.5,"tres",null])"));
            // Decoding must keep number types apart: 2.5 stays a floating-point value.
            QVERIFY(read["items"][1].is_number_float());
            // The padding starts after the 12 characters of {"padding":" and is followed by 30
            // more up to the final brace, so its length is the body size minus 42: 50 - 42 = 8 in
            // the small case. Changing the JSON template above means recounting both numbers.
            QCOMPARE(QByteArray::fromStdString(read["padding"].get<std::string>()), body.sliced(12, body.size() - 42));
        }
    }

    void bodiesQueryAndMethodsReachTheServer()
    {
        FakeApiServer server;
        server.on("PUT", "/me", FakeAnswer::json(Json::object()));
        // An empty 204 must give null data and not a FormatoError, although an empty text is not
        // valid JSON.
        server.on("DELETE", "/x", FakeAnswer::raw(204, {}, {}));
        server.on("GET", "/articulos", FakeAnswer::json(Json::array()));
        server.on("POST", "/logo", FakeAnswer::json(Json::object()));
        ApiClient client(server.clientSettings());

        await(client.put("/me", Json{{"name", "Ana"}, {"precio", 1500}}));
        // Compared byte for byte, so the body must be compact and the integer 1500 must not gain a
        // decimal part.
        QCOMPARE(server.requests.last().body, QByteArray("{\"name\":\"Ana\",\"precio\":1500}"));
        QCOMPARE(server.requests.last().header("Content-Type"), QByteArray("application/json"));

        auto r = await(client.del("/x", Json{{"device_id", "d1"}}));
        QCOMPARE(r.statusCode, 204);
        QVERIFY(r.data.is_null());
        QCOMPARE(server.requests.last().method, QByteArray("DELETE"));
        QCOMPARE(server.requests.last().json()["device_id"].get<std::string>(), "d1");

        // The ampersand must be percent-encoded, otherwise the search would end at "yerba " and
        // the rest would become a separate parameter.
        await(client.get("/articulos", {{"search", "yerba & mate"}, {"page", "2"}}));
        QCOMPARE(server.requests.last().query.queryItemValue("search", QUrl::FullyDecoded), QStringLiteral("yerba & mate"));
        QCOMPARE(server.requests.last().query.queryItemValue("page"), QStringLiteral("2"));

        MultipartForm form;
        form.fields.append(MultipartForm::Field{"nombre", "Kiosco"});
        // The explicit length counts the bytes of the literal: \x89 is one byte, followed by the
        // three letters.
        form.files.append(MultipartForm::File{"logo", "logo.png", "image/png", QByteArray("\x89PNG", 4)});
        await(client.post("/logo", form));
        // A reference into the server's list of requests, so send nothing more through this server
        // while it is in use.
        const auto& req = server.requests.last();
        QVERIFY(req.header("Content-Type").startsWith("multipart/form-data"));
        QVERIFY(req.body.contains("name=\"nombre\""));
        QVERIFY(req.body.contains("filename=\"logo.png\""));
    }

    void rawBytesAreKeptAsSent_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("csv") << QByteArray("codigo;nombre\n1;Yerba\n") << QByteArray("text/csv");
        // With raw bytes requested, even a body that claims to be JSON and is broken must pass
        // without a FormatoError.
        QTest::newRow("broken json") << QByteArray("{\"id\":") << QByteArray("application/json");
    }
    void rawBytesAreKeptAsSent()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        FakeApiServer server;
        server.on("GET", "/articulos/exportar", FakeAnswer::raw(200, body, contentType));
        server.on("POST", "/ventas", FakeAnswer::raw(201, body, contentType));
        ApiClient client(server.clientSettings());
        // The last argument asks for the raw bytes: the body arrives in bytes and data stays null.
        // The empty braces stand for no query parameters.
        auto r = await(client.get("/articulos/exportar", {}, true));
        QCOMPARE(r.bytes, body);
        QVERIFY(r.data.is_null());
        auto p = await(client.post("/ventas", Json{{"id", "v1"}}, true));
        QCOMPARE(p.statusCode, 201);
        QCOMPARE(p.bytes, body);
    }

    // Only a success stays undecoded: a refusal still carries the server's message.
    void rawBytesErrorIsStillDecoded()
    {
        FakeApiServer server;
        server.on("POST", "/ventas", FakeAnswer::json(422, Json{{"message", "Sin stock"}}));
        ApiClient client(server.clientSettings());
        auto error = failureOf(client.post("/ventas", Json{{"id", "v1"}}, true));
        QVERIFY(error.has_value());
        QVERIFY(error->body() == Json({{"message", "Sin stock"}}));
        // The exception text joins the status with the message field of the decoded body, which is
        // why the body of a refusal has to be decoded even for a raw request.
        QCOMPARE(QString::fromUtf8(error->what()), QStringLiteral("El servidor respondió 422: Sin stock"));

        // Nor is a download's error answer left unread.
        server.on("GET", "/articulos/exportar", FakeAnswer::json(503, Json{{"message", "Mantenimiento"}}));
        const auto fallo = settle(client.get("/articulos/exportar", {}, true)).failure<RequestError>();
        QVERIFY(fallo);
        QCOMPARE(json::str(fallo->body()["message"]), QStringLiteral("Mantenimiento"));
    }

    void encodedIdentifierStaysOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");
        // The slash has to travel as %2F; sent as it is, it would split the code into two path
        // segments and address another route.
        QTest::newRow("slash and space") << "77/12 A" << "/articulos/buscar-codigo/77%2F12%20A";
        QTest::newRow("query mark") << "a?b=1" << "/articulos/buscar-codigo/a%3Fb%3D1";
        QTest::newRow("plain code") << "7790001ABC" << "/articulos/buscar-codigo/7790001ABC";
    }
    void encodedIdentifierStaysOneSegment()
    {
        QFETCH(QString, id);
        QFETCH(QString, path);
        FakeApiServer server;
        // The route is registered in its encoded form, so the client must pass the builder's
        // result on unchanged: encoding it again would turn %2F into %252F.
        server.on("GET", path, FakeAnswer::json(Json{{"found", true}}));
        ApiClient client(server.clientSettings());
        auto r = await(client.get(ApiEndpoints::articuloBuscarCodigo(id)));
        QCOMPARE(r.data["found"].get<bool>(), true);
        QCOMPARE(server.requests.last().path, path);
    }

    void everyBuilderKeepsPlainIdsAndEncodesTheRest()
    {
        using namespace ApiEndpoints;
        // Plain function pointers, which works because these builders share one signature. The
        // list is kept by hand: a new builder for a single identifier has to be added here and
        // counted below.
        const QList<QString (*)(const QString&)> builders = {
            articulo, articuloBuscarCodigo, articuloAjustarStock, articuloMovimientos, cliente, clientePagos,
            clienteCuentaCorriente, clienteEstadisticas, clienteVentas, venta, ventaAnular, ventaNotasCredito,
            mercadoPagoPaymentIntentStatus, mercadoPagoModoIntegrado, dispositivoReactivar, dispositivoDesactivar,
            dispositivoCerrarCaja, empleado, proveedor, proveedorPagos, proveedorCuentaCorriente, proveedorCompras,
            compra, compraAnular, presupuesto, presupuestoAnular, presupuestoConvertirVenta, presupuestoEnlace,
            presupuestoDuplicar, remito, remitoAnular, remitoConvertirVenta};
        QCOMPARE(builders.size(), 32);
        const QString uuid = QStringLiteral("9b2f6a1e-3c4d-4e5f-8a9b-0c1d2e3f4a5b");
        for (auto build : builders) {
            // The path built for a harmless id serves as a template: replacing the UUID in it
            // gives the expected path for any other id, whether the id stands at the end or in the
            // middle.
            const QString plain = build(uuid);
            QVERIFY(plain.contains(QLatin1Char('/') + uuid));
            // The slashes must be encoded so that the dots between them cannot act as parent
            // directories; the dots themselves stay as they are.
            const QString hostile = build(QStringLiteral("1/../../admin"));
            QVERIFY2(hostile == QString(plain).replace(uuid, QStringLiteral("1%2F..%2F..%2Fadmin")), qPrintable(hostile));
            // Encoding cannot help here: an empty id leaves an empty segment, and a lone . or ..
            // contains nothing to encode but is resolved away as a path step. The builders
            // therefore throw instead of returning a path.
            for (const QString& refused : {QString(), QStringLiteral("."), QStringLiteral("..")})
                QVERIFY_THROWS_EXCEPTION(IdentificadorInvalido, build(refused));
            // Three dots have no special meaning in a path, so the refusal must not extend to
            // them. The template is copied because replace changes the string in place.
            QCOMPARE(build(QStringLiteral("...")), QString(plain).replace(uuid, QStringLiteral("...")));
        }
        QCOMPARE(ventaAnular(QStringLiteral("42")), QStringLiteral("/ventas/42/anular"));
        QCOMPARE(mercadoPagoModoIntegrado(QStringLiteral("PAX A910")),
                 QStringLiteral("/tenant/mercadopago/devices/PAX%20A910/modo-integrado"));
    }
};

// Supplies main with the application object that Qt's event loop, and with it the network
// requests, depends on. The moc file is included afterwards because a Q_OBJECT class defined in a
// .cpp needs its generated code in the same translation unit.
QTEST_MAIN(TestApiClient)
#include "tst_api_client.moc"
