/*
 * Checks how sales, their items, ARCA vouchers and the ARCA status and configuration are read from
 * JSON, and which malformed inputs are refused with FormatoError. Most cases start from a small
 * valid object and lay a few extra keys over it, so each row shows just what differs. Some bad
 * values fall back to a default or stay unset while others throw, and the tests fix which is
 * which. The tests share constants but no changing state, so they can run in any order.
 */
#include "models/arca_configuracion_model.h"
#include "models/arca_estado_model.h"
#include "models/comprobante_arca_model.h"
#include "models/venta_model.h"

#include "catalog_fixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// A sale with little more than its required keys: the defaults test reads it as it stands, so
// adding an optional key here would defeat that test.
const char* kVenta = R"({"id": "v1", "numero": 12, "total": 5000, "forma_pago": "efectivo", "tipo_comprobante": "X"})";
// The keys in extra are added to the base or replace its values; the default "{}" leaves it
// unchanged.
Json venta(const char* extra = "{}") { return con(kVenta, extra); }
const char* kComprobante = R"({"id": "f1", "letra": "B", "tipo": 6, "punto_venta": 3, "importe_total": 12100, "importe_neto": 10000})";
Json comprobante(const char* extra = "{}") { return con(kComprobante, extra); }
// The figures agree, 2 × 1500 = 3000. The rate test replaces articulo and keeps the rest.
const char* kItem = R"({"id": "i1", "articulo": {"descripcion": "Yerba"}, "cantidad": 2, "precio_unitario": 1500, "subtotal": 3000})";
} // namespace

class TstCatalogVentaModels : public QObject {
    Q_OBJECT

private slots:
    // A missing estado and a null one both read as completada, so a sale counts as voided just
    // when the answer says so.
    void ventaPorDefecto()
    {
        const auto v = VentaModel::fromJson(venta());
        QCOMPARE(v.numero, 12);
        QCOMPARE(v.estado, u"completada"_s);
        QVERIFY(!v.estaAnulada());
        QVERIFY(!v.createdAt && !v.items && !v.comprobanteArca && !v.vendedorNombre && !v.clienteNombre);
        QVERIFY(!v.offline && !v.pagoPointAprobado);
        QCOMPARE(VentaModel::fromJson(venta(R"({"estado": null})")).estado, u"completada"_s);
        QVERIFY(VentaModel::fromJson(venta(R"({"estado": "anulada"})")).estaAnulada());
    }

    void ventaCompleta()
    {
        const auto v = VentaModel::fromJson(venta(
            R"({"created_at": "2026-03-01T12:00:00Z", "subtotal": 5500, "descuento": 500, "vendedor": {"name": "Ana"}, "cliente": {"nombre": "Juan"}, "motivo_anulacion": null, "anulada_at": "2026-03-02T10:00:00Z", "items": [)"
            R"({"id": "i1", "articulo": {"descripcion": "Yerba", "alicuota_iva": 10.5}, "cantidad": 2, "precio_unitario": 1500, "subtotal": 3000}]})"));
        // The time arrives in UTC and is held as local time. Comparing it through toUTC makes the
        // test pass in whatever time zone it runs.
        QCOMPARE(v.createdAt->timeSpec(), Qt::LocalTime);
        QCOMPARE(v.createdAt->toUTC(), QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));
        QCOMPARE(v.vendedorNombre, u"Ana"_s);
        QCOMPARE(v.clienteNombre, u"Juan"_s);
        QCOMPARE(v.items->size(), 1);
        QCOMPARE(v.items->at(0).articuloDescripcion, u"Yerba"_s);
        QCOMPARE(v.items->at(0).alicuota, 10.5);
        // An empty list is not the same as no list: here items is set and empty, while in the bare
        // sale it is unset.
        QVERIFY(VentaModel::fromJson(venta(R"({"items": []})")).items->isEmpty());
        QVERIFY(!VentaModel::fromJson(venta(R"({"created_at": null})")).createdAt);
    }

    void pagoPoint_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<bool>("aprobado");
        QTest::newRow("aprobado") << QByteArray(R"({"point_cobro": {"estado": "aprobado"}})") << true;
        // The match is exact, capitals included. Anything but "aprobado" counts as not approved,
        // and a missing or null point_cobro does not throw.
        QTest::newRow("mayúsculas") << QByteArray(R"({"point_cobro": {"estado": "Aprobado"}})") << false;
        QTest::newRow("pendiente") << QByteArray(R"({"point_cobro": {"estado": "pendiente"}})") << false;
        QTest::newRow("sin estado") << QByteArray(R"({"point_cobro": {}})") << false;
        QTest::newRow("null") << QByteArray(R"({"point_cobro": null})") << false;
        QTest::newRow("ausente") << QByteArray("{}") << false;
    }
    void pagoPoint()
    {
        QFETCH(QByteArray, extra);
        QFETCH(bool, aprobado);
        QCOMPARE(VentaModel::fromJson(venta(extra.constData())).pagoPointAprobado, aprobado);
    }

    // A comprobante_arca that is not an object is read as no voucher instead of failing the sale.
    // A vendedor of the wrong type, by contrast, makes the whole reading throw.
    void comprobanteEnVenta_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<bool>("tiene");
        QTest::newRow("lista") << QByteArray(R"({"comprobante_arca": []})") << false;
        QTest::newRow("texto") << QByteArray(R"({"comprobante_arca": "f1"})") << false;
        QTest::newRow("null") << QByteArray(R"({"comprobante_arca": null})") << false;
        QTest::newRow("objeto") << QByteArray(R"({"comprobante_arca": )") + kComprobante + "}" << true;
    }
    void comprobanteEnVenta()
    {
        QFETCH(QByteArray, extra);
        QFETCH(bool, tiene);
        QCOMPARE(VentaModel::fromJson(venta(extra.constData())).comprobanteArca.has_value(), tiene);
    }

    void ventaFalla_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::newRow("numero null") << QByteArray(R"({"numero": null})");
        // Amounts must be JSON integers: 5000.0 is refused although it is a whole number.
        QTest::newRow("total con fracción") << QByteArray(R"({"total": 5000.0})");
        QTest::newRow("tipo_comprobante null") << QByteArray(R"({"tipo_comprobante": null})");
        QTest::newRow("anulada_at mal escrita") << QByteArray(R"({"anulada_at": "mañana"})");
        QTest::newRow("created_at mal escrita") << QByteArray(R"({"created_at": "01/03/2026"})");
        QTest::newRow("ítem que no es objeto") << QByteArray(R"({"items": [1]})");
        QTest::newRow("items que no es lista") << QByteArray(R"({"items": {}})");
        QTest::newRow("artículo null") << QByteArray(R"({"items": [{"id": "i", "articulo": null, "cantidad": 1, "precio_unitario": 1, "subtotal": 1}]})");
        QTest::newRow("vendedor texto") << QByteArray(R"({"vendedor": "Ana"})");
    }
    void ventaFalla()
    {
        QFETCH(QByteArray, extra);
        QVERIFY_THROWS_EXCEPTION(FormatoError, VentaModel::fromJson(venta(extra.constData())));
        // Extra keys can add or replace but not remove, so the missing key is made by erasing it
        // from a copy. This check does not depend on the row and repeats with each one.
        Json sinTipo = venta();
        sinTipo.erase("tipo_comprobante");
        QVERIFY_THROWS_EXCEPTION(FormatoError, VentaModel::fromJson(sinTipo));
    }

    // The rate may come as a number or as text with a decimal point. Anything else tested here
    // falls back to 21: "10,5" does not become 10.5, because of its comma.
    void alicuotaItem_data()
    {
        QTest::addColumn<QByteArray>("articulo");
        QTest::addColumn<double>("esperada");
        QTest::newRow("número") << QByteArray(R"({"descripcion": "d", "alicuota_iva": 10.5})") << 10.5;
        QTest::newRow("texto") << QByteArray(R"({"descripcion": "d", "alicuota_iva": "10.5"})") << 10.5;
        QTest::newRow("coma") << QByteArray(R"({"descripcion": "d", "alicuota_iva": "10,5"})") << 21.0;
        QTest::newRow("ausente") << QByteArray(R"({"descripcion": "d"})") << 21.0;
        QTest::newRow("null") << QByteArray(R"({"descripcion": "d", "alicuota_iva": null})") << 21.0;
    }
    void alicuotaItem()
    {
        QFETCH(QByteArray, articulo);
        QFETCH(double, esperada);
        Json item = Json::parse(kItem);
        item["articulo"] = Json::parse(articulo);
        QCOMPARE(VentaItemModel::fromJson(item).alicuota, esperada);
    }

    // With no estado the voucher is pending, and with no ambiente it counts as a test one. The
    // document number defaults to the text "0", not to an unset value.
    void comprobantePorDefecto()
    {
        const auto c = ComprobanteArcaModel::fromJson(comprobante());
        QVERIFY(c.pendiente() && !c.autorizado() && !c.rechazado());
        QVERIFY(c.esPrueba());
        QCOMPARE(c.nombreTipo, u"Factura B"_s);
        QCOMPARE(c.docNro, u"0"_s);
        QCOMPARE(c.docTipo, 99);
        QCOMPARE(c.condicionIvaReceptor, 5);
        QCOMPARE(c.importeIva, 0);
        QVERIFY(c.ivaDetalle.isEmpty());
        QVERIFY(!c.fecha && !c.cae && !c.numero);
    }

    void comprobanteCompleto()
    {
        // A numeric doc_nro becomes text. The fecha keeps the day as written: 23:30 at -03:00 is
        // already 2 March in UTC, but the result is 1 March. The cae_vence lacks its leading zeros
        // and is left unset without an error.
        const auto c = ComprobanteArcaModel::fromJson(comprobante(
            R"({"estado": "autorizado", "ambiente": "produccion", "doc_nro": 123, "doc_tipo": 96, "cae": "7412", "fecha": "2026-03-01T23:30:00-03:00", "cae_vence": "2026-3-1", "iva_detalle": [{"alicuota": 21, "base": 10000, "importe": 2100}, {"alicuota": 10.5, "base": 100, "importe": 11}]})"));
        QVERIFY(c.autorizado() && !c.esPrueba());
        QCOMPARE(c.docNro, u"123"_s);
        QCOMPARE(c.fecha, QDate(2026, 3, 1));
        QVERIFY(!c.caeVence);
        QCOMPARE(c.ivaDetalle.size(), 2);
        // The amounts are taken as sent: 10000 at 21 gives 2100, and the second entry carries 11
        // for a base of 100 at 10.5.
        QCOMPARE(c.ivaDetalle[0], (IvaDetalle{21.0, 10000, 2100}));
        QCOMPARE(c.ivaDetalle[1].alicuota, 10.5);
        QCOMPARE(ComprobanteArcaModel::fromJson(comprobante(R"({"doc_nro": "20-3"})")).docNro, u"20-3"_s);
        const auto otro = ComprobanteArcaModel::fromJson(comprobante(R"({"estado": "en_cola"})"));
        // An unknown estado is accepted and matches none of the three checks, so code must not
        // take "not pending and not rejected" to mean authorised.
        QVERIFY(!otro.pendiente() && !otro.autorizado() && !otro.rechazado());
    }

    void comprobanteFalla_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::newRow("letra null") << QByteArray(R"({"letra": null})");
        QTest::newRow("tipo como texto") << QByteArray(R"({"tipo": "6"})");
        QTest::newRow("neto con fracción") << QByteArray(R"({"importe_neto": 1.5})");
        // A fecha of the wrong type throws, unlike the badly written cae_vence text above, which
        // is ignored.
        QTest::newRow("fecha numérica") << QByteArray(R"({"fecha": 20260301})");
        // Stricter than the rate of a sale item, where the text "10.5" is accepted.
        QTest::newRow("alícuota como texto") << QByteArray(R"({"iva_detalle": [{"alicuota": "21", "base": 1, "importe": 1}]})");
        QTest::newRow("detalle sin base") << QByteArray(R"({"iva_detalle": [{"alicuota": 21, "importe": 1}]})");
        QTest::newRow("doc_nro booleano") << QByteArray(R"({"doc_nro": true})");
    }
    void comprobanteFalla()
    {
        QFETCH(QByteArray, extra);
        QVERIFY_THROWS_EXCEPTION(FormatoError, ComprobanteArcaModel::fromJson(comprobante(extra.constData())));
    }

    void arcaEstado()
    {
        const auto vacio = ArcaEstado::fromJson(Json::object());
        QVERIFY(!vacio.activo);
        QVERIFY(vacio.esPrueba());
        // An empty answer must equal the inactivo constant, so a change to a default has to be
        // made in both.
        QVERIFY(vacio == ArcaEstado::inactivo);
        const auto e = ArcaEstado::fromJson(Json::parse(R"({"activo": true, "ambiente": "produccion", "condicion_iva": "responsable_inscripto", "cuit": "30-1"})"));
        QVERIFY(e.activo && !e.esPrueba());
        QCOMPARE(e.cuit, u"30-1"_s);
        QVERIFY_THROWS_EXCEPTION(FormatoError, ArcaEstado::fromJson(Json::parse(R"({"activo": "si"})")));
    }

    void arcaConfiguracion()
    {
        const char* base = R"({"cuit": "30-1", "razon_social": "Kiosco SA", "condicion_iva": "monotributista", "punto_venta": 2})";
        // The start date is kept as text and cut to its day, dropping the time. An empty
        // certificado_vence means no expiry date and is not an error.
        const auto c = ArcaConfiguracionModel::fromJson(con(base, R"({"inicio_actividades": "2020-05-04T00:00:00Z", "certificado_vence": ""})"));
        QCOMPARE(c.inicioActividades, u"2020-05-04"_s);
        QVERIFY(!c.certificadoVence);
        QCOMPARE(c.concepto, 1);
        QCOMPARE(c.ambiente, u"homologacion"_s);
        QVERIFY(!c.activo && !c.tieneClave && !c.tieneCertificado);
        const auto v = ArcaConfiguracionModel::fromJson(con(base, R"({"certificado_vence": "2027-01-01T00:00:00Z"})"));
        QCOMPARE(v.certificadoVence->toUTC(), QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC));
        // Here a date without leading zeros throws, while in a voucher's cae_vence the same slip
        // just leaves the field unset.
        QVERIFY_THROWS_EXCEPTION(FormatoError, ArcaConfiguracionModel::fromJson(con(base, R"({"inicio_actividades": "2020-5-4"})")));
        QVERIFY_THROWS_EXCEPTION(FormatoError, ArcaConfiguracionModel::fromJson(con(base, R"({"punto_venta": null})")));
    }
};

// These tests use no widgets, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TstCatalogVentaModels)
#include "tst_catalog_venta_models.moc"
