// The cash dialogs on real widgets: what each typed amount gives, the counter's name kept on this
// device, the lines of the closing dialog and of the closing's result.
#include "core/theme/app_theme.h"
#include "screens/caja/widgets/abrir_caja_dialog.h"
#include "screens/caja/widgets/cerrar_caja_dialog.h"
#include "screens/caja/widgets/movimiento_dialog.h"
#include "screens/caja/widgets/resultado_cierre_dialog.h"
#include "services/secure_storage_service.h"
#include "support/await.h"
#include "support/memory_protected_store.h"
#include "support/teclado.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Types into the real fields of the cash dialogs, presses their buttons or keys, and checks
// whether the dialog closed, what it returns and which texts its labels show. Controls are looked
// up by object name through the small helpers that follow. Amounts are typed in pesos and come
// back in whole cents, so "12,5" gives 1250. In the data rows -1 stands for an amount or reason
// the dialog must refuse. Dialogs are opened with show() and not exec(), so the test keeps control
// and waits for the closing itself.
QLineEdit* campo(QWidget* dialogo, const char* nombre)
{
    auto* f = dialogo->findChild<AppTextField*>(QString::fromLatin1(nombre));
    return f ? f->lineEdit() : nullptr;
}

// Sends key events, as a cashier would, so whatever the field does on typing also happens here.
// The old text is cleared first, and an empty text leaves the field empty. A failed QVERIFY leaves
// only this helper: the test is marked as failed but its caller goes on.
void escribir(QWidget* dialogo, const char* nombre, const QString& texto)
{
    QLineEdit* e = campo(dialogo, nombre);
    QVERIFY(e);
    e->clear();
    QTest::keyClicks(e, texto);
}

// The dialog may close some time after the click returns, so the tests that expect it to close
// wait for that with QTRY_VERIFY.
void confirmar(QWidget* dialogo)
{
    dialogo->findChild<QPushButton*>(u"confirmarButton"_s)->click();
}

// Tells a label that does not exist, "(ninguna)", from one that exists with an empty text. It does
// not look at visibility, so it also works on a dialog that was never shown.
QString texto(QWidget* w, const char* nombre)
{
    auto* l = w->findChild<QLabel*>(QString::fromLatin1(nombre));
    return l ? l->text() : u"(ninguna)"_s;
}

struct Almacen {
    // Declared before the service because the service's initialiser uses it. Tests keep this
    // pointer to preset values, make writes fail and read what was stored.
    std::shared_ptr<MemoryProtectedStore> store = std::make_shared<MemoryProtectedStore>();
    std::shared_ptr<SecureStorageService> storage =
        std::make_shared<SecureStorageService>(store, [] { return QByteArray("maquina-caja"); });
};

// Totals with 619000 cents of expected cash, shown as $6190.00. Only the current account varies
// between tests.
CajaResumenModel resumen(qint64 cuentaCorriente)
{
    CajaResumenModel r;
    r.montoInicial = 500000;
    r.totalEfectivo = 619000;
    r.totalCuentaCorriente = cuentaCorriente;
    return r;
}
} // namespace

class TstCajaDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::light().apply(*qApp); }

    // Opening and closing take 0 and refuse what is negative or not a number; -1: stays open,
    // saying why only for a thousands point.
    void montoDeAperturaYCierre_data()
    {
        QTest::addColumn<QString>("dialogo");
        QTest::addColumn<QString>("escrito");
        QTest::addColumn<qint64>("centavos");
        QTest::addColumn<QString>("aviso");
        // The warning is empty unless a case gives one, and the test compares it with the field's
        // error text. The cases at -1 without a warning therefore also check that the dialog stays
        // open without a message.
        struct Caso {
            const char* nombre;
            QString escrito;
            qint64 centavos;
            QString aviso = {};
        };
        const QString miles = u"Escribilo sin puntos de miles."_s;
        // Comma and point are both accepted as the decimal mark, so "19.99" gives 1999. A point
        // followed by three digits is refused with the warning, and "5000" without it gives
        // 500000. Rounding is to the nearest cent: "3,14159" gives 314, and the half cent of
        // "0,005" goes up to 1.
        const Caso casos[] = {
            {"cero", u"0"_s, 0},
            {"coma decimal", u"12,5"_s, 1250},
            {"blancos alrededor", u" 7 "_s, 700},
            {"medio centavo redondea hacia arriba", u"0,005"_s, 1},
            {"muchos decimales", u"3,14159"_s, 314},
            {"negativo", u"-5"_s, -1},
            {"punto decimal", u"19.99"_s, 1999},
            // Points do not group thousands here: this is no number, and never five pesos.
            {"miles con punto", u"1.234,56"_s, -1, miles},
            {"punto de miles", u"5.000"_s, -1, miles},
            {"sin puntos de miles", u"5000"_s, 500000},
            {"vacío", QString(), -1},
            {"letras", u"doce"_s, -1},
            {"exponente", u"1e3"_s, -1},
        };
        // The thirteen cases run against both dialogs, 26 rows in all; the dialog's name in front
        // keeps the row names apart.
        for (const QString& d : {u"abrir"_s, u"cerrar"_s})
            for (const Caso& c : casos)
                QTest::newRow(qPrintable(d + u": "_s + QString::fromUtf8(c.nombre))) << d << c.escrito << c.centavos << c.aviso;
    }
    void montoDeAperturaYCierre()
    {
        QFETCH(QString, dialogo);
        QFETCH(QString, escrito);
        QFETCH(qint64, centavos);
        QFETCH(QString, aviso);
        Almacen a;
        // Held by the common base so that the steps below are shared. The result differs by dialog
        // and is reached through a cast at the end.
        std::unique_ptr<DialogoDeCaja> d;
        const char* nombreCampo = dialogo == u"abrir"_s ? "aperturaMonto" : "cierreMonto";
        if (dialogo == u"abrir"_s)
            d = std::make_unique<AbrirCajaDialog>(a.storage);
        else
            d = std::make_unique<CerrarCajaDialog>(resumen(0));
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        // The amount has the focus: the cashier types at once.
        QTRY_COMPARE(QApplication::focusWidget(), campo(d.get(), nombreCampo));
        escribir(d.get(), nombreCampo, escrito);
        confirmar(d.get());
        if (centavos < 0) {
            // Lets pending events run first, so a closing that was only queued by the click would
            // be noticed by the next check.
            QTest::qWait(0);
            QVERIFY(d->isVisible());
            // The refused text stays as it was typed, ready to be corrected.
            QCOMPARE(campo(d.get(), nombreCampo)->text(), escrito);
            QCOMPARE(d->findChild<AppTextField*>(QString::fromLatin1(nombreCampo))->errorText(), aviso);
            return;
        }
        QTRY_VERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // The opening returns a structure with the amount inside, the closing the bare amount.
        // Only these two dialogs are built in this test, so the static cast in the other branch is
        // sound.
        if (auto* abrir = qobject_cast<AbrirCajaDialog*>(d.get()))
            QCOMPARE(abrir->resultado()->montoInicial, centavos);
        else
            QCOMPARE(*static_cast<CerrarCajaDialog*>(d.get())->resultado(), centavos);
    }

    // A movement needs more than zero cents and a reason; -1: stays open.
    void movimiento_data()
    {
        QTest::addColumn<bool>("retiro");
        QTest::addColumn<QString>("monto");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<qint64>("centavos");
        QTest::newRow("ingreso") << false << u"1500"_s << u"Cambio"_s << qint64(150000);
        QTest::newRow("retiro con motivo recortado") << true << u"15,75"_s << u"  Pago proveedor  "_s << qint64(1575);
        QTest::newRow("cero") << false << u"0"_s << u"Cambio"_s << qint64(-1);
        // Rounded to cents first: a movement of nothing is refused.
        QTest::newRow("menos de medio centavo") << false << u"0,001"_s << u"Cambio"_s << qint64(-1);
        // Half a cent rounds up to 1 and is accepted, while the 0,001 above rounds to 0 and is
        // refused. The check for more than zero applies to the rounded cents.
        QTest::newRow("medio centavo") << false << u"0,005"_s << u"Cambio"_s << qint64(1);
        QTest::newRow("negativo") << true << u"-10"_s << u"Cambio"_s << qint64(-1);
        QTest::newRow("punto de miles") << false << u"5.000"_s << u"Cambio"_s << qint64(-1);
        // Blanks alone count as no reason, since the reason is trimmed.
        QTest::newRow("motivo en blanco") << false << u"10"_s << u"   "_s << qint64(-1);
        QTest::newRow("sin motivo") << false << u"10"_s << QString() << qint64(-1);
    }
    void movimiento()
    {
        QFETCH(bool, retiro);
        QFETCH(QString, monto);
        QFETCH(QString, motivo);
        QFETCH(qint64, centavos);
        MovimientoDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // A deposit is the choice on opening, so the test presses a button only for a withdrawal.
        QVERIFY(d.findChild<QPushButton*>(u"movimientoIngreso"_s)->isChecked());
        if (retiro)
            d.findChild<QPushButton*>(u"movimientoRetiro"_s)->click();
        escribir(&d, "movimientoMonto", monto);
        escribir(&d, "movimientoMotivo", motivo);
        // Enter in the reason confirms like the button.
        QTest::keyClick(campo(&d, "movimientoMotivo"), Qt::Key_Return);
        if (centavos < 0) {
            QTest::qWait(0);
            QVERIFY(d.isVisible());
            QVERIFY(!d.resultado());
            return;
        }
        QTRY_VERIFY(!d.isVisible());
        // Amount, reason and kind are compared as one value. The reason comes back trimmed: "
        // Pago proveedor  " becomes "Pago proveedor".
        QCOMPARE(*d.resultado(), (MovimientoDeCaja{centavos, motivo.trimmed(), retiro ? u"retiro"_s : u"ingreso"_s}));
    }

    void cancelarNoDevuelveNada()
    {
        MovimientoDialog d;
        d.show();
        // Both fields are filled with valid data, so the missing result can only be due to the
        // cancelling and not to a refused entry.
        escribir(&d, "movimientoMonto", u"10"_s);
        escribir(&d, "movimientoMotivo", u"Cambio"_s);
        d.findChild<QPushButton*>(u"cancelarButton"_s)->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.resultado());
    }

    // Enter as soon as "Cerrar caja" opens, the amount still empty, closes nothing.
    void enterSinMontoNoCierra()
    {
        CerrarCajaDialog d(resumen(0));
        d.show();
        // The focus widget is set only while the window is active, so being exposed would not be
        // enough for the check that follows.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QTRY_COMPARE(QApplication::focusWidget(), campo(&d, "cierreMonto"));
        enterEnElFoco();
        // Delivers what the key press may have queued before checking that the dialog is still
        // open.
        QCoreApplication::processEvents();
        QVERIFY(d.isVisible());
        QVERIFY(!d.resultado());
    }

    // The counter's name is kept on this device: offered on the next opening, stored trimmed,
    // and an emptied name is stored empty and opens without a name.
    void nombreDelMostrador_data()
    {
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("escrito");
        QTest::addColumn<QString>("queda");
        QTest::addColumn<QString>("enviado"); // "-" without a name
        // An empty second column means that nothing is typed and the offered name is left as it
        // is.
        QTest::newRow("ofrecido y aceptado") << u"Caja 2"_s << QString() << u"Caja 2"_s << u"Caja 2"_s;
        QTest::newRow("nuevo, recortado") << QString() << u"  Mostrador 1 "_s << u"Mostrador 1"_s << u"Mostrador 1"_s;
        // Three blanks are typed over the old name, and trimming leaves nothing. The stored value
        // becomes empty, and the result carries no name.
        QTest::newRow("borrado") << u"Caja 2"_s << u"   "_s << QString() << u"-"_s;
    }
    void nombreDelMostrador()
    {
        QFETCH(QString, guardado);
        QFETCH(QString, escrito);
        QFETCH(QString, queda);
        QFETCH(QString, enviado);
        Almacen a;
        if (!guardado.isEmpty())
            a.store->values.insert(u"device_nombre"_s, guardado);
        AbrirCajaDialog d(a.storage);
        d.show();
        // Waits for the text, since the stored name may reach the field only after the dialog is
        // shown.
        QTRY_COMPARE(campo(&d, "aperturaNombre")->text(), guardado);
        // The example text is looked for among the labels inside the field, not in the placeholder
        // of its line edit.
        const auto etiquetas = d.findChild<AppTextField*>(u"aperturaNombre"_s)->findChildren<QLabel*>();
        QVERIFY(std::any_of(etiquetas.cbegin(), etiquetas.cend(), [](QLabel* l) { return l->text() == u"Ej: Mostrador 1"_s; }));
        if (!escrito.isEmpty())
            escribir(&d, "aperturaNombre", escrito);
        escribir(&d, "aperturaMonto", u"1000"_s);
        confirmar(&d);
        QTRY_VERIFY(!d.isVisible());
        // The "(nada)" default tells a name stored as empty, which the "borrado" row expects, from
        // a key that was never written.
        QCOMPARE(a.store->values.value(u"device_nombre"_s, u"(nada)"_s), queda);
        QCOMPARE(d.resultado()->montoInicial, qint64(100000));
        // A result without a name is turned into "-", the mark that the rows use for it.
        QCOMPARE(d.resultado()->nombreDispositivo.value_or(u"-"_s), enviado);
    }

    // A store that cannot be written keeps the dialog open: the name would not reach the server.
    void nombreQueNoSeGuarda()
    {
        Almacen a;
        // Set before the dialog is built, so saving the name on confirming is bound to fail. The
        // amount typed below is valid, which leaves the failed write as the only reason to stay
        // open.
        a.store->failWrites = true;
        AbrirCajaDialog d(a.storage);
        d.show();
        escribir(&d, "aperturaNombre", u"Caja 2"_s);
        escribir(&d, "aperturaMonto", u"10"_s);
        confirmar(&d);
        // The saving may end after the click returns, so events are given a chance to run before
        // the dialog is checked.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QVERIFY(d.isVisible());
        QVERIFY(!d.resultado());
    }

    void notasDelCierre_data()
    {
        QTest::addColumn<bool>("conResumen");
        QTest::addColumn<qint64>("cuentaCorriente");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QString>("aCuenta");
        QTest::newRow("sin totales") << false << qint64(0)
                                     << u"Sin conexión: el total esperado se calcula al sincronizar."_s << u"(ninguna)"_s;
        QTest::newRow("sin cuenta corriente") << true << qint64(0) << u"Efectivo esperado: $6190.00"_s << u"(ninguna)"_s;
        // The 2550 cents on account get their own line as $25.50, and the expected cash stays at
        // $6190.00: the two are not added together.
        QTest::newRow("con cuenta corriente") << true << qint64(2550) << u"Efectivo esperado: $6190.00"_s
                                              << u"A cuenta corriente: $25.50 (no está en el cajón)"_s;
    }
    void notasDelCierre()
    {
        QFETCH(bool, conResumen);
        QFETCH(qint64, cuentaCorriente);
        QFETCH(QString, esperado);
        QFETCH(QString, aCuenta);
        // Without totals the dialog receives no summary at all, which is a different case from a
        // summary full of zeros.
        CerrarCajaDialog d(conResumen ? std::optional(resumen(cuentaCorriente)) : std::nullopt);
        QCOMPARE(texto(&d, "cierreEsperado"), esperado);
        QCOMPARE(texto(&d, "cierreCuentaCorriente"), aCuenta);
        QCOMPARE(texto(&d, "dialogoTitulo"), u"Cerrar caja"_s);
    }

    void lineaDeDiferencia_data()
    {
        // A QVariant, because the difference may be missing: an invalid one leaves the model's
        // field unset.
        QTest::addColumn<QVariant>("diferencia");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("tono");
        // The sign picks the word and the tone, and the amount is shown without it: -1250 gives
        // "Faltan $12.50".
        QTest::newRow("faltante") << QVariant(qint64(-1250)) << u"Faltan $12.50"_s << u"rojo"_s;
        QTest::newRow("sobrante") << QVariant(qint64(300)) << u"Sobran $3.00"_s << u"ambar"_s;
        QTest::newRow("cero") << QVariant(qint64(0)) << u"La caja cerró sin diferencia."_s << u"verde"_s;
        // A closing without a difference reads the same as one with a difference of 0.
        QTest::newRow("sin dato") << QVariant() << u"La caja cerró sin diferencia."_s << u"verde"_s;
        QTest::newRow("un centavo de menos") << QVariant(qint64(-1)) << u"Faltan $0.01"_s << u"rojo"_s;
    }
    void lineaDeDiferencia()
    {
        QFETCH(QVariant, diferencia);
        QFETCH(QString, texto);
        QFETCH(QString, tono);
        CajaModel c;
        c.estado = u"cerrada"_s;
        // Calculated and declared amounts are the same in all rows, and 617750 - 619000 = -1250
        // matches only the first one. The other rows show that the line follows the difference
        // given and is not worked out from these two.
        c.montoFinalCalculado = 619000;
        c.montoFinalDeclarado = 617750;
        if (diferencia.isValid())
            c.diferencia = diferencia.toLongLong();
        ResultadoCierreDialog d(c);
        // The fetched variable hides the helper of the same name inside this function, so the
        // helper has to be called with "::".
        QCOMPARE(::texto(&d, "dialogoTitulo"), u"Caja cerrada"_s);
        QCOMPARE(::texto(&d, "cierreCalculado"), u"Calculado: $6190.00"_s);
        QCOMPARE(::texto(&d, "cierreDeclarado"), u"Declarado: $6177.50"_s);
        auto* linea = d.findChild<QLabel*>(u"cierreDiferencia"_s);
        QCOMPARE(linea->text(), texto);
        QCOMPARE(linea->property("tono").toString(), tono);
        QVERIFY(linea->font().bold());
        // Without totals there are no totals lines.
        QCOMPARE(::texto(&d, "cierreTarjeta"), u"(ninguna)"_s);
    }

    // Transfer and Mercado Pago show only when not zero; card and current account always.
    void totalesDelCierre_data()
    {
        QTest::addColumn<qint64>("transferencia");
        QTest::addColumn<qint64>("mercadoPago");
        QTest::addColumn<QStringList>("lineas");
        // The order is card, transfer, Mercado Pago and current account, with "(ninguna)" where
        // the line must not exist.
        QTest::newRow("todo en cero") << qint64(0) << qint64(0) << QStringList{u"Tarjeta: $0.00"_s, u"(ninguna)"_s, u"(ninguna)"_s, u"Cuenta corriente: $0.00"_s};
        QTest::newRow("con transferencia y Mercado Pago")
            << qint64(1000) << qint64(250)
            << QStringList{u"Tarjeta: $0.00"_s, u"Transferencia: $10.00"_s, u"Mercado Pago: $2.50"_s, u"Cuenta corriente: $0.00"_s};
    }
    void totalesDelCierre()
    {
        QFETCH(qint64, transferencia);
        QFETCH(qint64, mercadoPago);
        QFETCH(QStringList, lineas);
        CajaModel c;
        c.estado = u"cerrada"_s;
        // A summary has to be present for the totals lines to appear; the totals not set below
        // stay at zero.
        c.resumen = CajaResumenModel{};
        c.resumen->totalTransferencia = transferencia;
        c.resumen->totalMercadoPago = mercadoPago;
        ResultadoCierreDialog d(c);
        // The four texts are compared as one list, so a line that is missing or out of place shows
        // up next to the others.
        const QStringList vistas{texto(&d, "cierreTarjeta"), texto(&d, "cierreTransferencia"), texto(&d, "cierreMercadoPago"),
                                 texto(&d, "cierreCuentaCorriente")};
        QCOMPARE(vistas, lineas);
    }

    void cierreSinConexion()
    {
        CajaModel c;
        c.estado = u"cerrada"_s;
        c.montoFinalDeclarado = 617750;
        // This flag selects the offline texts. The calculated amount is left unset, as it is known
        // only after synchronising.
        c.offline = true;
        ResultadoCierreDialog d(c);
        QCOMPARE(texto(&d, "dialogoTitulo"), u"Caja cerrada sin conexión"_s);
        QCOMPARE(texto(&d, "cierreTexto"),
                 u"Declarado: $6177.50\nEl total calculado y la diferencia se van a ver una vez que sincronice."_s);
        // Nothing is known yet of the expected cash nor the difference.
        QCOMPARE(texto(&d, "cierreDiferencia"), u"(ninguna)"_s);
        QCOMPARE(texto(&d, "cierreCalculado"), u"(ninguna)"_s);
        // The dialog is never shown here, so the accepted signal and not its visibility proves
        // that the button ends it.
        QSignalSpy cerrado(&d, &QDialog::accepted);
        d.findChild<QPushButton*>(u"aceptarButton"_s)->click();
        QCOMPARE(cerrado.count(), 1);
    }

    // Each dialog with the keyboard alone: the amount has the focus, Tab goes on through visible,
    // enabled controls of the dialog to the confirm button, Enter on it confirms; Escape closes it
    // with no result.
    void teclado_data()
    {
        QTest::addColumn<QString>("dialogo");
        QTest::addColumn<bool>("escape");
        for (const QString& d : {u"abrir"_s, u"movimiento"_s, u"cerrar"_s}) {
            QTest::addRow("%s, Tab y Enter", qPrintable(d)) << d << false;
            QTest::addRow("%s, Escape", qPrintable(d)) << d << true;
        }
    }
    void teclado()
    {
        QFETCH(QString, dialogo);
        QFETCH(bool, escape);
        Almacen a;
        std::unique_ptr<DialogoDeCaja> d;
        const char* monto = "cierreMonto";
        if (dialogo == u"abrir"_s) {
            d = std::make_unique<AbrirCajaDialog>(a.storage);
            monto = "aperturaMonto";
        } else if (dialogo == u"movimiento"_s) {
            d = std::make_unique<MovimientoDialog>();
            monto = "movimientoMonto";
        } else {
            d = std::make_unique<CerrarCajaDialog>(resumen(0));
        }
        d->show();
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        QTRY_COMPARE(QApplication::focusWidget(), campo(d.get(), monto));
        // Typed before both endings, so Escape has to discard an amount that was already entered.
        QTest::keyClicks(QApplication::focusWidget(), u"25"_s);
        if (escape) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_VERIFY(!d->isVisible());
            QCOMPARE(d->result(), int(QDialog::Rejected));
            return;
        }
        // Without a reason this dialog would refuse to confirm. The keys go straight to that
        // field, wherever the focus is.
        if (dialogo == u"movimiento"_s)
            escribir(d.get(), "movimientoMotivo", u"Cambio"_s);
        auto* boton = d->findChild<QPushButton*>(u"confirmarButton"_s);
        // Puts the focus back on the amount, so the walk with Tab starts at the same place in all
        // three dialogs.
        campo(d.get(), monto)->setFocus(Qt::TabFocusReason);
        int pasos = 0;
        // The limit of 12 steps ends the loop if Tab goes round without reaching the button, and
        // the check after it then reports the failure.
        while (QApplication::focusWidget() != boton && pasos < 12) {
            QWidget* foco = QApplication::focusWidget();
            // Tested before each Tab, so the walk stops at the first control that is hidden,
            // disabled or outside the dialog, and the message names it.
            QVERIFY2(foco && foco->isVisible() && foco->isEnabled() && d->isAncestorOf(foco),
                     qPrintable(foco ? foco->objectName() : u"nada"_s));
            QTest::keyClick(foco, Qt::Key_Tab);
            ++pasos;
        }
        QVERIFY2(QApplication::focusWidget() == boton, "Tab no llegó al botón de confirmar");
        enterEnElFoco();
        QTRY_VERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // The 25 typed at the start comes back as 2500 cents from each dialog, each through its
        // own kind of result.
        if (auto* abrir = qobject_cast<AbrirCajaDialog*>(d.get()))
            QCOMPARE(abrir->resultado()->montoInicial, qint64(2500));
        else if (auto* mov = qobject_cast<MovimientoDialog*>(d.get()))
            QCOMPARE(mov->resultado()->monto, qint64(2500));
        else
            QCOMPARE(*static_cast<CerrarCajaDialog*>(d.get())->resultado(), qint64(2500));
    }
};

// Widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(TstCajaDialogs)
#include "tst_caja_dialogs.moc"
