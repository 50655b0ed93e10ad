// Quotes made, changed and turned into a sale by the real repository against the stand-in API process.
#include "support/await.h"
#include "support/dev_api_proceso.h"
#include "support/memory_protected_store.h"

#include "services/presupuestos_repository.h"
#include "services/ventas_api_service.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Both tests start their own DevApiProceso and skip when it cannot start. The exact counts and the
// consecutive numbers they expect depend on no other quotes being added meanwhile.
class TstPresupuestosDevApi : public QObject {
    Q_OBJECT

private slots:
    // The steps build on each other: create, edit, share, duplicate, void the copy, then sell the
    // original. Voiding the copy leaves the original open for conversion, so reordering the steps
    // changes which refusals are due.
    void cicloCompleto()
    {
        DevApiProceso api;
        // An empty string means the process is up; otherwise the text is the reason, shown as the
        // skip message.
        const QString fallo = api.iniciar();
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto client = api.cliente();
        // Signing in comes first because the repository and the direct calls below share this
        // client.
        DevApiProceso::ingresar(*client);
        PresupuestosRepository repo(std::make_shared<PresupuestosApiService>(client),
                                    std::make_shared<SecureStorageService>(std::make_shared<MemoryProtectedStore>(),
                                                                           [] { return QByteArray("maquina-1"); }));
        // Ids and the current price are read from the API, so the checks follow its data instead
        // of fixed amounts.
        const Json articulos = await(client->get(u"/articulos"_s)).data.at("data");
        const QString art1 = json::str(articulos.at(0).at("id")), art2 = json::str(articulos.at(1).at("id"));
        const qint64 precio1 = articulos.at(0).at("precio_vigente").get<qint64>();
        const QString clienteId = json::str(await(client->get(u"/clientes"_s)).data.at("data").at(0).at("id"));

        DatosPresupuesto d;
        d.clienteId = clienteId;
        d.diasValidez = 7;
        d.descuentoPorcentaje = 12.5;
        d.observaciones = u"Entrega en 48 h"_s;
        // A special price and a line left to the server's price.
        d.lineas = {{art1, 2, std::nullopt}, {art2, 1, 1001}};
        const PresupuestoModel creado = await(repo.crear(d));
        QVERIFY(creado.editable());
        QCOMPARE(creado.etiquetaEstado(), u"Vigente"_s);
        QCOMPARE(creado.clienteId, clienteId);
        QCOMPARE(creado.vendedorNombre, std::optional<QString>(u"Ana Administradora"_s));
        QCOMPARE(creado.items->at(0).precioUnitario, precio1);
        QCOMPARE(creado.items->at(1).precioUnitario, 1001);
        // The first line was sent without a price and takes precio1. If precio1 were 1000, the
        // subtotal would be 3001, the discount 375.125 rounded to 375, and the total 2626.
        const qint64 subtotal = 2 * precio1 + 1001;
        QCOMPARE(*creado.subtotal, subtotal);
        QCOMPARE(*creado.descuento, qRound64(subtotal * 0.125));
        QCOMPARE(creado.total, subtotal - *creado.descuento);
        QCOMPARE(*creado.validoHasta, QDate::currentDate().addDays(7));
        QVERIFY(!creado.vencido);
        QVERIFY(creado.comercio);

        // The same d is sent again, so customer, discount and notes carry over while the lines are
        // replaced.
        d.lineas = {{art1, 3, 500}};
        // Leaving the validity out of an update removes the expiry date set at creation; it does
        // not keep the old one.
        d.diasValidez.reset();
        const PresupuestoModel editado = await(repo.actualizar(creado.id, d));
        QCOMPARE(editado.numero, creado.numero);
        QCOMPARE(*editado.subtotal, 1500);
        QVERIFY(!editado.validoHasta);

        // The link is asked for again each time and stays the same address, https only.
        const EnlacePresupuesto enlace = await(repo.enlace(creado.id));
        QVERIFY(enlace.enlace.startsWith(u"https://127.0.0.1/"_s));
        QVERIFY(enlace.whatsapp.startsWith(u"https://127.0.0.1/"_s));
        QCOMPARE(await(repo.enlace(creado.id)).enlace, enlace.enlace);
        QCOMPARE(*await(repo.ver(creado.id)).enlace, enlace.enlace);

        // The original now quotes this article at 500, so finding precio1 in the copy proves that
        // its prices were not carried over.
        const PresupuestoModel copia = await(repo.duplicar(creado.id));
        QVERIFY(copia.id != creado.id);
        QCOMPARE(copia.numero, creado.numero + 1);
        // Priced again at today's prices.
        QCOMPARE(copia.items->at(0).precioUnitario, precio1);

        const PresupuestoModel anulado = await(repo.anular(copia.id, u"Pidió otra marca"_s));
        QVERIFY(anulado.estaAnulado());
        QCOMPARE(*anulado.motivoAnulacion, u"Pidió otra marca"_s);
        // settle hands back the failure for inspection. d was accepted a moment ago for the other
        // quote, so the 422 comes from the voided state and not from the data.
        QCOMPARE(settle(repo.actualizar(copia.id, d)).failure<RequestError>()->statusCode(), 422);
        QCOMPARE(settle(repo.convertirAVenta(copia.id, u"efectivo"_s)).failure<RequestError>()->statusCode(), 422);

        const VentaModel venta = await(repo.convertirAVenta(creado.id, u"efectivo"_s));
        // One line of 3 units shows that the sale is made from the edited quote; as created, it
        // had two lines.
        QCOMPARE(venta.items->size(), 1);
        QCOMPARE(venta.items->at(0).cantidad, 3);
        // The customer pays what the quote offered: its own prices, discount and customer.
        QCOMPARE(venta.items->at(0).precioUnitario, 500);
        QCOMPARE(*venta.subtotal, *editado.subtotal);
        QCOMPARE(*venta.descuento, *editado.descuento);
        QCOMPARE(venta.total, editado.total);
        QCOMPARE(venta.clienteNombre, editado.clienteNombre);
        // Sold by whoever converted it: the reports and commissions count it for them.
        QCOMPARE(venta.vendedorNombre, u"Ana Administradora"_s);
        // Read straight from the API because the check above covers only the seller's name, not
        // the id.
        QCOMPARE(json::str(await(client->get(u"/ventas/"_s + venta.id)).data.at("vendedor").at("id")), u"u-1"_s);
        // The quote is fetched again, since the conversion call returns the sale and not the
        // quote's new state.
        QVERIFY(await(repo.ver(creado.id)).estaConvertido());
        // A real sale: the sales section reads it and lists it.
        VentasApiService ventas(client);
        QCOMPARE(json::str(await(ventas.ver(venta.id)).data.at("id")), venta.id);
        const Json vendidas = await(client->get(u"/ventas"_s)).data.at("data");
        QVERIFY(std::any_of(vendidas.begin(), vendidas.end(), [&](const Json& v) { return json::str(v.at("id")) == venta.id; }));
        // Once sold, a quote can no longer be voided.
        QCOMPARE(settle(repo.anular(creado.id, u"tarde"_s)).failure<RequestError>()->statusCode(), 422);

        const auto lista = await(repo.listar());
        // The voided copy and the converted original both stay in the list.
        QCOMPARE(lista.data.size(), 2);
        QCOMPARE(lista.data.at(0).id, copia.id); // newest first
        // An unknown id is a 404, distinct from the 422 given when a rule forbids the action.
        QCOMPARE(settle(repo.ver(u"no-existe"_s)).failure<RequestError>()->statusCode(), 404);
    }

    // Creates two equal quotes and voids one, which leaves exactly one "vigente" and one
    // "anulado". Nothing has expired, so "vencido" must be empty rather than fall back to the full
    // list.
    void filtroPorEstado()
    {
        DevApiProceso api;
        const QString fallo = api.iniciar();
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto client = api.cliente();
        DevApiProceso::ingresar(*client);
        PresupuestosRepository repo(std::make_shared<PresupuestosApiService>(client),
                                    std::make_shared<SecureStorageService>(std::make_shared<MemoryProtectedStore>(),
                                                                           [] { return QByteArray("maquina-1"); }));
        DatosPresupuesto d;
        d.lineas = {{u"art-1"_s, 1, std::nullopt}};
        const PresupuestoModel a = await(repo.crear(d));
        await(repo.crear(d));
        await(repo.anular(a.id, u"No"_s));
        // Asks the API directly with the filter as a query parameter and counts the rows that come
        // back.
        const auto cuantos = [&](const QString& estado) {
            return await(client->get(u"/presupuestos"_s, {{u"estado"_s, estado}})).data.at("data").size();
        };
        QCOMPARE(cuantos(u"vigente"_s), 1u);
        QCOMPARE(cuantos(u"anulado"_s), 1u);
        QCOMPARE(cuantos(u"vencido"_s), 0u);
        // Refusals: no lines, an unknown article, a discount over 100.
        DatosPresupuesto malo;
        QCOMPARE(settle(repo.crear(malo)).failure<RequestError>()->statusCode(), 422);
        malo.lineas = {{u"no-existe"_s, 1, std::nullopt}};
        QCOMPARE(settle(repo.crear(malo)).failure<RequestError>()->statusCode(), 422);
        // d already produced two quotes, so the discount is the only thing that can be refused
        // here.
        d.descuentoPorcentaje = 101;
        QCOMPARE(settle(repo.crear(d)).failure<RequestError>()->statusCode(), 422);
    }
};

QTEST_MAIN(TstPresupuestosDevApi)
#include "tst_presupuestos_dev_api.moc"
