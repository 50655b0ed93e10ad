// Qt's own dialogs in Spanish: the translations installed at start-up reach the standard buttons
// and the print dialog.
#include "app/traducciones_de_qt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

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
};

QTEST_MAIN(TestTraducciones)
#include "tst_traducciones.moc"
