// Sales made and read by the real repository against the stand-in API process.
#include "ventas_fixture.h"

#include "support/dev_api_proceso.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TstVentasDevApi : public QObject {
    Q_OBJECT

private slots:
    void ventaNumeradaUnaSolaVezYLeida()
    {
        DevApiProceso api;
        const QString fallo = api.iniciar();
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto client = api.cliente();
        QTemporaryDir dir;
        VentasRepository repo(std::make_shared<VentasApiService>(client),
                              std::make_shared<SecureStorageService>(std::make_shared<MemoryProtectedStore>(),
                                                                     [] { return QByteArray("maquina-1"); }),
                              std::make_shared<AppDatabase>(dir.path()));
        DevApiProceso::ingresar(*client);

        const auto stock = [&] { return await(client->get(u"/articulos/art-1"_s)).data.at("stock_actual").get<qint64>(); };
        const qint64 stockAntes = stock();
        const Json articuloJson = await(client->get(u"/articulos/art-1"_s)).data;
        NuevaVenta v;
        v.formaPago = u"efectivo"_s;
        v.ventaId = u"ven-prueba-1"_s;
        // A stale price on the client does not matter: the server prices the sale.
        v.items = {{articulo("art-1", 1), 2}};

        const VentaModel primera = await(repo.crear(v));
        QVERIFY(!primera.offline);
        QVERIFY(primera.numero);
        QCOMPARE(primera.total, 2 * articuloJson.at("precio_vigente").get<qint64>());
        // A retry after a lost answer gets the same sale, stored and charged once.
        const VentaModel reintento = await(repo.crear(v));
        QCOMPARE(reintento.numero, primera.numero);
        QCOMPARE(stock(), stockAntes - 2);

        const VentaModel leida = await(repo.ver(u"ven-prueba-1"_s));
        QCOMPARE(leida.total, primera.total);
        QCOMPARE(leida.items->size(), 1);
        QCOMPARE(leida.items->at(0).cantidad, 2);
        QCOMPARE(settle(repo.ver(u"no-existe"_s)).failure<RequestError>()->statusCode(), 404);

        v.ventaId = u"ven-prueba-2"_s;
        const VentaModel segunda = await(repo.crear(v));
        QCOMPARE(*segunda.numero, *primera.numero + 1);
        const auto lista = await(repo.listar(std::nullopt));
        QCOMPARE(lista.data.size(), 2);
        QCOMPARE(lista.data[0].id, u"ven-prueba-2"_s); // newest first
        QCOMPARE(await(repo.listar(u"completada"_s)).data.size(), 2);
        QCOMPARE(await(repo.listar(u"anulada"_s)).data.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TstVentasDevApi)
#include "tst_ventas_dev_api.moc"
