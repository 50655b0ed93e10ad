// Delivery notes as data: decoding the server's records, the form's line, the requests of the
// repository over the fake API, and the whole life of a note against the stand-in API process.
#include "catalog/catalog_fixture.h"
#include "ventas/ventas_fixture.h"

#include "services/remitos_repository.h"
#include "support/dev_api_proceso.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Gives a complete, open note with `cambios` laid over its top-level keys. The overlay is shallow:
// a nested object is replaced whole, not merged, so a change of cliente to {"id": "cli-1"} leaves
// no nombre behind. A null in `cambios` keeps the key with a null value; dropping a key needs an
// erase by the caller, as sinClave does.
Json remitoJson(const Json& cambios = Json::object())
{
    // The amounts agree with one another: 3 x 1250 = 3750, plus 1 x 99, gives 3849 for both
    // subtotal and total, as there is no discount. Tests compare with these figures, so a new
    // price here has to be carried through all of them.
    Json r{{"id", "rem-1"},
           {"numero", 12},
           {"subtotal", 3849},
           {"descuento", nullptr},
           {"total", 3849},
           {"estado", "vigente"},
           {"venta_id", nullptr},
           {"anulado_at", nullptr},
           {"created_at", "2026-03-05T12:30:00Z"},
           {"cliente", {{"id", "cli-1"}, {"nombre", "Ferretería Sur"}}},
           {"vendedor", {{"name", "Ana"}}},
           {"motivo_anulacion", nullptr},
           {"items", Json::array({Json{{"articulo", {{"descripcion", "Yerba"}}}, {"cantidad", 3}, {"precio_unitario", 1250},
                                       {"subtotal", 3750}},
                                  Json{{"articulo", {{"descripcion", "Chicle"}}}, {"cantidad", 1}, {"precio_unitario", 99},
                                       {"subtotal", 99}}})}};
    r.update(cambios);
    return r;
}

// A repository over the fake server of the catalog fixture. Members are built in the order they
// are declared, and storage reads f.store while repo reads f.client and storage, so f has to stay
// first and repo last.
struct Repo {
    CatalogFixture f;
    std::shared_ptr<SecureStorageService> storage =
        std::make_shared<SecureStorageService>(f.store, [] { return QByteArray("maquina-1"); });
    RemitosRepository repo{std::make_shared<RemitosApiService>(f.client), storage};

    // Dumps the body of the first POST to `ruta`; a test that posts twice to one route has to
    // index the second request itself, as cuerpoDeCreacion does. The result is compared byte for
    // byte, so key order and any extra key count too. At least one request must have been made, or
    // at(0) is out of range.
    QByteArray enviado(const QString& ruta) const { return json::dump(f.server.requestsTo("POST", ruta).at(0).json()); }
};
} // namespace

class TstRemitosDatos : public QObject {
    Q_OBJECT

private slots:
    void lectura()
    {
        const RemitoModel r = RemitoModel::fromJson(remitoJson());
        QCOMPARE(r.numero, 12);
        QCOMPARE(r.total, 3849);
        QVERIFY(r.estaVigente());
        // The record gives the instant in UTC and the model keeps it as local time. Comparing
        // after toUTC checks the instant itself, so the result does not depend on the time zone of
        // the machine.
        QCOMPARE(r.createdAt->timeSpec(), Qt::LocalTime);
        QCOMPARE(r.createdAt->toUTC(), QDateTime(QDate(2026, 3, 5), QTime(12, 30), Qt::UTC));
        QCOMPARE(r.clienteNombre, u"Ferretería Sur"_s);
        QCOMPARE(r.vendedorNombre, u"Ana"_s);
        QCOMPARE(r.items->size(), 2);
        QCOMPARE(r.items->at(1).articuloDescripcion, u"Chicle"_s);
        QCOMPARE(r.items->at(0).subtotal, 3750);
    }

    // Each row names what is laid over the base note and what the model must then hold. A null
    // estado reads as "vigente", yet a state that is present is kept letter for letter, as the
    // "Vigente" row shows.
    void variantes_data()
    {
        QTest::addColumn<Json>("cambios");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<bool>("conCliente");
        QTest::addColumn<int>("lineas"); // -1: no list
        QTest::addColumn<bool>("conFecha");
        QTest::newRow("sin estado") << Json{{"estado", nullptr}} << u"vigente"_s << true << 2 << true;
        QTest::newRow("cliente null") << Json{{"cliente", nullptr}} << u"vigente"_s << false << 2 << true;
        // A customer object without a name is accepted and simply gives no clienteNombre, whereas
        // a cliente that is not an object is refused, as fallas_data shows.
        QTest::newRow("cliente sin nombre") << Json{{"cliente", {{"id", "cli-1"}}}} << u"vigente"_s << false << 2 << true;
        // No list and an empty list stay apart: null leaves `items` unset and is counted as -1,
        // while an empty array gives a list of 0 lines.
        QTest::newRow("items null") << Json{{"items", nullptr}} << u"vigente"_s << true << -1 << true;
        QTest::newRow("items vacío") << Json{{"items", Json::array()}} << u"vigente"_s << true << 0 << true;
        QTest::newRow("sin fecha") << Json{{"created_at", nullptr}} << u"vigente"_s << true << 2 << false;
        QTest::newRow("anulado") << Json{{"estado", "anulado"}, {"anulado_at", "2026-03-06T10:00:00Z"}, {"motivo_anulacion", "Error"}}
                                 << u"anulado"_s << true << 2 << true;
        QTest::newRow("con mayúscula") << Json{{"estado", "Vigente"}} << u"Vigente"_s << true << 2 << true;
    }
    // Decodes each row twice, first as built and then with the keys that the row set to null taken
    // out. For "sin estado" the second body has no estado key at all, and the same four results
    // are expected. A row without nulls decodes equal bodies both times.
    void variantes()
    {
        QFETCH(Json, cambios);
        QFETCH(QString, estado);
        QFETCH(bool, conCliente);
        QFETCH(int, lineas);
        QFETCH(bool, conFecha);
        Json j = remitoJson(cambios);
        // Null and absent read alike.
        for (const Json& cuerpo : {j, [&] {
                 Json sin = j;
                 // The loop walks `cambios` but erases from the copy, so the iterator stays valid.
                 // Only nulls named by the row go; those of the base note, such as venta_id,
                 // remain.
                 for (auto it = cambios.begin(); it != cambios.end(); ++it)
                     if (it->is_null())
                         sin.erase(it.key());
                 return sin;
             }()}) {
            const RemitoModel r = RemitoModel::fromJson(cuerpo);
            QCOMPARE(r.estado, estado);
            QCOMPARE(bool(r.clienteNombre), conCliente);
            // Folds the optional list into one number, so a single comparison tells a missing list
            // (-1) from an empty one (0).
            QCOMPARE(r.items ? int(r.items->size()) : -1, lineas);
            QCOMPARE(bool(r.createdAt), conFecha);
        }
    }

    // For the three known states both colours agree. For others they part: the row takes the
    // colour of "vigente" and the chip that of "anulado". An unknown state such as "pendiente" is
    // its own label.
    void estados_data()
    {
        QTest::addColumn<QString>("estado");
        QTest::addColumn<QString>("etiqueta");
        QTest::addColumn<int>("prueba"); // 0 vigente, 1 convertido, 2 anulado, -1 none
        QTest::addColumn<uint>("fila");
        QTest::addColumn<uint>("chip");
        QTest::newRow("vigente") << u"vigente"_s << u"Vigente"_s << 0 << 0xFF3D9E7Au << 0xFF3D9E7Au;
        QTest::newRow("convertido") << u"convertido"_s << u"Convertido"_s << 1 << 0xFF1E9E6Fu << 0xFF1E9E6Fu;
        QTest::newRow("anulado") << u"anulado"_s << u"Anulado"_s << 2 << 0xFFE0505Fu << 0xFFE0505Fu;
        // The label is the same as that of the real open state, so it cannot tell the two apart;
        // the predicates and the chip colour do.
        QTest::newRow("mayúscula") << u"Vigente"_s << u"Vigente"_s << -1 << 0xFF3D9E7Au << 0xFFE0505Fu;
        QTest::newRow("otro") << u"pendiente"_s << u"pendiente"_s << -1 << 0xFF3D9E7Au << 0xFFE0505Fu;
    }
    // Exact, case-sensitive tests; an unknown state looks open in the list and alarming in the detail.
    void estados()
    {
        QFETCH(QString, estado);
        QFETCH(QString, etiqueta);
        QFETCH(int, prueba);
        QFETCH(uint, fila);
        QFETCH(uint, chip);
        const RemitoModel r = RemitoModel::fromJson(remitoJson({{"estado", estado.toStdString()}}));
        // All three predicates are compared on each row, so a `prueba` of -1 demands that none of
        // them holds.
        QCOMPARE(r.estaVigente(), prueba == 0);
        QCOMPARE(r.estaConvertido(), prueba == 1);
        QCOMPARE(r.estaAnulado(), prueba == 2);
        QCOMPARE(RemitoModel::etiquetaEstado(r.estado), etiqueta);
        QCOMPARE(RemitoModel::colorDeFila(r.estado), fila);
        QCOMPARE(RemitoModel::colorDeChip(r.estado), chip);
    }

    // Records that must be refused outright: a required key missing, a value of the wrong type, a
    // date that cannot be read, or a fault inside one line. Apart from the last row, each starts
    // from the valid base note, so the named fault is the only one in it.
    void fallas_data()
    {
        QTest::addColumn<Json>("remito");
        // Erases the key rather than setting it to null, so these rows test absence itself.
        const auto sinClave = [](const char* clave) {
            Json j = remitoJson();
            j.erase(clave);
            return j;
        };
        QTest::newRow("sin id") << sinClave("id");
        QTest::newRow("sin numero") << sinClave("numero");
        QTest::newRow("sin total") << sinClave("total");
        // A number written as text is refused, not converted, even though its digits match the
        // right total.
        QTest::newRow("total en texto") << remitoJson({{"total", "3849"}});
        QTest::newRow("cliente no objeto") << remitoJson({{"cliente", "Sur"}});
        QTest::newRow("vendedor no objeto") << remitoJson({{"vendedor", Json::array()}});
        QTest::newRow("fecha inválida") << remitoJson({{"created_at", "ayer"}});
        QTest::newRow("anulación inválida") << remitoJson({{"anulado_at", "nunca"}});
        QTest::newRow("subtotal en texto") << remitoJson({{"subtotal", "1"}});
        QTest::newRow("venta_id número") << remitoJson({{"venta_id", 5}});
        QTest::newRow("item no objeto") << remitoJson({{"items", Json::array({"Yerba"})}});
        QTest::newRow("item sin artículo") << remitoJson({{"items", Json::array({Json{{"cantidad", 1}, {"precio_unitario", 1}, {"subtotal", 1}}})}});
        QTest::newRow("artículo sin descripción")
            << remitoJson({{"items", Json::array({Json{{"articulo", Json::object()}, {"cantidad", 1}, {"precio_unitario", 1}, {"subtotal", 1}}})}});
        QTest::newRow("item sin subtotal")
            << remitoJson({{"items", Json::array({Json{{"articulo", {{"descripcion", "Y"}}}, {"cantidad", 1}, {"precio_unitario", 1}}})}});
        // The note inside is valid; only the array around it is wrong.
        QTest::newRow("no es objeto") << Json::array({remitoJson()});
    }
    // The exception type is part of the rule: FormatoError is also what paginaYFallas expects when
    // an unreadable record arrives through the repository.
    void fallas()
    {
        QFETCH(Json, remito);
        QVERIFY_THROWS_EXCEPTION(FormatoError, RemitoModel::fromJson(remito));
    }

    // Spaces around the number are dropped, and what is left must be a whole number above zero.
    // That is why 0 can stand for "refused" in the column: it is never an accepted quantity.
    void cantidadTecleada_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<qint64>("cantidad"); // 0: refused
        QTest::newRow("siete con espacios") << u"  7 "_s << qint64(7);
        QTest::newRow("uno") << u"1"_s << qint64(1);
        QTest::newRow("cero") << u"0"_s << qint64(0);
        QTest::newRow("negativo") << u"-2"_s << qint64(0);
        QTest::newRow("decimal") << u"1.5"_s << qint64(0);
        QTest::newRow("coma") << u"2,0"_s << qint64(0);
        QTest::newRow("letras") << u"dos"_s << qint64(0);
        QTest::newRow("vacío") << QString() << qint64(0);
        QTest::newRow("solo espacios") << u"   "_s << qint64(0);
        // Twenty nines are more than a qint64 can hold (its maximum is 9223372036854775807), so
        // the reader has to refuse them instead of giving a wrapped number.
        QTest::newRow("desborda") << u"99999999999999999999"_s << qint64(0);
    }
    void cantidadTecleada()
    {
        QFETCH(QString, texto);
        QFETCH(qint64, cantidad);
        // leerCantidad reports a refusal as an empty optional, which value_or turns into the 0 of
        // the column.
        QCOMPARE(ItemCantidadDraft::leerCantidad(texto).value_or(0), cantidad);
    }

    // A line never holds less than one unit; a changed quantity is a new line.
    void lineaDelFormulario()
    {
        const ItemCantidadDraft l(articulo("art-1", 1250), 3);
        // The amount of a line is price times quantity: 1250 x 3 = 3750.
        QCOMPARE(l.importe(), 3750);
        const ItemCantidadDraft cinco = l.conCantidad(5);
        QCOMPARE(cinco.cantidad(), 5);
        QCOMPARE(l.cantidad(), 3);
        // Both ways of setting a quantity throw on anything below one, so typed text has to go
        // through leerCantidad first, which refuses without throwing.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ItemCantidadDraft(articulo("art-1", 1250), 0));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, l.conCantidad(-1));
    }

    // Only articles and quantities travel, in the form's order; no customer key without one.
    void cuerpoDeCreacion()
    {
        Repo r;
        // The answer is fixed whatever is sent, so creado.id shows only that the reply was
        // decoded; the body sent is checked on its own.
        r.f.server.on("POST", u"/remitos"_s, FakeAnswer::json(201, remitoJson()));
        const RemitoModel creado = await(r.repo.crear(std::nullopt, {ItemCantidadDraft(articulo("art-1", 1250), 3)}));
        QCOMPARE(creado.id, u"rem-1"_s);
        QCOMPARE(r.enviado(u"/remitos"_s), QByteArray(R"({"items":[{"articulo_id":"art-1","cantidad":3}]})"));
        // art-2 stands before art-1 here, so any sorting by id would change the bytes compared
        // below.
        await(r.repo.crear(u"cli-4"_s, {ItemCantidadDraft(articulo("art-2", 99), 1), ItemCantidadDraft(articulo("art-1", 1250), 2)}));
        QCOMPARE(json::dump(r.f.server.requestsTo("POST", u"/remitos"_s).at(1).json()),
                 QByteArray(R"({"cliente_id":"cli-4","items":[{"articulo_id":"art-2","cantidad":1},{"articulo_id":"art-1","cantidad":2}]})"));
    }

    // The conversion asks for no invoice, carries this device's id and answers the sale.
    void conversionYAnulacion()
    {
        Repo r;
        r.f.server.on("POST", u"/remitos/rem-1/convertir-venta"_s, FakeAnswer::json(201, ventaJson("ven-9", 3849)));
        const VentaModel venta = await(r.repo.convertirAVenta(u"rem-1"_s, u"cuenta_corriente"_s));
        QCOMPARE(venta.id, u"ven-9"_s);
        // The id is not known beforehand, so it is read from the same storage object that the
        // repository holds. The bodies match only if a second request for the id gives back the
        // one already sent.
        const QString dispositivo = await(r.storage->getOrCreateDeviceId());
        QCOMPARE(r.enviado(u"/remitos/rem-1/convertir-venta"_s),
                 QByteArray(R"({"tipo_comprobante":"X","forma_pago":"cuenta_corriente","device_id":")") + dispositivo.toUtf8() +
                     QByteArray(R"("})"));
        r.f.server.on("POST", u"/remitos/rem-1/anular"_s,
                      FakeAnswer::json(remitoJson({{"estado", "anulado"}, {"motivo_anulacion", "Devuelto"}})));
        QVERIFY(await(r.repo.anular(u"rem-1"_s, u"Devuelto"_s)).estaAnulado());
        QCOMPARE(r.enviado(u"/remitos/rem-1/anular"_s), QByteArray(R"({"motivo":"Devuelto"})"));
    }

    // One bad note fails the whole page; the same note without a date is fine.
    void paginaYFallas()
    {
        Repo r;
        r.f.server.on("GET", u"/remitos"_s, FakeAnswer::json(pagina(Json::array({remitoJson({{"created_at", "no es fecha"}})}))));
        QVERIFY(settle(r.repo.listar()).failure<FormatoError>());
        // listar without an argument still names its page in the query.
        QCOMPARE(r.f.server.requestsTo("GET", u"/remitos"_s).at(0).query.queryItemValue(u"page"_s), u"1"_s);
        // Registering the route again replaces its answer, so the second listar reads the note
        // whose date is null.
        r.f.server.on("GET", u"/remitos"_s, FakeAnswer::json(pagina(Json::array({remitoJson({{"created_at", nullptr}})}))));
        const auto pag = await(r.repo.listar());
        QCOMPARE(pag.data.size(), 1);
        QVERIFY(!pag.data[0].createdAt);
        // A failed request reaches the caller as it came.
        r.f.server.on("GET", u"/remitos/rem-1"_s, FakeAnswer::json(404, {{"message", "No encontrado."}}));
        QCOMPARE(settle(r.repo.ver(u"rem-1"_s)).failure<RequestError>()->statusCode(), 404);
        // An empty array where a note is due fails as a format error, while the 404 above stays a
        // RequestError with its status: callers can tell a bad answer from a refused request.
        r.f.server.on("GET", u"/remitos/rem-2"_s, FakeAnswer::json(Json::array()));
        QVERIFY(settle(r.repo.ver(u"rem-2"_s)).failure<FormatoError>());
    }

    // Against the stand-in: the stock leaves when the note is made and comes back only when it is
    // cancelled; a conversion makes one real sale and no second stock movement; a closed note
    // takes no further action.
    void vidaDeUnRemitoEnElServidor()
    {
        DevApiProceso api;
        // An empty text means that the process is running; otherwise it holds the reason, and the
        // test is skipped with it rather than failed.
        const QString fallo = api.iniciar();
        if (!fallo.isEmpty())
            QSKIP(qPrintable(fallo));
        auto client = api.cliente();
        DevApiProceso::ingresar(*client);
        auto storage = std::make_shared<SecureStorageService>(std::make_shared<MemoryProtectedStore>(),
                                                              [] { return QByteArray("maquina-1"); });
        RemitosRepository repo(std::make_shared<RemitosApiService>(client), storage);
        // Asks the server anew at each call, so each check sees the effect of the step before.
        // With 10 units at the start the stock goes to 8 with the first note, 7 with the second, 9
        // once the first is cancelled, and stays at 9 after the sale.
        const auto stock = [&] { return await(client->get(u"/articulos/art-1"_s)).data.at("stock_actual").get<qint64>(); };
        const qint64 precio = await(client->get(u"/articulos/art-1"_s)).data.at("precio_vigente").get<qint64>();
        // Stock and price are taken as the server has them, so the checks do not depend on its
        // figures. The list check further down does expect that no notes exist at the start.
        const qint64 antes = stock();

        const RemitoModel primero = await(repo.crear(std::nullopt, {ItemCantidadDraft(articulo("art-1", 1), 2)}));
        QVERIFY(primero.estaVigente());
        QCOMPARE(primero.total, 2 * precio); // priced by the server, not by the sent article
        QCOMPARE(primero.items->at(0).cantidad, 2);
        QCOMPARE(stock(), antes - 2);
        const RemitoModel segundo = await(repo.crear(std::nullopt, {ItemCantidadDraft(articulo("art-1", 1), 1)}));
        QCOMPARE(segundo.numero, primero.numero + 1);
        const auto lista = await(repo.listar());
        QCOMPARE(lista.data.size(), 2);
        QCOMPARE(lista.data[0].id, segundo.id); // newest first

        const RemitoModel anulado = await(repo.anular(primero.id, u"Lo devolvió"_s));
        QVERIFY(anulado.estaAnulado());
        QCOMPARE(anulado.motivoAnulacion, u"Lo devolvió"_s);
        // The two units of the first note are back; the single unit of the second is still out.
        QCOMPARE(stock(), antes - 1);
        // Cancelling twice is refused, and the stock check after the sale, still at antes - 1,
        // shows that the units did not come back a second time.
        QCOMPARE(settle(repo.anular(primero.id, u"Otra vez"_s)).failure<RequestError>()->statusCode(), 422);

        // Current account needs a customer: the server refuses and the note stays open.
        QCOMPARE(settle(repo.convertirAVenta(segundo.id, u"cuenta_corriente"_s)).failure<RequestError>()->statusCode(), 422);
        QVERIFY(await(repo.ver(segundo.id)).estaVigente());
        // The note refused a moment ago now converts, because a card sale needs no customer. The
        // refusal therefore left nothing half done.
        const VentaModel venta = await(repo.convertirAVenta(segundo.id, u"tarjeta"_s));
        QCOMPARE(venta.total, precio);
        QCOMPARE(venta.formaPago, u"tarjeta"_s);
        // Sold by whoever converted it: the reports and commissions count it for them.
        QCOMPARE(venta.vendedorNombre, u"Ana Administradora"_s);
        QCOMPARE(json::str(await(client->get(u"/ventas/"_s + venta.id)).data.at("vendedor").at("id")), u"u-1"_s);
        QCOMPARE(stock(), antes - 1);
        QCOMPARE(await(client->get(u"/ventas/"_s + venta.id)).data.at("total").get<qint64>(), precio);
        QVERIFY(await(repo.ver(segundo.id)).estaConvertido());
        // A payment method that is fine for an open note is refused on a converted one, so a note
        // cannot yield two sales.
        QCOMPARE(settle(repo.convertirAVenta(segundo.id, u"efectivo"_s)).failure<RequestError>()->statusCode(), 422);
        QCOMPARE(settle(repo.ver(u"rem-no"_s)).failure<RequestError>()->statusCode(), 404);

        // With a customer, current account goes through.
        const QString clienteId =
            QString::fromStdString(await(client->get(u"/clientes"_s)).data.at("data").at(0).at("id").get<std::string>());
        // clienteId is the first customer the server lists, so that list must not be empty.
        const RemitoModel conCliente = await(repo.crear(clienteId, {ItemCantidadDraft(articulo("art-1", 1), 1)}));
        QVERIFY(conCliente.clienteNombre);
        QCOMPARE(await(repo.convertirAVenta(conCliente.id, u"cuenta_corriente"_s)).formaPago, u"cuenta_corriente"_s);
    }
};

// The moc include has to stay at the end: the class with Q_OBJECT is defined in this source file,
// so its meta-object code is compiled here, after the definition.
QTEST_MAIN(TstRemitosDatos)
#include "tst_remitos_datos.moc"
