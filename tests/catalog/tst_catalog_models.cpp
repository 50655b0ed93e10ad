/*
 * Checks how the catalogue models read JSON: which fields are required, which fall back to a
 * default, and which values are refused with FormatoError. Most article and customer cases start
 * from a small valid object and lay a few fields over it, so a result can be traced to those
 * fields. Refusal tables instead spell out the whole object with one defect in it. No server or
 * database takes part; the models are called directly on parsed text. The rules differ by field,
 * so a number with a fraction may be cut in one and refused in another.
 */
#include "models/articulo_model.h"
#include "models/cliente_cuenta_corriente_model.h"
#include "models/cliente_estadisticas_model.h"
#include "models/cliente_model.h"
#include "models/movimiento_stock_model.h"
#include "models/lectura_json.h"
#include "models/producto_lookup_result.h"

#include "catalog_fixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The least an article needs to be read. The tests rely on these values when a field is not
// overridden, for example 1500 as the current price.
const char* kArticulo = R"({"id": "a1", "descripcion": "Yerba 1 kg", "precio_costo": 1000, "precio_venta": 1500})";
// Fields in extra replace those of the base or are added to it, so {"precio_venta": -1} changes
// the price and keeps the rest.
Json articulo(const char* extra = "{}") { return con(kArticulo, extra); }
// The least a customer needs; clienteFalla shows that removing the name or the tax condition makes
// it unreadable.
const char* kCliente = R"({"id": "c1", "nombre": "Ana", "condicion_iva": "consumidor_final"})";
Json cliente(const char* extra = "{}") { return con(kCliente, extra); }
} // namespace

// Each table of cases is filled by a slot ending in _data and consumed by the slot of the same
// name, once per row.
class TstCatalogModels : public QObject {
    Q_OBJECT

private slots:
    // The VAT rate is read leniently, as number or text. A value that gives no rate (missing,
    // null, empty text, boolean) becomes 21 instead of an error, while an explicit 0 is a real
    // rate and must not be replaced by the default.
    void alicuotaIva_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<double>("esperada");
        QTest::newRow("ausente") << QByteArray("{}") << 21.0;
        QTest::newRow("texto 10.5") << QByteArray(R"({"alicuota_iva": "10.5"})") << 10.5;
        QTest::newRow("número 10.5") << QByteArray(R"({"alicuota_iva": 10.5})") << 10.5;
        QTest::newRow("entero 27") << QByteArray(R"({"alicuota_iva": 27})") << 27.0;
        QTest::newRow("coma decimal") << QByteArray(R"({"alicuota_iva": "21,0"})") << 21.0;
        QTest::newRow("texto vacío") << QByteArray(R"({"alicuota_iva": ""})") << 21.0;
        QTest::newRow("booleano") << QByteArray(R"({"alicuota_iva": true})") << 21.0;
        QTest::newRow("null") << QByteArray(R"({"alicuota_iva": null})") << 21.0;
        QTest::newRow("cero") << QByteArray(R"({"alicuota_iva": 0})") << 0.0;
    }
    void alicuotaIva()
    {
        QFETCH(QByteArray, extra);
        QFETCH(double, esperada);
        QCOMPARE(ArticuloModel::fromJson(articulo(extra.constData())).alicuotaIva, esperada);
    }

    // With no current price in the JSON, precioVigente takes the sale price, 1500. The optional
    // fields stay empty rather than becoming 0 or an empty text, so that unknown stock differs
    // from no stock.
    void articuloPorDefecto()
    {
        const auto a = ArticuloModel::fromJson(articulo());
        QCOMPARE(a.id, u"a1"_s);
        QCOMPARE(a.precioVigente, 1500);
        QCOMPARE(a.promocionVigente, false);
        QVERIFY(!a.precioPromocional && !a.stockActual && !a.stockMinimo && !a.codigoBarras && !a.promocionDesde);
    }

    // These fields accept a fraction and drop it towards zero: 1500.9 gives 1500 and -2.5 gives
    // -2, where rounding down would give -3. A current price that is present wins over the sale
    // price, so 999.99 gives 999 and not 1500.
    void articuloNumerosTruncados()
    {
        const auto a = ArticuloModel::fromJson(articulo(
            R"({"precio_promocional": 1500.9, "stock_actual": 3.7, "stock_minimo": -2.5, "precio_vigente": 999.99, "promocion_vigente": true, "codigo_barras": "779", "codigo_interno": null, "activo": false})"));
        QCOMPARE(a.precioPromocional, 1500);
        QCOMPARE(a.stockActual, 3);
        QCOMPARE(a.stockMinimo, -2);
        QCOMPARE(a.precioVigente, 999);
        QVERIFY(a.promocionVigente);
        QCOMPARE(a.codigoBarras, u"779"_s);
        // A null code is read as no code, the same as a missing one.
        QVERIFY(!a.codigoInterno);
        QCOMPARE(ArticuloModel::fromJson(articulo(R"({"codigo_interno": "INT-1"})")).codigoInterno, u"INT-1"_s);
    }

    // A time without a zone is taken as local time, and one ending in Z stays in UTC. The hour is
    // kept as written in both cases, so the checks do not depend on the machine's time zone.
    void articuloFechasDePromocion()
    {
        const auto a = ArticuloModel::fromJson(
            articulo(R"({"promocion_desde": "2026-03-01T10:00:00", "promocion_hasta": "2026-03-05T23:59:00Z"})"));
        QCOMPARE(a.promocionDesde->timeSpec(), Qt::LocalTime);
        QCOMPARE(a.promocionDesde->time(), QTime(10, 0));
        QCOMPARE(a.promocionHasta->timeSpec(), Qt::UTC);
        QCOMPARE(a.promocionHasta->time(), QTime(23, 59));
    }

    void articuloFalla_data()
    {
        QTest::addColumn<QByteArray>("texto");
        // Cost and sale price must be written as integers: 100.0 is refused although its value is
        // whole, unlike the promotional price, which may have a fraction.
        QTest::newRow("precio con fracción") << QByteArray(R"({"id": "a", "descripcion": "d", "precio_costo": 1, "precio_venta": 100.0})");
        // This number is 2^63, one more than the largest signed 64-bit integer, so it must be
        // refused rather than wrap to a negative price.
        QTest::newRow("precio fuera de 64 bits") << QByteArray(R"({"id": "a", "descripcion": "d", "precio_costo": 1, "precio_venta": 9223372036854775808})");
        QTest::newRow("sin descripción") << QByteArray(R"({"id": "a", "precio_costo": 1, "precio_venta": 100})");
        QTest::newRow("id numérico") << QByteArray(R"({"id": 1, "descripcion": "d", "precio_costo": 1, "precio_venta": 100})");
        QTest::newRow("costo como texto") << QByteArray(R"({"id": "a", "descripcion": "d", "precio_costo": "1", "precio_venta": 100})");
        // Being optional does not make a field lenient: it may be missing, but a present value of
        // the wrong type refuses the whole article. The same goes for the stock, date, code and
        // flag rows below.
        QTest::newRow("promocional como texto") << QByteArray(R"({"id": "a", "descripcion": "d", "precio_costo": 1, "precio_venta": 100, "precio_promocional": "90"})");
        QTest::newRow("stock booleano") << QByteArray(R"({"id": "a", "descripcion": "d", "precio_costo": 1, "precio_venta": 100, "stock_actual": true})");
        QTest::newRow("fecha mal escrita") << QByteArray(R"({"id": "a", "descripcion": "d", "precio_costo": 1, "precio_venta": 100, "promocion_desde": "ayer"})");
        QTest::newRow("código interno numérico") << QByteArray(R"({"id": "a", "descripcion": "d", "precio_costo": 1, "precio_venta": 100, "codigo_interno": 5})");
        QTest::newRow("activo como texto") << QByteArray(R"({"id": "a", "descripcion": "d", "precio_costo": 1, "precio_venta": 100, "activo": "si"})");
        QTest::newRow("vigente como texto") << QByteArray(R"({"id": "a", "descripcion": "d", "precio_costo": 1, "precio_venta": 100, "promocion_vigente": "true"})");
        QTest::newRow("no es objeto") << QByteArray(R"([1])");
    }
    void articuloFalla()
    {
        QFETCH(QByteArray, texto);
        // The exception must be a FormatoError; any other type, or none, fails the row.
        QVERIFY_THROWS_EXCEPTION(FormatoError, ArticuloModel::fromJson(json::parse(texto)));
    }

    // Prices are amounts a shop can hold: up to kMontoMaximo cents either way; beyond it the
    // article is refused, naming the field, instead of overflowing a total later.
    void articuloPrecioAcotado_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QString>("campoRechazado"); // empty: accepted
        // The limits are built from the constant, so these rows follow it if it changes. The text
        // of the message checked in articuloPrecioAcotado is fixed and has to be changed by hand.
        const QByteArray max = QByteArray::number(lectura::kMontoMaximo);
        const QByteArray masUno = QByteArray::number(lectura::kMontoMaximo + 1);
        QTest::newRow("venta en el máximo") << "{\"precio_venta\": " + max + "}" << QString();
        QTest::newRow("venta en el mínimo") << "{\"precio_venta\": -" + max + "}" << QString();
        // Negative amounts are accepted: the limit is on the size of the amount, not on its sign.
        QTest::newRow("venta negativa chica") << QByteArray(R"({"precio_venta": -1})") << QString();
        QTest::newRow("venta uno más") << "{\"precio_venta\": " + masUno + "}" << u"precio_venta"_s;
        QTest::newRow("venta uno menos que el mínimo") << "{\"precio_venta\": -" + masUno + "}" << u"precio_venta"_s;
        // This is the largest signed 64-bit integer, so it can be read as a number; what refuses
        // it is the limit on amounts.
        QTest::newRow("venta cerca del mayor de 64 bits") << QByteArray(R"({"precio_venta": 9223372036854775807})") << u"precio_venta"_s;
        // The smallest 64-bit integer has no positive counterpart in the type. A limit check that
        // negated it or took its absolute value would overflow, so both ends have to be compared
        // directly.
        QTest::newRow("venta el menor de 64 bits") << QByteArray(R"({"precio_venta": -9223372036854775808})") << u"precio_venta"_s;
        QTest::newRow("costo enorme") << QByteArray(R"({"precio_costo": 9223372036854775807})") << u"precio_costo"_s;
        // The maximum plus 0.9 is accepted because the fraction is dropped and what remains is
        // exactly the maximum.
        QTest::newRow("promocional con fracción en el máximo") << "{\"precio_promocional\": " + max + ".9}" << QString();
        // Numbers in exponent form arrive as floating point, so the limit must hold on that path
        // too, not just for integers.
        QTest::newRow("promocional enorme con fracción") << QByteArray(R"({"precio_promocional": 1e18})") << u"precio_promocional"_s;
        QTest::newRow("vigente enorme") << QByteArray(R"({"precio_vigente": 9223372036854775000})") << u"precio_vigente"_s;
        QTest::newRow("vigente muy negativo") << QByteArray(R"({"precio_vigente": -1e17})") << u"precio_vigente"_s;
    }
    void articuloPrecioAcotado()
    {
        QFETCH(QByteArray, extra);
        QFETCH(QString, campoRechazado);
        const Json j = articulo(extra.constData());
        // For accepted rows it is enough that reading does not throw; an exception leaving the
        // test would make it fail.
        if (campoRechazado.isEmpty()) {
            ArticuloModel::fromJson(j);
            return;
        }
        try {
            ArticuloModel::fromJson(j);
            // QFAIL records the failure and returns, so a price accepted by mistake cannot pass
            // unnoticed.
            QFAIL("se aceptó un importe fuera del máximo");
        } catch (const FormatoError& e) {
            const QString mensaje = QString::fromUtf8(e.what());
            // The field name is searched for with its quotes, so a longer name that merely
            // contains it does not count.
            QVERIFY2(mensaje.contains(u'"' + campoRechazado + u'"'), qPrintable(mensaje));
            QVERIFY2(mensaje.contains(u"importe de hasta $ 10.000.000.000.000"_s), qPrintable(mensaje));
        }
    }

    // The origin decides which part is read: comercio needs a whole article, while catalogo_global
    // brings a suggestion with loose fields. The two are not mixed, so for an own article the
    // description is found inside articulo and the result's own description stays empty.
    void lookup()
    {
        Json propio = {{"origen", "comercio"}, {"articulo", articulo()}};
        const auto r = ProductoLookupResult::fromJson(propio);
        QVERIFY(r.esArticuloPropio());
        QCOMPARE(r.articulo->descripcion, u"Yerba 1 kg"_s);
        QVERIFY(!r.descripcion);

        const auto s = ProductoLookupResult::fromJson(
            Json::parse(R"({"origen": "catalogo_global", "sugerencia": {"descripcion": "Galletitas"}})"));
        QVERIFY(!s.esArticuloPropio());
        QCOMPARE(s.descripcion, u"Galletitas"_s);
        // A suggestion may be partial: what it does not bring stays empty and is not an error.
        QVERIFY(!s.marca && !s.imagenUrl && !s.articulo);

        // Refused in turn: an own article without its data, an unknown origin, and no origin at
        // all.
        QVERIFY_THROWS_EXCEPTION(FormatoError, ProductoLookupResult::fromJson(Json::parse(R"({"origen": "comercio"})")));
        QVERIFY_THROWS_EXCEPTION(FormatoError, ProductoLookupResult::fromJson(Json::parse(R"({"origen": "x"})")));
        QVERIFY_THROWS_EXCEPTION(FormatoError, ProductoLookupResult::fromJson(Json::parse(R"({"articulo": {}})")));
    }

    // The quantity keeps its sign, so a sale of three units is -3. The user's name is taken from
    // the nested object and is empty when there is no user.
    void movimientoStock()
    {
        const auto m = MovimientoStockModel::fromJson(Json::parse(
            R"({"id": "m1", "cantidad": -3, "motivo": "venta", "usuario": {"name": "Ana"}, "created_at": "2026-03-01T12:00:00Z"})"));
        QCOMPARE(m.cantidad, -3);
        QCOMPARE(m.usuarioNombre, u"Ana"_s);
        QVERIFY(!m.nota);
        // The time arrives in UTC and is converted to local time. Comparing it again in UTC checks
        // that the instant is unchanged, whatever zone the test runs in.
        QCOMPARE(m.createdAt.timeSpec(), Qt::LocalTime);
        QCOMPARE(m.createdAt.toUTC(), QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));
        const auto sinUsuario = MovimientoStockModel::fromJson(
            Json::parse(R"({"id": "m2", "cantidad": 1, "motivo": "ajuste", "created_at": "2026-03-01T12:00:00Z"})"));
        QVERIFY(!sinUsuario.usuarioNombre);
        // A movement of 1.5 units is refused, whereas an article's stock of 3.7 is cut to 3. The
        // second case shows that the date is required.
        QVERIFY_THROWS_EXCEPTION(FormatoError, MovimientoStockModel::fromJson(Json::parse(
                                                   R"({"id": "m", "cantidad": 1.5, "motivo": "x", "created_at": "2026-03-01"})")));
        QVERIFY_THROWS_EXCEPTION(FormatoError, MovimientoStockModel::fromJson(Json::parse(R"({"id": "m", "cantidad": 1, "motivo": "x"})")));
    }

    // The search text is kept exactly as given, spaces included; the filter itself does no
    // trimming.
    void filtros()
    {
        QVERIFY(!ArticuloFilters().search);
        QCOMPARE(ArticuloFilters().copyWith(u" ab "_s).search, u" ab "_s);
        QCOMPARE(ClienteFilters().copyWith(u"x"_s).search, u"x"_s);
    }

    // Without the optional fields a customer is active and has no discount. The credit limit stays
    // empty, which is not the same as a limit of 0.
    void clientePorDefecto()
    {
        const auto c = ClienteModel::fromJson(cliente());
        QCOMPARE(c.porcentajeDescuento, 0);
        QVERIFY(c.activo);
        QVERIFY(!c.limiteCuentaCorriente && !c.dniCuit && !c.telefono);
    }

    // A limit of 0 and no limit must remain distinct, so the first is an optional holding 0 and
    // the second an empty one. The amount in the null row is only a filler and is not compared.
    void clienteLimite_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<bool>("tieneLimite");
        QTest::addColumn<qint64>("limite");
        QTest::newRow("cero es un límite") << QByteArray(R"({"limite_cuenta_corriente": 0})") << true << qint64(0);
        QTest::newRow("null es sin límite") << QByteArray(R"({"limite_cuenta_corriente": null})") << false << qint64(0);
        QTest::newRow("monto") << QByteArray(R"({"limite_cuenta_corriente": 500000})") << true << qint64(500000);
    }
    void clienteLimite()
    {
        QFETCH(QByteArray, extra);
        QFETCH(bool, tieneLimite);
        QFETCH(qint64, limite);
        const auto c = ClienteModel::fromJson(cliente(extra.constData()));
        QCOMPARE(c.limiteCuentaCorriente.has_value(), tieneLimite);
        if (tieneLimite)
            QCOMPARE(*c.limiteCuentaCorriente, limite);
    }

    void clienteCompleto()
    {
        const auto c = ClienteModel::fromJson(cliente(
            R"({"dni_cuit": "20-1-3", "direccion": "Calle 1", "telefono": "11", "email": "a@b", "zona": "Norte", "porcentaje_descuento": 10, "activo": false})"));
        QCOMPARE(c.dniCuit, u"20-1-3"_s);
        QCOMPARE(c.zona, u"Norte"_s);
        QCOMPARE(c.porcentajeDescuento, 10);
        QVERIFY(!c.activo);
        // An explicit null counts as a missing field here, so the defaults apply: discount 0 and
        // active.
        const auto nulos = ClienteModel::fromJson(cliente(R"({"porcentaje_descuento": null, "activo": null})"));
        QCOMPARE(nulos.porcentajeDescuento, 0);
        QVERIFY(nulos.activo);
    }

    // Each row has a single defect. The tax condition has no default when read from JSON, so null
    // is refused like a missing value. A discount of 10.0 is refused for being written with a
    // fraction, and 1 is not taken as true.
    void clienteFalla_data()
    {
        QTest::addColumn<QByteArray>("texto");
        QTest::newRow("sin condición") << QByteArray(R"({"id": "c", "nombre": "A"})");
        QTest::newRow("condición null") << QByteArray(R"({"id": "c", "nombre": "A", "condicion_iva": null})");
        QTest::newRow("sin nombre") << QByteArray(R"({"id": "c", "condicion_iva": "exento"})");
        QTest::newRow("id numérico") << QByteArray(R"({"id": 4, "nombre": "A", "condicion_iva": "exento"})");
        QTest::newRow("descuento con fracción") << QByteArray(R"({"id": "c", "nombre": "A", "condicion_iva": "exento", "porcentaje_descuento": 10.0})");
        QTest::newRow("activo como número") << QByteArray(R"({"id": "c", "nombre": "A", "condicion_iva": "exento", "activo": 1})");
        QTest::newRow("teléfono numérico") << QByteArray(R"({"id": "c", "nombre": "A", "condicion_iva": "exento", "telefono": 11})");
    }
    void clienteFalla()
    {
        QFETCH(QByteArray, texto);
        QVERIFY_THROWS_EXCEPTION(FormatoError, ClienteModel::fromJson(json::parse(texto)));
    }

    // The order of the list matters, with consumidor_final first. A code without a label is
    // returned unchanged, so an unknown one still shows something.
    void etiquetas()
    {
        QCOMPARE(etiquetasCondicionIva.size(), 4);
        QCOMPARE(etiquetasCondicionIva.first().first, u"consumidor_final"_s);
        QCOMPARE(etiquetaCondicionIva(u"responsable_inscripto"_s), u"Responsable Inscripto"_s);
        QCOMPARE(etiquetaCondicionIva(u"otra"_s), u"otra"_s);
    }

    // A null limit becomes an empty optional, and a null user leaves the movement without a name.
    // The movements come as a page of their own, so data holds one entry although the total is 40.
    void cuentaCorriente()
    {
        const auto c = ClienteCuentaCorrienteModel::fromJson(Json::parse(
            R"({"saldo": 15000, "limite": null, "movimientos": {"data": [{"id": "m1", "tipo": "venta", "monto": 15000, "created_at": "2026-03-01T12:00:00Z", "usuario": null, "nota": "fiado"}], "current_page": 1, "last_page": 3, "total": 40}})"));
        QCOMPARE(c.saldo, 15000);
        QVERIFY(!c.limite);
        QCOMPARE(c.movimientos.data.size(), 1);
        QCOMPARE(c.movimientos.lastPage, 3);
        QCOMPARE(c.movimientos.data[0].nota, u"fiado"_s);
        QVERIFY(!c.movimientos.data[0].usuarioNombre);
        QVERIFY_THROWS_EXCEPTION(FormatoError, ClienteCuentaCorrienteModel::fromJson(Json::parse(R"({"saldo": 1})")));
        // The page of movements is complete here, so the refusal comes from the balance of 1.5:
        // money owed is not truncated.
        QVERIFY_THROWS_EXCEPTION(FormatoError, ClienteCuentaCorrienteModel::fromJson(Json::parse(
                                                   R"({"saldo": 1.5, "movimientos": {"data": [], "current_page": 1, "last_page": 1, "total": 0}})")));
    }

    // Each period needs both its total and its count. A month without its count refuses the whole
    // object instead of being shown as 0.
    void estadisticas()
    {
        const auto e = ClienteEstadisticasModel::fromJson(Json::parse(
            R"({"hoy": {"total": 100, "cantidad": 1}, "mes": {"total": 900, "cantidad": 4}, "anio": {"total": 9000, "cantidad": 40}})"));
        QCOMPARE(e.mes.total, 900);
        QCOMPARE(e.anio.cantidad, 40);
        QVERIFY_THROWS_EXCEPTION(FormatoError, ClienteEstadisticasModel::fromJson(Json::parse(
                                                   R"({"hoy": {"total": 100, "cantidad": 1}, "mes": {"total": 900}, "anio": {"total": 9000, "cantidad": 40}})")));
        QVERIFY_THROWS_EXCEPTION(FormatoError, ClienteEstadisticasModel::fromJson(Json::parse(R"({"hoy": null})")));
    }
};

// The models need no window, so the tests run on a QCoreApplication. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TstCatalogModels)
#include "tst_catalog_models.moc"
