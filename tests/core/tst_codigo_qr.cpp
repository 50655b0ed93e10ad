/*
 * Renders QR codes, through the widget and through a plain painter, and decodes the resulting
 * pixels, so a test passes when a reader recovers the text and not when particular modules match.
 * The remaining test covers cleared and oversized text.
 */
#include "core/widgets/codigo_qr.h"
#include "support/decodificar_qr.h"

#include <QPainter>
#include <QTest>

class TstCodigoQr : public QObject {
    Q_OBJECT

private slots:
    void elWidgetSeLeeATodoTamano_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("lado");
        // 11 + 64 + 2 = 77 characters, which the first row must keep readable in only 130 pixels.
        const QString token = QStringLiteral("vestra-pos:") + QString(64, QLatin1Char('a')) + QStringLiteral("9F");
        QTest::newRow("token chico") << token << 130;
        QTest::newRow("token en un lado impar") << token << 333;
        QTest::newRow("direccion con consulta") << QStringLiteral("https://example.test/qr/?p=eyJ2ZXIiOjF9&x=1") << 260;
        QTest::newRow("acentos en UTF-8") << QStringLiteral("Ñandú café") << 200;
    }
    void elWidgetSeLeeATodoTamano()
    {
        QFETCH(QString, texto);
        QFETCH(int, lado);
        CodigoQr qr;
        qr.setTexto(texto);
        qr.resize(lado, lado);
        // Comparing with a one-element list also fails when nothing, or more than one code, is
        // decoded.
        QCOMPARE(decodificarQr(qr.grab().toImage()), QStringList{texto});
    }

    // Drawn as vectors into a large picture (as a PDF would scale it), still the same code.
    void pintadoEnVectoresSeLee()
    {
        const MatrizQr matriz = MatrizQr::codificar("vestra-pos:abc123");
        QImage imagen(400, 300, QImage::Format_RGB32);
        imagen.fill(Qt::white);
        QPainter painter(&imagen);
        // The fractional origin puts module edges off the pixel grid; the square ends at 360.5 by
        // 270.25, inside the image.
        pintarQr(painter, QRectF(110.5, 20.25, 250.0, 250.0), matriz, 4);
        painter.end();
        QCOMPARE(decodificarQr(imagen), QStringList{QStringLiteral("vestra-pos:abc123")});
    }

    void sinTextoQuedaEnBlancoYLoDemasiadoLargoFalla()
    {
        CodigoQr qr;
        // Set first so that the empty text has a code to remove.
        qr.setTexto(QStringLiteral("x"));
        qr.setTexto(QString());
        qr.resize(150, 150);
        QVERIFY(decodificarQr(qr.grab().toImage()).isEmpty());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, MatrizQr::codificar(QByteArray(8000, 'x')));
        // A failed text leaves the previous code in place.
        qr.setTexto(QStringLiteral("antes"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, qr.setTexto(QString(8000, QLatin1Char('x'))));
        QCOMPARE(qr.texto(), QStringLiteral("antes"));
    }
};

QTEST_MAIN(TstCodigoQr)
#include "tst_codigo_qr.moc"
