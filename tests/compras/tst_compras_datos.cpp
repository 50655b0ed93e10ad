// Suppliers and purchases as data: decoding the server's records, the requests of both
// repositories over the fake API, and a purchase's effects against the stand-in API process.
#include "compras/compras_datos.h"
#include "ventas/ventas_fixture.h"

#include "core/network/validation_errors.h"
#include "services/compras_repository.h"
#include "services/proveedores_repository.h"
#include "support/dev_api_proceso.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Both repositories over one fake server and one device storage. The members are built in the
// order declared, and each uses the ones above it, so `f` must stay first and `storage` must come
// before the repositories.
struct Repos {
    CatalogFixture f;
    std::shared_ptr<SecureStorageService> storage =
        std::make_shared<SecureStorageService>(f.store, [] { return QByteArray("maquina-1"); });
    ProveedoresRepository proveedores{std::make_shared<ProveedoresApiService>(f.client), storage};
    ComprasRepository compras{std::make_shared<ComprasApiService>(f.client), storage};

    // The body of the i-th request to that path, as text, so that the tests compare key order as
    // well as values. The request must already have been made, since at(i) does not accept a
    // missing index.
    QByteArray enviado(const QByteArray& metodo, const QString& ruta, int i = 0) const
    {
        return json::dump(f.server.requestsTo(metodo, ruta).at(i).json());
    }
    // Read from the same storage the repositories use, so it is the id they sent. It is not fixed
    // in advance, which is why the tests replace it with "DEV" before comparing.
    QString deviceId() const { return await(storage->getOrCreateDeviceId()); }
};

// Works on its own copy and returns it without the key. An absent key is a different case from a
// null one, which the tests make through `cambios`.
Json sin(Json j, const char* clave)
{
    j.erase(clave);
    return j;
}

// The quantity goes before the unit price. Both are plain integers, so the compiler would not
// notice them swapped: linea("art-1", 4, 1250) is four units at 1250 each.
CompraItemDraft linea(const char* id, qint64 cantidad, qint64 precio)
{
    return CompraItemDraft{articulo(id, 1), cantidad, precio};
}
} // namespace

class TstComprasDatos : public QObject {
    Q_OBJECT

private slots:
    void proveedor_data()
    {
        QTest::addColumn<Json>("json");
        QTest::addColumn<bool>("activo");
        QTest::addColumn<bool>("conCuit");
        QTest::newRow("completo") << proveedorJson("p1", "Sur") << true << true;
        // A supplier is active unless the server says otherwise: an absent flag and a null one
        // both read as true.
        QTest::newRow("sin activo") << sin(proveedorJson("p1", "Sur"), "activo") << true << true;
        QTest::newRow("activo null") << proveedorJson("p1", "Sur", {{"activo", nullptr}}) << true << true;
        QTest::newRow("inactivo") << proveedorJson("p1", "Sur", {{"activo", false}}) << false << true;
        QTest::newRow("cuit null") << proveedorJson("p1", "Sur", {{"cuit", nullptr}}) << true << false;
        // Only the id and the name are required; the other fields may be missing altogether.
        QTest::newRow("solo lo obligatorio") << Json{{"id", "p1"}, {"nombre", "Sur"}} << true << false;
    }
    void proveedor()
    {
        QFETCH(Json, json);
        QFETCH(bool, activo);
        QFETCH(bool, conCuit);
        const ProveedorModel p = ProveedorModel::fromJson(json);
        QCOMPARE(p.id, u"p1"_s);
        QCOMPARE(p.nombre, u"Sur"_s);
        QCOMPARE(p.activo, activo);
        QCOMPARE(p.cuit.has_value(), conCuit);
        // The address is null in the complete record and absent in the shortest one, and both must
        // give an empty optional and not an empty text.
        QVERIFY(!p.direccion);
    }

    void proveedorIlegible_data()
    {
        QTest::addColumn<Json>("json");
        QTest::newRow("sin id") << sin(proveedorJson("p1", "Sur"), "id");
        QTest::newRow("sin nombre") << sin(proveedorJson("p1", "Sur"), "nombre");
        QTest::newRow("id número") << proveedorJson("p1", "Sur", {{"id", 1}});
        QTest::newRow("cuit número") << proveedorJson("p1", "Sur", {{"cuit", 30701112224}});
        // The types are strict: neither the text "true" nor the number 1 is taken for a boolean,
        // although null is.
        QTest::newRow("activo en texto") << proveedorJson("p1", "Sur", {{"activo", "true"}});
        QTest::newRow("activo número") << proveedorJson("p1", "Sur", {{"activo", 1}});
        // The supplier inside is valid, but a list around it is not unwrapped.
        QTest::newRow("no es objeto") << Json::array({proveedorJson("p1", "Sur")});
    }
    void proveedorIlegible()
    {
        QFETCH(Json, json);
        // Passes only if decoding throws this type. Returning a half-filled supplier, or throwing
        // some other error, fails the row.
        QVERIFY_THROWS_EXCEPTION(FormatoError, ProveedorModel::fromJson(json));
    }

    void cuentaCorriente()
    {
        const auto c = ProveedorCuentaCorrienteModel::fromJson(
            cuentaProveedorJson(-1250, {movimientoJson("m1", "compra", 5000, "Fact. 12"), movimientoJson("m2", "pago", -6250)}));
        // Negative balances and amounts are legitimate and keep their sign.
        QCOMPARE(c.saldo, -1250);
        QCOMPARE(c.movimientos.data.size(), 2);
        QCOMPARE(c.movimientos.data[0].nota, u"Fact. 12"_s);
        QCOMPARE(c.movimientos.data[1].monto, -6250);
        // Both keys are required, and the balance must be a whole number: 10.5 is refused, not
        // rounded, and neither is the text "10" converted. A null page of movements is an error,
        // while an empty one is fine.
        for (const Json& malo : {sin(cuentaProveedorJson(0), "saldo"), sin(cuentaProveedorJson(0), "movimientos"),
                                 Json{{"saldo", "10"}, {"movimientos", paginaDe(Json::array())}},
                                 Json{{"saldo", 10.5}, {"movimientos", paginaDe(Json::array())}},
                                 Json{{"saldo", 0}, {"movimientos", nullptr}}})
            QVERIFY_THROWS_EXCEPTION(FormatoError, ProveedorCuentaCorrienteModel::fromJson(malo));
    }

    void compra()
    {
        const CompraModel c = CompraModel::fromJson(compraJson("com-1"));
        QCOMPARE(c.total, 4250);
        QCOMPARE(c.formaPago, u"cuenta_corriente"_s);
        QVERIFY(!c.estaAnulada());
        // The date is turned into local time while decoding, so the next line compares it in UTC;
        // that way the test gives the same result in any time zone.
        QCOMPARE(c.createdAt->timeSpec(), Qt::LocalTime);
        QCOMPARE(c.createdAt->toUTC(), QDateTime(QDate(2026, 3, 5), QTime(12, 30), Qt::UTC));
        QCOMPARE(c.numeroFactura, u"A-0001-00000123"_s);
        QCOMPARE(c.proveedorNombre, u"Distribuidora del Sur"_s);
        QCOMPARE(c.usuarioNombre, u"Ana"_s);
        QCOMPARE(c.items->size(), 2);
        // The lines keep the order of the answer, with "Yerba" first and "Azúcar" second.
        QCOMPARE(c.items->at(1).descripcion, u"Azúcar"_s);
        QCOMPARE(c.items->at(0).subtotal, 3750);
    }

    void compraVariantes_data()
    {
        QTest::addColumn<Json>("cambios");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<bool>("anulada");
        QTest::addColumn<bool>("conProveedor");
        QTest::addColumn<bool>("conUsuario");
        QTest::addColumn<int>("lineas"); // -1: no list
        QTest::addColumn<bool>("conFecha");
        // A null state counts as a completed purchase.
        QTest::newRow("sin estado") << Json{{"estado", nullptr}} << u"completada"_s << false << true << true << 2 << true;
        QTest::newRow("anulada") << Json{{"estado", "anulada"}, {"anulada_at", "2026-03-06T10:00:00Z"}, {"motivo_anulacion", "Error"}}
                                 << u"anulada"_s << true << true << true << 2 << true;
        // A state the app does not know is kept as it came and does not count as cancelled.
        QTest::newRow("otro estado") << Json{{"estado", "pendiente"}} << u"pendiente"_s << false << true << true << 2 << true;
        QTest::newRow("proveedor null") << Json{{"proveedor", nullptr}} << u"completada"_s << false << false << true << 2 << true;
        // The supplier is still there; only the user's name is lost, because the object holds no
        // "name".
        QTest::newRow("usuario sin name") << Json{{"usuario", {{"id", 4}}}} << u"completada"_s << false << true << false << 2 << true;
        // No list and an empty list are different results: -1 here stands for an empty optional,
        // and 0 in the next row for a list with no lines.
        QTest::newRow("items null") << Json{{"items", nullptr}} << u"completada"_s << false << true << true << -1 << true;
        QTest::newRow("items vacío") << Json{{"items", Json::array()}} << u"completada"_s << false << true << true << 0 << true;
        QTest::newRow("sin fecha") << Json{{"created_at", nullptr}} << u"completada"_s << false << true << true << 2 << false;
        // These two keys may be null, but the rows of compraIlegible show that a text in either of
        // them is refused.
        QTest::newRow("claves de control null") << Json{{"actualiza_costo", nullptr}, {"subtotal", nullptr}}
                                                << u"completada"_s << false << true << true << 2 << true;
    }
    void compraVariantes()
    {
        QFETCH(Json, cambios);
        QFETCH(QString, estado);
        QFETCH(bool, anulada);
        QFETCH(bool, conProveedor);
        QFETCH(bool, conUsuario);
        QFETCH(int, lineas);
        QFETCH(bool, conFecha);
        const CompraModel c = CompraModel::fromJson(compraJson("com-1", cambios));
        QCOMPARE(c.estado, estado);
        QCOMPARE(c.estaAnulada(), anulada);
        QCOMPARE(c.proveedorNombre.has_value(), conProveedor);
        QCOMPARE(c.usuarioNombre.has_value(), conUsuario);
        QCOMPARE(c.items ? int(c.items->size()) : -1, lineas);
        QCOMPARE(c.createdAt.has_value(), conFecha);
    }

    void compraIlegible_data()
    {
        QTest::addColumn<Json>("json");
        QTest::newRow("sin id") << sin(compraJson("c"), "id");
        QTest::newRow("sin total") << sin(compraJson("c"), "total");
        QTest::newRow("sin forma de pago") << sin(compraJson("c"), "forma_pago");
        QTest::newRow("total en texto") << compraJson("c", {{"total", "4250"}});
        // Amounts are whole numbers, so 42.5 makes the record unreadable instead of being cut to
        // 42.
        QTest::newRow("total con decimales") << compraJson("c", {{"total", 42.5}});
        // A null date is accepted as no date, but a text that is not a date is an error.
        QTest::newRow("fecha inválida") << compraJson("c", {{"created_at", "ayer"}});
        QTest::newRow("anulación inválida") << compraJson("c", {{"anulada_at", "nunca"}});
        QTest::newRow("actualiza_costo en texto") << compraJson("c", {{"actualiza_costo", "si"}});
        QTest::newRow("subtotal en texto") << compraJson("c", {{"subtotal", "1"}});
        QTest::newRow("proveedor no objeto") << compraJson("c", {{"proveedor", "Sur"}});
        QTest::newRow("factura número") << compraJson("c", {{"numero_factura", 123}});
        QTest::newRow("item no objeto") << compraJson("c", {{"items", Json::array({"Yerba"})}});
        // From here on a single bad line is enough to refuse the whole purchase; lines are not
        // skipped.
        QTest::newRow("item sin artículo")
            << compraJson("c", {{"items", Json::array({Json{{"cantidad", 1}, {"precio_unitario", 1}, {"subtotal", 1}}})}});
        QTest::newRow("artículo null")
            << compraJson("c", {{"items", Json::array({Json{{"articulo", nullptr}, {"cantidad", 1}, {"precio_unitario", 1}, {"subtotal", 1}}})}});
        QTest::newRow("item sin subtotal")
            << compraJson("c", {{"items", Json::array({Json{{"articulo", {{"descripcion", "Y"}}}, {"cantidad", 1}, {"precio_unitario", 1}}})}});
        QTest::newRow("cantidad decimal")
            << compraJson("c", {{"items", Json::array({Json{{"articulo", {{"descripcion", "Y"}}}, {"cantidad", 1.5}, {"precio_unitario", 1}, {"subtotal", 1}}})}});
    }
    void compraIlegible()
    {
        QFETCH(Json, json);
        QVERIFY_THROWS_EXCEPTION(FormatoError, CompraModel::fromJson(json));
    }

    void etiquetas()
    {
        QCOMPARE(etiquetaFormaPagoCompra(u"efectivo"_s), u"Efectivo"_s);
        QCOMPARE(etiquetaFormaPagoCompra(u"tarjeta"_s), u"Tarjeta"_s);
        QCOMPARE(etiquetaFormaPagoCompra(u"cuenta_corriente"_s), u"Cuenta corriente"_s);
        // A payment method without a label is shown by its code.
        QCOMPARE(etiquetaFormaPagoCompra(u"cheque"_s), u"cheque"_s);
    }

    // The search travels unchanged, and only when there is one.
    void listarProveedores()
    {
        Repos r;
        r.f.server.on("GET", u"/proveedores"_s, FakeAnswer::json(paginaDe(Json::array({proveedorJson("p1", "Sur")}))));
        // Four searches: none, an empty one, blanks, and a text with "&". The first two must leave
        // the parameter out; the blanks are sent as they are, without trimming.
        for (const std::optional<QString>& busqueda : {std::optional<QString>(), std::optional(QString()), std::optional(u"  "_s),
                                                       std::optional(u"sur & cía"_s)})
            QCOMPARE(await(r.proveedores.listar(busqueda)).data.size(), 1);
        const auto pedidos = r.f.server.requestsTo("GET", u"/proveedores"_s);
        QVERIFY(!pedidos.at(0).query.hasQueryItem(u"search"_s));
        QVERIFY(!pedidos.at(1).query.hasQueryItem(u"search"_s));
        QCOMPARE(pedidos.at(2).query.queryItemValue(u"search"_s), u"  "_s);
        // The "&" has to travel encoded. Sent raw, it would end the value at "sur " and the rest
        // would become another parameter.
        QCOMPARE(pedidos.at(3).query.queryItemValue(u"search"_s, QUrl::FullyDecoded), u"sur & cía"_s);
    }

    void cuerpoDelProveedor_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QVariant>("activo");
        QTest::addColumn<QByteArray>("cuerpo");
        // An invalid QVariant stands for "not given", so the key is missing, as in a new supplier.
        // The blank email is dropped and not sent as an empty text.
        QTest::newRow("nuevo con blancos") << u"  Sur  "_s << u"   "_s << QVariant() << QByteArray(R"({"nombre":"Sur"})");
        // A false flag is still sent: what counts is whether it was given, not its value.
        QTest::newRow("edición sin email") << u"Sur"_s << QString() << QVariant(false) << QByteArray(R"({"nombre":"Sur","activo":false})");
        QTest::newRow("edición con email") << u"Sur"_s << u" a@b.test "_s << QVariant(true)
                                           << QByteArray(R"({"nombre":"Sur","email":"a@b.test","activo":true})");
    }
    void cuerpoDelProveedor()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, email);
        QFETCH(QVariant, activo);
        QFETCH(QByteArray, cuerpo);
        // The cuit is one blank in all the rows, and none of the expected bodies has that key.
        const Json body = ProveedoresRepository::cuerpo(
            {.nombre = nombre, .cuit = u" "_s, .email = email, .activo = activo.isValid() ? std::optional(activo.toBool()) : std::nullopt});
        QCOMPARE(json::dump(body), cuerpo);
    }

    void crearEditarYLeer()
    {
        Repos r;
        r.f.server.on("POST", u"/proveedores"_s, FakeAnswer::json(201, proveedorJson("p9", "Sur")));
        r.f.server.on("PUT", u"/proveedores/p9"_s, FakeAnswer::json(proveedorJson("p9", "Sur SA", {{"activo", false}})));
        r.f.server.on("GET", u"/proveedores/p9/compras"_s, FakeAnswer::json(paginaDe(Json::array({compraJson("com-1")}))));
        QCOMPARE(await(r.proveedores.crear(Json{{"nombre", "Sur"}})).id, u"p9"_s);
        QVERIFY(!await(r.proveedores.actualizar(u"p9"_s, Json{{"nombre", "Sur SA"}, {"activo", false}})).activo);
        // The repository sends the given body unchanged; trimming and dropping blanks belong to
        // `cuerpo`.
        QCOMPARE(r.enviado("PUT", u"/proveedores/p9"_s), QByteArray(R"({"nombre":"Sur SA","activo":false})"));
        const auto compras = await(r.proveedores.compras(u"p9"_s));
        QCOMPARE(compras.data.value(0).id, u"com-1"_s);
        // The supplier's purchases are asked for without a page number, unlike the general list,
        // which sends page=1.
        QVERIFY(r.f.server.requestsTo("GET", u"/proveedores/p9/compras"_s).at(0).query.isEmpty());
        // A bad purchase fails the supplier's whole history.
        r.f.server.on("GET", u"/proveedores/p9/compras"_s, FakeAnswer::json(paginaDe(Json::array({compraJson("c", {{"created_at", "x"}})}))));
        // settle hands back the failure instead of throwing it, so its type can be checked here.
        QVERIFY(settle(r.proveedores.compras(u"p9"_s)).failure<FormatoError>());
    }

    // The payment's body in its order, "nota" null without a note; a balance that the answer
    // leaves out, or gives in another type, is unknown but the payment stands.
    void pago_data()
    {
        QTest::addColumn<Json>("respuesta");
        QTest::addColumn<QVariant>("saldo");
        QTest::newRow("con saldo") << Json{{"saldo", 2000}} << QVariant(2000);
        QTest::newRow("saldo cero") << Json{{"saldo", 0}} << QVariant(0);
        QTest::newRow("sin saldo") << Json{{"ok", true}} << QVariant();
        // The text "2000" is not converted to a number; the balance stays unknown. The same type
        // error in the account itself would throw.
        QTest::newRow("saldo en texto") << Json{{"saldo", "2000"}} << QVariant();
        QTest::newRow("respuesta vacía") << Json() << QVariant();
    }
    void pago()
    {
        QFETCH(Json, respuesta);
        QFETCH(QVariant, saldo);
        Repos r;
        r.f.server.on("POST", u"/proveedores/p1/pagos"_s, FakeAnswer::json(respuesta));
        const auto nuevo = await(r.proveedores.registrarPago(u"p1"_s, u"efectivo"_s, 3000, std::nullopt));
        // Whether there is a balance is checked apart from its value, so a real 0 is not mistaken
        // for an unknown one.
        QCOMPARE(nuevo.has_value(), saldo.isValid());
        if (saldo.isValid())
            QCOMPARE(*nuevo, saldo.toLongLong());
        // The amount, the method, the note and the device id must come in this order, because the
        // comparison is made on the text.
        QCOMPARE(r.enviado("POST", u"/proveedores/p1/pagos"_s).replace(r.deviceId().toUtf8(), "DEV"),
                 QByteArray(R"({"monto":3000,"forma_pago":"efectivo","nota":null,"device_id":"DEV"})"));
    }

    void pagoRechazado()
    {
        Repos r;
        r.f.server.on("POST", u"/proveedores/p1/pagos"_s, FakeAnswer::json(422, {{"message", "Supera el saldo."}}));
        // The server's refusal comes through as a RequestError with its status, so the caller can
        // tell it from a payment whose new balance is merely unknown.
        QCOMPARE(settle(r.proveedores.registrarPago(u"p1"_s, u"tarjeta"_s, 1, u"x"_s)).failure<RequestError>()->statusCode(), 422);
    }

    void cuerpoDeLaCompra_data()
    {
        QTest::addColumn<QString>("factura");
        QTest::addColumn<bool>("actualiza");
        QTest::addColumn<QByteArray>("antes");
        // Only the start of the body changes between the rows. An empty invoice number leaves the
        // key out; a given one goes just before the device id.
        QTest::newRow("sin factura") << QString() << false
                                     << QByteArray(R"({"proveedor_id":"p1","forma_pago":"tarjeta","actualiza_costo":false,"device_id":"DEV",)");
        QTest::newRow("con factura") << u"A-12"_s << true
                                     << QByteArray(R"({"proveedor_id":"p1","forma_pago":"tarjeta","actualiza_costo":true,"numero_factura":"A-12","device_id":"DEV",)");
    }
    void cuerpoDeLaCompra()
    {
        QFETCH(QString, factura);
        QFETCH(bool, actualiza);
        QFETCH(QByteArray, antes);
        Repos r;
        r.f.server.on("POST", u"/compras"_s, FakeAnswer::json(201, compraJson("com-1")));
        // The lines are given out of order on purpose of the check below: art-3, art-1, art-2 must
        // go out in that same sequence, not sorted by article.
        const CompraModel c = await(r.compras.crear(u"p1"_s, u"tarjeta"_s, actualiza,
                                                    {linea("art-3", 2, 1250), linea("art-1", 1, 99), linea("art-2", 10, 5)}, factura));
        QCOMPARE(c.id, u"com-1"_s);
        const QByteArray items = R"("items":[{"articulo_id":"art-3","cantidad":2,"precio_unitario":1250},{"articulo_id":"art-1","cantidad":1,"precio_unitario":99},{"articulo_id":"art-2","cantidad":10,"precio_unitario":5}]})";
        // The fixed `items` text completes both rows, so each line must carry these three keys and
        // no others, such as a description or a subtotal.
        QCOMPARE(r.enviado("POST", u"/compras"_s).replace(r.deviceId().toUtf8(), "DEV"), antes + items);
    }

    void listarVerYAnular()
    {
        Repos r;
        r.f.server.on("GET", u"/compras"_s, FakeAnswer::json(paginaDe(Json::array({compraJson("com-1"), compraJson("com-2")}))));
        QCOMPARE(await(r.compras.listar()).data.size(), 2);
        // listar() takes no page here, yet the request names the first one.
        QCOMPARE(r.f.server.requestsTo("GET", u"/compras"_s).at(0).query.queryItemValue(u"page"_s), u"1"_s);
        // The first purchase is valid and the second has a null total; the whole list must fail
        // instead of showing only the good one.
        r.f.server.on("GET", u"/compras"_s, FakeAnswer::json(paginaDe(Json::array({compraJson("com-1"), compraJson("c", {{"total", nullptr}})}))));
        QVERIFY(settle(r.compras.listar()).failure<FormatoError>());
        // The cancellation date is still null in this answer, so the state alone must make
        // estaAnulada() true.
        r.f.server.on("POST", u"/compras/com-1/anular"_s, FakeAnswer::json(compraJson("com-1", {{"estado", "anulada"}})));
        QVERIFY(await(r.compras.anular(u"com-1"_s, u"Devuelta"_s)).estaAnulada());
        QCOMPARE(r.enviado("POST", u"/compras/com-1/anular"_s), QByteArray(R"({"motivo":"Devuelta"})"));
        r.f.server.on("GET", u"/compras/com-9"_s, FakeAnswer::json(404, {{"message", "No encontrada."}}));
        QCOMPARE(settle(r.compras.ver(u"com-9"_s)).failure<RequestError>()->statusCode(), 404);
    }

    // Against the stand-in: a purchase on account raises the stock and the supplier's balance, a
    // payment lowers the balance, cancelling takes both back; the form's rules answer 422.
    void compraEnElServidor()
    {
        DevApiProceso api;
        // If the process cannot be started, the test is skipped and not failed, since nothing of
        // the app has been tried yet.
        if (const QString fallo = api.iniciar(); !fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto client = api.cliente();
        // Done before anything else, because both repositories work through this same client.
        DevApiProceso::ingresar(*client);
        auto storage = std::make_shared<SecureStorageService>(std::make_shared<MemoryProtectedStore>(),
                                                              [] { return QByteArray("maquina-1"); });
        ProveedoresRepository proveedores(std::make_shared<ProveedoresApiService>(client), storage);
        ComprasRepository compras(std::make_shared<ComprasApiService>(client), storage);
        // Asks the server on each call, so two calls around an operation show its effect on the
        // stock.
        const auto stock = [&] { return await(client->get(u"/articulos/art-1"_s)).data.at("stock_actual").get<qint64>(); };

        QVERIFY(await(proveedores.listar(std::nullopt)).data.size() >= 2);
        const ProveedorModel nuevo = await(proveedores.crear(ProveedoresRepository::cuerpo({.nombre = u"Proveedor de prueba"_s})));
        QVERIFY(nuevo.activo);
        // Part of the name is enough to find the supplier, and the result must be the one just
        // created.
        QCOMPARE(await(proveedores.listar(u"de prueba"_s)).data.value(0).id, nuevo.id);
        // The address without "@" is refused by the server, not by `cuerpo`, which only arranges
        // the fields; the first error must name the field at fault.
        const auto rechazo = settle(proveedores.actualizar(nuevo.id, ProveedoresRepository::cuerpo({.nombre = u"X"_s, .email = u"sin arroba"_s})));
        QCOMPARE(ValidationErrors::fromRequestError(*rechazo.failure<RequestError>()).errors.value(0).first, u"email"_s);
        // The supplier is new and its account starts at 0, so all the balances below can be worked
        // out from this test alone.
        QCOMPARE(await(proveedores.cuentaCorriente(nuevo.id)).saldo, 0);

        // Later checks compare with this figure, so they do not depend on how much stock the
        // server starts with.
        const qint64 antes = stock();
        const CompraModel compra =
            await(compras.crear(nuevo.id, u"cuenta_corriente"_s, true, {linea("art-1", 4, 1250)}, u"A-77"_s));
        // 4 units at 1250 each make 5000.
        QCOMPARE(compra.total, 5000);
        QCOMPARE(compra.proveedorNombre, u"Proveedor de prueba"_s);
        QCOMPARE(stock(), antes + 4);
        // The purchase was made with the cost update turned on, so the article's cost becomes the
        // line's unit price.
        QCOMPARE(await(client->get(u"/articulos/art-1"_s)).data.at("precio_costo").get<qint64>(), 1250);
        // Bought on account, the whole total is added to the balance: 0 + 5000.
        QCOMPARE(await(proveedores.cuentaCorriente(nuevo.id)).saldo, 5000);
        QCOMPARE(await(proveedores.compras(nuevo.id)).data.value(0).id, compra.id);
        // The purchase just made must come first in the general list.
        QCOMPARE(await(compras.listar()).data.value(0).id, compra.id);
        QCOMPARE(await(compras.ver(compra.id)).items->value(0).subtotal, 5000);

        // 5001 is one more than the 5000 owed. It is refused whole and changes nothing, as the
        // next payment's result shows.
        QCOMPARE(settle(proveedores.registrarPago(nuevo.id, u"efectivo"_s, 5001, std::nullopt)).failure<RequestError>()->statusCode(), 422);
        // 5000 - 2000 leaves 3000, the new balance given back by the payment itself.
        QCOMPARE(await(proveedores.registrarPago(nuevo.id, u"transferencia"_s, 2000, u"parcial"_s)), 3000);

        const CompraModel anulada = await(compras.anular(compra.id, u"Vino fallada"_s));
        QVERIFY(anulada.estaAnulada());
        QCOMPARE(anulada.motivoAnulacion, u"Vino fallada"_s);
        QCOMPARE(stock(), antes);
        // Cancelling takes off the full 5000 and keeps the payment: 3000 - 5000 = -2000, a balance
        // in the buyer's favour.
        QCOMPARE(await(proveedores.cuentaCorriente(nuevo.id)).saldo, -2000);
        // A cancelled purchase cannot be cancelled again, which would take its stock and its
        // balance off twice.
        QCOMPARE(settle(compras.anular(compra.id, u"Otra vez"_s)).failure<RequestError>()->statusCode(), 422);

        // A zero cost is refused under its line.
        const auto cero = settle(compras.crear(nuevo.id, u"efectivo"_s, false, {linea("art-1", 1, 0)}, {}));
        // The field's path includes the line's position, counted from 0, so an error can be placed
        // under the right line of the purchase.
        QCOMPARE(ValidationErrors::fromRequestError(*cero.failure<RequestError>()).errors.value(0).first, u"items.0.precio_unitario"_s);
    }
};

QTEST_MAIN(TstComprasDatos)
#include "tst_compras_datos.moc"
