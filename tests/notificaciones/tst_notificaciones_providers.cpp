// The shop's notices and the missing-stock report as the providers hold them, over the fake API.
#include "providers/notificaciones_providers.h"
#include "ui/ui_sesion.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Checks how notices and the missing-stock report are read from JSON, and how their providers hold
// them through failures, reloads and changes of session. The parsing tests call the models
// directly; the others sign in through a UiSesion, set the answers of its fake server, read the
// provider and count the requests that arrived. An answer has to be set before the provider is
// read or invalidated, because that is what sends the request. The declaration below lets a notice
// be a column in a QTest data table.
Q_DECLARE_METATYPE(NotificacionModel)

namespace {
// The smallest notice that can be read: only the two obligatory fields, leaving nivel, detalle and
// cantidad to their defaults.
Json aviso(const char* tipo, const char* titulo)
{
    return Json{{"tipo", tipo}, {"titulo", titulo}};
}

// The total is given apart from the data, so a test can send one that differs from the number of
// notices, such as a total of 3 with two entries.
Json notificaciones(qint64 total, Json data)
{
    return Json{{"total", total}, {"data", std::move(data)}};
}
} // namespace

class TstNotificacionesProviders : public QObject {
    Q_OBJECT

private slots:
    void notificacionDesdeJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("lee");
        QTest::addColumn<NotificacionModel>("esperada");
        // What the optional fields become when they are missing or null: nivel "aviso", an empty
        // detalle and a cantidad of 0.
        const NotificacionModel base{u"stock"_s, u"aviso"_s, u"Stock bajo"_s, QString(), 0};
        QTest::newRow("solo lo obligatorio") << QByteArray(R"({"tipo":"stock","titulo":"Stock bajo"})") << true << base;
        QTest::newRow("nulos como ausentes")
            << QByteArray(R"({"tipo":"stock","titulo":"Stock bajo","nivel":null,"detalle":null,"cantidad":null})") << true << base;
        NotificacionModel completa{u"point"_s, u"alerta"_s, u"Cobro pendiente"_s, u"Terminal 1"_s, 2};
        QTest::newRow("completa")
            << QByteArray(R"({"tipo":"point","nivel":"alerta","titulo":"Cobro pendiente","detalle":"Terminal 1","cantidad":2})")
            << true << completa;
        QTest::newRow("sin tipo") << QByteArray(R"({"titulo":"Stock bajo"})") << false << NotificacionModel{};
        QTest::newRow("sin título") << QByteArray(R"({"tipo":"stock"})") << false << NotificacionModel{};
        // A number sent as text is refused, not converted.
        QTest::newRow("cantidad como texto") << QByteArray(R"({"tipo":"stock","titulo":"x","cantidad":"2"})") << false
                                             << NotificacionModel{};
        QTest::newRow("no es un objeto") << QByteArray(R"(["stock"])") << false << NotificacionModel{};
    }
    void notificacionDesdeJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, lee);
        QFETCH(NotificacionModel, esperada);
        try {
            const auto n = NotificacionModel::fromJson(Json::parse(json.toStdString()));
            // Getting this far means the JSON was accepted, so a row that should be refused fails
            // here.
            QVERIFY(lee);
            QCOMPARE(n, esperada);
            QCOMPARE(n.esAlerta(), n.nivel == u"alerta"_s);
        } catch (const FormatoError&) {
            // Only FormatoError counts as a refusal; any other exception leaves the test and fails
            // it.
            QVERIFY(!lee);
        }
    }

    void listaDesdeJson()
    {
        // The total is taken from the answer and not counted from the data: one notice without a
        // total still gives 0.
        const auto sinTotal = NotificacionesModel::fromJson(Json{{"data", Json::array({aviso("stock", "a")})}});
        QCOMPARE(sinTotal.total, 0);
        QCOMPARE(sinTotal.data.size(), 1);
        QCOMPARE(NotificacionesModel::fromJson(Json{{"total", nullptr}, {"data", Json::array()}}).total, 0);
        QVERIFY_THROWS_EXCEPTION(FormatoError, NotificacionesModel::fromJson(Json{{"total", 1}}));
        // One entry that is not a notice refuses the whole list; it is not skipped.
        QVERIFY_THROWS_EXCEPTION(FormatoError, NotificacionesModel::fromJson(Json{{"data", Json::array({"stock"})}}));
    }

    // Whatever goes wrong is an error, never "no notices"; a failed reload keeps the notices it had.
    void unaFallaEsUnError_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::newRow("error del servidor") << FakeAnswer::json(500, Json{{"message", "Caído"}});
        QTest::newRow("sin respuesta") << FakeAnswer::closeConnection();
        // The first notice is good and the second lacks its titulo, so this row shows that a
        // partly readable list is not shown in part.
        QTest::newRow("un aviso sin título") << FakeAnswer::json(notificaciones(3, Json::array({aviso("stock", "a"), Json{{"tipo", "x"}}})));
        QTest::newRow("no es JSON") << FakeAnswer::raw(200, "<html>", "application/json");
    }
    void unaFallaEsUnError()
    {
        QFETCH(FakeAnswer, respuesta);
        UiSesion s;
        QVERIFY(s.ingresarComo(UiSesion::usuario({u"admin_comercio"_s}, {})));
        s.server.on("GET", u"/notificaciones"_s, respuesta);
        const auto estado = await(s.container.read(notificacionesProvider)->future());
        QVERIFY(estado.hasError());
        // On a first load there is nothing to fall back on, so the error comes without a value.
        QVERIFY(!estado.hasValue());
        const int pedidos = s.server.count("GET", u"/notificaciones"_s);
        QVERIFY(pedidos >= 1 && pedidos <= 2); // no retries of its own

        const auto bien = notificaciones(1, Json::array({aviso("stock", "a")}));
        s.server.on("GET", u"/notificaciones"_s, FakeAnswer::json(bien));
        // Drops the result held so far, so that the next read asks the server and meets the answer
        // just set.
        s.container.invalidate(notificacionesProvider);
        QCOMPARE(await(s.container.read(notificacionesProvider)->future()).value->total, 1);
        s.server.on("GET", u"/notificaciones"_s, respuesta);
        s.container.invalidate(notificacionesProvider);
        const auto otraVez = await(s.container.read(notificacionesProvider)->future());
        QVERIFY(otraVez.hasError());
        // The error and the earlier notices are held together: the total is still the 1 of the
        // good load, although the last answer failed.
        QCOMPARE(otraVez.value->total, 1);
    }

    // Renaming the business or signing in as someone else loads the notices again at once; a
    // refresh that changes neither does not.
    void sigueAlUsuarioYAlNegocio()
    {
        UiSesion s;
        Json usuario = UiSesion::usuario({u"admin_comercio"_s}, {});
        QVERIFY(s.ingresarComo(usuario));
        s.server.on("GET", u"/notificaciones"_s, FakeAnswer::json(notificaciones(1, Json::array({aviso("stock", "Stock bajo")}))));
        // Kept until the end of the test so that the provider has a listener throughout, and a
        // change of user or business makes it load again without waiting for a read.
        auto sub = s.container.listen(notificacionesProvider, this, [] {});
        const auto primero = await(s.container.read(notificacionesProvider)->future());
        QCOMPARE(primero.value->total, 1);
        const auto pedidos = [&] { return s.server.count("GET", u"/notificaciones"_s); };
        QCOMPARE(pedidos(), 1);

        s.server.on("GET", u"/me"_s, FakeAnswer::json(usuario));
        await(s.controller()->refrescarUsuario());
        // The user that came back is the same as before, so the refresh must not set off a load.
        QVERIFY(!s.container.read(notificacionesProvider)->state().isLoading);

        // Only the name of the business changes; the account and its id stay as they were.
        usuario["tenant"]["nombre_comercio"] = "Almacén Nuevo";
        s.server.on("GET", u"/me"_s, FakeAnswer::json(usuario));
        await(s.controller()->refrescarUsuario());
        // A rename is the same shop under a new name: its notices reload, the last ones stay meanwhile.
        const auto recargando = s.container.read(notificacionesProvider)->state();
        QVERIFY(recargando.isLoading);
        QCOMPARE(recargando.value->total, 1);
        // The reload has started but its request may not have reached the server yet, so the count
        // is waited for.
        QTRY_COMPARE(pedidos(), 2);
        QVERIFY(!await(s.container.read(notificacionesProvider)->future()).hasError());

        Json otro = usuario;
        // The copy keeps the new business name, so the different account id is what sets this user
        // apart.
        otro["id"] = "u2";
        s.server.on("POST", u"/login"_s, FakeAnswer::json(Json{{"token", "tok-2"}, {"user", otro}}));
        await(s.controller()->login(u"otro@ejemplo.com"_s, u"secreta"_s));
        // Nothing of the last user stays: the next read asks again.
        QVERIFY(await(s.container.read(notificacionesProvider)->future()).value.has_value());
        // One request for the first load, one for the rename and one for the new account.
        QCOMPARE(pedidos(), 3);
    }

    // Each pass is one visit to the report. The request count must equal the visit number, 1 and
    // then 2, which shows that the second visit does not reuse the first report.
    void faltantesSeLeeEnCadaVisita()
    {
        UiSesion s;
        QVERIFY(s.ingresarComo(UiSesion::usuario({u"admin_comercio"_s}, {})));
        s.server.on("GET", u"/articulos/stock-bajo"_s, FakeAnswer::json(Json{{"data", Json::array()}, {"sin_stock", 0}}));
        for (int visita = 1; visita <= 2; ++visita) {
            auto sub = s.container.listen(faltantesProvider, nullptr, [] {});
            const auto estado = await(s.container.read(faltantesProvider)->future());
            QVERIFY(estado.value && estado.value->data.isEmpty());
            QCOMPARE(s.server.count("GET", u"/articulos/stock-bajo"_s), visita);
            // Closing the last listener disposes of the provider, and with it the report; that is
            // why the next pass has to ask again.
            sub.close();
            QVERIFY(!s.container.isAlive(faltantesProvider));
        }
    }

    // A report of the wrong shape is an error at once: retrying cannot mend it.
    void faltantesMalFormadoEsUnError()
    {
        UiSesion s;
        QVERIFY(s.ingresarComo(UiSesion::usuario({u"admin_comercio"_s}, {})));
        // The list under "data" is missing; a sin_stock of 1 alone does not make a report.
        s.server.on("GET", u"/articulos/stock-bajo"_s, FakeAnswer::json(Json{{"sin_stock", 1}}));
        auto sub = s.container.listen(faltantesProvider, nullptr, [] {});
        const auto estado = await(s.container.read(faltantesProvider)->future());
        QVERIFY(estado.hasError());
        QCOMPARE(s.server.count("GET", u"/articulos/stock-bajo"_s), 1);
    }
};

QTEST_MAIN(TstNotificacionesProviders)
#include "tst_notificaciones_providers.moc"
