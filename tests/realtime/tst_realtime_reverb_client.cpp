// The realtime client against dev_api's realtime server run as a real process.

#include "realtime/realtime_fixture.h"
#include "support/fake_api_server.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {
struct Receptor {
    QStringList codigos;
    ReverbClient::OnCodigo callback()
    {
        return [this](const QString& c) { codigos.append(c); };
    }
};
// A bare protocol peer for the keep-alive: it establishes every connection, records what the
// client sends, and answers pings only when told to.
struct PeerDePrueba : QObject {
    QWebSocketServer server{QStringLiteral("prueba"), QWebSocketServer::NonSecureMode};
    QList<QWebSocket*> sockets;
    QStringList eventos; // the events the client sent, in order
    bool responderPings = true;

    quint16 escuchar()
    {
        connect(&server, &QWebSocketServer::newConnection, this, [this] {
            QWebSocket* s = server.nextPendingConnection();
            s->setParent(this); // the server hands them over; they go with the peer
            sockets.append(s);
            connect(s, &QWebSocket::textMessageReceived, this, [this, s](const QString& t) {
                const std::string evento = json::parse(t.toUtf8()).at("event").get<std::string>();
                eventos.append(QString::fromStdString(evento));
                if (evento == "pusher:ping" && responderPings)
                    s->sendTextMessage(QStringLiteral("{\"event\":\"pusher:pong\",\"data\":{}}"));
            });
            s->sendTextMessage(QStringLiteral("{\"event\":\"pusher:connection_established\","
                                              "\"data\":\"{\\\"socket_id\\\":\\\"1.1\\\",\\\"activity_timeout\\\":30}\"}"));
        });
        return server.listen(QHostAddress::LocalHost) ? server.serverPort() : 0;
    }
    int cuenta(const char* evento) const { return int(eventos.count(QString::fromLatin1(evento))); }
};
} // namespace

class TstRealtimeReverbClient : public QObject {
    Q_OBJECT

    DevApiProceso dev;
    std::shared_ptr<ApiClient> api;
    QString token;

    QString nuevaSesion() { return json::str(await(api->post(QStringLiteral("/sesiones-pos"))).data.at("id")); }
    ReverbAjustes ajustes() const { return ajustesDePrueba(dev, dev.base); }
    // Connects `cliente` to `sesion` and waits until its channel is subscribed.
    bool conectado(ReverbClient& cliente, Receptor& r, const QString& sesion)
    {
        await(cliente.conectarASesion(r.callback(), sesion, token));
        return QTest::qWaitFor([&] { return cliente.canalListo(); }, 5000);
    }

private slots:
    void initTestCase()
    {
        const QString fallo = dev.iniciar();
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        QVERIFY(dev.puertoRealtime != 0);
        api = dev.cliente();
        const ApiResponse login = await(api->post(QStringLiteral("/login"),
                                                  Json{{"email", "admin@demo.ordavio"}, {"password", "demo-admin"}}));
        token = json::str(login.data.at("token"));
        api->setToken(token);
    }

    void direccionDelServidor_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("host");
        QTest::newRow("https") << "https://api.ordavio.com.ar/api" << "wss" << 443 << "api.ordavio.com.ar";
        QTest::newRow("http") << "http://127.0.0.1:8787/api" << "ws" << 8080 << "127.0.0.1";
        QTest::newRow("http sin ruta") << "http://localhost" << "ws" << 8080 << "localhost";
    }
    void direccionDelServidor()
    {
        QFETCH(QString, base);
        QFETCH(QString, scheme);
        QFETCH(int, port);
        QFETCH(QString, host);
        const RealtimeServidor s = RealtimeConfig::de(QUrl(base));
        QCOMPARE(s.scheme, scheme);
        QCOMPARE(s.port, port);
        QCOMPARE(s.host, host);
    }

    // A code broadcast after the subscription arrives exactly once, as sent.
    void codigoLlegaUnaVez()
    {
        ReverbClient cliente(ajustes());
        Receptor r;
        const QString sesion = nuevaSesion();
        QVERIFY(conectado(cliente, r, sesion));
        QCOMPARE(escanear(*api, sesion, QStringLiteral("7790001000017")), 1);
        // A second code marks the end: anything repeated would have come before it.
        QCOMPARE(escanear(*api, sesion, QStringLiteral("fin")), 1);
        QTRY_COMPARE(r.codigos, (QStringList{QStringLiteral("7790001000017"), QStringLiteral("fin")}));
    }

    // What reaches the channel but must not reach the caller, and the limits of what does.
    void filtroDeEventos_data()
    {
        QTest::addColumn<bool>("otroCanal");
        QTest::addColumn<QString>("evento");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("entregado");
        const QString largo128(128, QLatin1Char('7'));
        QTest::newRow("otro canal") << true << QString() << "7790001000017" << false;
        QTest::newRow("otro evento") << false << "codigo.borrado" << "7790001000017" << false;
        QTest::newRow("vacío") << false << QString() << "" << false;
        QTest::newRow("129 caracteres") << false << QString() << (largo128 + QLatin1Char('7')) << false;
        QTest::newRow("control") << false << QString() << "779\n0001" << false;
        QTest::newRow("escape") << false << QString() << "\x1b[2J" << false;
        QTest::newRow("128 caracteres") << false << QString() << largo128 << true;
        QTest::newRow("con espacios y acentos") << false << QString() << "  ñandú 01 " << true;
    }
    void filtroDeEventos()
    {
        QFETCH(bool, otroCanal);
        QFETCH(QString, evento);
        QFETCH(QString, codigo);
        QFETCH(bool, entregado);
        ReverbClient cliente(ajustes());
        Receptor r;
        const QString sesion = nuevaSesion();
        QVERIFY(conectado(cliente, r, sesion));
        QString destino = sesion;
        if (otroCanal) {
            // Another session with its own listener, so the broadcast surely went out.
            destino = nuevaSesion();
            ReverbClient testigo(ajustes());
            Receptor rt;
            QVERIFY(conectado(testigo, rt, destino));
            QCOMPARE(escanear(*api, destino, codigo), 1);
            QTRY_COMPARE(rt.codigos.size(), 1);
        } else {
            QCOMPARE(escanear(*api, destino, codigo, evento), 1);
        }
        QCOMPARE(escanear(*api, sesion, QStringLiteral("fin")), 1);
        QTRY_VERIFY(r.codigos.contains(QStringLiteral("fin")));
        const QStringList esperados = entregado ? QStringList{codigo, QStringLiteral("fin")} : QStringList{QStringLiteral("fin")};
        QCOMPARE(r.codigos, esperados);
    }

    // The server drops every connection: the client is back after the (shortened) delay, joins
    // the channel again and codes flow.
    void reconectaTrasUnCorte()
    {
        ReverbClient cliente(ajustes());
        Receptor r;
        const QString sesion = nuevaSesion();
        QSignalSpy establecidas(&cliente, &ReverbClient::conexionEstablecida);
        QVERIFY(conectado(cliente, r, sesion));
        QCOMPARE(establecidas.size(), 1);
        QSignalSpy canal(&cliente, &ReverbClient::estadoDelCanal);
        QVERIFY(await(api->post(QStringLiteral("/celular/desconectar"))).data.at("cortadas").get<int>() >= 1);
        QTRY_VERIFY(!canal.isEmpty());
        QCOMPARE(canal.first().first().toBool(), false);
        QTRY_COMPARE(establecidas.size(), 2);
        QTRY_VERIFY(cliente.canalListo());
        QCOMPARE(escanear(*api, sesion, QStringLiteral("despues")), 1);
        QTRY_COMPARE(r.codigos, QStringList{QStringLiteral("despues")});
    }

    // desconectar at any moment completes, leaves a pending connect complete, and nothing is
    // delivered afterwards (a second client on the channel proves the code went out).
    void desconectarEnCualquierMomento_data()
    {
        QTest::addColumn<QString>("momento");
        QTest::newRow("sin conectar nunca") << "nunca";
        QTest::newRow("dos veces") << "dos veces";
        QTest::newRow("durante el primer intento") << "durante";
        QTest::newRow("conectado") << "conectado";
    }
    void desconectarEnCualquierMomento()
    {
        QFETCH(QString, momento);
        const QString sesion = nuevaSesion();
        ReverbClient testigo(ajustes());
        Receptor rt;
        QVERIFY(conectado(testigo, rt, sesion));

        ReverbClient cliente(ajustes());
        Receptor r;
        if (momento == QLatin1String("nunca")) {
            await(cliente.desconectar());
        } else if (momento == QLatin1String("durante")) {
            auto conexion = cliente.conectarASesion(r.callback(), sesion, token);
            QVERIFY(!conexion.isReady());
            await(cliente.desconectar());
            QTRY_VERIFY(conexion.isReady());
        } else {
            QVERIFY(conectado(cliente, r, sesion));
            await(cliente.desconectar());
            if (momento == QLatin1String("dos veces"))
                await(cliente.desconectar());
        }
        QVERIFY(!cliente.canalListo());
        QVERIFY(escanear(*api, sesion, QStringLiteral("tarde")) >= 1);
        QTRY_COMPARE(rt.codigos, QStringList{QStringLiteral("tarde")});
        QCoreApplication::processEvents();
        QVERIFY(r.codigos.isEmpty());
    }

    // The wait for the first attempt ends with the client, however it goes and without the event
    // loop: a dialog closed mid-attempt or an application quitting leaves no coroutine waiting.
    void primerIntentoTerminaConElCliente_data()
    {
        QTest::addColumn<bool>("destruido");
        QTest::newRow("desconectado") << false;
        QTest::newRow("destruido") << true;
    }
    void primerIntentoTerminaConElCliente()
    {
        QFETCH(bool, destruido);
        QTcpServer mudo; // takes the connection and never answers the handshake
        QVERIFY(mudo.listen(QHostAddress::LocalHost));
        ReverbAjustes a = ajustes();
        a.servidor.port = mudo.serverPort();
        auto cliente = std::make_unique<ReverbClient>(a);
        Receptor r;
        auto conexion = cliente->conectarASesion(r.callback(), QStringLiteral("s"), token);
        QTRY_VERIFY_WITH_TIMEOUT(mudo.hasPendingConnections(), 5000);
        QVERIFY(!conexion.isReady());
        if (destruido)
            cliente.reset();
        else
            QVERIFY(cliente->desconectar().isReady());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(conexion.isReady());
    }

    // Keep-alive: the client answers the server's pings, pings after a silence (its longest wait
    // shortened here), and counts a ping left unanswered as a lost connection and reconnects.
    void mantenerViva_data()
    {
        QTest::addColumn<bool>("responde");
        QTest::newRow("el servidor responde") << true;
        QTest::newRow("el servidor calla") << false;
    }
    void mantenerViva()
    {
        QFETCH(bool, responde);
        PeerDePrueba peer;
        peer.responderPings = responde;
        ReverbAjustes a = ajustes();
        a.servidor.port = peer.escuchar();
        QVERIFY(a.servidor.port != 0);
        a.actividadMaxima = std::chrono::milliseconds(20);
        // Generous when answers come (a busy machine must not lose the connection), short when not.
        a.esperaDelPong = std::chrono::milliseconds(responde ? 5000 : 60);
        ReverbClient cliente(a);
        Receptor r;
        QSignalSpy establecidas(&cliente, &ReverbClient::conexionEstablecida);
        await(cliente.conectarASesion(r.callback(), QStringLiteral("s"), token));
        QCOMPARE(establecidas.size(), 1);
        peer.sockets.first()->sendTextMessage(QStringLiteral("{\"event\":\"pusher:ping\",\"data\":{}}"));
        QTRY_VERIFY(peer.cuenta("pusher:pong") >= 1);
        if (responde) {
            // Several rounds of silence, each answered: still the first connection.
            QTRY_VERIFY(peer.cuenta("pusher:ping") >= 4);
            QCOMPARE(establecidas.size(), 1);
            QCOMPARE(peer.sockets.size(), 1);
        } else {
            QTRY_VERIFY(peer.cuenta("pusher:ping") >= 1);
            QTRY_COMPARE(establecidas.size(), 2);
            QCOMPARE(peer.sockets.size(), 2);
        }
        await(cliente.desconectar());
    }

    // A channel the API does not authorise stays unsubscribed, and the client says so; an
    // unreachable server neither hangs the connect nor reports a failure.
    void sinCanal_data()
    {
        QTest::addColumn<bool>("servidorCaido");
        QTest::newRow("canal ajeno") << false;
        QTest::newRow("servidor caído") << true;
    }
    void sinCanal()
    {
        QFETCH(bool, servidorCaido);
        ReverbAjustes a = ajustes();
        if (servidorCaido)
            a.servidor.port = 1; // nothing listens there
        ReverbClient cliente(a);
        Receptor r;
        QSignalSpy canal(&cliente, &ReverbClient::estadoDelCanal);
        const Settled<void> conexion = settle(cliente.conectarASesion(r.callback(), QStringLiteral("ajena"), token));
        QVERIFY(!conexion.error);
        QTRY_VERIFY(!canal.isEmpty());
        QCOMPARE(canal.first().first().toBool(), false);
        QVERIFY(!cliente.canalListo());
        await(cliente.desconectar());
    }

    // The channel's authorisation carries the user's token: an answer pointing to another address
    // is a refusal and is never followed, so the token goes nowhere else.
    void autorizacionSinRedirecciones_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("302") << 302;
        QTest::newRow("307") << 307;
    }
    void autorizacionSinRedirecciones()
    {
        QFETCH(int, status);
        FakeApiServer api;
        FakeApiServer otro;
        otro.on("POST", "/broadcasting/auth", [](const RecordedRequest& r) {
            const QUrlQuery form(QString::fromUtf8(r.body));
            return FakeAnswer::json(Json{{"auth", firmaDeCanal(form.queryItemValue(QStringLiteral("socket_id"), QUrl::FullyDecoded),
                                                               form.queryItemValue(QStringLiteral("channel_name"), QUrl::FullyDecoded))
                                                      .toStdString()}});
        });
        api.on("POST", "/broadcasting/auth",
               FakeAnswer::redirect(status, (otro.baseUrl().toString() + QStringLiteral("/broadcasting/auth")).toUtf8()));
        ReverbClient cliente(ajustesDePrueba(dev, api.baseUrl()));
        Receptor r;
        QSignalSpy canal(&cliente, &ReverbClient::estadoDelCanal);
        await(cliente.conectarASesion(r.callback(), nuevaSesion(), token));
        QTRY_VERIFY(!canal.isEmpty());
        QCOMPARE(canal.first().first().toBool(), false);
        QCOMPARE(api.count("POST", QStringLiteral("/broadcasting/auth")), 1);
        QCOMPARE(otro.requests.size(), 0);
        await(cliente.desconectar());
    }
};

QTEST_GUILESS_MAIN(TstRealtimeReverbClient)
#include "tst_realtime_reverb_client.moc"
