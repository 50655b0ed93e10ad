// The invoice document read back from the produced file: its words (pdftotext), its page sizes
// (pdfinfo) and its QR code decoded from a rendered page (pdftoppm + zbarimg).
#include "arca/factura_fixture.h"

#include "screens/ventas/factura_pdf.h"
#include "services/documentos/archivo_de_documento.h"

#include "support/captura.h"
#include "support/decodificar_qr.h"
#include "support/herramientas_pdf.h"

#include <QRegularExpression>
#include <QTest>

namespace {
// Builds invoices from fixture JSON, turns each one into PDF bytes, and checks what external PDF
// tools read back rather than the drawing calls. pdfDe is the common path: the three JSON objects
// are parsed into their models and handed to facturaPdf, and PdfLeido then reads text, page size
// or pixels from the bytes. The data-driven tests pair a _data slot, which fills rows, with a slot
// of the same name that Qt Test runs once per row. No state is shared between tests, so rows can
// be added or reordered freely.
QByteArray pdfDe(const Json& comprobante, const Json& venta, bool ticket, const Json& emisor = emisorJson())
{
    return facturaPdf(ComprobanteArcaModel::fromJson(comprobante), ArcaEstado::fromJson(emisor), VentaModel::fromJson(venta), ticket);
}

// An A voucher for the sale of itemsConDosAlicuotas to a VAT-registered customer.
Json comprobanteA(const Json& cambios = Json::object())
{
    // Amounts are in hundredths of a peso and have to agree with each other: bases 200000 + 200000
    // give the net 400000, taxes 42000 + 21000 give 63000, and net plus tax gives 463000, printed
    // as $ 4.630.
    Json c = comprobanteJson(Json{{"letra", "A"},
                                  {"tipo", 1},
                                  {"nombre_tipo", "Factura A"},
                                  {"importe_total", 463000},
                                  {"importe_neto", 400000},
                                  {"importe_iva", 63000},
                                  {"doc_tipo", 80},
                                  {"doc_nro", "30712223339"},
                                  {"condicion_iva_receptor", 1},
                                  {"iva_detalle", Json::array({Json{{"alicuota", 21}, {"base", 200000}, {"importe", 42000}},
                                                               Json{{"alicuota", 10.5}, {"base", 200000}, {"importe", 21000}}})}});
    // The merge replaces whole top-level keys, so a row that passes its own iva_detalle replaces
    // the entire array. Nothing is recomputed: changing importe_neto leaves the tax and the total
    // as they were.
    c.update(cambios);
    return c;
}

// Makes a sale with a 10% discount whose total agrees with its items. For a subtotal of 600000 the
// discount is 60000 and the total 540000.
Json ventaConDescuento(const Json& items, const char* cliente)
{
    qint64 subtotal = 0;
    for (const Json& i : items)
        subtotal += i["subtotal"].get<qint64>();
    // The total is the subtotal minus the same truncated quotient, so discount and total add up to
    // the subtotal even when it is not a multiple of ten.
    return ventaJson(items, Json{{"descuento", subtotal / 10}, {"total", subtotal - subtotal / 10}, {"cliente", {{"nombre", cliente}}}});
}
} // namespace

class TstFacturaPdf : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the three inputs of pdfDe plus two lists of regular expressions, so dots,
    // dollar signs and parentheses of the expected text are escaped. Many amounts end in \s, which
    // stops "$ 600" from matching the start of a longer figure such as "$ 600,50".
    void textos_data()
    {
        QTest::addColumn<Json>("comprobante");
        QTest::addColumn<Json>("venta");
        QTest::addColumn<bool>("ticket");
        QTest::addColumn<QStringList>("presentes"); // patterns found in the text
        QTest::addColumn<QStringList>("ausentes");

        // The issuer's block and the authorisation footer, added to the first row only. The other
        // rows list just what sets them apart.
        const QStringList emisor{QStringLiteral("Almacén La Esquina SRL"), QStringLiteral("Av\\. Corrientes 1234, CABA"),
                                 QStringLiteral("IVA Responsable Inscripto"), QStringLiteral("CUIT: 30-71234567-9"),
                                 QStringLiteral("Ingresos Brutos: 901-123456-7"), QStringLiteral("Inicio de actividades: 01/03/2019"),
                                 QStringLiteral("Fecha: 05/03/2026"), QStringLiteral("Comprobante autorizado por ARCA"),
                                 QStringLiteral("CAE: 74123456789012"), QStringLiteral("Vencimiento del CAE: 15/03/2026")};

        // The discount row: 6.000 less 600 gives 5.400, and the tax contained in that at 21% is
        // 5.400 × 21 / 121 = 937,19. Only the long transparency sentence has its spaces turned
        // into \s+, because the page may break it over several lines and the words must still
        // match.
        QTest::newRow("B con descuento del cliente")
            << comprobanteJson() << ventaConDescuento(itemsDeAlmacen(), "Ana Gómez") << false
            << emisor + QStringList{QStringLiteral("FACTURA B"), QStringLiteral("N° 0003-00000012"), QStringLiteral("COD\\. 006"),
                                    QStringLiteral("CANT\\.\\s+DESCRIPCIÓN\\s+P\\. UNIT\\.\\s+SUBTOTAL"),
                                    QStringLiteral("2\\s+Yerba Suave 1kg\\s+\\$ 2\\.500\\s+\\$ 5\\.000"),
                                    QStringLiteral("Ana Gómez"), QStringLiteral("^\\s*Consumidor Final\\s*$"),
                                    QStringLiteral("Descuento\\s+-\\$ 600\\s"), QStringLiteral("TOTAL\\s+\\$ 5\\.400\\s"),
                                    QStringLiteral("Régimen de Transparencia Fiscal al Consumidor \\(Ley 27\\.743\\) - IVA contenido: \\$ 937,19")
                                        .replace(QLatin1Char(' '), QStringLiteral("\\s+"))}
            << QStringList{QStringLiteral("S/IVA"), QStringLiteral("Importe neto gravado"), QStringLiteral("COMPROBANTE DE PRUEBA")};
        // Same sale and discount as the row before, with only the voucher's letter, type and name
        // changed. What disappears from the text therefore depends on the voucher and not on the
        // sale.
        QTest::newRow("C sin la línea de transparencia")
            << comprobanteJson(Json{{"letra", "C"}, {"tipo", 11}, {"nombre_tipo", "Factura C"}})
            << ventaConDescuento(itemsDeAlmacen(), "Ana Gómez") << false
            << QStringList{QStringLiteral("FACTURA C"), QStringLiteral("COD\\. 011"), QStringLiteral("Descuento\\s+-\\$ 600\\s"),
                           QStringLiteral("TOTAL\\s+\\$ 5\\.400\\s")}
            << QStringList{QStringLiteral("Transparencia"), QStringLiteral("IVA contenido"), QStringLiteral("S/IVA")};
        // The voucher's total is raised to 600000 to agree with a sale that has no discount.
        // Matching is case-sensitive, so "Consumidor final" here is a different text from the
        // "Consumidor Final" of the first row.
        QTest::newRow("B sin descuento")
            << comprobanteJson(Json{{"importe_total", 600000}}) << ventaJson(itemsDeAlmacen()) << false
            << QStringList{QStringLiteral("TOTAL\\s+\\$ 6\\.000\\s"), QStringLiteral("^\\s*Consumidor final\\s*$")}
            << QStringList{QStringLiteral("Descuento"), QStringLiteral("Bonificación")};
        QTest::newRow("A: precios netos y una fila de IVA por alícuota, sin descuento")
            << comprobanteA() << ventaConDescuento(itemsConDosAlicuotas(), "Bar La Esquina") << false
            << QStringList{QStringLiteral("FACTURA A"), QStringLiteral("COD\\. 001"),
                           QStringLiteral("P\\. UNIT\\. S/IVA\\s+SUBTOTAL S/IVA"),
                           QStringLiteral("1\\s+Aceite de girasol\\s+\\$ 2\\.000\\s+\\$ 2\\.000"),
                           QStringLiteral("2\\s+Harina 000\\s+\\$ 1\\.000\\s+\\$ 2\\.000"),
                           QStringLiteral("CUIT 30712223339 · IVA Responsable Inscripto"),
                           QStringLiteral("Importe neto gravado\\s+\\$ 4\\.000\\s"), QStringLiteral("IVA 21%\\s+\\$ 420\\s"),
                           QStringLiteral("IVA 10,5%\\s+\\$ 210\\s"), QStringLiteral("TOTAL\\s+\\$ 4\\.630\\s")}
            << QStringList{QStringLiteral("Descuento"), QStringLiteral("Bonificación"), QStringLiteral("Transparencia")};
        // Only the net changes: lines of 4.000 against a net of 3.600 leave a difference of 400,
        // which is printed as "Bonificación".
        QTest::newRow("A: bonificación cuando las líneas netas superan el neto")
            << comprobanteA(Json{{"importe_neto", 360000}}) << ventaConDescuento(itemsConDosAlicuotas(), "Bar La Esquina") << false
            << QStringList{QStringLiteral("Bonificación\\s+-\\$ 400\\s"), QStringLiteral("Importe neto gravado\\s+\\$ 3\\.600\\s")}
            << QStringList{QStringLiteral("Descuento")};
        // The ticket keeps tax-inclusive prices in its lines, 2.420 + 2.210 = 4.630, while the
        // totals below are split into net and tax. The two absent patterns belong to the A4 table
        // header.
        QTest::newRow("A en ticket: líneas con IVA, totales netos")
            << comprobanteA() << ventaConDescuento(itemsConDosAlicuotas(), "Bar La Esquina") << true
            << QStringList{QStringLiteral("Aceite de girasol"), QStringLiteral("1 x \\$ 2\\.420\\s+\\$ 2\\.420"),
                           QStringLiteral("2 x \\$ 1\\.105\\s+\\$ 2\\.210"), QStringLiteral("Importe neto gravado"),
                           QStringLiteral("IVA 10,5%"), QStringLiteral("FACTURA A"), QStringLiteral("CAE: 74123456789012")}
            << QStringList{QStringLiteral("S/IVA"), QStringLiteral("CANT\\.")};
        QTest::newRow("de prueba: la banda arriba")
            << comprobanteJson(Json{{"ambiente", "homologacion"}}) << ventaJson(itemsDeAlmacen()) << false
            << QStringList{QStringLiteral("COMPROBANTE DE PRUEBA \\(homologación\\) - SIN VALIDEZ FISCAL")} << QStringList();
        QTest::newRow("de prueba en ticket")
            << comprobanteJson(Json{{"ambiente", "homologacion"}}) << ventaJson(itemsDeAlmacen()) << true
            << QStringList{QStringLiteral("COMPROBANTE DE PRUEBA")} << QStringList();
        QTest::newRow("DNI del comprador")
            << comprobanteJson(Json{{"doc_tipo", 96}, {"doc_nro", "30111222"}}) << ventaJson(itemsDeAlmacen()) << false
            << QStringList{QStringLiteral("DNI 30111222 · Consumidor Final")} << QStringList();
        // A document type other than the two named in earlier rows is not labelled, and its number
        // must not leak into the page. The word boundaries keep 123 from matching inside longer
        // numbers such as the CAE.
        QTest::newRow("otro documento: consumidor final")
            << comprobanteJson(Json{{"doc_tipo", 86}, {"doc_nro", "123"}, {"condicion_iva_receptor", 6}}) << ventaJson(itemsDeAlmacen())
            << false << QStringList{QStringLiteral("Consumidor final · Responsable Monotributo")} << QStringList{QStringLiteral("\\b123\\b")};
        // Null fields and an empty item list must still produce a document. The missing number
        // becomes a dash, while the CAE label stays with nothing after it on its line.
        QTest::newRow("sin número ni QR")
            << comprobanteJson(Json{{"numero_completo", nullptr}, {"qr_url", nullptr}, {"cae", nullptr}}) << ventaJson(Json::array())
            << false << QStringList{QStringLiteral("N° -"), QStringLiteral("CAE:\\s*$"), QStringLiteral("Comprobante autorizado por ARCA")}
            << QStringList{QStringLiteral("Yerba")};
    }
    void textos()
    {
        QFETCH(Json, comprobante);
        QFETCH(Json, venta);
        QFETCH(bool, ticket);
        QFETCH(QStringList, presentes);
        QFETCH(QStringList, ausentes);
        const PdfLeido pdf(pdfDe(comprobante, venta, ticket));
        QVERIFY(pdf.escrito());
        const QString texto = pdf.texto();
        // Without this check an empty text would satisfy every pattern in ausentes, and the
        // failure would be blamed on the first pattern in presentes instead of on the tool.
        QVERIFY2(!texto.isEmpty(), "pdftotext no dio texto");
        // MultilineOption makes ^ and $ match at each line of the text; without it the anchored
        // patterns would be tried against the whole document.
        for (const QString& p : presentes)
            QVERIFY2(QRegularExpression(p, QRegularExpression::MultilineOption).match(texto).hasMatch(),
                     qPrintable(QStringLiteral("falta «%1» en:\n%2").arg(p, texto)));
        for (const QString& p : ausentes)
            QVERIFY2(!QRegularExpression(p, QRegularExpression::MultilineOption).match(texto).hasMatch(),
                     qPrintable(QStringLiteral("sobra «%1» en:\n%2").arg(p, texto)));
    }

    void tamanoYQr_data()
    {
        QTest::addColumn<bool>("ticket");
        QTest::addColumn<int>("lineas");
        QTest::newRow("A4") << false << 3;
        QTest::newRow("ticket") << true << 3;
        QTest::newRow("ticket de 40 líneas en una sola página") << true << 40;
    }
    void tamanoYQr()
    {
        QFETCH(bool, ticket);
        QFETCH(int, lineas);
        Json items = Json::array();
        for (int i = 0; i < lineas; ++i)
            items.push_back(itemJson("Fideos tirabuzón 500 g", 1, 95000));
        const Json comprobante = comprobanteJson();
        const PdfLeido pdf(pdfDe(comprobante, ventaJson(items), ticket));
        QCOMPARE(pdf.paginas(), 1);
        const QSizeF tamano = pdf.tamano();
        // The PDF stores page boxes in whole points.
        if (ticket) {
            // 227 points is about 80 mm (80 / 25.4 × 72 = 226,8), and the A4 sheet below is 595 by
            // 842. For the ticket's height, 3 lines allow 360 to 550 points and 40 lines allow
            // 1100 to 1660, so neither range admits the height of an A4 sheet.
            QCOMPARE(qRound(tamano.width()), 227);
            // As tall as its content: longer with more lines, never an A4 sheet of blank roll.
            QVERIFY2(tamano.height() > 300 + lineas * 20 && tamano.height() < 460 + lineas * 30, qPrintable(QString::number(tamano.height())));
        } else {
            QCOMPARE(qRound(tamano.width()), 595);
            QCOMPARE(qRound(tamano.height()), 842);
        }
        // A roll printer prints at 203 dots per inch; the ticket's smaller code is read at that.
        const QImage pagina = pdf.pagina(1, ticket ? 203 : 150);
        QVERIFY(!pagina.isNull());
        QVERIFY(guardarCaptura(pagina, ticket ? QStringLiteral("factura_ticket_%1").arg(lineas) : QStringLiteral("factura_a4")));
        // The reader is given the end of a long roll, where the code is: forty rows of text
        // stripes above it make it look for other kinds of codes.
        const int pie = qMin(pagina.height(), 400);
        // Comparing whole lists demands exactly one code with exactly this address; a second code
        // found on the page fails too.
        QCOMPARE(decodificarQr(pagina.copy(0, pagina.height() - pie, pagina.width(), pie)),
                 QStringList{QString::fromStdString(comprobante["qr_url"].get<std::string>())});
        QCOMPARE(decodificarQr(pagina), QStringList{QString::fromStdString(comprobante["qr_url"].get<std::string>())});
    }

    void sinQrNoHayCodigo()
    {
        const PdfLeido pdf(pdfDe(comprobanteJson(Json{{"qr_url", nullptr}}), ventaJson(itemsDeAlmacen()), false));
        QVERIFY(decodificarQr(pdf.pagina(1)).isEmpty());
        // Proves that the page has content, since a blank page would also yield no code.
        QVERIFY(pdf.texto().contains(QStringLiteral("CAE: 74123456789012")));
    }

    // Every page of a long A4 invoice carries the banner, both headers and the footer; no line is
    // lost or repeated at a page break, and the totals come once, at the end.
    void a4DeVariasPaginas()
    {
        Json items = Json::array();
        // Numbers are padded to two digits so that no name is part of another: "Artículo 1" would
        // also be counted inside "Artículo 10".
        for (int i = 1; i <= 70; ++i)
            items.push_back(itemJson(QStringLiteral("Artículo %1").arg(i, 2, 10, QLatin1Char('0')).toUtf8().constData(), 1, 1000));
        const Json comprobante = comprobanteJson(Json{{"ambiente", "homologacion"}});
        const PdfLeido pdf(pdfDe(comprobante, ventaJson(items), false));
        const int paginas = pdf.paginas();
        QVERIFY2(paginas >= 2, qPrintable(QString::number(paginas)));
        QString todo;
        for (int p = 1; p <= paginas; ++p) {
            const QString texto = pdf.texto(p);
            for (const char* fijo : {"COMPROBANTE DE PRUEBA", "Almacén La Esquina SRL", "FACTURA B", "N° 0003-00000012", "CANT.",
                                     "DESCRIPCIÓN", "Comprobante autorizado por ARCA", "CAE: 74123456789012"})
                QVERIFY2(texto.contains(QString::fromUtf8(fijo)), qPrintable(QStringLiteral("página %1 sin «%2»").arg(p).arg(QString::fromUtf8(fijo))));
            QCOMPARE(decodificarQr(pdf.pagina(p, 150)).size(), 1);
            // The anchor keeps the SUBTOTAL column heading, present on each page, from counting as
            // a total. The comparison works both ways: the total must be on the last page and
            // missing from the others.
            QCOMPARE(QRegularExpression(QStringLiteral("^\\s*TOTAL\\s"), QRegularExpression::MultilineOption).match(texto).hasMatch(),
                     p == paginas);
            todo += texto;
        }
        // Counted over the joined pages: 0 means a line lost at a page break, 2 means one
        // repeated.
        for (int i = 1; i <= 70; ++i)
            QCOMPARE(todo.count(QStringLiteral("Artículo %1").arg(i, 2, 10, QLatin1Char('0'))), 1);
        QVERIFY(guardarCaptura(pdf.pagina(2, 100), QStringLiteral("factura_a4_pagina_2")));
    }

    void nombreDeArchivo_data()
    {
        QTest::addColumn<Json>("cambios");
        QTest::addColumn<QString>("nombre");
        QTest::newRow("con número") << Json::object() << QStringLiteral("Factura B 0003-00000012.pdf");
        QTest::newRow("sin número: el espacio queda") << Json{{"numero_completo", nullptr}} << QStringLiteral("Factura B .pdf");
        // The separators become dashes first, giving "..-..-Factura 0003-12", and then the leading
        // dots go, which leaves "-..-Factura 0003-12". In the opposite order the result would
        // differ.
        QTest::newRow("separadores del servidor") << Json{{"nombre_tipo", "../../Factura"}, {"numero_completo", "0003/12"}}
                                                  << QStringLiteral("-..-Factura 0003-12.pdf");
        // The backslash is replaced by a dash, but the newline and the tab leave nothing behind: a
        // single space separates the name from the number.
        QTest::newRow("barra invertida y control") << Json{{"nombre_tipo", "Fac\\tura\n\t"}, {"numero_completo", "1"}}
                                                   << QStringLiteral("Fac-tura 1.pdf");
        QTest::newRow("punto inicial") << Json{{"nombre_tipo", ".Factura"}} << QStringLiteral("Factura 0003-00000012.pdf");
    }
    void nombreDeArchivo()
    {
        QFETCH(Json, cambios);
        QFETCH(QString, nombre);
        QCOMPARE(archivoDeFactura(ComprobanteArcaModel::fromJson(comprobanteJson(cambios))), nombre);
    }
};

// The class declares Q_OBJECT inside a .cpp, so the moc output has to be included here, after the
// class definition.
QTEST_MAIN(TstFacturaPdf)
#include "tst_factura_pdf.moc"
