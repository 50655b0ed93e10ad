/*
 * Checks the functions that write amounts, dates and greetings in Argentine Spanish, and those
 * that read a typed amount into whole cents. Most tests are tables of input and expected text; one
 * instead walks ranges of cents and compares each result with a separate integer-only formatter.
 * Amounts reach pesos() as doubles while montoSimple() and centavosDeTexto() deal in 64-bit cents,
 * so rounding and the limits of that type get rows of their own.
 */
#include "core/formato/formato.h"

#include <QTest>

#include <limits>

namespace {
// Independent reference for a whole number of cents: digits grouped from the right.
QString esperadoDeCentavos(qint64 centavos)
{
    // Negating is fine for the ranges used here, but the smallest qint64 has no positive
    // counterpart and must not be passed in.
    const qint64 m = centavos < 0 ? -centavos : centavos;
    QString entero = QString::number(m / 100);
    // Inserting from the right keeps the earlier positions valid: "1234567" becomes "1234.567" and
    // then "1.234.567". Stopping at pos > 0 avoids a leading point when the digits divide evenly
    // by three, as in "123456".
    for (qsizetype pos = entero.size() - 3; pos > 0; pos -= 3)
        entero.insert(pos, QLatin1Char('.'));
    QString texto = QStringLiteral("$ ") + entero;
    // Cents are written only when there are some, padded to two digits: 5 gives ",05" and 100000
    // gives "$ 1.000".
    if (m % 100 != 0)
        texto += QStringLiteral(",%1").arg(m % 100, 2, 10, QLatin1Char('0'));
    return centavos < 0 ? QLatin1Char('-') + texto : texto;
}
} // namespace

class TstFormato : public QObject {
    Q_OBJECT

private slots:
    // The expected form has points for thousands, a comma for decimals, cents left out when zero,
    // and the minus before the "$".
    void pesos_data()
    {
        QTest::addColumn<double>("monto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("miles con centavos") << 1234.5 << QStringLiteral("$ 1.234,50");
        QTest::newRow("mil justo") << 1000.0 << QStringLiteral("$ 1.000");
        QTest::newRow("cero") << 0.0 << QStringLiteral("$ 0");
        QTest::newRow("cinco centavos") << 0.05 << QStringLiteral("$ 0,05");
        QTest::newRow("tres cifras") << 999.0 << QStringLiteral("$ 999");
        QTest::newRow("millones redondea") << 1234567.891 << QStringLiteral("$ 1.234.567,89");
        QTest::newRow("negativo") << -1234.5 << QStringLiteral("-$ 1.234,50");
        // The sign follows the rounded amount: -0.004 is -0.4 cents, which rounds to zero and must
        // not show as "-$ 0".
        QTest::newRow("negativo que redondea a cero") << -0.004 << QStringLiteral("$ 0");
        // Half a cent rounds away from zero, the same way on both sides.
        QTest::newRow("medio centavo negativo") << -0.005 << QStringLiteral("-$ 0,01");
        QTest::newRow("medio centavo positivo") << 0.005 << QStringLiteral("$ 0,01");
        QTest::newRow("cero negativo") << -0.0 << QStringLiteral("$ 0");
        QTest::newRow("entero de un millon") << 1000000.0 << QStringLiteral("$ 1.000.000");
        QTest::newRow("seis cifras sin punto inicial") << 123456.0 << QStringLiteral("$ 123.456");
        QTest::newRow("centavos con decena") << 10.1 << QStringLiteral("$ 10,10");
        // 999.9 cents round to 1000, so the carry reaches the whole part and the cents disappear.
        QTest::newRow("redondea hacia arriba al entero") << 9.999 << QStringLiteral("$ 10");
    }
    void pesos()
    {
        QFETCH(double, monto);
        QFETCH(QString, esperado);
        // Without the :: this name would refer to the test method itself.
        QCOMPARE(::pesos(monto), esperado);
    }

    // Past 64 bits of cents there is nothing exact to write, but the sign never flips.
    void pesosExtremos_data()
    {
        QTest::addColumn<double>("monto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("el mayor importe de un comercio") << 1e13 << QStringLiteral("$ 10.000.000.000.000");
        QTest::newRow("el menor importe de un comercio") << -1e13 << QStringLiteral("-$ 10.000.000.000.000");
        // Amounts that do not fit are held at the largest qint64, 9223372036854775807 cents.
        QTest::newRow("enorme") << 1e300 << QStringLiteral("$ 92.233.720.368.547.758,07");
        // The negative limit is one cent further from zero, hence ,08 here and ,07 above.
        QTest::newRow("enorme negativo") << -1e300 << QStringLiteral("-$ 92.233.720.368.547.758,08");
        QTest::newRow("infinito") << std::numeric_limits<double>::infinity() << QStringLiteral("$ 92.233.720.368.547.758,07");
        // NaN has no order or sign to clamp by, and is written as zero.
        QTest::newRow("no es un número") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("$ 0");
    }
    void pesosExtremos()
    {
        QFETCH(double, monto);
        QFETCH(QString, esperado);
        QCOMPARE(::pesos(monto), esperado);
    }

    void pesosDelMayorDe64Bits()
    {
        // Near 9.2e16 neighbouring doubles are 16 apart, so the last digits cannot be exact. Only
        // the leading digits and the sign are compared.
        const QString texto = ::pesos(double(std::numeric_limits<qint64>::max()) / 100);
        QVERIFY2(texto.startsWith(QStringLiteral("$ 92.233.720.368.547.7")), qPrintable(texto));
        const QString negativo = ::pesos(double(std::numeric_limits<qint64>::min()) / 100);
        QVERIFY2(negativo.startsWith(QStringLiteral("-$ 92.233.720.368.547.7")), qPrintable(negativo));
    }

    void pesosDeCentavosDivididosPorCien_data()
    {
        QTest::addColumn<qint64>("desde");
        QTest::addColumn<qint64>("hasta");
        QTest::newRow("negativos chicos") << qint64(-200000) << qint64(0);
        QTest::newRow("positivos chicos") << qint64(0) << qint64(200000);
        // From 999,900 to 1,000,100 pesos, across the step where a second thousands point appears.
        QTest::newRow("alrededor de un millon de pesos") << qint64(99990000) << qint64(100010000);
        QTest::newRow("montos grandes") << qint64(123456789000000) << qint64(123456789100000);
        QTest::newRow("negativos grandes") << qint64(-987654321100000) << qint64(-987654321000000);
    }
    void pesosDeCentavosDivididosPorCien()
    {
        QFETCH(qint64, desde);
        QFETCH(qint64, hasta);
        // Both ends are included, so the first row alone checks 200,001 amounts.
        for (qint64 centavos = desde; centavos <= hasta; ++centavos) {
            // Most cents have no exact double once divided by 100, as with 0.07, so pesos() has to
            // round back to the cent it was given.
            const QString obtenido = ::pesos(double(centavos) / 100);
            if (obtenido != esperadoDeCentavos(centavos))
                QFAIL(qPrintable(QStringLiteral("%1 centavos: %2 en vez de %3")
                                     .arg(centavos)
                                     .arg(obtenido, esperadoDeCentavos(centavos))));
        }
    }

    // Unlike pesos(), this form has a decimal point, always shows two decimals, does not group
    // thousands and puts the minus after the "$".
    void montoSimple_data()
    {
        QTest::addColumn<qint64>("centavos");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("cero") << qint64(0) << QStringLiteral("$0.00");
        QTest::newRow("centavos") << qint64(5) << QStringLiteral("$0.05");
        QTest::newRow("sin separador de miles") << qint64(123456789) << QStringLiteral("$1234567.89");
        QTest::newRow("negativo con el menos despues del signo") << qint64(-1250) << QStringLiteral("$-12.50");
        // A formatter that simply negated this value would overflow, since +9223372036854775808
        // does not fit in a qint64.
        QTest::newRow("el mas chico") << std::numeric_limits<qint64>::min()
                                      << QStringLiteral("$-92233720368547758.08");
    }
    void montoSimple()
    {
        QFETCH(qint64, centavos);
        QFETCH(QString, esperado);
        QCOMPARE(::montoSimple(centavos), esperado);
    }

    void centavosDeTexto_data()
    {
        QTest::addColumn<QString>("texto");
        // Because -1 stands for a refusal, no row can expect an amount of minus one cent.
        QTest::addColumn<qint64>("esperado"); // -1: refused
        QTest::newRow("entero") << QStringLiteral("1500") << qint64(150000);
        QTest::newRow("coma decimal") << QStringLiteral("12,5") << qint64(1250);
        QTest::newRow("punto decimal") << QStringLiteral("12.50") << qint64(1250);
        QTest::newRow("espacios") << QStringLiteral("  7 ") << qint64(700);
        // 0,005 is half a cent and goes up to 1; the next row, 0.49 cents, goes down to 0.
        QTest::newRow("medio centavo redondea arriba") << QStringLiteral("0,005") << qint64(1);
        QTest::newRow("menos de medio centavo") << QStringLiteral("0.0049") << qint64(0);
        QTest::newRow("muchos decimales") << QStringLiteral("1.23456") << qint64(123);
        QTest::newRow("sin entero") << QStringLiteral(",5") << qint64(50);
        QTest::newRow("sin decimales tras la coma") << QStringLiteral("5,") << qint64(500);
        // -100.5 cents become -101, not -100.
        QTest::newRow("negativo redondea lejos del cero") << QStringLiteral("-1,005") << qint64(-101);
        QTest::newRow("no es numero") << QStringLiteral("abc") << qint64(-1);
        QTest::newRow("formato argentino con miles") << QStringLiteral("1.234,56") << qint64(-1);
        // The app writes five thousand pesos as "$ 5.000": a point before exactly three digits is
        // never read as decimals (it would be an amount a thousand times too small).
        QTest::newRow("punto de miles") << QStringLiteral("5.000") << qint64(-1);
        QTest::newRow("punto de miles con blancos") << QStringLiteral(" 1.500 ") << qint64(-1);
        QTest::newRow("punto de miles negativo") << QStringLiteral("-12.500") << qint64(-1);
        QTest::newRow("varios puntos de miles") << QStringLiteral("1.234.567") << qint64(-1);
        QTest::newRow("tres decimales tras el punto") << QStringLiteral("15.505") << qint64(-1);
        // The rule holds even where a thousands reading makes no sense: a point and exactly three
        // digits are refused after a zero too.
        QTest::newRow("cero con tres digitos tras el punto") << QStringLiteral("0.500") << qint64(-1);
        QTest::newRow("punto y dos decimales") << QStringLiteral("19.99") << qint64(1999);
        QTest::newRow("coma decimal con dos") << QStringLiteral("19,99") << qint64(1999);
        QTest::newRow("miles sin punto") << QStringLiteral("5000") << qint64(500000);
        QTest::newRow("medio") << QStringLiteral("0.5") << qint64(50);
        // A comma is not a thousands mark, so three digits after it are decimals: 100.5 cents
        // round to 101.
        QTest::newRow("tres decimales tras la coma") << QStringLiteral("1,005") << qint64(101);
        // Four digits after the point cannot be a thousands group, so they count as decimals:
        // 123.45 cents give 123.
        QTest::newRow("cuatro decimales tras el punto") << QStringLiteral("1.2345") << qint64(123);
        QTest::newRow("dos comas") << QStringLiteral("1,2,3") << qint64(-1);
        QTest::newRow("exponente") << QStringLiteral("1e3") << qint64(-1);
        QTest::newRow("vacio") << QString() << qint64(-1);
        QTest::newRow("solo coma") << QStringLiteral(",") << qint64(-1);
        // These are digits in Unicode but not 0 to 9; a test such as QChar::isDigit() would let
        // them through.
        QTest::newRow("digitos no latinos") << QStringLiteral("\u0661\u0662") << qint64(-1);
        // In cents this is 123,456,789,012,345,600, which would still fit in 64 bits, so the
        // accepted maximum lies below the limit of the type.
        QTest::newRow("demasiado grande") << QStringLiteral("1234567890123456") << qint64(-1);
    }
    void centavosDeTexto()
    {
        QFETCH(QString, texto);
        QFETCH(qint64, esperado);
        const auto obtenido = ::centavosDeTexto(texto);
        // A refusal is an empty optional, distinct from a valid zero such as "0.0049".
        if (esperado == -1)
            QVERIFY2(!obtenido, qPrintable(QString::number(obtenido.value_or(0))));
        else
            QCOMPARE(obtenido, std::optional<qint64>(esperado));
    }

    // What a field says when it refuses an amount: its own message, and how to write it when the
    // refusal came from a thousands point.
    void avisoDeMonto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<QString>("esperado");
        const QString propio = QStringLiteral("Ingresá un monto válido.");
        // The hint joins the field's own message: its final full stop gives way to a colon and the
        // hint continues in lower case.
        const QString miles = QStringLiteral("Ingresá un monto válido: escribilo sin puntos de miles.");
        QTest::newRow("punto de miles") << QStringLiteral("5.000") << propio << miles;
        QTest::newRow("miles con centavos") << QStringLiteral("1.234,56") << propio << miles;
        QTest::newRow("negativo con punto de miles") << QStringLiteral("-5.000") << propio << miles;
        QTest::newRow("letras") << QStringLiteral("abc") << propio << propio;
        // The point here is a valid decimal one, so the hint about thousands would mislead and is
        // left out.
        QTest::newRow("punto decimal") << QStringLiteral("0.5") << propio << propio;
        QTest::newRow("cuatro digitos tras el punto") << QStringLiteral("1.2345") << propio << propio;
        // With no message to join, the hint stands alone and starts with a capital.
        QTest::newRow("sin mensaje propio") << QStringLiteral("5.000") << QString()
                                            << QStringLiteral("Escribilo sin puntos de miles.");
        // Nothing to say on either count gives an empty text.
        QTest::newRow("sin mensaje propio ni punto") << QStringLiteral("-5") << QString() << QString();
    }
    void avisoDeMonto()
    {
        QFETCH(QString, texto);
        QFETCH(QString, mensaje);
        QFETCH(QString, esperado);
        QCOMPARE(::avisoDeMonto(texto, mensaje), esperado);
    }

    // Together the rows cover the seven weekdays and the twelve months, so a wrong or misplaced
    // name in either set shows up.
    void fechaLarga_data()
    {
        QTest::addColumn<QDate>("fecha");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("domingo 1 de diciembre") << QDate(2024, 12, 1) << QStringLiteral("domingo 1 de diciembre");
        QTest::newRow("martes 5 de marzo") << QDate(2024, 3, 5) << QStringLiteral("martes 5 de marzo");
        QTest::newRow("lunes") << QDate(2024, 1, 1) << QStringLiteral("lunes 1 de enero");
        QTest::newRow("miércoles") << QDate(2025, 9, 10) << QStringLiteral("miércoles 10 de septiembre");
        QTest::newRow("jueves") << QDate(2024, 2, 29) << QStringLiteral("jueves 29 de febrero");
        QTest::newRow("viernes") << QDate(2024, 5, 31) << QStringLiteral("viernes 31 de mayo");
        QTest::newRow("sábado") << QDate(2024, 6, 15) << QStringLiteral("sábado 15 de junio");
        QTest::newRow("abril") << QDate(2024, 4, 30) << QStringLiteral("martes 30 de abril");
        QTest::newRow("julio") << QDate(2024, 7, 9) << QStringLiteral("martes 9 de julio");
        QTest::newRow("agosto") << QDate(2024, 8, 17) << QStringLiteral("sábado 17 de agosto");
        QTest::newRow("octubre") << QDate(2024, 10, 12) << QStringLiteral("sábado 12 de octubre");
        QTest::newRow("noviembre") << QDate(2024, 11, 20) << QStringLiteral("miércoles 20 de noviembre");
    }
    void fechaLarga()
    {
        QFETCH(QDate, fecha);
        QFETCH(QString, esperado);
        QCOMPARE(::fechaLarga(fecha), esperado);
        // The date-time's own fields count, whatever its zone; late at night stays on that day.
        QCOMPARE(::fechaLarga(QDateTime(fecha, QTime(23, 59))), esperado);
        // Midnight UTC is the sensitive case: converted to local time anywhere west of Greenwich,
        // it would fall on the previous day.
        QCOMPARE(::fechaLarga(QDateTime(fecha, QTime(0, 0), Qt::UTC)), esperado);
    }

    // Rows sit on both sides of each change, at 13:00 and at 20:00. The night greeting lasts until
    // midnight, when "Buen día" starts again.
    void saludo_data()
    {
        QTest::addColumn<QTime>("hora");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("medianoche") << QTime(0, 0) << QStringLiteral("Buen día");
        QTest::newRow("12:59") << QTime(12, 59) << QStringLiteral("Buen día");
        QTest::newRow("13:00") << QTime(13, 0) << QStringLiteral("Buenas tardes");
        QTest::newRow("19:59") << QTime(19, 59) << QStringLiteral("Buenas tardes");
        QTest::newRow("20:00") << QTime(20, 0) << QStringLiteral("Buenas noches");
        QTest::newRow("23:59") << QTime(23, 59, 59) << QStringLiteral("Buenas noches");
    }
    void saludo()
    {
        QFETCH(QTime, hora);
        QFETCH(QString, esperado);
        QCOMPARE(::saludo(QDateTime(QDate(2024, 3, 5), hora)), esperado);
    }
};

// No application object is created, so code tested here cannot rely on one or on an event loop.
QTEST_APPLESS_MAIN(TstFormato)
#include "tst_formato.moc"
