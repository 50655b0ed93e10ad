/*
 * Feeds server answers to two readers and compares what they extract. A failed request becomes
 * ValidationErrors, a message plus field errors in order, with fallback texts when the answer
 * brings no message. A page goes through PaginatedResponse::fromJson together with a reader for
 * its items, and yields either typed items with page counters or a FormatoError. Most cases are
 * table rows, each holding one body.
 */
#include "core/network/paginated_response.h"
#include "core/network/request_error.h"
#include "core/network/validation_errors.h"

#include <QTest>

namespace {
// The body is parsed only when contentType contains "json". Otherwise the raw text is wrapped as a
// JSON string, so an HTML page reaches the reader under test instead of failing in the parser
// here.
RequestError answered(const char* body, const char* contentType = "application/json")
{
    ApiResponse r;
    r.statusCode = 422;
    r.data = QByteArray(contentType).contains("json") ? json::parse(body) : Json(std::string(body));
    return RequestError::withResponse(r);
}

struct Item {
    QString id;
};
// An id that is not text makes this throw, and the "bad item" row expects that to reject the whole
// page.
Item itemFrom(const Json& j) { return {json::requireString(j, "id")}; }
} // namespace

class TestNetworkModels : public QObject {
    Q_OBJECT
private slots:
    void validationErrors_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("fields"); // key=message, in order
        const QString generic = QStringLiteral("Ocurrió un error. Intentá de nuevo.");
        // "B" is dropped because only the first message of a list is kept, and the empty list of
        // nombre gives no entry at all.
        QTest::newRow("message and first of each list")
            << QByteArray("{\"message\":\"X\",\"errors\":{\"email\":[\"A\",\"B\"],\"nombre\":[]}}") << QByteArray("application/json")
            << "X" << QStringList{"email=A"};
        // Fields keep the order of the body: email stays before cuit, where sorting by key would
        // swap them.
        QTest::newRow("fields without message")
            << QByteArray("{\"errors\":{\"email\":[\"A\"],\"cuit\":[\"C\"]}}") << QByteArray("application/json")
            << "Revisá los datos ingresados." << QStringList{"email=A", "cuit=C"};
        QTest::newRow("empty object") << QByteArray("{}") << QByteArray("application/json") << generic << QStringList{};
        QTest::newRow("errors as a list") << QByteArray("{\"errors\":[]}") << QByteArray("application/json") << generic << QStringList{};
        QTest::newRow("html page") << QByteArray("<html>Bad gateway</html>") << QByteArray("text/html") << generic << QStringList{};
        QTest::newRow("numeric message") << QByteArray("{\"message\":42}") << QByteArray("application/json") << "42" << QStringList{};
        // An empty text counts as a message and no fallback replaces it, unlike the null in the
        // next row.
        QTest::newRow("empty message stays empty") << QByteArray("{\"message\":\"\",\"errors\":{\"a\":[\"x\"]}}")
                                                   << QByteArray("application/json") << "" << QStringList{"a=x"};
        // The bare text under a is not a list and is skipped, while the number in the list of b
        // becomes the text "7".
        QTest::newRow("null message, non-list entries skipped")
            << QByteArray("{\"message\":null,\"errors\":{\"a\":\"x\",\"b\":[7]}}") << QByteArray("application/json")
            << "Revisá los datos ingresados." << QStringList{"b=7"};
    }
    void validationErrors()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, message);
        QFETCH(QStringList, fields);
        const auto v = ValidationErrors::fromRequestError(answered(body.constData(), contentType.constData()));
        QCOMPARE(v.message, message);
        QStringList got;
        // Flattened to key=message so that one list comparison checks keys, messages and order
        // together.
        for (const auto& [k, m] : v.errors)
            got << k + QLatin1Char('=') + m;
        QCOMPARE(got, fields);
        // Holds for each row, including the first, where nombre is in the body but has an empty
        // list.
        QVERIFY(!v.forField(QStringLiteral("nombre")).has_value());
    }

    void validationErrorsWithoutAnswer()
    {
        const auto v = ValidationErrors::fromRequestError(RequestError::noResponse(QStringLiteral("refused")));
        QCOMPARE(v.message, QStringLiteral("Ocurrió un error. Intentá de nuevo."));
        QVERIFY(v.errors.isEmpty());
    }

    void paginatedResponse_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("items");
        QTest::newRow("page") << QByteArray("{\"data\":[{\"id\":\"a\"},{\"id\":\"b\"}],\"current_page\":2,\"last_page\":3,\"total\":25}") << true << 2;
        QTest::newRow("empty page") << QByteArray("{\"data\":[],\"current_page\":1,\"last_page\":1,\"total\":0}") << true << 0;
        QTest::newRow("no total") << QByteArray("{\"data\":[],\"current_page\":1,\"last_page\":1}") << false << 0;
        QTest::newRow("total as text") << QByteArray("{\"data\":[],\"current_page\":1,\"last_page\":1,\"total\":\"0\"}") << false << 0;
        // 1.0 parses as a floating-point number, so a counter must be written as an integer and
        // not merely have a whole value.
        QTest::newRow("page with fraction") << QByteArray("{\"data\":[],\"current_page\":1.0,\"last_page\":1,\"total\":0}") << false << 0;
        QTest::newRow("data not a list") << QByteArray("{\"data\":{},\"current_page\":1,\"last_page\":1,\"total\":0}") << false << 0;
        QTest::newRow("item not an object") << QByteArray("{\"data\":[1],\"current_page\":1,\"last_page\":1,\"total\":1}") << false << 0;
        QTest::newRow("bad item") << QByteArray("{\"data\":[{\"id\":5}],\"current_page\":1,\"last_page\":1,\"total\":1}") << false << 0;
        QTest::newRow("not an object") << QByteArray("[]") << false << 0;
    }
    void paginatedResponse()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        QFETCH(int, items);
        const Json j = json::parse(body);
        if (!valid) {
            // Faults in the page and faults in an item must surface as the same exception type, so
            // a caller needs one handler.
            QVERIFY_THROWS_EXCEPTION(FormatoError, PaginatedResponse<Item>::fromJson(j, itemFrom));
            return;
        }
        const auto page = PaginatedResponse<Item>::fromJson(j, itemFrom);
        QCOMPARE(page.data.size(), items);
        // Only the "page" row has items, so the literal id and counters below belong to that body.
        if (items) {
            QCOMPARE(page.data.first().id, QStringLiteral("a"));
            QCOMPARE(page.currentPage, 2);
            QCOMPARE(page.lastPage, 3);
        }
    }
};

QTEST_MAIN(TestNetworkModels)
#include "tst_network_models.moc"
