// The stand-in API's electronic invoicing: the state switched on and off by its flag, the set-up
// steps, and the stand-in tax authority that answers each voucher.
#include "support/await.h"
#include "support/dev_api_proceso.h"

#include "services/arca_repository.h"

#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {
// A sale of one unit of art-1, with a voucher asked for or not, to this customer.
Json venta(const char* id, const char* tipo, const std::optional<QString>& cliente = std::nullopt)
{
    // The line carries no price, so the total has to come from the API's answer.
    Json v{{"id", id},
           {"forma_pago", "efectivo"},
           {"tipo_comprobante", tipo},
           {"items", Json::array({Json{{"articulo_id", "art-1"}, {"cantidad", 1}}})}};
    // Without a customer the member is left out altogether, not sent as null.
    if (cliente)
        v["cliente_id"] = cliente->toStdString();
    return v;
}

// The id of the demo customer with this VAT condition.
QString clienteCon(ApiClient& client, const char* condicion)
{
    // The list sits under `data` inside the body, and the first match wins. With no match the id
    // is empty.
    const Json lista = await(client.get(u"/clientes"_s)).data;
    for (const Json& c : lista.at("data"))
        if (c.value("condicion_iva", "") == condicion)
            return QString::fromStdString(c.at("id").get<std::string>());
    return {};
}
} // namespace

class TstArcaDevApi : public QObject {
    Q_OBJECT

private slots:
    void estadoSegunLaBandera_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<bool>("activa");
        QTest::newRow("sin bandera") << QStringList() << false;
        QTest::newRow("con --factura-electronica") << QStringList{QStringLiteral("--factura-electronica")} << true;
    }
    void estadoSegunLaBandera()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(bool, activa);
        DevApiProceso api;
        const QString fallo = api.iniciar(argumentos);
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto client = api.cliente();
        ArcaRepository repo(client);
        // Signed out, the state is not the shop's to read.
        QCOMPARE(settle(repo.estado()).failure<RequestError>()->statusCode(), 401);

        // Signing in has to follow the 401 check, as the repository works through this same
        // client.
        DevApiProceso::ingresar(*client);

        const ArcaEstado estado = await(repo.estado());
        QCOMPARE(estado.activo, activa);
        QCOMPARE(estado.condicionIva.has_value(), activa);
        const auto configuracion = await(repo.configuracion());
        QCOMPARE(configuracion.has_value(), activa);
        // Without the flag both optionals are empty, as the comparisons above require, so they are
        // dereferenced only here.
        if (activa) {
            QVERIFY(estado.esPrueba());
            QCOMPARE(*estado.condicionIva, QStringLiteral("responsable_inscripto"));
            QCOMPARE(configuracion->condicionIva, QStringLiteral("responsable_inscripto"));
            QVERIFY(configuracion->tieneCertificado);
        }
    }

    // From no set-up to an invoiced sale: data, certificate request, certificate, test, switch.
    void configuracionCompleta()
    {
        DevApiProceso api;
        const QString fallo = api.iniciar();
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto client = api.cliente();
        ArcaRepository repo(client);
        DevApiProceso::ingresar(*client);

        QVERIFY(!await(repo.configuracion()));
        QCOMPARE(settle(repo.facturar(u"ven-x"_s)).failure<RequestError>()->statusCode(), 404);
        // The empty name is deliberate: it earns the 422 below, and filling in that one member
        // makes the same data acceptable.
        Json datos{{"cuit", "20-12345678-9"}, {"razon_social", ""}, {"condicion_iva", "monotributista"}, {"punto_venta", 2},
                   {"concepto", 1}, {"ambiente", "homologacion"}, {"domicilio", nullptr}, {"ingresos_brutos", nullptr},
                   {"inicio_actividades", "2020-03-05"}};
        QCOMPARE(settle(repo.guardar(datos)).failure<RequestError>()->statusCode(), 422);
        datos["razon_social"] = "Kiosco Sol";
        ArcaConfiguracionModel c = await(repo.guardar(datos));
        // The number comes back without its hyphens, and the file name of the certificate request
        // below carries that same form.
        QCOMPARE(c.cuit, u"20123456789"_s);
        QVERIFY(!c.tieneClave && !c.tieneCertificado && !c.activo);
        // Nothing can be switched on or tested without a certificate.
        datos["activo"] = true;
        // The refused data keeps `activo` on and is sent again unchanged further down, so what
        // turns the 422 into a success is the set-up done in between.
        QCOMPARE(settle(repo.guardar(datos)).failure<RequestError>()->statusCode(), 422);
        // A failed connection test comes back as a value with `ok` false, not as a failure, so it
        // is awaited rather than settled.
        QVERIFY(!await(repo.probar()).ok);

        const PedidoCertificadoArca pedido = await(repo.pedidoCertificado());
        QVERIFY(pedido.csr.startsWith(u"-----BEGIN CERTIFICATE REQUEST-----"_s));
        QCOMPARE(pedido.archivo, u"pedido-20123456789.csr"_s);
        QCOMPARE(settle(repo.subirCertificado(u"no es un certificado"_s)).failure<RequestError>()->statusCode(), 422);
        c = await(repo.subirCertificado(u"-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n"_s));
        QVERIFY(c.tieneCertificado && c.certificadoVence);
        const PruebaArca prueba = await(repo.probar());
        QVERIFY(prueba.ok);
        // No voucher of letter C has been issued yet, so the last number is 0 and the sale below
        // gets number 1.
        QCOMPARE(prueba.ultimos, (QList<QPair<QString, qint64>>{{u"C"_s, 0}}));
        c = await(repo.guardar(datos));
        QVERIFY(c.activo);
        const ArcaEstado estado = await(repo.estado());
        QVERIFY(estado.activo);
        QCOMPARE(estado.razonSocial, u"Kiosco Sol"_s);

        // Asking for "F" invoices within the sale itself: the answer already carries the voucher.
        const Json vendida = await(client->post(u"/ventas"_s, venta("ven-f1", "F"))).data;
        const ComprobanteArcaModel comprobante = ComprobanteArcaModel::fromJson(vendida.at("comprobante_arca"));
        QVERIFY(comprobante.autorizado());
        QCOMPARE(comprobante.letra, u"C"_s);
        // Sales point 2 padded to four digits, then number 1 padded to eight.
        QCOMPARE(comprobante.numeroCompleto, u"0002-00000001"_s);
        // A second request does not make a second voucher.
        QCOMPARE(await(repo.facturar(u"ven-f1"_s)).numeroCompleto, u"0002-00000001"_s);
        // A new request for the certificate switches invoicing off until the new one comes.
        await(repo.pedidoCertificado());
        QVERIFY(!await(repo.estado()).activo);
    }

    // The expected letter follows the customer's VAT condition, while the document type follows
    // whether there is a customer: a monotributista gets B like a sale without one, but 80 instead
    // of 99. The last two rows add a flag that changes the voucher's state and leaves letter and
    // document type alone.
    void autoridadDePrueba_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("condicionCliente"); // "" for a sale without a customer
        QTest::addColumn<QString>("estado");
        QTest::addColumn<QString>("letra");
        QTest::addColumn<qint64>("docTipo");
        const QStringList activa{u"--factura-electronica"_s};
        QTest::newRow("consumidor final sin cliente: B") << activa << QString() << "autorizado" << "B" << qint64(99);
        QTest::newRow("responsable inscripto: A") << activa << u"responsable_inscripto"_s << "autorizado" << "A" << qint64(80);
        QTest::newRow("monotributista: B") << activa << u"monotributista"_s << "autorizado" << "B" << qint64(80);
        QTest::newRow("rechaza") << activa + QStringList{u"--factura-rechazada"_s} << QString() << "rechazado" << "B" << qint64(99);
        QTest::newRow("no responde") << activa + QStringList{u"--factura-pendiente"_s} << QString() << "pendiente" << "B" << qint64(99);
    }
    void autoridadDePrueba()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, condicionCliente);
        QFETCH(QString, estado);
        QFETCH(QString, letra);
        QFETCH(qint64, docTipo);
        DevApiProceso api;
        const QString fallo = api.iniciar(argumentos);
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto client = api.cliente();
        ArcaRepository repo(client);
        DevApiProceso::ingresar(*client);
        // An empty condition becomes no customer, not an empty id. The temporary from toUtf8()
        // lives until the whole expression is done, so the pointer into it holds during the
        // lookup.
        const std::optional<QString> cliente =
            condicionCliente.isEmpty() ? std::nullopt : std::optional(clienteCon(*client, condicionCliente.toUtf8().constData()));

        // "X" asks for no voucher; invoicing it afterwards gives one.
        const Json sinFactura = await(client->post(u"/ventas"_s, venta("ven-x1", "X", cliente))).data;
        QVERIFY(!sinFactura.contains("comprobante_arca") || sinFactura["comprobante_arca"].is_null());
        const ComprobanteArcaModel c = await(repo.facturar(u"ven-x1"_s));
        QCOMPARE(c.estado, estado);
        QCOMPARE(c.letra, letra);
        QCOMPARE(c.docTipo, docTipo);
        QVERIFY(c.esPrueba());
        // The sale read again carries it.
        const Json leida = await(client->get(u"/ventas/ven-x1"_s)).data;
        QCOMPARE(QString::fromStdString(leida.at("comprobante_arca").at("estado").get<std::string>()), estado);
        // A rejected or pending voucher has neither authorisation code nor QR address, and its
        // sale has no link to share. The row ends here because the checks below dereference both.
        if (estado != u"autorizado"_s) {
            QVERIFY(!c.cae && !c.qrUrl);
            QCOMPARE(settle(repo.enlaceFactura(u"ven-x1"_s)).failure<RequestError>()->statusCode(), 422);
            return;
        }
        QCOMPARE(c.cae->size(), 14);
        QCOMPARE(c.importeTotal, leida.at("total").get<qint64>());
        // These are whole amounts, so rounding must leave no unit over between net, VAT and total.
        QCOMPARE(c.importeNeto + c.importeIva, c.importeTotal);
        // The QR address carries the voucher's data the way the agency's checking page reads it.
        const QUrl qr(*c.qrUrl);
        QVERIFY(qr.scheme() == u"https"_s);
        // The `p` parameter is JSON in Base64. Decoding it lets the checks compare each member
        // with the voucher itself instead of with a fixed address.
        const Json datos = json::parse(QByteArray::fromBase64(QUrlQuery(qr).queryItemValue(u"p"_s).toLatin1()));
        QCOMPARE(datos.at("cuit").get<qint64>(), 30712345679);
        QCOMPARE(datos.at("nroCmp").get<qint64>(), *c.numero);
        // Fourteen digits do not fit in 32 bits, hence the 64-bit conversions.
        QCOMPARE(datos.at("codAut").get<qint64>(), c.cae->toLongLong());
        QCOMPARE(datos.at("tipoDocRec").get<qint64>(), docTipo);
        const EnlaceFacturaArca enlace = await(repo.enlaceFactura(u"ven-x1"_s));
        QVERIFY(enlace.whatsapp.startsWith(u"https://wa.me/?text="_s));
        // The link sits percent-encoded inside the message text, so the query is fully decoded
        // before looking for it.
        QVERIFY(QUrl(enlace.whatsapp).query(QUrl::FullyDecoded).contains(enlace.enlace));
    }
};

QTEST_MAIN(TstArcaDevApi)
#include "tst_arca_dev_api.moc"
