// The cash-register records and repository: online answers, the offline branches with their
// local rows and queue, and a register opened offline that still waits in the queue.

#include "caja_fixture.h"

#include "core/formato/formato.h"
#include "core/network/json.h"

#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {
Json payloadDe(const OperacionesPendiente& op) { return json::parse(op.payload.toUtf8()); }
// Returns the keys in the order they are stored. The tests compare them with lists in sending
// order (id, monto_inicial, device_id), so adding or moving a field in a request body breaks them,
// not only removing one.
QStringList clavesDe(const Json& j)
{
    QStringList claves;
    for (auto it = j.begin(); it != j.end(); ++it)
        claves.append(QString::fromStdString(it.key()));
    return claves;
}
} // namespace

// Each test builds its own `CajaFixture`, so rows, queue and recorded requests start afresh. The
// fake server's answers decide the path: a reply of any status is the server's word, while a cut
// connection or silence sends the repository to its local rows and queue.
class TstCajaRepository : public QObject {
    Q_OBJECT

private slots:
    void cajaModelFromJson_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<bool>("valido");
        QTest::newRow("mínima") << QByteArray(R"({"id": "c1", "monto_inicial": 100, "estado": "abierta"})") << true;
        // For the optional objects, null counts the same as absent. The next two rows show that a
        // value of another type is refused instead of being ignored.
        QTest::newRow("usuario nulo") << QByteArray(R"({"id": "c1", "monto_inicial": 100, "estado": "abierta", "usuario": null, "resumen": null})") << true;
        QTest::newRow("usuario texto") << QByteArray(R"({"id": "c1", "monto_inicial": 100, "estado": "abierta", "usuario": "Ana"})") << false;
        QTest::newRow("resumen lista") << QByteArray(R"({"id": "c1", "monto_inicial": 100, "estado": "abierta", "resumen": []})") << false;
        // Some totals are optional and read as 0 (see `cajaModelCompleta`), but a summary this
        // short is still refused.
        QTest::newRow("resumen sin ventas") << QByteArray(R"({"id": "c1", "monto_inicial": 100, "estado": "abierta", "resumen": {"monto_inicial": 1, "ingresos": 0, "retiros": 0, "total_efectivo": 1, "total_tarjeta": 0}})") << false;
        QTest::newRow("fecha mala") << QByteArray(R"({"id": "c1", "monto_inicial": 100, "estado": "cerrada", "cerrada_at": "ayer"})") << false;
        // Amounts are whole cents, so even 100.0, which has no fraction to lose, is refused
        // because it is written as a decimal.
        QTest::newRow("monto decimal") << QByteArray(R"({"id": "c1", "monto_inicial": 100.0, "estado": "abierta"})") << false;
        QTest::newRow("sin estado") << QByteArray(R"({"id": "c1", "monto_inicial": 100})") << false;
    }
    void cajaModelFromJson()
    {
        QFETCH(QByteArray, cuerpo);
        QFETCH(bool, valido);
        bool leido = true;
        // Only `FormatoError` counts as a refusal. Any other exception leaves the slot uncaught,
        // so a reader that fails in another way does not pass as one that refused the record.
        try {
            CajaModel::fromJson(json::parse(cuerpo));
        } catch (const FormatoError&) {
            leido = false;
        }
        QCOMPARE(leido, valido);
    }

    void cajaModelCompleta()
    {
        Json j = cajaJson("c1", "cerrada");
        j["cerrada_at"] = "2026-03-05T18:30:00Z";
        j["diferencia"] = -1250;
        const CajaModel c = CajaModel::fromJson(j);
        QVERIFY(!c.estaAbierta());
        QVERIFY(!c.offline);
        QCOMPARE(c.usuarioNombre, std::optional<QString>(u"Ana"_s));
        // The date must come out in local time and still be the same instant. Comparing it back in
        // UTC keeps the check independent of the machine's zone.
        QCOMPARE(c.cerradaAt->timeSpec(), Qt::LocalTime);
        QCOMPARE(c.cerradaAt->toUTC(), QDateTime(QDate(2026, 3, 5), QTime(18, 30), Qt::UTC));
        QCOMPARE(c.diferencia, std::optional<qint64>(-1250));
        // Totals that may be missing read as 0.
        QCOMPARE(c.resumen->totalEfectivo, qint64(619000));
        QCOMPARE(c.resumen->totalMercadoPago, qint64(0));
        QCOMPARE(c.resumen->totalCuentaCorriente, qint64(0));
    }

    void movimientoModel_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<bool>("valido");
        // A negative amount is valid here: withdrawals carry their sign, and a null payment method
        // is accepted.
        QTest::newRow("completo") << QByteArray(R"({"id": "m1", "tipo": "retiro", "monto": -1500, "forma_pago": null, "nota": "x", "created_at": "2026-03-05T10:00:00Z"})") << true;
        QTest::newRow("monto texto") << QByteArray(R"({"id": "m1", "tipo": "retiro", "monto": "15"})") << false;
        QTest::newRow("fecha mala") << QByteArray(R"({"id": "m1", "tipo": "retiro", "monto": 15, "created_at": "x"})") << false;
    }
    void movimientoModel()
    {
        QFETCH(QByteArray, cuerpo);
        QFETCH(bool, valido);
        bool leido = true;
        try {
            // For the refused rows `fromJson` throws before the comparison, so the id is checked
            // only for records that could be read.
            QCOMPARE(CajaMovimientoModel::fromJson(json::parse(cuerpo)).id, u"m1"_s);
        } catch (const FormatoError&) {
            leido = false;
        }
        QCOMPARE(leido, valido);
    }

    // The amounts of the cash dialogs are judged once rounded to cents.
    void montoDeCaja_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("admiteCero");
        QTest::addColumn<qint64>("centavos"); // -1: refused
        QTest::newRow("coma") << u"12,5"_s << false << qint64(1250);
        QTest::newRow("blancos") << u" 7 "_s << false << qint64(700);
        QTest::newRow("miles argentinos") << u"1.234,56"_s << true << qint64(-1);
        // 0,125 is 12.5 cents and rounds up to 13.
        QTest::newRow("muchos decimales") << u"0,125"_s << false << qint64(13);
        // 0,001 is a tenth of a cent and rounds to 0. The zero rule is applied after rounding, so
        // a movement refuses it while an opening, which may start with nothing in the drawer,
        // takes it as 0.
        QTest::newRow("milésimo en movimiento") << u"0,001"_s << false << qint64(-1);
        QTest::newRow("milésimo en apertura") << u"0,001"_s << true << qint64(0);
        QTest::newRow("cero en apertura") << u"0"_s << true << qint64(0);
        QTest::newRow("cero en movimiento") << u"0"_s << false << qint64(-1);
        QTest::newRow("negativo") << u"-5"_s << true << qint64(-1);
        QTest::newRow("vacío") << u""_s << true << qint64(-1);
        QTest::newRow("letras") << u"abc"_s << true << qint64(-1);
    }
    void montoDeCaja()
    {
        QFETCH(QString, texto);
        QFETCH(bool, admiteCero);
        QFETCH(qint64, centavos);
        // The leading `::` is needed: without it the name would find this test slot instead of the
        // function under test.
        QCOMPARE(::montoDeCaja(texto, admiteCero), centavos < 0 ? std::nullopt : std::optional<qint64>(centavos));
    }

    void actualEnLinea_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("resultado"); // id, "nada", or the kind of failure
        QTest::newRow("abierta") << FakeAnswer::json(cajaJson("srv-1")) << u"srv-1"_s;
        QTest::newRow("404") << FakeAnswer::json(404, {{"message", "No hay caja"}}) << u"nada"_s;
        // A 200 with a null body is a broken answer, not "no register"; only the 404 above means
        // that.
        QTest::newRow("cuerpo nulo") << FakeAnswer::raw(200, "null", "application/json") << u"formato"_s;
        QTest::newRow("lista") << FakeAnswer::json(Json::array()) << u"formato"_s;
        QTest::newRow("500") << FakeAnswer::json(500, {{"message", "Error"}}) << u"500"_s;
    }
    void actualEnLinea()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, resultado);
        CajaFixture f;
        // A register from the pull, already known by the server: a 404 must not revive it.
        f.cajaLocal(u"sincronizada"_s, false);
        f.server.on("GET", u"/caja/actual"_s, respuesta);
        // `settle` keeps either the value or the error, so one call serves rows that succeed and
        // rows that fail. A 500 must surface as an error even though a local register exists to
        // fall back on.
        const auto s = settle(f.repo.actual());
        QCOMPARE(f.server.requestsTo("GET", u"/caja/actual"_s)[0].query.queryItemValue(u"device_id"_s), f.deviceId());
        if (resultado == u"formato"_s)
            QVERIFY(s.failure<FormatoError>());
        else if (resultado == u"500"_s)
            QCOMPARE(s.failure<RequestError>()->statusCode(), 500);
        else if (resultado == u"nada"_s)
            QVERIFY(!s.value->has_value());
        else
            QCOMPARE((*s.value)->id, resultado);
    }

    void actualSinConexion_data()
    {
        // The number picks the local row to create; 2 also marks it as still waiting to be sent.
        QTest::addColumn<int>("filaLocal"); // 0 none, 1 synchronised, 2 opened offline
        QTest::newRow("sin caja local") << 0;
        QTest::newRow("sincronizada") << 1;
        QTest::newRow("abierta sin conexión") << 2;
    }
    void actualSinConexion()
    {
        QFETCH(int, filaLocal);
        CajaFixture f;
        f.sinConexion();
        if (filaLocal)
            f.cajaLocal(u"local-1"_s, filaLocal == 2);
        // A closed register is present in each case, so the lookup has to filter by state. With no
        // open row the result must be empty, not this one.
        f.cajaLocal(u"cerrada-1"_s, false, u"cerrada"_s);
        const auto caja = await(f.repo.actual());
        QCOMPARE(caja.has_value(), filaLocal != 0);
        if (caja) {
            QCOMPARE(caja->id, u"local-1"_s);
            // `offline` tells that the register itself has not reached the server, not that the
            // device is disconnected: the synchronised row is read without a connection too and
            // has it false.
            QCOMPARE(caja->offline, filaLocal == 2);
            QCOMPARE(caja->nombreDispositivo, std::optional<QString>(u"Mostrador"_s));
            QVERIFY(!caja->resumen);
        }
    }

    void actualSilencioDelServidorEsSinConexion()
    {
        // A server that accepts the request and stays silent is treated like a cut connection:
        // once the wait runs out, the local register is returned instead of an error.
        CajaFixture f;
        f.server.on("GET", u"/caja/actual"_s, FakeAnswer::stall());
        f.cajaLocal(u"local-1"_s, true);
        QCOMPARE(await(f.repo.actual())->id, u"local-1"_s);
    }

    // A device may have one open register at most. With two, both reading and closing fail instead
    // of picking one, and the closing fails before anything is queued, so no operation is left
    // pointing at a doubtful register.
    void dosCajasAbiertasLocalesFallan()
    {
        CajaFixture f;
        f.sinConexion();
        f.cajaLocal(u"a"_s, true);
        f.cajaLocal(u"b"_s, true);
        QVERIFY(settle(f.repo.actual()).failure<SqlError>());
        QVERIFY(settle(f.repo.cerrar(100)).failure<SqlError>());
        QCOMPARE(f.contar(u"operaciones_pendientes"_s), 0);
    }

    void abrirEnLinea_data()
    {
        QTest::addColumn<QVariant>("guardado");
        QTest::addColumn<QVariant>("enviado");
        // An invalid QVariant in the first column means no name is saved at all; in the second it
        // means the request carries null. Names are trimmed before sending, and one made only of
        // blanks counts as none.
        QTest::newRow("sin nombre") << QVariant() << QVariant();
        QTest::newRow("solo blancos") << QVariant(u"   "_s) << QVariant();
        QTest::newRow("con nombre") << QVariant(u" Caja 2 "_s) << QVariant(u"Caja 2"_s);
    }
    void abrirEnLinea()
    {
        QFETCH(QVariant, guardado);
        QFETCH(QVariant, enviado);
        CajaFixture f;
        if (guardado.isValid())
            await(f.storage->saveDeviceNombre(guardado.toString()));
        f.server.on("POST", u"/caja/abrir"_s, FakeAnswer::json(201, cajaJson("srv-1")));
        QCOMPARE(await(f.repo.abrir(500000)).id, u"srv-1"_s);
        const Json body = f.server.requestsTo("POST", u"/caja/abrir"_s)[0].json();
        // Online, the name's key is present even when its value is null. The queued payload in
        // `abrirSinConexion` leaves the key out instead, so the two bodies must not be assumed
        // equal.
        QCOMPARE(clavesDe(body), (QStringList{u"id"_s, u"monto_inicial"_s, u"device_id"_s, u"nombre_dispositivo"_s}));
        // The device makes the id, a random UUID. The server here answers with another one, srv-1,
        // and the local row below has to take the server's.
        QCOMPARE(QUuid::fromString(json::str(body.at("id"))).version(), QUuid::Random);
        QCOMPARE(body.at("monto_inicial").get<qint64>(), qint64(500000));
        QCOMPARE(json::str(body.at("device_id")), f.deviceId());
        if (enviado.isValid())
            QCOMPARE(json::str(body.at("nombre_dispositivo")), enviado.toString());
        else
            QVERIFY(body.at("nombre_dispositivo").is_null());
        // The local copy holds the server's register, as the next pull would.
        QCOMPARE(f.contar(u"operaciones_pendientes"_s), 0);
        const auto filas = await(f.db->select<LocalCaja>());
        QCOMPARE(filas.size(), size_t(1));
        QCOMPARE(filas[0].id, u"srv-1"_s);
        QCOMPARE(filas[0].estado, u"abierta"_s);
        QVERIFY(!filas[0].pendienteSync);
    }

    // Crosses the three operations with a 500 and a 422. Both are answers, so neither may be taken
    // for a lost connection: the error is passed on, with no local change and nothing queued.
    void errorDelServidorNoGuardaNada_data()
    {
        QTest::addColumn<QString>("operacion");
        QTest::addColumn<int>("estado");
        for (const QString& op : {u"abrir"_s, u"movimiento"_s, u"cerrar"_s}) {
            QTest::newRow(qPrintable(op + u" 500"_s)) << op << 500;
            QTest::newRow(qPrintable(op + u" 422"_s)) << op << 422;
        }
    }
    void errorDelServidorNoGuardaNada()
    {
        QFETCH(QString, operacion);
        QFETCH(int, estado);
        CajaFixture f;
        // This register is open and synchronised, and the opening must still reach the server to
        // get its error. Online, a synchronised row does not block an opening; without a
        // connection it does, as `segundaAperturaSinConexionRechazada` shows.
        f.cajaLocal(u"sincronizada"_s, false);
        f.server.on("POST", u"/caja/"_s + operacion, FakeAnswer::json(estado, {{"message", "No"}}));
        // The three calls settle to different result types, so only their error is kept. It is put
        // into a `Settled<void>` below to use the same `failure` lookup for all of them.
        std::exception_ptr fallo;
        if (operacion == u"abrir"_s)
            fallo = settle(f.repo.abrir(100)).error;
        else if (operacion == u"movimiento"_s)
            fallo = settle(f.repo.registrarMovimiento(100, u"Cambio"_s, u"ingreso"_s)).error;
        else
            fallo = settle(f.repo.cerrar(100)).error;
        Settled<void> s;
        s.error = fallo;
        QCOMPARE(s.failure<RequestError>()->statusCode(), estado);
        QCOMPARE(f.contar(u"local_cajas"_s), 1);
        QCOMPARE(f.contar(u"local_caja_movimientos"_s) + f.contar(u"operaciones_pendientes"_s), 0);
        // The row must still be open after a refused closing: the local state may change only once
        // the server accepts or cannot be reached.
        QCOMPARE(f.consulta(u"SELECT estado FROM local_cajas"_s).front().values().front().toString(), u"abierta"_s);
    }

    void abrirSinConexion_data()
    {
        QTest::addColumn<QVariant>("guardado");
        QTest::newRow("sin nombre") << QVariant();
        QTest::newRow("solo blancos") << QVariant(u"  "_s);
        QTest::newRow("con nombre") << QVariant(u"Caja 2"_s);
    }
    void abrirSinConexion()
    {
        QFETCH(QVariant, guardado);
        CajaFixture f;
        // Blanks count as no name here as well, so the local row and the queued payload both leave
        // it out.
        const bool conNombre = guardado.isValid() && !guardado.toString().trimmed().isEmpty();
        if (guardado.isValid())
            await(f.storage->saveDeviceNombre(guardado.toString()));
        f.sinConexion();
        const CajaModel caja = await(f.repo.abrir(250000));
        QVERIFY(caja.offline);
        QVERIFY(caja.estaAbierta());
        QVERIFY(!caja.resumen && !caja.montoFinalDeclarado && !caja.usuarioNombre);
        QCOMPARE(caja.montoInicial, qint64(250000));
        QVERIFY(!QUuid::fromString(caja.id).isNull());

        // The register is written twice, as a row marked as pending and as a queued operation.
        // Both must carry the id returned to the caller, since that id ties them together.
        const auto fila = await(f.db->selectOne<LocalCaja>(u"id = ?"_s, SqlParams{caja.id}));
        QVERIFY(fila && fila->pendienteSync);
        QCOMPARE(fila->deviceId, f.deviceId());
        QCOMPARE(fila->nombreDispositivo.has_value(), conNombre);
        const auto cola = f.cola();
        QCOMPARE(cola.size(), size_t(1));
        QCOMPARE(cola[0].tipoOperacion, TipoOperacion::abrirCaja);
        QCOMPARE(cola[0].entidadLocalId, caja.id);
        const Json p = payloadDe(cola[0]);
        QStringList claves{u"id"_s, u"monto_inicial"_s, u"device_id"_s};
        if (conNombre)
            claves.append(u"nombre_dispositivo"_s);
        // The time of the opening is appended last, after the optional name, because the
        // comparison below depends on the order of the keys.
        claves.append(u"ocurrida_en"_s);
        QCOMPARE(clavesDe(p), claves);
        QCOMPARE(json::str(p.at("id")), caja.id);
        // The queue row keeps whole seconds; the payload keeps the milliseconds.
        QCOMPARE(json::str(p.at("ocurrida_en")).left(19), ocurridaEnTexto(cola[0].ocurridaEn).left(19));

        // Read back without a connection, it is this device's register.
        QCOMPARE(await(f.repo.actual()), std::optional<CajaModel>(caja));
    }

    // A register opened offline whose opening waits in the queue is the current one: the server
    // answers 404 but the register shows, a second opening is refused with or without a
    // connection, and movements and closing queue behind it instead of reaching the server first.
    void aperturaPendienteEsLaCajaActual()
    {
        CajaFixture f;
        f.sinConexion();
        const CajaModel abierta = await(f.repo.abrir(100000));
        // The offline opening may have tried the server more than once. Later checks compare with
        // this number instead of zero, to show that no further opening was sent.
        const int intentosSinConexion = f.server.count("POST", u"/caja/abrir"_s);

        // From here on the server can be reached, but its answers are those of one that does not
        // know the register. If the repository asked it, the register would vanish or the movement
        // would fail with a 422.
        f.server.on("GET", u"/caja/actual"_s, FakeAnswer::json(404, {{"message", "No hay caja"}}));
        f.server.on("POST", u"/caja/abrir"_s, FakeAnswer::json(201, cajaJson("srv-2")));
        f.server.on("POST", u"/caja/movimiento"_s, FakeAnswer::json(422, {{"message", "No hay caja"}}));
        f.server.on("POST", u"/caja/cerrar"_s, FakeAnswer::json(422, {{"message", "No hay caja"}}));
        QCOMPARE(await(f.repo.actual()), std::optional<CajaModel>(abierta));

        const auto segunda = settle(f.repo.abrir(100000));
        QVERIFY(segunda.failure<CajaYaAbiertaError>());
        QCOMPARE(segunda.message(), u"Ya hay una caja abierta en este dispositivo."_s);
        // The refusal comes from the local row alone: no request is added, although the server
        // would have accepted the opening with a 201.
        QCOMPARE(f.server.count("POST", u"/caja/abrir"_s), intentosSinConexion);

        const auto mov = await(f.repo.registrarMovimiento(1500, u"Cambio"_s, u"retiro"_s));
        const CajaModel cerrada = await(f.repo.cerrar(98500));
        // Both routes stay at zero with a working connection: as long as the opening waits,
        // whatever follows goes to the queue.
        QCOMPARE(f.server.count("POST", u"/caja/movimiento"_s) + f.server.count("POST", u"/caja/cerrar"_s), 0);
        QCOMPARE(cerrada.id, abierta.id);
        QCOMPARE(cerrada.montoInicial, qint64(100000));
        // The difference stays empty in a closing made on the device; in `cerrarEnLinea` it comes
        // with the server's answer.
        QVERIFY(cerrada.offline && !cerrada.diferencia);

        const auto filaMov = await(f.db->selectOne<LocalCajaMovimiento>(u"id = ?"_s, SqlParams{mov.id}));
        QCOMPARE(filaMov->cajaId, abierta.id);
        // The local row keeps a withdrawal as a negative amount, so 1500 is stored as -1500.
        QCOMPARE(filaMov->monto, qint64(-1500));
        QStringList tipos;
        for (const auto& op : f.cola())
            tipos.append(op.tipoOperacion);
        // The order of the queue is the point here: replayed in another order, the movement or the
        // closing would arrive before the register exists.
        QCOMPARE(tipos, (QStringList{TipoOperacion::abrirCaja, TipoOperacion::registrarMovimiento, TipoOperacion::cerrarCaja}));

        // Closed, it no longer counts; a new opening queues behind what still waits, so the server
        // never opens it before the old one is closed.
        QVERIFY(!await(f.repo.actual()));
        const CajaModel nueva = await(f.repo.abrir(100000));
        QVERIFY(nueva.offline && nueva.id != abierta.id);
        QCOMPARE(f.server.count("POST", u"/caja/abrir"_s), intentosSinConexion);
        // Not even the current register was asked for: with operations waiting, `actual` answered
        // from the local rows both while the register was open and after it was closed.
        QCOMPARE(f.server.count("GET", u"/caja/actual"_s), 0);
        QCOMPARE(f.cola().back().tipoOperacion, TipoOperacion::abrirCaja);
    }

    // What the server answers about this device's register is written into the local copy: a
    // register closed online reads closed without a connection, and the device never has two open
    // rows, so an offline opening, movement and closing work afterwards.
    void laCopiaLocalSigueAlServidor_data()
    {
        // Each row names the online call made first. The second half of the test then runs the
        // same offline sequence on whatever that call left behind.
        QTest::addColumn<QString>("respuesta");
        QTest::addColumn<QString>("abierta"); // this device's open row afterwards, or empty
        QTest::newRow("cierre en línea") << u"cerrar"_s << QString();
        QTest::newRow("apertura en línea") << u"abrir"_s << u"srv-2"_s;
        QTest::newRow("lectura sin caja") << u"actual 404"_s << QString();
        QTest::newRow("lectura de otra caja") << u"actual 200"_s << u"srv-2"_s;
    }
    void laCopiaLocalSigueAlServidor()
    {
        QFETCH(QString, respuesta);
        QFETCH(QString, abierta);
        CajaFixture f;
        // A pulled register that the server may have closed since.
        f.cajaLocal(u"srv-1"_s, false);
        Json cerrada = cajaJson("srv-1", "cerrada");
        cerrada["monto_final_declarado"] = 480000;
        cerrada["diferencia"] = -1250;
        f.server.on("POST", u"/caja/cerrar"_s, FakeAnswer::json(cerrada));
        f.server.on("POST", u"/caja/abrir"_s, FakeAnswer::json(201, cajaJson("srv-2")));
        // Both reads share this route. Only "actual 404" gets the empty answer; "actual 200" gets
        // another register, srv-2, which must replace the open srv-1 in the local copy.
        f.server.on("GET", u"/caja/actual"_s, respuesta == u"actual 404"_s ? FakeAnswer::json(404, {{"message", "No hay caja"}})
                                                                            : FakeAnswer::json(cajaJson("srv-2")));
        if (respuesta == u"cerrar"_s)
            await(f.repo.cerrar(480000));
        else if (respuesta == u"abrir"_s)
            await(f.repo.abrir(100000));
        else
            await(f.repo.actual());

        // The query runs again on each call, so the same check serves after the online step and
        // after the offline closing at the end.
        const auto abiertas = [&] {
            return f.consulta(u"SELECT id FROM local_cajas WHERE estado = 'abierta' AND device_id = ?"_s, SqlParams{f.deviceId()});
        };
        QCOMPARE(abiertas().size(), size_t(abierta.isEmpty() ? 0 : 1));
        if (!abierta.isEmpty())
            QCOMPARE(abiertas().front().values().front().toString(), abierta);
        // The amounts come from the server's answer and the row is not marked as pending, since
        // nothing is left to send.
        if (respuesta == u"cerrar"_s) {
            const auto fila = await(f.db->selectOne<LocalCaja>(u"id = 'srv-1'"_s));
            QCOMPARE(fila->diferencia, std::optional<qint64>(-1250));
            QCOMPARE(fila->montoFinalDeclarado, std::optional<qint64>(480000));
            QVERIFY(!fila->pendienteSync);
        }
        // An empty queue matters for what follows: a waiting operation would by itself keep later
        // calls away from the server and hide what is being tested.
        QCOMPARE(f.contar(u"operaciones_pendientes"_s), 0);

        // Without a connection now.
        f.sinConexion();
        const auto actual = await(f.repo.actual());
        QString caja = actual ? actual->id : QString();
        QCOMPARE(caja, abierta);
        // After a closing or a 404 there is no register, so one is opened offline; this would be
        // refused if the old row had stayed open. In the other cases srv-2 is used as it is.
        if (caja.isEmpty()) {
            const CajaModel nueva = await(f.repo.abrir(100000));
            QVERIFY(nueva.offline);
            caja = nueva.id;
        }
        const auto mov = await(f.repo.registrarMovimiento(1500, u"Cambio"_s, u"retiro"_s));
        const CajaModel cierre = await(f.repo.cerrar(98500));
        QCOMPARE(cierre.id, caja);
        QVERIFY(abiertas().empty());
        QCOMPARE(f.contar(u"local_caja_movimientos"_s), 1);
        // The movement must belong to the register that was then closed, not to srv-1, which is
        // still in the table as a closed row.
        QCOMPARE(await(f.db->selectOne<LocalCajaMovimiento>(u"id = ?"_s, SqlParams{mov.id}))->cajaId, cierre.id);
    }

    // The id made for an opening or a movement travels with the online request; when no answer
    // comes, the local row and the queued replay carry the same id.
    void idDelPedidoEsElDeLaCola_data()
    {
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<FakeAnswer>("falla");
        // Two routes by two failures give four rows. A cut connection and a silent server both
        // leave it unknown whether the request was applied, which is why the id must not change.
        for (const QString& ruta : {u"/caja/abrir"_s, u"/caja/movimiento"_s}) {
            QTest::newRow(qPrintable(ruta + u" cortada"_s)) << ruta << FakeAnswer::closeConnection();
            QTest::newRow(qPrintable(ruta + u" sin respuesta a tiempo"_s)) << ruta << FakeAnswer::stall();
        }
    }
    void idDelPedidoEsElDeLaCola()
    {
        QFETCH(QString, ruta);
        QFETCH(FakeAnswer, falla);
        CajaFixture f;
        // A movement gets a local row only when there is an open register to attach it to, so one
        // is created first. An opening needs the opposite: an open row would make it fail.
        if (ruta == u"/caja/movimiento"_s)
            f.cajaLocal(u"srv-1"_s, false);
        f.server.on("POST", ruta, falla);
        const QString id = ruta == u"/caja/abrir"_s ? await(f.repo.abrir(100000)).id
                                                     : await(f.repo.registrarMovimiento(1500, u"Cambio"_s, u"ingreso"_s)).id;
        const auto enviados = f.server.requestsTo("POST", ruta);
        QVERIFY(!enviados.isEmpty());
        // The request may have been sent more than once; each attempt must carry the same id, or a
        // repeat could not be told from a second operation.
        for (const RecordedRequest& r : enviados)
            QCOMPARE(json::str(r.json().at("id")), id);
        const auto cola = f.cola();
        QCOMPARE(cola.size(), size_t(1));
        QCOMPARE(cola[0].entidadLocalId, id);
        QCOMPARE(json::str(payloadDe(cola[0]).at("id")), id);
        const QString tabla = ruta == u"/caja/abrir"_s ? u"local_cajas"_s : u"local_caja_movimientos"_s;
        // Only the row marked as pending is looked for: it must be the one the queued operation
        // refers to.
        QCOMPARE(f.consulta(u"SELECT id FROM "_s + tabla + u" WHERE pendiente_sync = 1"_s).front().values().front().toString(), id);
    }

    // The answer to a closing is lost after the server applied it; a new opening waits behind the
    // queued closing instead of reaching the server first, where the replayed closing would then
    // close the new register.
    void aperturaTrasUnCierrePerdido()
    {
        CajaFixture f;
        f.cajaLocal(u"srv-1"_s, false);
        // The connection is cut instead of answering, so the device cannot know that the closing
        // was applied. The 404 set for the current register is what a server that did apply it
        // would say.
        f.server.on("POST", u"/caja/cerrar"_s, FakeAnswer::closeConnection());
        f.server.on("POST", u"/caja/abrir"_s, FakeAnswer::json(201, cajaJson("srv-2")));
        f.server.on("GET", u"/caja/actual"_s, FakeAnswer::json(404, {{"message", "No hay caja"}}));
        // The closing is reported as offline and queued although the request was sent, and from
        // here on the device has no open register of its own.
        QVERIFY(await(f.repo.cerrar(480000)).offline);
        QVERIFY(!await(f.repo.actual()));
        const CajaModel nueva = await(f.repo.abrir(100000));
        QVERIFY(nueva.offline);
        // Neither the reading nor the opening reached the server: the queued closing holds them
        // back even though both routes would answer.
        QCOMPARE(f.server.count("POST", u"/caja/abrir"_s) + f.server.count("GET", u"/caja/actual"_s), 0);
        QStringList tipos;
        for (const auto& op : f.cola())
            tipos.append(op.tipoOperacion);
        QCOMPARE(tipos, (QStringList{TipoOperacion::cerrarCaja, TipoOperacion::abrirCaja}));
    }

    // Without a connection a synchronised register also counts as open, since the server cannot be
    // asked whether it was closed. The refusal leaves one row and an empty queue.
    void segundaAperturaSinConexionRechazada()
    {
        CajaFixture f;
        f.sinConexion();
        f.cajaLocal(u"sincronizada"_s, false);
        QVERIFY(settle(f.repo.abrir(100)).failure<CajaYaAbiertaError>());
        QCOMPARE(f.contar(u"local_cajas"_s), 1);
        QCOMPARE(f.contar(u"operaciones_pendientes"_s), 0);
    }

    void movimientoSinConexion_data()
    {
        QTest::addColumn<bool>("conCaja");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<qint64>("local");
        QTest::newRow("retiro con caja") << true << u"retiro"_s << qint64(-1500);
        QTest::newRow("ingreso con caja") << true << u"ingreso"_s << qint64(1500);
        // With no local register the movement has no row to hang from, but it is still queued for
        // the server. The 0 is not compared in this case.
        QTest::newRow("sin caja local") << false << u"retiro"_s << qint64(0);
    }
    void movimientoSinConexion()
    {
        QFETCH(bool, conCaja);
        QFETCH(QString, tipo);
        QFETCH(qint64, local);
        CajaFixture f;
        f.sinConexion();
        if (conCaja)
            f.cajaLocal(u"caja-1"_s, false);
        const auto mov = await(f.repo.registrarMovimiento(1500, u"Cambio"_s, tipo));
        // With nothing waiting in the queue the server is tried first; the count is a minimum
        // because the attempt may be repeated.
        QVERIFY(f.server.count("POST", u"/caja/movimiento"_s) >= 1);
        const auto filas = await(f.db->select<LocalCajaMovimiento>());
        QCOMPARE(filas.size(), size_t(conCaja ? 1 : 0));
        if (conCaja) {
            QCOMPARE(filas[0].id, mov.id);
            QCOMPARE(filas[0].cajaId, u"caja-1"_s);
            QCOMPARE(filas[0].monto, local);
            QVERIFY(filas[0].pendienteSync);
        }
        const auto cola = f.cola();
        QCOMPARE(cola.size(), size_t(1));
        QCOMPARE(cola[0].entidadLocalId, mov.id);
        const Json p = payloadDe(cola[0]);
        QCOMPARE(clavesDe(p), (QStringList{u"id"_s, u"tipo"_s, u"monto"_s, u"nota"_s, u"device_id"_s, u"ocurrida_en"_s}));
        // The payload keeps the amount as it was typed and lets "tipo" give the direction, while
        // the local row has the sign applied: a withdrawal is 1500 here and -1500 there. Sending
        // the signed value would change what the server receives.
        QCOMPARE(p.at("monto").get<qint64>(), qint64(1500));
        QCOMPARE(json::str(p.at("tipo")), tipo);
    }

    void cerrarSinConexion_data()
    {
        QTest::addColumn<bool>("conCaja");
        QTest::newRow("con caja local") << true;
        QTest::newRow("sin caja local") << false;
    }
    void cerrarSinConexion()
    {
        QFETCH(bool, conCaja);
        CajaFixture f;
        f.sinConexion();
        if (conCaja)
            f.cajaLocal(u"caja-1"_s, false);
        const CajaModel c = await(f.repo.cerrar(480000));
        QCOMPARE(c.estado, u"cerrada"_s);
        // A closing without a connection has its time and the declared amount, but neither the
        // calculated amount nor the difference.
        QVERIFY(c.offline && c.cerradaAt && !c.diferencia && !c.montoFinalCalculado);
        QCOMPARE(c.montoFinalDeclarado, std::optional<qint64>(480000));
        // With no local register there is nothing to fill the result from: the id is empty and the
        // initial amount 0, so callers must not take the id as always present.
        QCOMPARE(c.id, conCaja ? u"caja-1"_s : QString());
        QCOMPARE(c.montoInicial, conCaja ? qint64(500000) : qint64(0));
        QCOMPARE(c.nombreDispositivo.has_value(), conCaja);
        const auto cola = f.cola();
        QCOMPARE(cola.size(), size_t(1));
        QCOMPARE(cola[0].tipoOperacion, TipoOperacion::cerrarCaja);
        // The closing names no register, only the device, so the server closes whichever one is
        // open when it arrives. This is why openings have to wait behind a queued closing.
        QCOMPARE(clavesDe(payloadDe(cola[0])), (QStringList{u"monto_final_declarado"_s, u"device_id"_s, u"ocurrida_en"_s}));
        if (conCaja) {
            QCOMPARE(cola[0].entidadLocalId, u"caja-1"_s);
            const auto fila = await(f.db->selectOne<LocalCaja>(u"id = 'caja-1'"_s));
            QCOMPARE(fila->estado, u"cerrada"_s);
            QCOMPARE(fila->montoFinalDeclarado, std::optional<qint64>(480000));
            QVERIFY(fila->cerradaEn && fila->pendienteSync);
            QCOMPARE(fila->montoInicial, qint64(500000));
        } else {
            // The queue row still needs an id of its own, so a new UUID is made when there is no
            // register to name.
            QVERIFY(!QUuid::fromString(cola[0].entidadLocalId).isNull());
        }
    }

    void cerrarEnLinea()
    {
        CajaFixture f;
        Json cerrada = cajaJson("srv-1", "cerrada");
        cerrada["monto_final_declarado"] = 480000;
        cerrada["monto_final_calculado"] = 481250;
        // The difference is declared minus calculated: 480000 - 481250 = -1250, a shortage. No
        // local register is created in this test, so the result rests on the answer alone.
        cerrada["diferencia"] = -1250;
        f.server.on("POST", u"/caja/cerrar"_s, FakeAnswer::json(cerrada));
        const CajaModel c = await(f.repo.cerrar(480000));
        QCOMPARE(c.diferencia, std::optional<qint64>(-1250));
        QVERIFY(!c.offline);
        const Json body = f.server.requestsTo("POST", u"/caja/cerrar"_s)[0].json();
        // Unlike the queued payload, the direct request carries no "ocurrida_en".
        QCOMPARE(clavesDe(body), (QStringList{u"monto_final_declarado"_s, u"device_id"_s}));
    }

    void historialSinParametros()
    {
        CajaFixture f;
        f.server.on("GET", u"/caja/historial"_s,
                    FakeAnswer::json(Json{{"data", Json::array({cajaJson("c2", "cerrada"), cajaJson("c1", "cerrada")})},
                                          {"current_page", 1}, {"last_page", 3}, {"total", 40}}));
        const auto pagina = await(f.repo.historial());
        // The page holds just the two records sent, in the server's order, although the answer
        // speaks of 40 in total; no further pages are fetched.
        QCOMPARE(pagina.data.size(), 2);
        QCOMPARE(pagina.data[0].id, u"c2"_s);
        QVERIFY(f.server.requestsTo("GET", u"/caja/historial"_s)[0].query.isEmpty());
        f.server.on("GET", u"/caja/historial"_s, FakeAnswer::closeConnection());
        // The history has no offline branch: a cut connection reaches the caller as a
        // `RequestError` without a response, not as an empty page.
        QVERIFY(!settle(f.repo.historial()).failure<RequestError>()->hasResponse());
    }
};

// Runs with a QCoreApplication, so a test added here cannot create widgets.
QTEST_GUILESS_MAIN(TstCajaRepository)
#include "tst_caja_repository.moc"
