// The quote document read back from the produced file: its words (pdftotext), its pages
// (pdfinfo) and its first page as a picture (pdftoppm); the logo downloaded from a real local server.
#include "screens/presupuestos/presupuesto_pdf.h"

#include "support/await.h"
#include "support/captura.h"
#include "support/fake_api_server.h"
#include "support/herramientas_pdf.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTest>

namespace {
// Prices are whole centavos, and the line subtotal is worked out here rather than passed in. Two
// units at 250000 give 500000, which the document prints as "$ 5.000".
Json itemJson(const char* descripcion, qint64 cantidad, qint64 precio)
{
    // The doubled braces around "descripcion" make a JSON object with one key. A single pair would
    // be read as an array of two strings, and the article would lose its description.
    return Json{{"articulo", {{"descripcion", descripcion}}}, {"cantidad", cantidad}, {"precio_unitario", precio},
                {"subtotal", cantidad * precio}};
}

// Builds a complete quote, so a test names only what differs. Its amounts agree with its lines: 2
// × 250000 + 1 × 150000 = 650000, with no discount.
Json presupuestoJson(const Json& cambios = Json::object())
{
    Json p{{"id", "p-1"},
           {"numero", 42},
           {"total", 650000},
           {"subtotal", 650000},
           {"descuento", 0},
           {"created_at", "2026-03-05T14:30:00"},
           {"valido_hasta", "2026-03-20"},
           {"cliente", {{"id", "c-1"}, {"nombre", "Ana Gómez"}, {"dni_cuit", "27301234564"}, {"direccion", "Belgrano 350"},
                        {"telefono", "1155550000"}}},
           {"items", Json::array({itemJson("Yerba Suave 1kg", 2, 250000), itemJson("Azúcar 1kg", 1, 150000)})},
           {"comercio", {{"nombre_comercio", "Almacén La Esquina"}, {"cuit", "30-71234567-9"}, {"direccion", "Av. Corrientes 1234"},
                         {"telefono_contacto", "11 4444-5555"}, {"email_contacto", "hola@esquina.com.ar"}}}};
    // The merge is shallow: a key in cambios replaces the whole value. Passing a "comercio" with
    // just a name therefore also drops the CUIT, address, phone and mail of the base. A null stays
    // in the JSON as null; the key is not removed.
    for (auto it = cambios.begin(); it != cambios.end(); ++it)
        p[it.key()] = it.value();
    return p;
}

// Takes the JSON through PresupuestoModel::fromJson before drawing, so a field misread by the
// model shows up in these tests too. Waits for the finished bytes.
QByteArray pdfDe(const Json& presupuesto, const std::optional<QByteArray>& logo = std::nullopt)
{
    return await(presupuestoPdf(PresupuestoModel::fromJson(presupuesto), logo));
}

// The 2:1 shape matters: it fills the 110 × 55 logo area exactly, which the pixel check in
// paginaYLogo relies on. logoDescargado calls this twice, to serve the picture and to compare it,
// so both calls must encode to the same bytes.
QByteArray pngRojo()
{
    QImage imagen(200, 100, QImage::Format_RGB32);
    imagen.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    return bytes;
}

// Turns plain text into a pattern that still matches when the document wraps it. escape() writes
// each space as a backslash and a space, and that pair becomes \s+, so "Bar Sur" is looked for as
// "Bar\s+Sur" and a line break between the words is accepted.
QString patron(QString texto) { return QRegularExpression::escape(texto).replace(QStringLiteral("\\ "), QStringLiteral("\\s+")); }
} // namespace

// Each case goes from JSON to model to PDF bytes, which PdfLeido then reads back, so the checks
// are on what a reader of the document would see. Slots ending in _data fill the rows for the slot
// of the same name, which runs once per row.
class TstPresupuestoPdf : public QObject {
    Q_OBJECT

private slots:
    // Both lists hold regular expressions, not plain text, so a literal point or dollar sign has
    // to be escaped. They are matched in multiline mode, where ^ and $ stand for the ends of each
    // line of the page.
    void textos_data()
    {
        QTest::addColumn<Json>("cambios");
        QTest::addColumn<QStringList>("presentes"); // patterns found in the text
        QTest::addColumn<QStringList>("ausentes");

        // The number is padded to six digits and the time of created_at is dropped. With a
        // discount of 0 the total stands alone; "Subtotal" can be listed as absent because
        // matching is case-sensitive and the column title is "SUBTOTAL". A single page carries no
        // page number.
        QTest::newRow("completo, sin descuento")
            << Json::object()
            << QStringList{QStringLiteral("PRESUPUESTO"), QStringLiteral("N° 000042"), QStringLiteral("Fecha: 05/03/2026"),
                           QStringLiteral("Válido hasta: 20/03/2026"), QStringLiteral("Almacén La Esquina"),
                           QStringLiteral("CUIT 30-71234567-9"), QStringLiteral("Av\\. Corrientes 1234"),
                           QStringLiteral("^\\s*11 4444-5555 · hola@esquina\\.com\\.ar"), QStringLiteral("Cliente"),
                           QStringLiteral("Ana Gómez"), QStringLiteral("DNI/CUIT 27301234564"), QStringLiteral("Belgrano 350"),
                           QStringLiteral("Tel\\. 1155550000"),
                           QStringLiteral("CANT\\.\\s+DESCRIPCIÓN\\s+PRECIO UNIT\\.\\s+SUBTOTAL"),
                           QStringLiteral("^\\s*2\\s+Yerba Suave 1kg\\s+\\$ 2\\.500\\s+\\$ 5\\.000\\s*$"),
                           QStringLiteral("^\\s*1\\s+Azúcar 1kg\\s+\\$ 1\\.500\\s+\\$ 1\\.500\\s*$"),
                           QStringLiteral("TOTAL\\s+\\$ 6\\.500\\s"),
                           patron(QStringLiteral("Precios válidos hasta el 20/03/2026. Pasada esa fecha pueden cambiar.")),
                           QStringLiteral("Documento no válido como factura\\.")}
            << QStringList{QStringLiteral("Subtotal"), QStringLiteral("Descuento"), QStringLiteral("Observaciones"),
                           QStringLiteral("Página")};
        // 650000 - 50000 = 600000 centavos. A discount above zero is what brings the two extra
        // rows above the total.
        QTest::newRow("descuento con subtotal")
            << Json{{"subtotal", 650000}, {"descuento", 50000}, {"total", 600000}}
            << QStringList{QStringLiteral("Subtotal\\s+\\$ 6\\.500\\s"), QStringLiteral("Descuento\\s+- \\$ 500\\s"),
                           QStringLiteral("TOTAL\\s+\\$ 6\\.000\\s")}
            << QStringList();
        // The fallback is the total as it stands, $ 6.000, and not total plus discount, which
        // would print $ 6.500.
        QTest::newRow("descuento sin subtotal: el subtotal muestra el total")
            << Json{{"subtotal", nullptr}, {"descuento", 50000}, {"total", 600000}}
            << QStringList{QStringLiteral("Subtotal\\s+\\$ 6\\.000\\s"), QStringLiteral("Descuento\\s+- \\$ 500\\s")}
            << QStringList();
        // Six digits is a minimum width: a longer number is neither cut nor given a leading zero.
        QTest::newRow("número de siete cifras")
            << Json{{"numero", 1234567}} << QStringList{QStringLiteral("N° 1234567\\b")} << QStringList{QStringLiteral("01234567")};
        // The name decides whether the customer box is drawn. The id and the phone are not enough,
        // and the phone must not appear by itself.
        QTest::newRow("sin nombre de cliente, con id: sin recuadro")
            << Json{{"cliente", {{"id", "c-1"}, {"telefono", "1155550000"}}}} << QStringList{QStringLiteral("TOTAL")}
            << QStringList{QStringLiteral("Cliente"), QStringLiteral("Tel\\.")};
        QTest::newRow("cliente con solo el nombre")
            << Json{{"cliente", {{"nombre", "Bar Sur"}}}} << QStringList{QStringLiteral("Cliente"), QStringLiteral("Bar Sur")}
            << QStringList{QStringLiteral("DNI/CUIT"), QStringLiteral("Tel\\.")};
        // Blank text counts as no text, so the heading is left out together with the note.
        QTest::newRow("observaciones de solo espacios")
            << Json{{"observaciones", "   \n  "}} << QStringList() << QStringList{QStringLiteral("Observaciones")};
        QTest::newRow("observaciones con espacios al principio")
            << Json{{"observaciones", "   Entrega en 48 hs."}}
            << QStringList{QStringLiteral("Observaciones"), QStringLiteral("^\\s+Entrega en 48 hs\\.")} << QStringList();
        {
            // Read as markup, the <b> tags would vanish and "&amp;" would shrink to "&", so the
            // literal match fails if the customer name, the notes or the article description is
            // laid out as rich text.
            const char* html = "<img src=\"/dev/zero\"><b>x</b>&amp;";
            const QString literal = patron(QString::fromUtf8(html));
            QTest::newRow("textos con HTML: tal cual")
                << Json{{"cliente", {{"nombre", html}}}, {"observaciones", html}, {"items", Json::array({itemJson(html, 1, 650000)})}}
                << QStringList{QStringLiteral("Cliente\\s+") + literal, QStringLiteral("^\\s*1\\s+") + literal,
                               QStringLiteral("Observaciones\\s+") + literal}
                << QStringList();
        }
        // The "·" separator belongs only between a phone and a mail address. The CUIT pattern is
        // tied to the start of a line because the customer's "DNI/CUIT" is still on the page.
        QTest::newRow("teléfono sin correo")
            << Json{{"comercio", {{"nombre_comercio", "Kiosco Uno"}, {"telefono_contacto", "11 4444-5555"}}}}
            << QStringList{QStringLiteral("^\\s*11 4444-5555\\s*$")} << QStringList{QStringLiteral("·"), QStringLiteral("^\\s*CUIT")};
        QTest::newRow("sin teléfono ni correo")
            << Json{{"comercio", {{"nombre_comercio", "Kiosco Uno"}, {"cuit", "20-1"}}}}
            << QStringList{QStringLiteral("Kiosco Uno"), QStringLiteral("CUIT 20-1")}
            << QStringList{QStringLiteral("·"), QStringLiteral("@")};
        // Missing dates take their labels with them, while the column titles stay even with no
        // lines. The total still reads $ 6.500 because it comes from the quote's own field and is
        // not added up from the items.
        QTest::newRow("sin membrete, fechas ni líneas")
            << Json{{"comercio", nullptr}, {"created_at", nullptr}, {"valido_hasta", nullptr}, {"items", Json::array()}}
            << QStringList{QStringLiteral("CANT\\.\\s+DESCRIPCIÓN"), QStringLiteral("TOTAL\\s+\\$ 6\\.500\\s")}
            << QStringList{QStringLiteral("Fecha:"), QStringLiteral("Válido"), QStringLiteral("^\\s*CUIT"), QStringLiteral("Yerba")};
    }
    // A failed check returns from the slot at once, so the order matters: the file must exist,
    // have one page and give text before patterns are tried. Without the check for empty text, the
    // "ausentes" list would pass on a page that could not be read.
    void textos()
    {
        QFETCH(Json, cambios);
        QFETCH(QStringList, presentes);
        QFETCH(QStringList, ausentes);
        const PdfLeido pdf(pdfDe(presupuestoJson(cambios)));
        QVERIFY(pdf.escrito());
        QCOMPARE(pdf.paginas(), 1);
        const QString texto = pdf.texto();
        QVERIFY2(!texto.isEmpty(), "pdftotext no dio texto");
        for (const QString& p : presentes)
            QVERIFY2(QRegularExpression(p, QRegularExpression::MultilineOption).match(texto).hasMatch(),
                     qPrintable(QStringLiteral("falta «%1» en:\n%2").arg(p, texto)));
        for (const QString& p : ausentes)
            QVERIFY2(!QRegularExpression(p, QRegularExpression::MultilineOption).match(texto).hasMatch(),
                     qPrintable(QStringLiteral("sobra «%1» en:\n%2").arg(p, texto)));
    }

    // A4 in portrait; the logo sits in the top-left corner inside the margin when its bytes are
    // a picture, and bytes that are not leave it out without failing.
    void paginaYLogo_data()
    {
        // The optional separates "no logo given" from "bytes given that are not a picture"; both
        // rows must end in the same page without a logo.
        QTest::addColumn<std::optional<QByteArray>>("logo");
        QTest::addColumn<bool>("conLogo");
        QTest::newRow("sin logo") << std::optional<QByteArray>() << false;
        QTest::newRow("logo PNG") << std::optional<QByteArray>(pngRojo()) << true;
        QTest::newRow("bytes que no son imagen") << std::optional<QByteArray>(QByteArray("<html>no</html>")) << false;
    }
    void paginaYLogo()
    {
        QFETCH(std::optional<QByteArray>, logo);
        QFETCH(bool, conLogo);
        const PdfLeido pdf(pdfDe(presupuestoJson(), logo));
        QCOMPARE(pdf.paginas(), 1);
        // The PDF stores page boxes in whole points.
        QCOMPARE(qRound(pdf.tamano().width()), 595);
        // A4 is 210 × 297 mm, or 595.28 × 841.89 points, which round to 595 × 842.
        QCOMPARE(qRound(pdf.tamano().height()), 842);
        // At 72 dots per inch one pixel is one point, so the coordinates below can be read
        // directly as points on the page.
        const QImage pagina = pdf.pagina(1, 72);
        QVERIFY(!pagina.isNull());
        if (conLogo)
            QVERIFY(guardarCaptura(pdf.pagina(1, 100), QStringLiteral("presupuesto_a4")));
        // Inside the 110 × 55 logo, and outside the 36-point margin.
        const QColor dentro = pagina.pixelColor(60, 60);
        // The logo starts at the 36-point margin and covers 36 to 146 across and 36 to 91 down, so
        // (60, 60) falls inside it. The thresholds allow for small colour shifts in drawing. White
        // paper has green at 255, so the rows without a logo give false.
        QCOMPARE(dentro.red() > 200 && dentro.green() < 80, conLogo);
        QCOMPARE(pagina.pixelColor(20, 20), QColor(Qt::white));
        // The letterhead moves right of the logo.
        QCOMPARE(pdf.texto().contains(QRegularExpression(QStringLiteral("^\\s{10,}Almacén La Esquina"), QRegularExpression::MultilineOption)),
                 conLogo);
    }

    // Enough lines for two pages: the letterhead and footer on both with their numbers, the
    // column titles only on the first, every line once, the totals once at the end.
    void dosPaginas()
    {
        // Only the items and notes are replaced. The base total of 650000 stays, although thirty
        // lines of 1000 add up to 30000, so this test checks where the totals are placed and not
        // their amount.
        Json items = Json::array();
        for (int i = 1; i <= 30; ++i)
            items.push_back(itemJson(QStringLiteral("Artículo %1").arg(i, 2, 10, QLatin1Char('0')).toUtf8().constData(), 1, 1000));
        const PdfLeido pdf(pdfDe(presupuestoJson(Json{{"items", items}, {"observaciones", "Retira por el local."}})));
        QCOMPARE(pdf.paginas(), 2);
        QString todo;
        for (int p = 1; p <= 2; ++p) {
            const QString texto = pdf.texto(p);
            for (const char* fijo : {"PRESUPUESTO", "N° 000042", "Almacén La Esquina", "Documento no válido como factura."})
                QVERIFY2(texto.contains(QString::fromUtf8(fijo)), qPrintable(QStringLiteral("página %1 sin «%2»").arg(p).arg(QString::fromUtf8(fijo))));
            QVERIFY2(texto.contains(QRegularExpression(QStringLiteral("Página\\s+%1\\s+de\\s+2\\b").arg(p))), qPrintable(texto));
            QCOMPARE(texto.contains(QStringLiteral("DESCRIPCIÓN")), p == 1);
            // Anchored to the start of a line, since "SUBTOTAL" among the column titles of page 1
            // also contains "TOTAL".
            QCOMPARE(texto.contains(QRegularExpression(QStringLiteral("^\\s*TOTAL\\s"), QRegularExpression::MultilineOption)), p == 2);
            todo += texto;
        }
        // Counting over both pages joined catches a line lost or repeated at the page break. The
        // zero-padded numbers keep the counts exact: an unpadded "Artículo 1" would also be found
        // in "Artículo 10" to "Artículo 19".
        for (int i = 1; i <= 30; ++i)
            QCOMPARE(todo.count(QStringLiteral("Artículo %1").arg(i, 2, 10, QLatin1Char('0'))), 1);
        QCOMPARE(todo.count(QStringLiteral("Observaciones")), 1);
        QVERIFY(guardarCaptura(pdf.pagina(2, 100), QStringLiteral("presupuesto_a4_pagina_2")));
    }

    void logoDescargado_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<bool>("hayLogo");
        QTest::newRow("imagen") << FakeAnswer::raw(200, pngRojo(), "image/png") << true;
        QTest::newRow("error del servidor") << FakeAnswer::raw(404, "no", "text/plain") << false;
        QTest::newRow("sin respuesta a tiempo") << FakeAnswer::stall() << false;
        QTest::newRow("conexión cerrada") << FakeAnswer::closeConnection() << false;
    }
    // Every kind of failed download must come back as an empty optional, so a quote can still be
    // drawn without its logo.
    void logoDescargado()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(bool, hayLogo);
        FakeApiServer servidor;
        servidor.on("GET", QStringLiteral("/logos/1.png"), respuesta);
        QList<RecordedRequest> pedidos;
        connect(&servidor, &FakeApiServer::requestReceived, this, [&](const RecordedRequest& r) { pedidos.append(r); });
        ApiClientSettings ajustes = ajustesDelLogo();
        // Short limits let the row that gets no answer finish in about 300 ms instead of the
        // seconds allowed by ajustesDelLogo.
        ajustes.connectTimeout = std::chrono::milliseconds(300);
        ajustes.receiveTimeout = std::chrono::milliseconds(300);
        const QString direccion = servidor.baseUrl().toString() + QStringLiteral("/logos/1.png?v=2");
        const std::optional<QByteArray> logo = await(logoDelComercio(direccion, ajustes));
        QCOMPARE(logo.has_value(), hayLogo);
        if (hayLogo)
            QCOMPARE(*logo, pngRojo());
        // Shows that the request really reached the server, so an empty result in the failing rows
        // comes from the answer. It also guards the first() calls below, which need a non-empty
        // list.
        QVERIFY(!pedidos.isEmpty());
        QCOMPARE(pedidos.first().query.queryItemValue(QStringLiteral("v")), QStringLiteral("2"));
        // The logo is fetched without the session's credentials.
        QVERIFY(pedidos.first().header("authorization").isEmpty());
    }

    // A missing address and an empty one are different values of the optional, and both must give
    // no logo.
    void sinDireccionNoHayPedido_data()
    {
        QTest::addColumn<std::optional<QString>>("direccion");
        QTest::newRow("ninguna") << std::optional<QString>();
        QTest::newRow("vacía") << std::optional<QString>(QString());
    }
    void sinDireccionNoHayPedido()
    {
        QFETCH(std::optional<QString>, direccion);
        QVERIFY(!await(logoDelComercio(direccion)).has_value());
    }

    // The base address is empty because logoDelComercio receives a complete one. Connecting may
    // take 5 seconds and receiving 8.
    void ajustesPropios()
    {
        const ApiClientSettings a = ajustesDelLogo();
        QVERIFY(a.baseUrl.isEmpty());
        QCOMPARE(a.connectTimeout, std::chrono::milliseconds(5000));
        QCOMPARE(a.receiveTimeout, std::chrono::milliseconds(8000));
    }
};

QTEST_MAIN(TstPresupuestoPdf)
#include "tst_presupuesto_pdf.moc"
