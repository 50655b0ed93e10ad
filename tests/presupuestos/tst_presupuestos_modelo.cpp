/*
 * Checks how a quote's JSON becomes a PresupuestoModel, and which label, chip colour and right to
 * edit follow from it. The tests lay a few keys over a minimal valid object, or write a whole
 * broken one, and pass it to `fromJson`. What is absent or unreadable but tolerable must end up as
 * an empty optional or a default, while a wrong type in a field that matters must throw
 * FormatoError. No screen or server takes part: the chip is only asked for its static colour.
 */
#include "models/presupuesto_model.h"
#include "screens/presupuestos/widgets/estado_presupuesto_chip.h"

#include "core/network/json.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Holds just id, number and total, which are enough for a quote to be accepted. `extra` replaces
// whole top-level keys and is not merged into nested objects; malformed text in it throws, so a
// typing mistake fails the test.
Json base(const char* extra = "{}")
{
    Json j = Json::parse(R"({"id":"p1","numero":12,"total":150000})");
    j.update(Json::parse(extra));
    return j;
}
} // namespace

class TstPresupuestosModelo : public QObject {
    Q_OBJECT

private slots:
    void minimoEsVigenteEditableAzul()
    {
        const PresupuestoModel p = PresupuestoModel::fromJson(base());
        QCOMPARE(p.estado, u"vigente"_s);
        QVERIFY(p.editable());
        QCOMPARE(p.etiquetaEstado(), u"Vigente"_s);
        QCOMPARE(EstadoPresupuestoChip::colorDe(p), QRgb(0xFF5C7CE0));
        // Absent lines and shop data stay empty optionals, which is not the same as an empty list:
        // `itemsYComercio` checks that `[]` gives a list of size 0.
        QVERIFY(!p.items);
        QVERIFY(!p.comercio);
        QVERIFY(!p.vencido);
    }

    // estado × respuesta × vencido × visto → label, colour, editable; first match wins.
    void reglasDeEstado_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("etiqueta");
        QTest::addColumn<uint>("color");
        QTest::addColumn<bool>("editable");
        // Opaque ARGB values, with FF as the alpha byte, as QRgb stores them.
        const uint verde = 0xFF1E9E6F, rojo = 0xFFE0505F, ambar = 0xFFE8A23C, azul = 0xFF5C7CE0;
        QTest::newRow("vigente") << u"{}"_s << u"Vigente"_s << azul << true;
        QTest::newRow("visto") << uR"({"visto_at":"2026-03-01T10:00:00Z"})"_s << u"Visto"_s << azul << true;
        QTest::newRow("vencido y visto") << uR"({"vencido":true,"visto_at":"2026-03-01T10:00:00Z"})"_s
                                         << u"Vencido"_s << ambar << true;
        // A null flag counts as false and does not make the quote invalid.
        QTest::newRow("vencido null") << uR"({"vencido":null})"_s << u"Vigente"_s << azul << true;
        QTest::newRow("aceptado") << uR"({"respuesta":"aceptado"})"_s << u"Aceptado"_s << verde << false;
        // The customer's answer outranks the expiry in both label and colour, so this is red and
        // not amber.
        QTest::newRow("rechazado y vencido") << uR"({"respuesta":"rechazado","vencido":true})"_s << u"Rechazado"_s
                                             << rojo << false;
        // Label and colour follow different orders. The label looks at `estado` first and says
        // "Anulado"; the colour is already green because the quote was accepted.
        QTest::newRow("anulado y aceptado") << uR"({"estado":"anulado","respuesta":"aceptado"})"_s << u"Anulado"_s
                                            << verde << false;
        QTest::newRow("convertido y aceptado") << uR"({"estado":"convertido","respuesta":"aceptado"})"_s
                                               << u"Convertido"_s << verde << false;
        // Conversion wins over the rejection in both, so the chip is green where a rejected quote
        // alone would be red.
        QTest::newRow("convertido y rechazado") << uR"({"estado":"convertido","respuesta":"rechazado"})"_s
                                                << u"Convertido"_s << verde << false;
        QTest::newRow("anulado y vencido") << uR"({"estado":"anulado","vencido":true})"_s << u"Anulado"_s << rojo
                                           << false;
        // Compared exactly: a capitalised state is none of the three.
        QTest::newRow("Vigente con mayúscula") << uR"({"estado":"Vigente"})"_s << u"Vigente"_s << azul << false;
    }
    void reglasDeEstado()
    {
        QFETCH(QString, extra);
        QFETCH(QString, etiqueta);
        QFETCH(uint, color);
        QFETCH(bool, editable);
        // The temporary byte array lives until the end of the whole expression, so the pointer is
        // still valid while `base` parses it.
        const PresupuestoModel p = PresupuestoModel::fromJson(base(extra.toUtf8().constData()));
        QCOMPARE(p.etiquetaEstado(), etiqueta);
        // Cast to the column's type, as QCOMPARE needs both sides to be of the same type.
        QCOMPARE(uint(EstadoPresupuestoChip::colorDe(p)), color);
        QCOMPARE(p.editable(), editable);
    }

    void validoHasta_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QDate>("fecha");
        QTest::newRow("fecha") << u"2026-03-31"_s << QDate(2026, 3, 31);
        // The date as written, whatever the zone after it.
        QTest::newRow("con hora y zona") << u"2026-03-31T23:30:00-03:00"_s << QDate(2026, 3, 31);
        // This instant is 10:30 UTC on 30 March, and the 23:30-03:00 of the row above is 02:30 UTC
        // on 1 April. Converting either one to UTC would move the day.
        QTest::newRow("con hora UTC temprana") << u"2026-03-31T00:30:00+14:00"_s << QDate(2026, 3, 31);
        QTest::newRow("sin ceros") << u"2026-3-31"_s << QDate();
        QTest::newRow("ilegible") << u"31/03/2026"_s << QDate();
        // It has the right shape but is no real date: the result is null, not an exception.
        QTest::newRow("mes imposible") << u"2026-13-01"_s << QDate();
    }
    void validoHasta()
    {
        QFETCH(QString, texto);
        QFETCH(QDate, fecha);
        Json j = base();
        j["valido_hasta"] = texto.toStdString();
        const PresupuestoModel p = PresupuestoModel::fromJson(j);
        // An absent optional becomes an invalid QDate, so the unreadable rows can use QDate() as
        // their expected value.
        QCOMPARE(p.validoHasta.value_or(QDate()), fecha);
    }

    void fechasIlegiblesSonNulas()
    {
        const PresupuestoModel p = PresupuestoModel::fromJson(
            base(R"({"created_at":"ayer","visto_at":null,"respondido_at":"2026-03-01T10:00:00Z","anulado_at":"x"})"));
        // Text that is no date is dropped without losing the quote. A number in the same field
        // rejects it, as `rechazados` shows.
        QVERIFY(!p.createdAt);
        QVERIFY(!p.vistoAt);
        QVERIFY(p.respondidoAt);
        // The moment is kept but expressed in local time, so the next line goes back to UTC to
        // compare it in any zone.
        QCOMPARE(p.respondidoAt->timeSpec(), Qt::LocalTime);
        QCOMPARE(p.respondidoAt->toUTC(), QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC));
    }

    void cliente_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("nombre");
        // The quote's own `cliente_id` wins over the id inside the object, which is used only when
        // the first is missing.
        QTest::newRow("los dos") << uR"({"cliente_id":"c1","cliente":{"id":"c2","nombre":"Ana"}})"_s << u"c1"_s
                                 << u"Ana"_s;
        QTest::newRow("solo el objeto") << uR"({"cliente":{"id":"c2","nombre":"Ana"}})"_s << u"c2"_s << u"Ana"_s;
        QTest::newRow("ninguno") << u"{}"_s << QString() << QString();
        QTest::newRow("cliente null") << uR"({"cliente":null})"_s << QString() << QString();
    }
    void cliente()
    {
        QFETCH(QString, extra);
        QFETCH(QString, id);
        QFETCH(QString, nombre);
        const PresupuestoModel p = PresupuestoModel::fromJson(base(extra.toUtf8().constData()));
        // An absent value and an empty one look the same here; the rows without a customer expect
        // an empty string.
        QCOMPARE(p.clienteId.value_or(QString()), id);
        QCOMPARE(p.clienteNombre.value_or(QString()), nombre);
    }

    void itemsYComercio()
    {
        // The second line has neither article nor description: it is still accepted, with
        // "Artículo" as its text and no article id.
        const PresupuestoModel p = PresupuestoModel::fromJson(base(R"({"items":[{"articulo_id":"a1","articulo":{"descripcion":"Yerba"},)"
                                                             R"("cantidad":2,"precio_unitario":150,"subtotal":300},)"
                                                             R"({"cantidad":1,"precio_unitario":5,"subtotal":5}],)"
                                                             R"("comercio":{}})"));
        QCOMPARE(p.items->size(), 2);
        QCOMPARE(p.items->at(0).articuloDescripcion, u"Yerba"_s);
        QCOMPARE(p.items->at(1).articuloDescripcion, u"Artículo"_s);
        QVERIFY(!p.items->at(1).articuloId);
        // An empty object still counts as shop data, with an empty name and the other fields
        // unset.
        QCOMPARE(p.comercio->nombreComercio, QString());
        QVERIFY(!p.comercio->cuit && !p.comercio->logoUrl);

        QCOMPARE(PresupuestoModel::fromJson(base(R"({"items":[]})")).items->size(), 0);
        // Shop data that is not an object is ignored, whereas a field of the wrong type inside the
        // object rejects the whole quote, as the last row of `rechazados` does.
        QVERIFY(!PresupuestoModel::fromJson(base(R"({"comercio":"Mi tienda"})")).comercio);
        QVERIFY(!PresupuestoModel::fromJson(base(R"({"comercio":[1]})")).comercio);
    }

    void rechazados_data()
    {
        QTest::addColumn<QString>("json");
        // Apart from the fault that names the row, each object has what a quote needs, so a
        // rejection can only come from that fault.
        QTest::newRow("sin id") << uR"({"numero":1,"total":1})"_s;
        QTest::newRow("numero texto") << uR"({"id":"p","numero":"1","total":1})"_s;
        QTest::newRow("total decimal") << uR"({"id":"p","numero":1,"total":1.5})"_s;
        QTest::newRow("cliente texto") << uR"({"id":"p","numero":1,"total":1,"cliente":"Ana"})"_s;
        QTest::newRow("fecha número") << uR"({"id":"p","numero":1,"total":1,"created_at":5})"_s;
        QTest::newRow("venta_id número") << uR"({"id":"p","numero":1,"total":1,"venta_id":5})"_s;
        QTest::newRow("línea sin subtotal")
            << uR"({"id":"p","numero":1,"total":1,"items":[{"cantidad":1,"precio_unitario":1}]})"_s;
        QTest::newRow("línea no objeto") << uR"({"id":"p","numero":1,"total":1,"items":[3]})"_s;
        QTest::newRow("condicion_iva número")
            << uR"({"id":"p","numero":1,"total":1,"comercio":{"condicion_iva":1}})"_s;
    }
    void rechazados()
    {
        QFETCH(QString, json);
        // Only FormatoError passes. A parse error from the JSON library is another type, so a
        // badly written row would fail here instead of counting as rejected.
        QVERIFY_THROWS_EXCEPTION(FormatoError, PresupuestoModel::fromJson(Json::parse(json.toStdString())));
    }
};

QTEST_MAIN(TstPresupuestosModelo)
#include "tst_presupuestos_modelo.moc"
