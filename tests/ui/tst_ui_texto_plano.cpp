// Outside text is text: whatever a label, a message box, a tooltip or the snack bar is given is
// shown as typed. A piece of HTML that would load a file (a picture on disk, or /dev/zero, which
// never ends) is neither parsed nor loaded; only labels our code marks may carry markup.
#include "app/snack_bar.h"
#include "core/theme/app_theme.h"
#include "core/theme/texto_plano.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

enum class Donde { etiqueta, etiquetaVisible, etiquetaConAjuste, cuadroDeMensaje, tooltip, snackBar };

// The tooltip's own label, once it shows.
QLabel* etiquetaDelTooltip()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<QLabel*>(w); l && w->inherits("QTipLabel") && w->isVisible())
            return l;
    return nullptr;
}

} // namespace

class TestUiTextoPlano : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    QString _png;

private slots:
    void initTestCase()
    {
        AppTheme::light().apply(*qApp);
        _png = _dir.filePath(u"foto.png"_s);
        QImage foto(400, 300, QImage::Format_RGB32);
        foto.fill(Qt::red);
        QVERIFY(foto.save(_png));
    }

    void textoDeAfuera_data()
    {
        QTest::addColumn<Donde>("donde");
        QTest::addColumn<QString>("texto");
        const QString cero = u"<img src=\"/dev/zero\"><b>x</b>&amp;"_s;
        const QString foto = u"<img src=\"%1\"><b>Ana</b>"_s.arg(_png);
        QTest::newRow("etiqueta, /dev/zero") << Donde::etiqueta << cero;
        QTest::newRow("etiqueta, una foto del disco") << Donde::etiqueta << foto;
        QTest::newRow("etiqueta ya visible") << Donde::etiquetaVisible << cero;
        QTest::newRow("etiqueta con ajuste de línea") << Donde::etiquetaConAjuste << foto;
        QTest::newRow("cuadro de mensaje") << Donde::cuadroDeMensaje << cero;
        QTest::newRow("tooltip") << Donde::tooltip << cero;
        QTest::newRow("tooltip, una foto del disco") << Donde::tooltip << foto;
        QTest::newRow("snack bar") << Donde::snackBar << cero;
    }

    void textoDeAfuera()
    {
        QFETCH(Donde, donde);
        QFETCH(QString, texto);
        QWidget ventana;
        ventana.resize(600, 400);
        auto* capa = new QVBoxLayout(&ventana);
        QLabel* etiqueta = nullptr;
        switch (donde) {
        case Donde::etiqueta:
        case Donde::etiquetaConAjuste:
            etiqueta = new QLabel(texto);
            etiqueta->setWordWrap(donde == Donde::etiquetaConAjuste);
            capa->addWidget(etiqueta);
            ventana.show();
            break;
        case Donde::etiquetaVisible:
            etiqueta = new QLabel(u"Cargando…"_s);
            capa->addWidget(etiqueta);
            ventana.show();
            QVERIFY(QTest::qWaitForWindowExposed(&ventana));
            etiqueta->setText(texto);
            break;
        case Donde::cuadroDeMensaje: {
            ventana.show();
            auto* caja = new QMessageBox(QMessageBox::Warning, u"Error"_s, texto, QMessageBox::Ok, &ventana);
            caja->setInformativeText(texto);
            caja->setAttribute(Qt::WA_DeleteOnClose);
            caja->open();
            QTRY_VERIFY(caja->isVisible());
            // The text and the informative text: the first checked here, the second below.
            QList<QLabel*> etiquetas = caja->findChildren<QLabel*>();
            etiquetas.removeIf([&](QLabel* l) { return l->text() != texto; });
            QCOMPARE(etiquetas.size(), 2);
            QCOMPARE(etiquetas.first()->textFormat(), Qt::PlainText);
            etiqueta = etiquetas.last();
            break;
        }
        case Donde::tooltip:
            ventana.show();
            QVERIFY(QTest::qWaitForWindowExposed(&ventana));
            QToolTip::showText(ventana.mapToGlobal(QPoint(10, 10)), texto, &ventana);
            QTRY_VERIFY((etiqueta = etiquetaDelTooltip()) != nullptr);
            break;
        case Donde::snackBar: {
            ventana.show();
            QVERIFY(QTest::qWaitForWindowExposed(&ventana));
            auto* barra = new SnackBar(&ventana);
            barra->showMessage(texto);
            QTRY_VERIFY(barra->isVisible());
            etiqueta = barra;
            break;
        }
        }
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        QCOMPARE(etiqueta->text(), texto);
        QCOMPARE(etiqueta->textFormat(), Qt::PlainText);
        // Shown as typed: as wide as the whole text (parsed, "x&" or "Ana" would be all there is),
        // and drawn without a picture.
        if (!etiqueta->wordWrap())
            QVERIFY(etiqueta->sizeHint().width() >= etiqueta->fontMetrics().horizontalAdvance(texto));
        const QImage dibujo = etiqueta->grab().toImage();
        QVERIFY(!dibujo.isNull());
        for (int y = 0; y < dibujo.height(); y += 3)
            for (int x = 0; x < dibujo.width(); x += 3)
                QVERIFY2(dibujo.pixelColor(x, y) != QColor(Qt::red), "se cargó la foto del disco");
        QToolTip::hideText();
    }

    // Our own markup still renders where our code asks for it.
    void marcadoPropio()
    {
        QWidget ventana;
        auto* capa = new QVBoxLayout(&ventana);
        auto* propia = conMarcado(new QLabel(u"Leí y acepto el <b>contrato</b>."_s));
        auto* ajena = new QLabel(u"Leí y acepto el <b>contrato</b>."_s);
        capa->addWidget(propia);
        capa->addWidget(ajena);
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        QCOMPARE(propia->textFormat(), Qt::RichText);
        QCOMPARE(ajena->textFormat(), Qt::PlainText);
        QVERIFY(propia->sizeHint().width() < ajena->sizeHint().width());
    }
};

QTEST_MAIN(TestUiTextoPlano)
#include "tst_ui_texto_plano.moc"
