// The stand-in API's lists page as the API does: the page the query asks for, 50 to a page, with
// what the client's page reader requires; a page past the last is empty, and a page that is not a
// positive whole number is the first. Every list the application reads, after more than a page of
// records was made through the API itself.
#include "core/network/paginated_response.h"
#include "support/dev_api_proceso.h"

#include <QTest>

#include <set>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPorPagina = 50;
constexpr int kMasDeUnaPagina = kPorPagina + 1;

} // namespace

class TstPaginasDevApi : public QObject {
    Q_OBJECT

    DevApiProceso _api;
    std::shared_ptr<ApiClient> _client;
    QString _clienteId, _proveedorId;

    Json crear(const QString& ruta, const Json& cuerpo) { return await(_client->post(ruta, cuerpo)).data; }

    Json leer(const QString& ruta, const QueryParams& query)
    {
        return await(_client->get(QString(ruta).replace(u"{cliente}"_s, _clienteId).replace(u"{proveedor}"_s, _proveedorId),
                                  query))
            .data;
    }

    // A page of `ruta` as the client reads it; `clave` names the member that holds it, when the
    // page comes inside a larger answer (a current account's movements).
    Json pagina(const QString& ruta, const QString& clave, QueryParams query, const QString& numero)
    {
        if (!numero.isEmpty())
            query.append({u"page"_s, numero});
        const Json respuesta = leer(ruta, query);
        return clave.isEmpty() ? respuesta : respuesta.at(clave.toStdString());
    }

private slots:
    void initTestCase()
    {
        const QString fallo = _api.iniciar();
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        _client = _api.cliente();
        DevApiProceso::ingresar(*_client);

        const Json linea = Json::array({Json{{"articulo_id", "art-1"}, {"cantidad", 1}}});
        _clienteId = json::str(crear(u"/clientes"_s, {{"nombre", "Cliente paginado 0"}}).at("id"));
        _proveedorId = json::str(crear(u"/proveedores"_s, {{"nombre", "Proveedor paginado 0"}}).at("id"));
        // A sale with enough units to take back one by one.
        const Json devuelta = crear(u"/ventas"_s, {{"forma_pago", "efectivo"},
                                                    {"items", Json::array({Json{{"articulo_id", "art-1"}, {"cantidad", kMasDeUnaPagina}}})}});
        for (int i = 1; i <= kMasDeUnaPagina; ++i) {
            const std::string n = std::to_string(i);
            crear(u"/articulos"_s, {{"descripcion", "Paginado " + n}, {"precio_venta", 1000}});
            crear(u"/clientes"_s, {{"nombre", "Cliente paginado " + n}});
            crear(u"/proveedores"_s, {{"nombre", "Proveedor paginado " + n}});
            // On account: each one a movement of the customer's and of the supplier's account too.
            crear(u"/ventas"_s, {{"forma_pago", "cuenta_corriente"}, {"cliente_id", _clienteId.toStdString()}, {"items", linea}});
            crear(u"/compras"_s, {{"proveedor_id", _proveedorId.toStdString()},
                                  {"forma_pago", "cuenta_corriente"},
                                  {"items", Json::array({Json{{"articulo_id", "art-1"}, {"cantidad", 1}, {"precio_unitario", 500}}})}});
            crear(u"/presupuestos"_s, {{"cliente_id", _clienteId.toStdString()}, {"dias_validez", 15}, {"descuento_porcentaje", 0},
                                       {"items", linea}});
            crear(u"/remitos"_s, {{"cliente_id", _clienteId.toStdString()}, {"items", linea}});
            crear(u"/ventas/"_s + json::str(devuelta.at("id")) + u"/notas-credito"_s,
                  {{"motivo", "Cambio"}, {"items", Json::array({Json{{"venta_item_id", devuelta.at("items").at(0).at("id")}, {"cantidad", 1}}})}});
            crear(u"/caja/abrir"_s, {{"monto_inicial", 0}, {"device_id", "disp-paginas"}});
            crear(u"/caja/cerrar"_s, {{"monto_final_declarado", 0}, {"device_id", "disp-paginas"}});
        }
    }

    void paginas_data()
    {
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QueryParams>("query"); // what the application sends, but the page

        const QueryParams nada;
        QTest::newRow("artículos") << u"/articulos"_s << QString() << nada;
        QTest::newRow("artículos buscados") << u"/articulos"_s << QString() << QueryParams{{u"search"_s, u"Paginado"_s}};
        QTest::newRow("clientes") << u"/clientes"_s << QString() << nada;
        QTest::newRow("clientes buscados") << u"/clientes"_s << QString() << QueryParams{{u"search"_s, u"paginado"_s}};
        QTest::newRow("proveedores") << u"/proveedores"_s << QString() << nada;
        QTest::newRow("ventas") << u"/ventas"_s << QString() << nada;
        QTest::newRow("ventas completadas") << u"/ventas"_s << QString() << QueryParams{{u"estado"_s, u"completada"_s}};
        QTest::newRow("ventas de un cliente") << u"/clientes/{cliente}/ventas"_s << QString() << nada;
        QTest::newRow("cuenta de un cliente") << u"/clientes/{cliente}/cuenta-corriente"_s << u"movimientos"_s << nada;
        QTest::newRow("compras") << u"/compras"_s << QString() << nada;
        QTest::newRow("compras de un proveedor") << u"/proveedores/{proveedor}/compras"_s << QString() << nada;
        QTest::newRow("cuenta de un proveedor") << u"/proveedores/{proveedor}/cuenta-corriente"_s << u"movimientos"_s << nada;
        QTest::newRow("presupuestos") << u"/presupuestos"_s << QString() << nada;
        QTest::newRow("remitos") << u"/remitos"_s << QString() << nada;
        QTest::newRow("notas de crédito") << u"/notas-credito"_s << QString() << nada;
        QTest::newRow("historial de caja") << u"/caja/historial"_s << QString() << nada;
    }

    void paginas()
    {
        QFETCH(QString, ruta);
        QFETCH(QString, clave);
        QFETCH(QueryParams, query);

        const auto leida = [](const Json& j) { return PaginatedResponse<Json>::fromJson(j, [](const Json& item) { return item; }); };
        const auto primerId = [](const PaginatedResponse<Json>& p) { return json::str(p.data.value(0).at("id")); };
        // Without a page, as the lists the application reads first: the first page, full.
        const Json primeraJson = pagina(ruta, clave, query, QString());
        const auto primera = leida(primeraJson);
        const qint64 total = primeraJson.at("total").get<qint64>();
        QVERIFY2(total >= kMasDeUnaPagina, qPrintable(QString::number(total)));
        QCOMPARE(primeraJson.at("per_page").get<int>(), kPorPagina);
        QCOMPARE(primera.currentPage, 1);
        QCOMPARE(primera.lastPage, int((total + kPorPagina - 1) / kPorPagina));
        QCOMPARE(primera.data.size(), kPorPagina);

        // Every page in turn holds the rest, each record once.
        std::set<std::string> ids;
        qsizetype leidos = 0;
        for (int n = 1; n <= primera.lastPage; ++n) {
            const auto p = leida(pagina(ruta, clave, query, QString::number(n)));
            QCOMPARE(p.currentPage, n);
            QCOMPARE(p.lastPage, primera.lastPage);
            QCOMPARE(qint64(p.data.size()), n < primera.lastPage ? qint64(kPorPagina) : total - qint64(kPorPagina) * (n - 1));
            for (const Json& item : p.data)
                ids.insert(item.at("id").get<std::string>());
            leidos += p.data.size();
            if (n == 1)
                QCOMPARE(primerId(p), primerId(primera));
        }
        QCOMPARE(qint64(leidos), total);
        QCOMPARE(qint64(ids.size()), total);

        // Past the last page: empty, as asked.
        const auto despues = leida(pagina(ruta, clave, query, QString::number(primera.lastPage + 1)));
        QVERIFY(despues.data.isEmpty());
        QCOMPARE(despues.currentPage, primera.lastPage + 1);

        // A page that is not a positive whole number is the first.
        for (const QString& rara : {u"0"_s, u"-2"_s, u"dos"_s}) {
            const auto p = leida(pagina(ruta, clave, query, rara));
            QCOMPARE(p.currentPage, 1);
            QCOMPARE(primerId(p), primerId(primera));
        }
    }
};

QTEST_MAIN(TstPaginasDevApi)
#include "tst_paginas_dev_api.moc"
