// Qt's own dialogs in Spanish: the translations installed at start-up, Qt's and ours on top for
// what Qt's lacks, reach the standard buttons and the print dialog.
#include "app/traducciones_de_qt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTraducciones : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(instalarTraduccionesDeQt(*qApp)); }

    void botonesEstandar_data()
    {
        QTest::addColumn<int>("boton");
        QTest::addColumn<QString>("texto");
        QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("&Cancelar");
        QTest::newRow("Save") << int(QDialogButtonBox::Save) << QStringLiteral("&Guardar");
        QTest::newRow("Open") << int(QDialogButtonBox::Open) << QStringLiteral("&Abrir");
        QTest::newRow("Close") << int(QDialogButtonBox::Close) << QStringLiteral("&Cerrar");
    }
    void botonesEstandar()
    {
        QFETCH(int, boton);
        QFETCH(QString, texto);
        QDialogButtonBox caja{QDialogButtonBox::StandardButton(boton)};
        // The mnemonic's ampersand is the translation's business; the words are ours to check.
        QCOMPARE(caja.button(QDialogButtonBox::StandardButton(boton))->text().remove(QLatin1Char('&')), texto.remove(QLatin1Char('&')));
    }

    void dialogoDeImpresion()
    {
        QPrinter impresora;
        QPrintDialog dialogo(&impresora);
        QStringList textos;
        for (QPushButton* b : dialogo.findChildren<QPushButton*>())
            textos << b->text().remove(QLatin1Char('&'));
        QVERIFY2(textos.contains(QStringLiteral("Imprimir")), qPrintable(textos.join(u", ")));
        QVERIFY2(!textos.contains(QStringLiteral("Print")) && !textos.contains(QStringLiteral("Cancel")), qPrintable(textos.join(u", ")));
    }

    // What Qt's own catalogue lacks comes from ours, read through the real dialog's options.
    void opcionesDelDialogoDeImpresion_data()
    {
        QTest::addColumn<QString>("ingles");
        QTest::addColumn<QString>("castellano");
        QTest::newRow("páginas") << u"Pages"_s << u"Páginas"_s;
        QTest::newRow("doble faz") << u"Double Sided Printing"_s << u"Impresión doble faz"_s;
        QTest::newRow("sin doble faz") << u"Off"_s << u"No"_s;
        QTest::newRow("lado largo") << u"Long side binding"_s << u"Encuadernado por el lado largo"_s;
        QTest::newRow("lado corto") << u"Short side binding"_s << u"Encuadernado por el lado corto"_s;
        // Qt's catalogue still answers for what it has.
        QTest::newRow("intercalar") << u"Collate"_s << u"Recopilar"_s;
    }
    void opcionesDelDialogoDeImpresion()
    {
        QFETCH(QString, ingles);
        QFETCH(QString, castellano);
        QPrinter impresora;
        QPrintDialog dialogo(&impresora);
        QStringList textos;
        for (QAbstractButton* b : dialogo.findChildren<QAbstractButton*>())
            textos << b->text().remove(QLatin1Char('&'));
        for (QGroupBox* g : dialogo.findChildren<QGroupBox*>())
            textos << g->title().remove(QLatin1Char('&'));
        QVERIFY2(textos.contains(castellano), qPrintable(textos.join(u", ")));
        QVERIFY2(!textos.contains(ingles), qPrintable(textos.join(u", ")));
    }
};

QTEST_MAIN(TestTraducciones)
#include "tst_traducciones.moc"
