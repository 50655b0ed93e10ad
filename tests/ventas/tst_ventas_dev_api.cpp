// Sales made and read by the real repository against the stand-in API process.
#include "ventas_fixture.h"

#include "services/notas_credito_repository.h"
#include "support/dev_api_proceso.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Each test starts its own API process and keeps its local database in its own temporary
// directory, so numbers, stock and figures do not depend on the other test.
class TstVentasDevApi : public QObject {
    Q_OBJECT

private slots:
    void ventaNumeradaUnaSolaVezYLeida()
    {
        DevApiProceso api;
        const QString fallo = api.iniciar();
        // iniciar() gives back the reason it could not start, or an empty text. Where the process
        // cannot run, the test is skipped and not failed.
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto client = api.cliente();
        // Declared before the repository, so it is destroyed after it: the directory must outlive
        // the database opened inside it.
        QTemporaryDir dir;
        VentasRepository repo(std::make_shared<VentasApiService>(client),
                              std::make_shared<SecureStorageService>(std::make_shared<MemoryProtectedStore>(),
                                                                     [] { return QByteArray("maquina-1"); }),
                              std::make_shared<AppDatabase>(dir.path()));
        // Signs in on the same client that the repository's service holds, so the requests below
        // go out with that session.
        DevApiProceso::ingresar(*client);

        // Asks the server afresh at every call, so the values before and after the sales can be
        // compared.
        const auto stock = [&] { return await(client->get(u"/articulos/art-1"_s)).data.at("stock_actual").get<qint64>(); };
        const qint64 stockAntes = stock();
        const Json articuloJson = await(client->get(u"/articulos/art-1"_s)).data;
        NuevaVenta v;
        v.formaPago = u"efectivo"_s;
        // The client chooses the id. It is what lets the server recognise the second crear() as
        // the same sale.
        v.ventaId = u"ven-prueba-1"_s;
        // A stale price on the client does not matter: the server prices the sale.
        v.items = {{articulo("art-1", 1), 2}};

        const VentaModel primera = await(repo.crear(v));
        // Not offline and with a number: the sale was made by the server and not set aside
        // locally.
        QVERIFY(!primera.offline);
        QVERIFY(primera.numero);
        QCOMPARE(primera.total, 2 * articuloJson.at("precio_vigente").get<qint64>());
        // A retry after a lost answer gets the same sale, stored and charged once.
        const VentaModel reintento = await(repo.crear(v));
        QCOMPARE(reintento.numero, primera.numero);
        // Two units went out, not four, though the sale was sent twice.
        QCOMPARE(stock(), stockAntes - 2);

        const VentaModel leida = await(repo.ver(u"ven-prueba-1"_s));
        QCOMPARE(leida.total, primera.total);
        QCOMPARE(leida.items->size(), 1);
        QCOMPARE(leida.items->at(0).cantidad, 2);
        // settle() is used where a failure is expected, as it hands the failure over for
        // inspection.
        QCOMPARE(settle(repo.ver(u"no-existe"_s)).failure<RequestError>()->statusCode(), 404);

        v.ventaId = u"ven-prueba-2"_s;
        const VentaModel segunda = await(repo.crear(v));
        // Numbers run on without a gap: the retry did not use one up.
        QCOMPARE(*segunda.numero, *primera.numero + 1);
        const auto lista = await(repo.listar(std::nullopt));
        // Three calls to crear(), two sales.
        QCOMPARE(lista.data.size(), 2);
        QCOMPARE(lista.data[0].id, u"ven-prueba-2"_s); // newest first
        QCOMPARE(await(repo.listar(u"completada"_s)).data.size(), 2);
        QCOMPARE(await(repo.listar(u"anulada"_s)).data.size(), 0);
    }

    // Cancelling, credit notes, the section's figures and the register's expected cash all follow
    // the sales really made; a cancelled sale counts in none of them.
    void anulacionNotasYEstadisticas()
    {
        DevApiProceso api;
        const QString fallo = api.iniciar();
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto client = api.cliente();
        QTemporaryDir dir;
        VentasRepository ventas(std::make_shared<VentasApiService>(client),
                                std::make_shared<SecureStorageService>(std::make_shared<MemoryProtectedStore>(),
                                                                       [] { return QByteArray("maquina-1"); }),
                                std::make_shared<AppDatabase>(dir.path()));
        NotasCreditoRepository notas(std::make_shared<NotasCreditoApiService>(client));
        DevApiProceso::ingresar(*client);

        // The register opens with 1000 in it before anything is sold; the same device id ties the
        // sales and the closing to it.
        await(client->post(u"/caja/abrir"_s, Json{{"monto_inicial", 1000}, {"device_id", "disp-1"}}));
        // Posts the sale straight to the API, without the repository, and in cash, so that it
        // counts for the register's drawer.
        const auto vender = [&](const char* id, qint64 cantidad) {
            const Json body{{"id", id}, {"tipo_comprobante", "X"}, {"forma_pago", "efectivo"}, {"device_id", "disp-1"},
                            {"items", Json::array({Json{{"articulo_id", "art-1"}, {"cantidad", cantidad}}})}};
            return VentaModel::fromJson(await(client->post(u"/ventas"_s, body)).data);
        };
        // v-a sells two units and stays; v-b sells one and is cancelled further down. Every later
        // figure must come from v-a alone.
        const VentaModel queda = vender("v-a", 2);
        const VentaModel anulada = vender("v-b", 1);
        QCOMPARE(await(ventas.estadisticas()).hoy.cantidad, 2);

        // Credit notes: never more than what is left of a line.
        const QString linea = queda.items->at(0).id;
        const NotaCreditoModel nota = await(notas.crear(u"v-a"_s, {{linea, 1}}, u"Fallado"_s));
        QCOMPARE(nota.ventaNumero, queda.numero);
        QCOMPARE(nota.items->at(0).cantidad, 1);
        // The line had two units and the first note took one, so asking for two more exceeds the
        // one left. The refused note must not be stored, hence the single note counted next.
        QCOMPARE(settle(notas.crear(u"v-a"_s, {{linea, 2}}, u"Otra"_s)).failure<RequestError>()->statusCode(), 422);
        QCOMPARE(await(notas.porVenta(u"v-a"_s)).size(), 1);
        QCOMPARE(await(notas.listar()).data.at(0).numero, nota.numero);

        // Cancelling needs a reason, and happens once.
        QCOMPARE(settle(ventas.anular(u"v-b"_s, u"   "_s)).failure<RequestError>()->statusCode(), 422);
        const VentaModel hecha = await(ventas.anular(u"v-b"_s, u"Error de carga"_s));
        QVERIFY(hecha.estaAnulada());
        QCOMPARE(hecha.motivoAnulacion, u"Error de carga"_s);
        QCOMPARE(settle(ventas.anular(u"v-b"_s, u"Otra vez"_s)).failure<RequestError>()->statusCode(), 422);
        // A cancelled sale takes no credit notes, even for a line that was never returned.
        QCOMPARE(settle(notas.crear(u"v-b"_s, {{anulada.items->at(0).id, 1}}, u"Tarde"_s)).failure<RequestError>()->statusCode(), 422);
        QCOMPARE(await(ventas.listar(u"anulada"_s)).data.size(), 1);

        const VentasEstadisticasModel e = await(ventas.estadisticas());
        // A sale made today falls in the day, the week, the month and the year alike, so the four
        // periods must agree. The credit note on v-a does not lower them: they still show its full
        // total.
        for (const VentaResumenPeriodo& p : {e.hoy, e.semana, e.mes, e.anio}) {
            QCOMPARE(p.cantidad, 1);
            QCOMPARE(p.total, queda.total);
            QCOMPARE(p.efectivo, queda.total);
        }
        const auto meses = await(ventas.estadisticasMensuales());
        // The series has six months and ends with the current one, which holds the test's sales.
        QCOMPARE(meses.size(), 6);
        QCOMPARE(meses.last().mes, QDate::currentDate().month());
        QCOMPARE(meses.last().total, queda.total);
        const auto ranking = await(ventas.productosMasVendidos(u"dia"_s));
        QCOMPARE(ranking.size(), 1);
        QCOMPARE(ranking.at(0).articuloId, u"art-1"_s);
        // Both units of v-a count, including the one returned with the credit note.
        QCOMPARE(ranking.at(0).cantidadVendida, 2);

        // The register expects what its running totals say: the cancelled sale is not in the drawer.
        const Json actual = await(client->get(u"/caja/actual"_s, {{u"device_id"_s, u"disp-1"_s}})).data;
        // Opening cash plus the full total of v-a; neither the cancelled sale nor the credit note
        // changes it.
        const qint64 esperado = 1000 + queda.total;
        QCOMPARE(actual.at("resumen").at("total_efectivo").get<qint64>(), esperado);
        const Json cerrada = await(client->post(u"/caja/cerrar"_s, Json{{"monto_final_declarado", esperado}, {"device_id", "disp-1"}})).data;
        QCOMPARE(cerrada.at("monto_final_calculado").get<qint64>(), esperado);
        // The amount declared is exactly the expected one, so the difference has to be zero.
        QCOMPARE(cerrada.at("diferencia").get<qint64>(), 0);
    }
};

// No widgets are used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstVentasDevApi)
#include "tst_ventas_dev_api.moc"
