// The synchronisation engine: replay of the offline queue, push of the old change queue, pull.

#include "sync/sync_fixture.h"

#include "core/offline/operaciones_pendientes.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Noon UTC, fixed so that results do not depend on the day of the run. The pull bodies below write
// the same instant as 2024-05-01T12:00:00Z.
const QDateTime kAhora = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

// Starts from Json::object(), so even an empty list gives an object; a repeated key would keep its
// last value.
Json objeto(std::initializer_list<std::pair<const char*, Json>> campos)
{
    Json o = Json::object();
    for (const auto& [k, v] : campos)
        o[k] = v;
    return o;
}

// Puts one customer, one sale and one register in the local tables, each marked as waiting to be
// synchronised. The ids c1, v1 and k1 must match those the tests queue, because a replayed
// operation clears the flag of the row with its id.
void sembrarEntidades(SyncFixture& f)
{
    await(f.db->run([](Tx& tx) {
        LocalClientesCompanion c = LocalClientesCompanion::insert("c1", "Ana");
        c.pendienteSync = true;
        tx.insert(c);
        LocalVentasCompanion v = LocalVentasCompanion::insert("v1", "efectivo", "X", 1000, 0, 1000, kAhora);
        v.pendienteSync = true;
        tx.insert(v);
        LocalCajasCompanion k = LocalCajasCompanion::insert("k1", 5000, "abierta", "dev", kAhora);
        k.pendienteSync = true;
        tx.insert(k);
    }));
}

} // namespace

// Each test builds its own SyncFixture, so no rows, answers or requests pass from one to the next.
// The usual path is to seed tables and queue, script the server's answers, run correr(), and then
// compare three things: the failure text, the local rows and the requests that arrived.
class TstSyncEngine : public QObject {
    Q_OBJECT

private slots:
    // Varies the answer to the middle one of three operations, so a row shows what happens to the
    // one before it, to itself and to the one after.
    void replay_data()
    {
        QTest::addColumn<QString>("segundoTipo");
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QStringList>("quedan");   // tipo|estado|intentos|ultimo_error, in id order
        QTest::addColumn<QString>("banderas");     // pendiente_sync of c1, v1, k1
        QTest::addColumn<QString>("error");        // part of the run's failure text; empty: success
        QTest::addColumn<bool>("pullIntentado");

        const QString v = TipoOperacion::crearVenta;
        QTest::newRow("2xx") << v << FakeAnswer::json(201, objeto({{"id", "v1"}})) << QStringList{} << "000" << "" << true;
        // A refusal of the data itself marks the sale as failed after one attempt and keeps its
        // flag, but the run goes on: the register's opening is sent, hence 010, and the pull still
        // takes place.
        QTest::newRow("422 json")
            << v << FakeAnswer::json(422, objeto({{"message", "Sin stock"}, {"errors", objeto({{"items", Json::array({"a1"})}})}}))
            << QStringList{"crear_venta|fallida|1|{message: Sin stock, errors: {items: [a1]}}"} << "010"
            << "El servidor rechazó una operación guardada sin conexión (venta: {message: Sin stock" << true;
        QTest::newRow("422 texto") << v << FakeAnswer::raw(422, "Venta duplicada", "text/plain")
                                   << QStringList{"crear_venta|fallida|1|Venta duplicada"} << "010" << "Venta duplicada" << true;
        // With no body to quote, the stored reason falls back to the status.
        QTest::newRow("422 sin cuerpo") << v << FakeAnswer::raw(422, "", "text/plain")
                                        << QStringList{"crear_venta|fallida|1|El servidor respondió 422"} << "010"
                                        << "rechazó" << true;
        // Whatever the size of the answer, the stored refusal is a short text, cut at a whole character.
        const QString cortado = QString(499, u'x') + u'\u2026';
        // 499 characters and the ellipsis make 500, the longest text kept.
        QTest::newRow("422 texto enorme") << v << FakeAnswer::raw(422, QByteArray(300000, 'x'), "text/plain")
                                          << QStringList{"crear_venta|fallida|1|" + cortado} << "010"
                                          << "(venta: " + cortado + ")" << true;
        // The opening "{message: " takes 10 characters, so 489 of the value fit before the
        // ellipsis: 10 + 489 + 1 = 500. The cut also takes the closing brace.
        const QString mensaje = "{message: " + QString(489, u'y') + u'\u2026';
        QTest::newRow("422 json enorme") << v << FakeAnswer::json(422, objeto({{"message", std::string(5000, 'y')}}))
                                         << QStringList{"crear_venta|fallida|1|" + mensaje} << "010" << mensaje << true;
        // Each of these characters takes two UTF-16 units, 600 in all. A cut after 499 units would
        // split the 250th pair, so the text stops at 498 and is 499 long with its ellipsis.
        QString caras;
        for (int i = 0; i < 300; ++i)
            caras += QStringLiteral("\U0001F600");
        const QString carasCortadas = caras.left(498) + u'\u2026';
        QTest::newRow("422 corte entre mitades de un carácter")
            << v << FakeAnswer::raw(422, caras.toUtf8(), "text/plain; charset=utf-8")
            << QStringList{"crear_venta|fallida|1|" + carasCortadas} << "010" << carasCortadas << true;
        QTest::newRow("422 justo en el largo") << v << FakeAnswer::raw(422, QByteArray(500, 'z'), "text/plain")
                                               << QStringList{"crear_venta|fallida|1|" + QString(500, u'z')} << "010"
                                               << QString(500, u'z') << true;
        // The answer is not read: an unreadable one still means done.
        QTest::newRow("201 cuerpo roto") << v << FakeAnswer::raw(201, "{\"id\": \"v1\", \"to", "application/json")
                                         << QStringList{} << "000" << "" << true;
        // Stopped: the operation and the ones after it wait, and the run says so after its push and pull.
        const QStringList esperan{"crear_venta|pendiente|0|", "abrir_caja|pendiente|0|"};
        // Here the server did not judge the operation, so it stays pending with no attempt counted
        // and the queue stops there. Only the customer's flag is cleared, hence 011, and the sale
        // and the opening make the 2 that remain.
        QTest::newRow("500") << v << FakeAnswer::json(500, objeto({{"message", "caído"}})) << esperan << "011"
                             << "Quedan 2 operaciones sin enviar. El servidor respondió 500: caído" << true;
        QTest::newRow("503") << v << FakeAnswer::raw(503, "", "text/plain") << esperan << "011"
                             << "Quedan 2 operaciones sin enviar. El servidor respondió 503" << true;
        // An expired session is handled like an outage: the sale is not marked as failed and can
        // go out in a later run.
        QTest::newRow("401 sesión vencida") << v << FakeAnswer::json(401, objeto({{"message", "Unauthenticated."}})) << esperan
                                            << "011" << "Quedan 2 operaciones sin enviar. El servidor respondió 401: Unauthenticated." << true;
        QTest::newRow("429") << v << FakeAnswer::json(429, Json::object()) << esperan << "011"
                             << "Quedan 2 operaciones sin enviar. El servidor respondió 429" << true;
        QTest::newRow("sin respuesta") << v << FakeAnswer::closeConnection() << esperan << "011"
                                       << "Quedan 2 operaciones sin enviar. No se pudo conectar con el servidor" << true;
        // An operation the engine does not know ends the run before the pull, unlike a server
        // failure. It is never posted, so the answer in this row goes unused.
        QTest::newRow("tipo desconocido")
            << "borrar_todo" << FakeAnswer::json(200, Json::object())
            << QStringList{"borrar_todo|pendiente|0|", "abrir_caja|pendiente|0|"} << "011"
            << "Quedan 2 operaciones sin enviar. Tipo de operación offline desconocido: borrar_todo" << false;
    }
    void replay()
    {
        QFETCH(QString, segundoTipo);
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QStringList, quedan);
        QFETCH(QString, banderas);
        QFETCH(QString, error);
        QFETCH(bool, pullIntentado);

        SyncFixture f;
        sembrarEntidades(f);
        await(encolarOperacion(*f.db, TipoOperacion::crearCliente, "c1", kAhora, objeto({{"nombre", "Ana"}, {"id", "c1"}})));
        await(encolarOperacion(*f.db, segundoTipo, "v1", kAhora, objeto({{"id", "v1"}, {"forma_pago", "efectivo"}})));
        await(encolarOperacion(*f.db, TipoOperacion::abrirCaja, "k1", kAhora, objeto({{"id", "k1"}, {"monto_inicial", 5000}})));
        f.server.on("POST", "/clientes", FakeAnswer::json(201, objeto({{"id", "c1"}})));
        f.server.on("POST", "/ventas", respuesta);
        f.server.on("POST", "/caja/abrir", FakeAnswer::json(201, objeto({{"id", "k1"}})));
        // A body with server_time and no changes is a valid, empty pull, so a failure in the text
        // comes from the replay.
        f.server.on("GET", "/sync/pull", FakeAnswer::json(objeto({{"server_time", "t1"}})));

        Reproduccion reproduccion;
        // The engine fills reproduccion during the run, and it is read at the end even for rows
        // that fail.
        const QString fallo = f.correr(&reproduccion);
        if (error.isEmpty())
            QCOMPARE(fallo, QString());
        else
            QVERIFY2(fallo.contains(error), qPrintable(fallo));
        if (segundoTipo == QLatin1String("borrar_todo"))
            QVERIFY(fallo.endsWith(error));
        const QString v = TipoOperacion::crearVenta;

        QStringList filas;
        for (const auto& r : f.consulta("SELECT tipo_operacion, estado, intentos, ultimo_error FROM operaciones_pendientes ORDER BY id")) {
            QStringList partes;
            // A null column becomes an empty part, which is why the pending rows expected above
            // end in a bar with nothing after it.
            for (const auto& v : r.values())
                partes.append(v.isNull() ? QString() : v.toString());
            filas.append(partes.join('|'));
        }
        QCOMPARE(filas, quedan);

        QString flags;
        for (const char* sql : {"SELECT pendiente_sync FROM local_clientes WHERE id = 'c1'", "SELECT pendiente_sync FROM local_ventas WHERE id = 'v1'",
                                "SELECT pendiente_sync FROM local_cajas WHERE id = 'k1'"})
            flags += f.valor(QString::fromUtf8(sql)).toString();
        QCOMPARE(flags, banderas);

        QCOMPARE(f.server.count("GET", "/sync/pull"), pullIntentado ? 1 : 0);
        // (Qt itself sends again, once, a request whose reused connection closed unanswered.)
        if (respuesta.kind != FakeAnswer::Kind::close)
            QCOMPARE(f.server.count("POST", "/ventas"), segundoTipo == v ? 1 : 0);
        const auto posts = f.server.requestsTo("POST", "/clientes");
        // The customer goes first in every row, is posted once and keeps its payload unchanged;
        // the bearer token is the one the fixture gives the client.
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.front().header("authorization"), QByteArray("Bearer tok"));
        QVERIFY(posts.front().json() == objeto({{"nombre", "Ana"}, {"id", "c1"}}));
        // The run tells what the server answered, accepted or refused, even when it failed; not what still waits.
        const bool detenida = quedan.filter(QStringLiteral("|pendiente|")).size() > 0;
        // A pending row left over means the run stopped at the second operation, so only the
        // customer had an answer. Otherwise all three types are listed, the refused sale included.
        const QSet<QString> respondidas = detenida ? QSet<QString>{TipoOperacion::crearCliente}
                                                   : QSet<QString>{TipoOperacion::crearCliente, v, TipoOperacion::abrirCaja};
        QCOMPARE(reproduccion.respondidas, respondidas);
    }

    // The opening's replay clears the register's flag although its closing still waits.
    void aperturaYCierreDeLaMismaCaja()
    {
        SyncFixture f;
        sembrarEntidades(f);
        await(encolarOperacion(*f.db, TipoOperacion::abrirCaja, "k1", kAhora, objeto({{"id", "k1"}})));
        await(encolarOperacion(*f.db, TipoOperacion::cerrarCaja, "k1", kAhora, objeto({{"device_id", "dev"}})));
        f.server.on("POST", "/caja/abrir", FakeAnswer::json(201, Json::object()));
        // This answer never comes, so the client's time limits, which the fixture sets to 1000,
        // end the wait and give the time-out text.
        f.server.on("POST", "/caja/cerrar", FakeAnswer::stall());
        f.server.on("GET", "/sync/pull", FakeAnswer::json(objeto({{"server_time", "t1"}})));
        QCOMPARE(f.correr(), QStringLiteral("Queda 1 operación sin enviar. No se pudo conectar con el servidor (tiempo de espera agotado)."));
        QCOMPARE(f.valor("SELECT pendiente_sync FROM local_cajas WHERE id = 'k1'").toString(), "0");
        // With one operation left, the first row is the whole queue: the opening is gone and the
        // closing stays.
        QCOMPARE(f.valor("SELECT tipo_operacion FROM operaciones_pendientes").toString(), "cerrar_caja");
    }

    // Signing out (or changing business) closes the owner's database while its queue is being
    // replayed; the client may carry the next user's token by then, so nothing more is sent.
    void datosCerradosDetienenLaReproduccion()
    {
        SyncFixture f;
        for (const char* id : {"c1", "c2", "c3"})
            await(encolarOperacion(*f.db, TipoOperacion::crearCliente, id, kAhora, objeto({{"id", id}})));
        f.server.on("POST", "/clientes", FakeAnswer::json(201, Json::object()));
        f.server.on("GET", "/sync/pull", FakeAnswer::json(objeto({{"server_time", "t1"}})));
        // Closes the database when the request arrives, before its answer can be handled. The
        // engine then cannot record the first success, so all 3 operations count as unsent though
        // one was posted.
        QObject::connect(&f.server, &FakeApiServer::requestReceived, f.db.get(), [&f] { f.db->close(); });
        QCOMPARE(f.correr(), QStringLiteral("Quedan 3 operaciones sin enviar. La base de datos local está cerrada."));
        QCOMPARE(f.server.count("POST", "/clientes"), 1);
        QCOMPARE(f.server.count("GET", "/sync/pull"), 0);
    }

    // A refusal reaches the message even when a later operation ends the same run.
    void rechazoSeguidoDeOtraFalla_data()
    {
        QTest::addColumn<QString>("tercerTipo");
        QTest::addColumn<QString>("error");
        const QString rechazo = QStringLiteral("El servidor rechazó una operación guardada sin conexión (venta: {message: Sin stock}). ");
        QTest::newRow("tipo desconocido")
            << "borrar_todo" << rechazo + "Además: Queda 1 operación sin enviar. Tipo de operación offline desconocido: borrar_todo";
        QTest::newRow("500") << QString(TipoOperacion::abrirCaja)
                             << rechazo + "Además: Queda 1 operación sin enviar. El servidor respondió 500: caído";
    }
    void rechazoSeguidoDeOtraFalla()
    {
        QFETCH(QString, tercerTipo);
        QFETCH(QString, error);
        SyncFixture f;
        sembrarEntidades(f);
        await(encolarOperacion(*f.db, TipoOperacion::crearVenta, "v1", kAhora, objeto({{"id", "v1"}})));
        await(encolarOperacion(*f.db, tercerTipo, "k1", kAhora, objeto({{"id", "k1"}})));
        f.server.on("POST", "/ventas", FakeAnswer::json(422, objeto({{"message", "Sin stock"}})));
        f.server.on("POST", "/caja/abrir", FakeAnswer::json(500, objeto({{"message", "caído"}})));
        f.server.on("GET", "/sync/pull", FakeAnswer::json(objeto({{"server_time", "t1"}})));
        // Compared whole, so both parts, their order and the count of 1 are checked; the refused
        // sale is not among those left to send.
        QCOMPARE(f.correr(), error);
        QCOMPARE(f.valor("SELECT estado FROM operaciones_pendientes WHERE entidad_local_id = 'v1'").toString(), "fallida");
        QCOMPARE(f.valor("SELECT estado FROM operaciones_pendientes WHERE entidad_local_id = 'k1'").toString(), "pendiente");
    }

    // A queued payload that cannot be read is the local queue's fault, not the server's; nothing is sent.
    void cargaIlegible_data()
    {
        QTest::addColumn<QString>("payload");
        // One text breaks off in the middle, the other is valid JSON of the wrong kind; both must
        // give the same message.
        QTest::newRow("no es JSON") << QStringLiteral("{\"id\": \"v1\", \"forma_pa");
        QTest::newRow("no es un objeto") << QStringLiteral("[\"v1\"]");
    }
    void cargaIlegible()
    {
        QFETCH(QString, payload);
        SyncFixture f;
        await(encolarOperacion(*f.db, TipoOperacion::crearCliente, "c1", kAhora, objeto({{"id", "c1"}})));
        await(encolarOperacion(*f.db, TipoOperacion::crearVenta, "v1", kAhora, objeto({{"id", "v1"}})));
        // The database numbers the queue, so the id is read back here; the message must name it.
        const qint64 id = f.valor("SELECT id FROM operaciones_pendientes WHERE entidad_local_id = 'v1'").toString().toLongLong();
        // Written straight into the table because the queue's own function takes a Json value and
        // could not store a broken one.
        f.consulta("UPDATE operaciones_pendientes SET payload = ? WHERE id = ?", {payload, id});
        f.server.on("POST", "/clientes", FakeAnswer::json(201, Json::object()));
        QCOMPARE(f.correr(), QStringLiteral("Queda 1 operación sin enviar. La cola local está dañada: la operación guardada %1 "
                                            "(venta) no se puede leer.")
                                 .arg(id));
        // The damaged operation is neither sent nor dropped: it keeps its pending state, and the
        // run ends without a pull.
        QCOMPARE(f.server.count("POST", "/ventas"), 0);
        QCOMPARE(f.server.count("GET", "/sync/pull"), 0);
        QCOMPARE(f.valor("SELECT estado FROM operaciones_pendientes").toString(), "pendiente");
    }

    void sinceDelPullAnterior()
    {
        SyncFixture f;
        // Microseconds and an offset, to show that the server's text is stored and sent back
        // unchanged rather than rewritten through a date type.
        const QString hora = QStringLiteral("2024-05-01T12:00:00.123456+00:00");
        f.server.on("GET", "/sync/pull", FakeAnswer::json(objeto({{"server_time", json::of(hora)}, {"changes", nullptr}})));
        QCOMPARE(f.correr(), QString());
        QCOMPARE(f.valor("SELECT valor FROM sync_meta WHERE clave = 'last_pull_at'").toString(), hora);
        QCOMPARE(f.correr(), QString());
        const auto pulls = f.server.requestsTo("GET", "/sync/pull");
        QCOMPARE(pulls.size(), 2);
        QVERIFY(!pulls[0].query.hasQueryItem("since"));
        // Any percent-encoding of the query is undone first, so the colons and the + compare as
        // stored. The first request has no since, as there was no earlier pull.
        QCOMPARE(pulls[1].query.queryItemValue("since", QUrl::FullyDecoded), hora);
    }

    void respuestasDelPull_data()
    {
        QTest::addColumn<QByteArray>("respuesta");
        QTest::addColumn<bool>("falla");
        QTest::addColumn<QString>("ultimoPull");
        QTest::addColumn<int>("articulos");
        // Each answer twice: as it is, and padded with a member nobody reads past the size from
        // which the client decodes on a worker thread. Both must end the same way.
        const auto fila = [](const char* nombre, const QByteArray& respuesta, bool falla, const char* ultimoPull, int articulos) {
            QTest::newRow(nombre) << respuesta << falla << QString::fromUtf8(ultimoPull) << articulos;
            // The padding opens the object and ends in a comma, so sliced(1) drops the answer's
            // own brace: {"server_time":"t1"} becomes {"relleno":"xxx","server_time":"t1"}, with
            // kRespuestaGrande letters in place of three.
            const QByteArray relleno = "{\"relleno\":\"" + QByteArray(ApiClient::kRespuestaGrande, 'x') + "\",";
            QTest::addRow("%s, grande", nombre) << relleno + respuesta.sliced(1) << falla << QString::fromUtf8(ultimoPull) << articulos;
        };

        // The article is good, yet it is not stored without a server_time: rows and mark go in
        // together or not at all.
        fila("sin server_time",
             QByteArray(R"({"changes":{"articulos":[{"id":"a1","descripcion":"A","precio_costo":1,"precio_venta":2}]}})"),
             true, "t0", 0);
        fila("server_time no texto", QByteArray(R"({"server_time":5,"changes":{}})"), true, "t0", 0);
        fila("sin changes", QByteArray(R"({"server_time":"t1"})"), false, "t1", 0);
        // A null list is read as empty, while an object where a list belongs, in the next row,
        // fails the pull.
        fila("lista nula", QByteArray(R"({"server_time":"t1","changes":{"articulos":null}})"), false, "t1", 0);
        fila("lista que no es lista", QByteArray(R"({"server_time":"t1","changes":{"articulos":{}}})"), true, "t0", 0);
        // The first article is valid and the second has a price with a decimal point; 0 articles
        // shows that one bad row keeps out the whole pull.
        fila("precio_venta 1500.0",
             QByteArray(R"({"server_time":"t1","changes":{"articulos":[{"id":"a1","descripcion":"A","precio_costo":1,"precio_venta":1500},{"id":"a2","descripcion":"B","precio_costo":1,"precio_venta":1500.0}]}})"),
             true, "t0", 0);
        // One more than 9223372036854775807, the largest signed 64-bit number, so it must be
        // refused and not wrap to a negative price.
        fila("precio_venta fuera de 64 bits",
             QByteArray(R"({"server_time":"t1","changes":{"articulos":[{"id":"a1","descripcion":"A","precio_costo":1,"precio_venta":9223372036854775808}]}})"),
             true, "t0", 0);
        // This fits in 64 bits and is refused all the same, as prices have a tighter limit of
        // their own.
        fila("precio_venta más allá del máximo",
             QByteArray(R"({"server_time":"t1","changes":{"articulos":[{"id":"a1","descripcion":"A","precio_costo":1,"precio_venta":1000000000000001}]}})"),
             true, "t0", 0);
        // A promotional price may have decimals, as fusionDelPull shows, but its size is limited
        // too, here on the negative side.
        fila("precio_promocional más allá del máximo",
             QByteArray(R"({"server_time":"t1","changes":{"articulos":[{"id":"a1","descripcion":"A","precio_costo":1,"precio_venta":2,"precio_promocional":-2e15}]}})"),
             true, "t0", 0);
        fila("fecha ilegible",
             QByteArray(R"({"server_time":"t1","changes":{"articulos":[{"id":"a1","descripcion":"A","precio_costo":1,"precio_venta":2,"promocion_desde":"ayer"}]}})"),
             true, "t0", 0);
        fila("dos artículos",
             QByteArray(R"({"server_time":"t1","changes":{"articulos":[{"id":"a1","descripcion":"A","precio_costo":1,"precio_venta":2},{"id":"a2","descripcion":"B","precio_costo":1,"precio_venta":2}]}})"),
             false, "t1", 2);
        fila("no es JSON", QByteArray(R"({"server_time":"t1","changes":{"articulos":[)"), true, "t0", 0);
    }

    void respuestasDelPull()
    {
        QFETCH(QByteArray, respuesta);
        QFETCH(bool, falla);
        QFETCH(QString, ultimoPull);
        QFETCH(int, articulos);

        SyncFixture f;
        await(f.db->run([](Tx& tx) { tx.insert(SyncMetaCompanion::insert("last_pull_at", "t0")); }));
        f.server.on("GET", "/sync/pull", FakeAnswer::raw(200, respuesta, "application/json"));
        QCOMPARE(!f.correr().isEmpty(), falla);
        QCOMPARE(f.valor("SELECT valor FROM sync_meta WHERE clave = 'last_pull_at'").toString(), ultimoPull);
        QCOMPARE(f.valor("SELECT COUNT(*) FROM local_articulos").toString(), QString::number(articulos));
        // After a failure the next run must ask again from t0, or the changes of the failed pull
        // would be lost.
        if (falla) {
            f.correr();
            QCOMPARE(f.server.requestsTo("GET", "/sync/pull").last().query.queryItemValue("since"), "t0");
        }
    }

    // Merges one pull into a database that already holds waiting rows, then reads single columns
    // to see which side won and how missing or unusual values were stored.
    void fusionDelPull()
    {
        SyncFixture f;
        await(f.db->run([](Tx& tx) {
            LocalArticulosCompanion a = LocalArticulosCompanion::insert("a1", "local", 1, 2);
            a.pendienteSync = true;
            tx.insert(a);
            LocalVentasCompanion v = LocalVentasCompanion::insert("v1", "efectivo", "X", 1000, 0, 1000, kAhora);
            v.pendienteSync = true;
            tx.insert(v);
            tx.insert(LocalVentaItemsCompanion{"i1", "v1", "a1", 1, 1000, 1000, {}});
        }));
        const QByteArray cuerpo = R"({"server_time":"t1","changes":{)"
                                  R"("articulos":[{"id":"a1","descripcion":"servidor","precio_costo":1,"precio_venta":2},)"
                                  R"({"id":"a2","descripcion":"B","precio_costo":800,"precio_venta":1500,"stock_actual":7.0,"precio_promocional":1299.9,"promocion_desde":"2024-05-01 09:00:00-03:00","activo":false},)"
                                  R"({"id":"a3","descripcion":"C","precio_costo":1,"precio_venta":2}],)"
                                  R"("clientes":[{"id":"c2","nombre":"Beto"}],)"
                                  R"("cajas":[{"id":"k2","monto_inicial":100,"estado":"abierta","created_at":"2024-05-01T12:00:00Z"}],)"
                                  R"("caja_movimientos":[{"id":"m1","caja_id":"k2","tipo":"venta","monto":5,"created_at":"2024-05-01T12:00:00Z"},)"
                                  R"({"id":"m2","caja_id":"k2","tipo":"retiro","monto":-5,"created_at":"2024-05-01T12:00:00Z"}],)"
                                  R"("ventas":[{"id":"v1","forma_pago":"debito","tipo_comprobante":"F","subtotal":1,"descuento":0,"total":1,"created_at":"2024-05-01T12:00:00Z"}],)"
                                  R"("venta_items":[{"id":"i1","venta_id":"v1","articulo_id":"a1","cantidad":3,"precio_unitario":1000,"subtotal":3000}]}})";
        f.server.on("GET", "/sync/pull", FakeAnswer::raw(200, cuerpo, "application/json"));
        QCOMPARE(f.correr(), QString());

        QCOMPARE(f.valor("SELECT descripcion FROM local_articulos WHERE id = 'a1'").toString(), "local");
        // A whole number written as 7.0 is accepted for stock, though the same form fails for
        // precio_venta.
        QCOMPARE(f.valor("SELECT stock_actual FROM local_articulos WHERE id = 'a2'"), SqlValue(qint64(7)));
        // 1299.9 loses its fraction and is not rounded to 1300.
        QCOMPARE(f.valor("SELECT precio_promocional FROM local_articulos WHERE id = 'a2'"), SqlValue(qint64(1299)));
        // 09:00 at -03:00 is noon UTC, and the column holds seconds since the epoch.
        QCOMPARE(f.valor("SELECT promocion_desde FROM local_articulos WHERE id = 'a2'"), SqlValue(kAhora.toSecsSinceEpoch()));
        QCOMPARE(f.valor("SELECT activo FROM local_articulos WHERE id = 'a2'"), SqlValue(qint64(0)));
        // A stock the server left out stays null, which is not the same as zero units.
        QVERIFY(f.valor("SELECT stock_actual FROM local_articulos WHERE id = 'a3'").isNull());
        // Three columns joined into one text: version 1, activo 1 and pendiente_sync 0 are what a
        // pulled row gets when the server does not send them.
        QCOMPARE(f.valor("SELECT version || activo || pendiente_sync FROM local_articulos WHERE id = 'a3'").toString(), "110");
        QCOMPARE(f.valor("SELECT condicion_iva FROM local_clientes WHERE id = 'c2'").toString(), "consumidor_final");
        QCOMPARE(f.valor("SELECT device_id FROM local_cajas WHERE id = 'k2'"), SqlValue(QString("")));
        // Movements of type venta are left out of the local table, while the withdrawal m2 is
        // stored.
        QCOMPARE(f.valor("SELECT COUNT(*) FROM local_caja_movimientos WHERE id = 'm1'"), SqlValue(qint64(0)));
        QCOMPARE(f.valor("SELECT nota FROM local_caja_movimientos WHERE id = 'm2'"), SqlValue(QString("")));
        // The waiting sale keeps efectivo and its flag of 1, against the debito in the pull.
        QCOMPARE(f.valor("SELECT forma_pago || pendiente_sync FROM local_ventas WHERE id = 'v1'").toString(), "efectivo1");
        // The item is taken from the server, 3 in place of the local 1, although its sale v1 keeps
        // its local values.
        QCOMPARE(f.valor("SELECT cantidad FROM local_venta_items WHERE id = 'i1'"), SqlValue(qint64(3)));
    }

    // After a pull this device has at most one open register here, as after an online reading:
    // the server's newest, or, while cash operations wait in the queue, the one made here.
    void unaCajaAbiertaPorDispositivo_data()
    {
        QTest::addColumn<QStringList>("locales"); // this device's open rows, oldest first: "id/pendiente_sync"
        QTest::addColumn<QString>("cola");        // the local opening's queued operation: "", "pendiente", "fallida"
        QTest::addColumn<QByteArray>("cajas");    // the pulled list; DEV stands for this device
        QTest::addColumn<QStringList>("abiertas");
        // An open register of this device, made at noon, later than the local rows, which are
        // dated at least an hour before.
        const QByteArray delServidor = R"([{"id":"k-srv","monto_inicial":100,"estado":"abierta","device_id":"DEV","created_at":"2024-05-01T12:00:00Z"}])";
        // The local opening was refused, so the server's register takes its place.
        QTest::newRow("apertura rechazada") << QStringList{u"k-local/1"_s} << u"fallida"_s << delServidor << QStringList{u"k-srv"_s};
        // The duplicates are settled even when the pull brings no registers, and by the refused
        // opening, not by age: k-local is the newer one and still gives way.
        QTest::newRow("copia con dos abiertas, sin cajas en el pull")
            << QStringList{u"k-srv/0"_s, u"k-local/1"_s} << u"fallida"_s << QByteArray("[]") << QStringList{u"k-srv"_s};
        // A cash operation still in the queue protects the local register, so the server's is the
        // one not left open.
        QTest::newRow("la de acá todavía en cola") << QStringList{u"k-local/1"_s} << u"pendiente"_s << delServidor
                                                   << QStringList{u"k-local"_s};
        QTest::newRow("una vieja y la nueva del servidor") << QStringList{u"k-viejo/0"_s} << QString() << delServidor
                                                           << QStringList{u"k-srv"_s};
        QTest::newRow("la del servidor, cerrada")
            << QStringList{u"k-local/1"_s} << u"fallida"_s
            << QByteArray(R"([{"id":"k-srv","monto_inicial":100,"estado":"cerrada","device_id":"DEV","created_at":"2024-05-01T12:00:00Z"}])")
            << QStringList{u"k-local"_s};
        QTest::newRow("la de otro dispositivo")
            << QStringList{u"k-local/1"_s} << u"fallida"_s
            << QByteArray(R"([{"id":"k-otro","monto_inicial":100,"estado":"abierta","device_id":"OTRO","created_at":"2024-05-01T12:00:00Z"}])")
            << QStringList{u"k-local"_s};
    }
    void unaCajaAbiertaPorDispositivo()
    {
        QFETCH(QStringList, locales);
        QFETCH(QString, cola);
        QFETCH(QByteArray, cajas);
        QFETCH(QStringList, abiertas);
        SyncFixture f;
        // The same store and machine bytes as the engine's, so both arrive at the same device id.
        const QString dev = await(SecureStorageService(f.store, [] { return QByteArray("maquina-1"); }).getOrCreateDeviceId());
        await(f.db->run([&](Tx& tx) {
            for (qsizetype i = 0; i < locales.size(); ++i) {
                // Spaces the rows an hour apart up to kAhora: with two, the first is dated 10:00
                // and the second 11:00.
                LocalCajasCompanion k = LocalCajasCompanion::insert(locales[i].section(u'/', 0, 0), 5000, u"abierta"_s, dev,
                                                                    kAhora.addSecs(-3600 * (locales.size() - i)));
                k.pendienteSync = locales[i].endsWith(u"/1"_s);
                tx.insert(k);
            }
            if (!cola.isEmpty()) {
                OperacionesPendientesCompanion op = OperacionesPendientesCompanion::insert(
                    TipoOperacion::abrirCaja, u"k-local"_s, u"{}"_s, kAhora);
                op.estado = cola;
                tx.insert(op);
            }
        }));
        cajas.replace("DEV", dev.toUtf8());
        f.server.on("GET", "/sync/pull", FakeAnswer::raw(200, R"({"server_time":"t1","changes":{"cajas":)" + cajas + "}}",
                                                         "application/json"));
        // Only the pull is run: a full run would first replay the pending opening and change the
        // very state under test.
        await(f.sync._pull());
        QStringList quedan;
        for (const SqlRow& r : f.consulta("SELECT id FROM local_cajas WHERE estado = 'abierta' AND device_id = ? ORDER BY id", {dev}))
            quedan << r.values().front().toString();
        QCOMPARE(quedan, abiertas);
        // Another device's register is its own business.
        if (cajas.contains("k-otro"))
            QCOMPARE(f.valor("SELECT estado FROM local_cajas WHERE id = 'k-otro'").toString(), "abierta");
    }

    void fechasDelServidor_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<qint64>("segundos"); // -1: must fail
        const qint64 t = kAhora.toSecsSinceEpoch();
        QTest::newRow("Z") << "2024-05-01T12:00:00Z" << t;
        // The fraction is dropped: .999999 does not push the time to the next second.
        QTest::newRow("microsegundos") << "2024-05-01T12:00:00.999999Z" << t;
        // 09:00 + 3 h and, below, 15:00 - 3 h both give 12:00 UTC.
        QTest::newRow("espacio y desfase") << "2024-05-01 09:00:00-03:00" << t;
        QTest::newRow("desfase sin dos puntos") << "2024-05-01T15:00:00+0300" << t;
        // Without an offset the text is read in the machine's own zone, so the expected value is
        // built the same way, not from t.
        QTest::newRow("hora local") << "2024-05-01T12:00:00" << QDateTime(QDate(2024, 5, 1), QTime(12, 0)).toSecsSinceEpoch();
        QTest::newRow("solo fecha") << "2024-05-01" << qint64(-1);
        QTest::newRow("mes 13") << "2024-13-01T00:00:00Z" << qint64(-1);
        QTest::newRow("texto") << "ayer" << qint64(-1);
    }
    void fechasDelServidor()
    {
        QFETCH(QString, texto);
        QFETCH(qint64, segundos);
        try {
            const QDateTime d = SyncService::_fechaDeServidor(texto, "created_at");
            // When -1 is expected and no exception came, this comparison fails.
            QCOMPARE(d.toSecsSinceEpoch(), segundos);
        } catch (const FormatoError& e) {
            QCOMPARE(segundos, qint64(-1));
            QVERIFY(QString::fromUtf8(e.what()).contains("created_at"));
        }
    }

    // The first run meets a 500 and must leave everything as it was; the second succeeds and
    // clears only what it sent.
    void push()
    {
        SyncFixture f;
        await(f.db->run([](Tx& tx) {
            LocalArticulosCompanion a = LocalArticulosCompanion::insert("a1", "A", 1, 2);
            a.pendienteSync = true;
            tx.insert(a);
            const QString sql = "INSERT INTO sync_queue_items (tabla, entidad_id, payload) VALUES (?, ?, ?)";
            tx.execute(sql, {"articulos", "a1", R"({"id":"a1","precio_venta":2})"});
            tx.execute(sql, {"clientes", "c1", R"({"id":"c1"})"});
            tx.execute(sql, {"articulos", "a1", R"({"id":"a1","precio_venta":3})"});
        }));
        f.server.onSequence("POST", "/sync/push", {FakeAnswer::json(500, Json::object()), FakeAnswer::json(Json::object())});
        f.server.on("GET", "/sync/pull", FakeAnswer::json(objeto({{"server_time", "t1"}})));

        QVERIFY(!f.correr().isEmpty());
        QCOMPARE(f.valor("SELECT COUNT(*) FROM sync_queue_items"), SqlValue(qint64(3)));
        QCOMPARE(f.server.count("GET", "/sync/pull"), 0);

        QCOMPARE(f.correr(), QString());
        const auto body = f.server.requestsTo("POST", "/sync/push").last().json();
        QVERIFY(body["device_id"].is_string() && !body["device_id"].get<std::string>().empty());
        // Both changes of a1 travel, in the order they were queued and not merged. Of the two
        // tables queued here, only articulos is sent, so the clientes row must be absent.
        QVERIFY(body["changes"] == json::parse(R"({"articulos":[{"id":"a1","precio_venta":2},{"id":"a1","precio_venta":3}]})"));
        QCOMPARE(f.valor("SELECT tabla FROM sync_queue_items").toString(), "clientes");
        QCOMPARE(f.valor("SELECT pendiente_sync FROM local_articulos WHERE id = 'a1'"), SqlValue(qint64(0)));
    }
};

QTEST_GUILESS_MAIN(TstSyncEngine)
#include "tst_sync_engine.moc"
