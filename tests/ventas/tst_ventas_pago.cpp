/*
 * Drives the payment method selector and the cash dialog in real, shown windows, and checks what
 * they draw, report and return. The selector only reports a choice through its callback; the mark
 * moves when the owner answers with setValue, so the tests play the owner. The dialog takes its
 * total in cents, judges the typed amount at each key and ends once, accepted or rejected. Windows
 * have to be exposed before positions, focus or key presses mean anything, which is why the
 * interactive tests wait for that first.
 */
#include "core/theme/app_theme.h"
#include "core/widgets/app_text_field.h"
#include "screens/ventas/widgets/efectivo_pago_dialog.h"
#include "screens/ventas/widgets/forma_pago_selector.h"
#include "support/captura.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The order matters: VentanaConSelector takes the first key as the initial value, and the controls
// are expected in this same order.
const QStringList kCinco = {u"efectivo"_s, u"tarjeta"_s, u"transferencia"_s, u"mercado_pago"_s,
                            u"cuenta_corriente"_s};
const QStringList kCompra = {u"efectivo"_s, u"tarjeta"_s, u"cuenta_corriente"_s};

// A window of a given width holding one selector, as a form would.
struct VentanaConSelector {
    // Owns the selector through Qt's parent and child tree, so the raw pointer below must not be
    // deleted and is valid only as long as this window.
    QWidget ventana;
    FormaPagoSelector* selector;
    // Keys in the order the callback reported them, repeats included, so a test sees both a
    // missing report and a double one.
    QStringList elegidas;

    // The width given is the window's; with margins of 24 on both sides the selector gets 48 less,
    // 652 in a window of 700.
    VentanaConSelector(const QStringList& opciones, bool compact, int ancho, int alto = 300)
    {
        auto* columna = new QVBoxLayout(&ventana);
        columna->setContentsMargins(24, 24, 24, 24);
        // The callback keeps a pointer to this object, which therefore has to stay where it was
        // built. It only records: it does not call setValue, so the mark stays until a test moves
        // it.
        selector = new FormaPagoSelector(opciones.first(), [this](const QString& k) { elegidas << k; }, opciones,
                                         compact, &ventana);
        columna->addWidget(selector);
        // Takes up the spare height, so the selector is not stretched to fill the window.
        columna->addStretch();
        ventana.resize(ancho, alto);
        ventana.show();
    }
};

struct DialogoAbierto {
    EfectivoPagoDialog dialogo;
    // Declared after the dialog because it needs a live sender, and built before the constructor's
    // body opens it, so no ending can be missed.
    QSignalSpy terminado{&dialogo, &QDialog::finished};

    // open() returns at once, where exec() would hold the test inside the dialog until somebody
    // closed it.
    explicit DialogoAbierto(qint64 total) : dialogo(total) { dialogo.open(); }

    QLineEdit* campo() const { return dialogo.findChild<AppTextField*>(u"efectivoMonto"_s)->lineEdit(); }
    QLabel* etiqueta(const QString& nombre) const { return dialogo.findChild<QLabel*>(nombre); }
    QPushButton* boton(const QString& nombre) const { return dialogo.findChild<QPushButton*>(nombre); }
};

} // namespace

class TstVentasPago : public QObject {
    Q_OBJECT
private slots:
    // Applied once before the first test, so sizes, wrapping and screenshots come from the theme
    // and not from the platform's style.
    void initTestCase() { AppTheme::light().apply(*qApp); }

    void etiquetas_data()
    {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("etiqueta");
        QTest::newRow("efectivo") << u"efectivo"_s << u"Efectivo"_s;
        QTest::newRow("tarjeta") << u"tarjeta"_s << u"Tarjeta"_s;
        QTest::newRow("transferencia") << u"transferencia"_s << u"Transferencia"_s;
        QTest::newRow("mercado_pago") << u"mercado_pago"_s << u"Mercado Pago"_s;
        QTest::newRow("cuenta_corriente") << u"cuenta_corriente"_s << u"Cuenta corriente"_s;
        // A key without a label comes back unchanged instead of failing, so the text drawn for it
        // is the key itself.
        QTest::newRow("unknown key as it is") << u"cheque"_s << u"cheque"_s;
        QTest::newRow("case matters") << u"Efectivo"_s << u"Efectivo"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void etiquetas()
    {
        QFETCH(QString, clave);
        QFETCH(QString, etiqueta);
        QCOMPARE(etiquetaFormaPago(clave), etiqueta);
    }

    // With three keys the selector is segmented at 420 even when not compact. With five it is
    // segmented only when not compact and the window is at least 700 wide; compact gives chips
    // even at 1280.
    void formaDelSelector_data()
    {
        QTest::addColumn<QStringList>("opciones");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("ancho");
        QTest::addColumn<bool>("segmentado");
        QTest::newRow("three keys, compact, narrow") << kCompra << true << 420 << true;
        QTest::newRow("three keys, not compact, narrow") << kCompra << false << 420 << true;
        QTest::newRow("five keys, compact, wide") << kCinco << true << 1280 << false;
        QTest::newRow("five keys, not compact, 700") << kCinco << false << 700 << true;
        // One pixel below the row above: 700 still counts as wide, 699 does not.
        QTest::newRow("five keys, not compact, 699") << kCinco << false << 699 << false;
        // Four keys already fall on the side of the chips, which puts the limit for compact
        // between three and four.
        QTest::newRow("four keys, compact, wide") << kCinco.mid(0, 4) << true << 1280 << false;
    }

    void formaDelSelector()
    {
        QFETCH(QStringList, opciones);
        QFETCH(bool, compact);
        QFETCH(int, ancho);
        QFETCH(bool, segmentado);
        VentanaConSelector v(opciones, compact, ancho);
        QVERIFY(QTest::qWaitForWindowExposed(&v.ventana));
        QCOMPARE(v.selector->segmentado(), segmentado);
        // One control per key, labelled, in the given order, only the value marked.
        const QList<QPushButton*> botones = v.selector->findChildren<QPushButton*>();
        // Counted before the loop, which looks up only known keys and so could not notice an extra
        // button.
        QCOMPARE(botones.size(), opciones.size());
        QPushButton* anterior = nullptr;
        for (const QString& clave : opciones) {
            QPushButton* b = v.selector->boton(clave);
            QVERIFY(b);
            QCOMPARE(b->text(), etiquetaFormaPago(clave));
            QCOMPARE(b->isChecked(), clave == opciones.first());
            QVERIFY(b->isVisible());
            // Holds for both forms: segments share a line and grow to the right, while chips may
            // also go on to a lower line.
            if (anterior) // reading order: right of the previous one, or on a lower line
                QVERIFY(b->y() > anterior->y() || (b->y() == anterior->y() && b->x() > anterior->x()));
            anterior = b;
        }
    }

    // The form follows the window: a resize across 700 changes it, and the selection stays.
    void laFormaSigueALaVentana()
    {
        VentanaConSelector v(kCinco, false, 800);
        QVERIFY(QTest::qWaitForWindowExposed(&v.ventana));
        // A value other than the initial one, so that falling back to the first key on a change of
        // form would be noticed.
        v.selector->setValue(u"transferencia"_s);
        QVERIFY(v.selector->segmentado());
        v.ventana.resize(699, 300);
        // Retried, because the form may change only once the resize has been handled. The buttons
        // are then asked for by key again instead of being kept from before.
        QTRY_VERIFY(!v.selector->segmentado());
        QVERIFY(v.selector->boton(u"transferencia"_s)->isChecked());
        QVERIFY(!v.selector->boton(u"efectivo"_s)->isChecked());
        v.ventana.resize(700, 300);
        QTRY_VERIFY(v.selector->segmentado());
        QVERIFY(v.selector->boton(u"transferencia"_s)->isChecked());
    }

    // Chips wrap on a narrow window instead of being cut.
    void losChipsSeAcomodanEnVariasLineas()
    {
        // A window of 320 leaves the selector 272, too little for five chips side by side.
        VentanaConSelector v(kCinco, true, 320);
        QVERIFY(QTest::qWaitForWindowExposed(&v.ventana));
        QVERIFY(!v.selector->segmentado());
        QTRY_VERIFY(v.selector->boton(u"cuenta_corriente"_s)->y() > v.selector->boton(u"efectivo"_s)->y());
        // right() is the last pixel inside the chip, x + width - 1, so it must be strictly below
        // the selector's width to fit whole.
        for (QPushButton* b : v.selector->findChildren<QPushButton*>())
            QVERIFY2(b->geometry().right() < v.selector->width(), qPrintable(b->text()));
    }

    // A click only asks: the owner answers with setValue. A chip reports every tap, also on the
    // chosen one; a segment already chosen stays quiet.
    void elegir_data()
    {
        QTest::addColumn<QStringList>("opciones");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("tocada");
        QTest::addColumn<QStringList>("avisos");
        // The chosen key at first is "efectivo", the first of both lists, so each form is tried
        // with a new key and with the one already marked.
        QTest::newRow("chip, another key") << kCinco << true << u"mercado_pago"_s << QStringList{u"mercado_pago"_s};
        QTest::newRow("chip, the chosen key") << kCinco << true << u"efectivo"_s << QStringList{u"efectivo"_s};
        QTest::newRow("segment, another key") << kCompra << true << u"cuenta_corriente"_s
                                              << QStringList{u"cuenta_corriente"_s};
        QTest::newRow("segment, the chosen key") << kCompra << true << u"efectivo"_s << QStringList{};
    }

    void elegir()
    {
        QFETCH(QStringList, opciones);
        QFETCH(bool, compact);
        QFETCH(QString, tocada);
        QFETCH(QStringList, avisos);
        VentanaConSelector v(opciones, compact, 1280);
        QVERIFY(QTest::qWaitForWindowExposed(&v.ventana));
        // A real mouse press instead of a call to click(), so the control must be shown and
        // reachable where it is drawn.
        QTest::mouseClick(v.selector->boton(tocada), Qt::LeftButton);
        QCOMPARE(v.elegidas, avisos);
        // Still showing the owner's value until the owner says otherwise.
        QVERIFY(v.selector->boton(u"efectivo"_s)->isChecked());
        // Besides the old mark staying, the key just tapped must not look chosen yet, unless it
        // was the chosen one.
        QCOMPARE(v.selector->boton(tocada)->isChecked(), tocada == u"efectivo"_s);
        // Plays the owner's part: only now does the mark move, and the loop below checks that
        // exactly one key carries it.
        v.selector->setValue(tocada);
        for (const QString& clave : opciones)
            QCOMPARE(v.selector->boton(clave)->isChecked(), clave == tocada);
    }

    // The keyboard reaches the controls too: Space on a focused chip chooses it.
    void elegirConElTeclado()
    {
        VentanaConSelector v(kCinco, true, 1280);
        QVERIFY(QTest::qWaitForWindowExposed(&v.ventana));
        v.selector->boton(u"tarjeta"_s)->setFocus();
        // One key press must give one report, the same a mouse click gives.
        QTest::keyClick(v.selector->boton(u"tarjeta"_s), Qt::Key_Space);
        QCOMPARE(v.elegidas, QStringList{u"tarjeta"_s});
    }

    // What the cashier types, what the field keeps, the change or the shortage, and "Confirmar".
    void montos_data()
    {
        // Amounts are in cents: a total of 1550 is $15.50. Typing "20" gives 2000, and 2000 - 1550
        // = 450 shows as $4.50. While the text is no valid amount the change reads $0.00 and
        // confirming is off, so the shortage text is kept for amounts that were understood and are
        // too small.
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("tipeado");
        QTest::addColumn<QString>("queda");
        QTest::addColumn<QString>("vuelto"); // empty: the shortage text shows instead
        QTest::addColumn<bool>("confirmable");
        QTest::addColumn<QString>("aviso"); // under the field
        const QString miles = u"Escribilo sin puntos de miles."_s;
        QTest::newRow("more than the total") << qint64(1550) << u"20"_s << u"20"_s << u"$4.50"_s << true << QString();
        // One decimal counts as tens of cents: "15,4" is 1540, ten cents short, while "15,5" below
        // is exact.
        QTest::newRow("comma, short") << qint64(1550) << u"15,4"_s << u"15,4"_s << QString() << false << QString();
        QTest::newRow("comma, exact") << qint64(1550) << u"15,5"_s << u"15,5"_s << u"$0.00"_s << true << QString();
        QTest::newRow("point, exact") << qint64(1550) << u"15.50"_s << u"15.50"_s << u"$0.00"_s << true << QString();
        // A point before three digits is a thousands point: refused, never read as $ 15,50.
        QTest::newRow("thousands point refused") << qint64(1550) << u"15.505"_s << u"15.505"_s << u"$0.00"_s << false << miles;
        QTest::newRow("five thousand with a point") << qint64(1550) << u"5.000"_s << u"5.000"_s << u"$0.00"_s << false << miles;
        // After a point three digits are kept, so the text can still be recognised as a thousands
        // point and refused; only the fourth is dropped.
        QTest::newRow("fourth digit after a point dropped") << qint64(1550) << u"1.5000"_s << u"1.500"_s << u"$0.00"_s << false << miles;
        // After a comma the limit is two digits, so the last 5 never enters and "15,50" is exactly
        // the total.
        QTest::newRow("third decimal after a comma dropped") << qint64(1550) << u"15,505"_s << u"15,50"_s << u"$0.00"_s << true << QString();
        QTest::newRow("one cent short") << qint64(1550) << u"15,49"_s << u"15,49"_s << QString() << false << QString();
        // An empty field is neither short nor enough: no warning greets the cashier, yet nothing
        // can be confirmed.
        QTest::newRow("empty") << qint64(1550) << QString() << QString() << u"$0.00"_s << false << QString();
        QTest::newRow("lone separator") << qint64(1550) << u","_s << u","_s << u"$0.00"_s << false << QString();
        QTest::newRow("separator first") << qint64(50) << u",5"_s << u",5"_s << u"$0.00"_s << true << QString();
        QTest::newRow("trailing separator") << qint64(1500) << u"20,"_s << u"20,"_s << u"$5.00"_s << true << QString();
        // The minus sign never enters the field, so a negative amount cannot be typed.
        QTest::newRow("letters and signs ignored") << qint64(1550) << u"-a$"_s << QString() << u"$0.00"_s << false << QString();
        QTest::newRow("letter between digits") << qint64(1550) << u"2a0"_s << u"20"_s << u"$4.50"_s << true << QString();
        // Only the second comma is dropped, not what follows it: "1,23" is 123 cents, 23 over the
        // total.
        QTest::newRow("second separator ignored") << qint64(100) << u"1,2,3"_s << u"1,23"_s << u"$0.23"_s << true << QString();
        // 200000 - 1 = 199999 cents, written without a thousands separator, as the cashier is
        // asked to type it.
        QTest::newRow("thousands change") << qint64(1) << u"2000"_s << u"2000"_s << u"$1999.99"_s << true << QString();
        // A total of zero does not make an empty field enough; an amount has to be typed, as the
        // next row does with 0.
        QTest::newRow("zero total, nothing typed") << qint64(0) << QString() << QString() << u"$0.00"_s << false << QString();
        QTest::newRow("zero total, zero typed") << qint64(0) << u"0"_s << u"0"_s << u"$0.00"_s << true << QString();
    }

    void montos()
    {
        QFETCH(qint64, total);
        QFETCH(QString, tipeado);
        QFETCH(QString, queda);
        QFETCH(QString, vuelto);
        QFETCH(bool, confirmable);
        QFETCH(QString, aviso);
        DialogoAbierto d(total);
        QVERIFY(QTest::qWaitForWindowExposed(&d.dialogo));
        // The dialog puts the focus in the field by itself, so the cashier can type at once; the
        // test does not set it.
        QTRY_VERIFY(d.campo()->hasFocus());
        // The currency sign is a separate label, so it never mixes with the text that is read as
        // an amount.
        auto* prefijo = d.dialogo.findChild<QLabel*>(u"appTextFieldPrefijo"_s);
        QVERIFY(prefijo && prefijo->isVisible());
        QCOMPARE(prefijo->text(), u"$ "_s);
        // Sent one key at a time, so the field filters each character as it would for a person;
        // setting the text whole would skip that path.
        QTest::keyClicks(d.campo(), tipeado);
        QCOMPARE(d.campo()->text(), queda);
        QCOMPARE(d.dialogo.findChild<AppTextField*>(u"efectivoMonto"_s)->errorText(), aviso);
        // Whole units and cents are split by integer division, the cents padded to two digits:
        // 1550 gives $15.50 and 1 gives $0.01.
        QCOMPARE(d.etiqueta(u"efectivoTotal"_s)->text(), u"$%1.%2"_s.arg(total / 100).arg(total % 100, 2, 10, QChar(u'0')));
        // Change and shortage share the place: exactly one of them is visible for each row.
        QCOMPARE(d.etiqueta(u"efectivoVuelto"_s)->isVisible(), !vuelto.isEmpty());
        QCOMPARE(d.etiqueta(u"efectivoFaltante"_s)->isVisible(), vuelto.isEmpty());
        if (!vuelto.isEmpty())
            QCOMPARE(d.etiqueta(u"efectivoVuelto"_s)->text(), vuelto);
        else
            QCOMPARE(d.etiqueta(u"efectivoFaltante"_s)->text(), u"El monto no alcanza a cubrir el total."_s);
        QCOMPARE(d.boton(u"confirmarButton"_s)->isEnabled(), confirmable);
        // The dialog's own answer must agree with its button, since Enter reaches the dialog
        // without pressing it.
        QCOMPARE(d.dialogo.suficiente(), confirmable);

        // Enter does what "Confirmar" would, and nothing when it could not.
        QTest::keyClick(d.campo(), Qt::Key_Return);
        if (confirmable) {
            // One ending exactly: Enter handled both by the field and by a default button would
            // show here as two.
            QCOMPARE(d.terminado.size(), 1);
            QCOMPARE(d.terminado.first().first().toInt(), int(QDialog::Accepted));
        } else {
            QCOMPARE(d.terminado.size(), 0);
            QVERIFY(d.dialogo.isVisible());
        }
    }

    // Every way out other than confirming leaves no result.
    void salidas_data()
    {
        QTest::addColumn<QString>("salida");
        QTest::addColumn<int>("resultado");
        QTest::newRow("Confirmar") << u"confirmar"_s << int(QDialog::Accepted);
        QTest::newRow("Cancelar") << u"cancelar"_s << int(QDialog::Rejected);
        QTest::newRow("Escape") << u"escape"_s << int(QDialog::Rejected);
        QTest::newRow("window closed") << u"cerrar"_s << int(QDialog::Rejected);
    }

    void salidas()
    {
        QFETCH(QString, salida);
        QFETCH(int, resultado);
        DialogoAbierto d(1550);
        QVERIFY(QTest::qWaitForWindowExposed(&d.dialogo));
        // Enough to confirm, so the rejected rows prove that a valid amount in the field does not
        // turn leaving into paying.
        QTest::keyClicks(d.campo(), u"20"_s);
        if (salida == u"confirmar"_s)
            QTest::mouseClick(d.boton(u"confirmarButton"_s), Qt::LeftButton);
        else if (salida == u"cancelar"_s)
            QTest::mouseClick(d.boton(u"cancelarButton"_s), Qt::LeftButton);
        else if (salida == u"escape"_s)
            QTest::keyClick(d.campo(), Qt::Key_Escape);
        else
            d.dialogo.close();
        // Closing the window also goes through the dialog's rejection, so it must give one ending
        // like the other ways out.
        QCOMPARE(d.terminado.size(), 1);
        QCOMPARE(d.terminado.first().first().toInt(), resultado);
        QVERIFY(!d.dialogo.isVisible());
    }

    // Screenshots for a person: the dialog in its three states, the selector in both forms on
    // the two window sizes a counter uses.
    void capturas()
    {
        for (const QSize tam : {QSize(1280, 800), QSize(800, 700)}) {
            QWidget ventana;
            ventana.setObjectName(u"ventanaDeMuestra"_s);
            auto* columna = new QVBoxLayout(&ventana);
            columna->setContentsMargins(32, 32, 32, 32);
            columna->setSpacing(16);
            QString pos = u"efectivo"_s;
            // The callbacks are left empty because nothing is clicked here; each selector just
            // shows its initial value.
            auto* posSel = new FormaPagoSelector(pos, {}, kCinco, true, &ventana);
            auto* compraSel = new FormaPagoSelector(u"tarjeta"_s, {}, kCompra, false, &ventana);
            auto* cincoSel = new FormaPagoSelector(u"mercado_pago"_s, {}, kCinco, false, &ventana);
            for (QWidget* w : {static_cast<QWidget*>(posSel), static_cast<QWidget*>(compraSel),
                               static_cast<QWidget*>(cincoSel)})
                columna->addWidget(w);
            columna->addStretch();
            ventana.resize(tam);
            ventana.show();
            QVERIFY(QTest::qWaitForWindowExposed(&ventana));
            QVERIFY(guardarCaptura(&ventana, u"forma_pago_%1x%2"_s.arg(tam.width()).arg(tam.height())));
        }
        // One amount for each state at a total of 1550: nothing typed, 2000 with change of 450,
        // and 1540, which is 10 short.
        for (const QString& tipeado : {QString(), u"20"_s, u"15,4"_s}) {
            DialogoAbierto d(1550);
            QVERIFY(QTest::qWaitForWindowExposed(&d.dialogo));
            QTest::keyClicks(d.campo(), tipeado);
            // An empty amount would leave the file name without an ending, so it gets a word of
            // its own.
            QVERIFY(guardarCaptura(&d.dialogo, u"efectivo_%1"_s.arg(tipeado.isEmpty() ? u"vacio"_s : tipeado)));
        }
    }
};

QTEST_MAIN(TstVentasPago)
#include "tst_ventas_pago.moc"
