// The notices and the missing-stock report of the stand-in API process, read by the real repository.
#include "services/mercado_pago_api_service.h"
#include "services/mercado_pago_repository.h"
#include "services/notificaciones_repository.h"
#include "screens/home/widgets/user_avatar.h"
#include "support/await.h"
#include "support/dev_api_proceso.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Runs the real repositories against a dev API process that each test starts for itself, so the
// figures checked come from real HTTP answers. Each test follows the same order: start the
// process, take a client, sign in, then read; a process that does not start skips the test instead
// of failing it. The expected counts are worked out from other answers of the same run, such as
// the missing-stock report against the notices or the notices before and after a change, so they
// do not depend on how many articles the catalogue holds.
class TstNotificacionesDevApi : public QObject {
    Q_OBJECT

private slots:
    void informeYAvisosDelCatalogoDeDemostracion()
    {
        DevApiProceso api;
        const QString fallo = api.iniciar();
        // iniciar() hands back the reason it could not start; an empty text means the process is
        // up.
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto client = api.cliente();
        NotificacionesRepository repo(client);

        // Without a session the server refuses; the failure reaches the caller.
        QCOMPARE(settle(repo.faltantes()).failure<RequestError>()->statusCode(), 401);

        // Signs in on the client the repository already holds, so the next read succeeds without
        // building another repository. The 401 check has to come before this line.
        DevApiProceso::ingresar(*client);

        const FaltantesModel informe = await(repo.faltantes());
        QVERIFY(!informe.data.isEmpty());
        qint64 sinStock = 0;
        for (const auto& f : informe.data) {
            QVERIFY(f.stockActual <= f.stockMinimo);
            QCOMPARE(f.faltan, f.stockMinimo - f.stockActual);
            // Negative stock counts as out of stock too: with stock -1 and a minimum of 5, faltan
            // is 6 and the row adds 1 here.
            sinStock += f.stockActual <= 0 ? 1 : 0;
        }
        QCOMPARE(informe.sinStock, sinStock);
        QVERIFY(sinStock > 0);
        QVERIFY(informe.data.first().stockActual <= 0); // out of stock first

        const NotificacionesModel avisos = await(repo.listar());
        QCOMPARE(avisos.total, avisos.data.size());
        QCOMPARE(avisos.data.size(), 2);
        QVERIFY(avisos.data[0].esAlerta());
        QCOMPARE(avisos.data[0].cantidad, sinStock);
        // The two stock notices split the report between them: with 5 rows of which 2 are out of
        // stock, the first says 2 and the second 3.
        QCOMPARE(avisos.data[1].cantidad, informe.data.size() - sinStock);
        QCOMPARE(avisos.data[1].tipo, u"stock"_s);
    }

    // A quote about to expire and a charge waiting at the Point terminal join the notices.
    void presupuestosYCobrosDePoint()
    {
        DevApiProceso api;
        const QString fallo = api.iniciar({u"--mp-conectada"_s});
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto client = api.cliente();
        DevApiProceso::ingresar(*client);
        NotificacionesRepository repo(client);
        // Read before anything is created, as the base for the differences checked below.
        const auto antes = await(repo.listar());
        for (const auto& a : antes.data)
            QVERIFY(a.tipo == u"stock"_s);

        const auto articulos = await(client->get(u"/articulos"_s)).data["data"];
        const Json item{{"articulo_id", articulos[0]["id"]}, {"cantidad", 1}};
        for (const int dias : {2, 30}) // only the first one expires soon
            await(client->post(u"/presupuestos"_s, Json{{"dias_validez", dias}, {"items", Json::array({item})}}));
        MercadoPagoRepository mp(std::make_shared<MercadoPagoApiService>(client));
        const QString terminal = await(mp.listarDispositivos()).first().id;
        await(mp.crearCobro(terminal, 150004)); // a charge the terminal never answers

        const auto despues = await(repo.listar());
        QCOMPARE(despues.total, antes.total + 2);
        QCOMPARE(despues.data.size(), antes.data.size() + 2);
        // The new notices come after the stock ones, the Point charge before the quote, so both
        // are found counting from the end.
        const NotificacionModel& point = despues.data[despues.data.size() - 2];
        const NotificacionModel& presupuesto = despues.data.last();
        QCOMPARE(point.tipo, u"point"_s);
        QCOMPARE(point.cantidad, 1);
        QCOMPARE(point.titulo, u"1 cobro de Point esperando"_s);
        QCOMPARE(presupuesto.tipo, u"presupuesto"_s);
        QCOMPARE(presupuesto.cantidad, 1);
        QVERIFY(!presupuesto.esAlerta());
    }

    // The first demo account and its business carry pictures served by the stand-in itself.
    void imagenesDeLaCuentaDeDemostracion()
    {
        DevApiProceso api;
        const QString fallo = api.iniciar();
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto client = api.cliente();
        // Signs in by hand because the picture addresses are in the user of the login answer.
        const Json user = await(client->post(u"/login"_s, Json{{"email", "admin@demo.ordavio"}, {"password", "demo-admin"}})).data["user"];
        const QString avatar = QString::fromStdString(user["avatar_url"].get<std::string>());
        const QString logo = QString::fromStdString(user["tenant"]["logo_url"].get<std::string>());
        for (const QString& direccion : {avatar, logo}) {
            QVERIFY2(direccion.startsWith(u"http://127.0.0.1:"_s), qPrintable(direccion));
            UserAvatar avatarDe(u"Ana"_s, direccion, 20);
            // The picture loads through the event loop, which this wait keeps running. The end of
            // the wait alone would not tell a loaded picture from a failed one, hence the next
            // check.
            QTRY_VERIFY(!avatarDe.esperandoImagen());
            QVERIFY(avatarDe.muestraImagen());
        }
    }
};

QTEST_MAIN(TstNotificacionesDevApi)
#include "tst_notificaciones_dev_api.moc"
