/*
 * Checks the arithmetic and text handling behind the quote form, with no window or server
 * involved. Typed text becomes centavos or a percentage, and the percentage becomes a discount
 * amount. An existing quote is turned back into the form's starting values and lines, and
 * lineasAEnviar then decides which prices are sent. Amounts are whole centavos throughout, so the
 * rounding cases matter most.
 */
#include "screens/presupuestos/presupuesto_form_calculo.h"

#include <QTest>

using namespace Qt::StringLiterals;
namespace pf = presupuesto_form;

namespace {
// Starts from a quote with just id, number and total, and lays the given keys over it. Whatever a
// case leaves out, such as dates or subtotal, is truly absent from the JSON.
PresupuestoModel presupuesto(const char* extra)
{
    Json j = Json::parse(R"({"id":"p1","numero":4,"total":1000})");
    j.update(Json::parse(extra));
    return PresupuestoModel::fromJson(j);
}
} // namespace

class TstPresupuestosFormCalculo : public QObject {
    Q_OBJECT

private slots:
    // A point followed by full groups of three digits separates thousands, otherwise it is the
    // decimal mark: "1.500" is 1500 pesos, "1.5" is one peso fifty. "1.50.000" fits neither
    // reading and is refused. Using -1 for "no value" cannot hide a result, because negative text
    // is itself refused.
    void centavos_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<qint64>("esperado"); // -1: no value
        QTest::newRow("miles con punto") << u"1.500"_s << 150000LL;
        QTest::newRow("decimal con punto") << u"1.5"_s << 150LL;
        QTest::newRow("decimal con coma") << u"1,5"_s << 150LL;
        QTest::newRow("argentino completo") << u"1.500,50"_s << 150050LL;
        QTest::newRow("varios grupos") << u"1.234.567"_s << 123456700LL;
        QTest::newRow("cero") << u"0"_s << 0LL;
        QTest::newRow("espacios") << u"  25 "_s << 2500LL;
        QTest::newRow("medio centavo sube") << u"0,005"_s << 1LL;
        QTest::newRow("coma sola") << u","_s << -1LL;
        QTest::newRow("punto solo") << u"."_s << -1LL;
        QTest::newRow("vacío") << u"  "_s << -1LL;
        QTest::newRow("letras") << u"abc"_s << -1LL;
        QTest::newRow("negativo") << u"-5"_s << -1LL;
        QTest::newRow("exponente") << u"1e3"_s << -1LL;
        QTest::newRow("grupo corto") << u"1.50.000"_s << -1LL;
    }
    void centavos()
    {
        QFETCH(QString, texto);
        QFETCH(qint64, esperado);
        QCOMPARE(pf::centavos(texto).value_or(-1), esperado);
    }

    // The text has no thousands separator, uses a comma for decimals and drops them when they are
    // zero. That keeps it readable by centavos: 150050 becomes "1500,50" and then 150050 again.
    void numero_data()
    {
        QTest::addColumn<qint64>("centavos");
        QTest::addColumn<QString>("texto");
        QTest::newRow("entero") << 150000LL << u"1500"_s;
        QTest::newRow("con centavos") << 150050LL << u"1500,50"_s;
        QTest::newRow("un centavo") << 1LL << u"0,01"_s;
        QTest::newRow("cero") << 0LL << u"0"_s;
    }
    void numero()
    {
        QFETCH(qint64, centavos);
        QFETCH(QString, texto);
        QCOMPARE(pf::numero(centavos), texto);
        // What the form writes, it reads back.
        QCOMPARE(pf::centavos(texto).value_or(-1), centavos);
    }

    // Halves round up: 50% of 1 centavo is 0.5 and gives 1, and 10% of 999 is 99.9 and gives 100.
    // Above 100 the discount stops at the whole subtotal, and unreadable or negative text counts
    // as no discount.
    void descuento_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<qint64>("subtotal");
        QTest::addColumn<qint64>("descuento");
        QTest::newRow("10% de 999 redondea") << u"10"_s << 999LL << 100LL;
        QTest::newRow("mitad sube") << u"50"_s << 1LL << 1LL;
        QTest::newRow("12,5") << u"12,5"_s << 10000LL << 1250LL;
        QTest::newRow("12.5") << u"12.5"_s << 10000LL << 1250LL;
        // In a percentage the point is always decimal, unlike in centavos, where "1.500" means
        // fifteen hundred. So "1.000" is 1%, or 100 out of 10000.
        QTest::newRow("1.000 es 1%") << u"1.000"_s << 10000LL << 100LL;
        QTest::newRow("150 es todo") << u"150"_s << 10000LL << 10000LL;
        QTest::newRow("vacío") << u""_s << 10000LL << 0LL;
        QTest::newRow("ilegible") << u"diez"_s << 10000LL << 0LL;
        QTest::newRow("negativo") << u"-5"_s << 10000LL << 0LL;
    }
    void descuento()
    {
        QFETCH(QString, texto);
        QFETCH(qint64, subtotal);
        QFETCH(qint64, descuento);
        QCOMPARE(pf::montoDescuento(subtotal, pf::porcentaje(texto)), descuento);
    }

    void valoresIniciales_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<int>("dias");
        QTest::addColumn<QString>("descuento");
        QTest::newRow("30 días, 10%") << uR"({"created_at":"2026-03-01T12:00:00","valido_hasta":"2026-03-31","subtotal":1000,"descuento":100})"_s
                                      << 30 << u"10"_s;
        // A validity of 10 days is not on offer and becomes 15, although 7 is closer.
        QTest::newRow("10 días no es opción") << uR"({"created_at":"2026-03-01T12:00:00","valido_hasta":"2026-03-11"})"_s
                                              << 15 << QString();
        // Without an expiry date the choice is 0, and a zero discount leaves the field empty
        // instead of showing "0".
        QTest::newRow("sin vencimiento") << uR"({"created_at":"2026-03-01T12:00:00","subtotal":1000,"descuento":0})"_s
                                         << 0 << QString();
        // 1234 of 10000 is 12.34%, kept to one decimal. The result uses a point, which porcentaje
        // also accepts.
        QTest::newRow("12,34% queda 12.3") << uR"({"subtotal":10000,"descuento":1234})"_s << 0 << u"12.3"_s;
        QTest::newRow("12,5%") << uR"({"subtotal":10000,"descuento":1250})"_s << 0 << u"12.5"_s;
        // With no subtotal there is nothing to measure the discount against, so the field starts
        // empty.
        QTest::newRow("sin subtotal") << uR"({"descuento":1250})"_s << 0 << QString();
    }
    void valoresIniciales()
    {
        QFETCH(QString, extra);
        QFETCH(int, dias);
        QFETCH(QString, descuento);
        const PresupuestoModel p = presupuesto(extra.toUtf8().constData());
        QCOMPARE(pf::diasIniciales(p), dias);
        QCOMPARE(pf::descuentoInicial(p), descuento);
    }

    // An item without articulo_id cannot become a form line, so it is left out and counted in
    // sueltas.
    void lineasDeUnPresupuestoEditado()
    {
        const PresupuestoModel p = presupuesto(
            R"({"items":[{"articulo_id":"a1","articulo":{"descripcion":"Yerba"},"cantidad":2,"precio_unitario":150,"subtotal":300},)"
            R"({"cantidad":1,"precio_unitario":99,"subtotal":99},{"articulo_id":"a2","cantidad":3,"precio_unitario":10,"subtotal":30}]})");
        // Starts at -1 so that the check fails if lineasIniciales does not write the count.
        int sueltas = -1;
        const QList<pf::Linea> lineas = pf::lineasIniciales(p, &sueltas);
        QCOMPARE(sueltas, 1);
        // The two equal amounts are the list price and the unit price. The second article came
        // without a description and gets "Artículo".
        QCOMPARE(lineas, (QList<pf::Linea>{{u"a1"_s, u"Yerba"_s, 150, 150, 2}, {u"a2"_s, u"Artículo"_s, 10, 10, 3}}));
        // Loaded at their quote price: none is special, and every price travels on update.
        QVERIFY(!lineas.at(0).precioEspecial());
        QCOMPARE(pf::lineasAEnviar(lineas, false),
                 (QList<LineaPresupuesto>{{u"a1"_s, 2, 150}, {u"a2"_s, 3, 10}}));
        // 2 × 150 + 3 × 10 = 330; the 99 of the item left out is not included.
        QCOMPARE(pf::subtotal(lineas), 330);
    }

    // For a new quote a price is sent only when it differs from the list price. The first line has
    // 150 in both and sends none; the second has 90 against 100 and sends 90.
    void lineasDeUnPresupuestoNuevo()
    {
        QList<pf::Linea> lineas{{u"a1"_s, u"Yerba"_s, 150, 150, 2}, {u"a2"_s, u"Azúcar"_s, 100, 90, 1}};
        QCOMPARE(pf::lineasAEnviar(lineas, true),
                 (QList<LineaPresupuesto>{{u"a1"_s, 2, std::nullopt}, {u"a2"_s, 1, 90}}));
        // Typing the list price back makes it a list-price line again.
        lineas[1].precioUnitario = 100;
        QCOMPARE(pf::lineasAEnviar(lineas, true).at(1).precioUnitario, std::nullopt);
    }

    // Comparing the whole list fixes the order and number of the options as well as their wording.
    void etiquetas()
    {
        QStringList textos;
        for (int d : pf::kDias)
            textos << pf::etiquetaDias(d);
        QCOMPARE(textos, (QStringList{u"7 días"_s, u"15 días"_s, u"30 días"_s, u"60 días"_s, u"Sin vencimiento"_s}));
    }
};

QTEST_MAIN(TstPresupuestosFormCalculo)
#include "tst_presupuestos_form_calculo.moc"
