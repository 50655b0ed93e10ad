// The customer detail over the fake API: balance colours, movement rows, the payment dialog's
// rules, a payment's body and the reload it causes, and the permissions that gate its actions.
#include "clientes_pantalla.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "screens/clientes/cliente_detail_screen.h"
#include "screens/clientes/widgets/movimiento_cta_cte_item.h"
#include "screens/clientes/widgets/pago_cta_cte_dialog.h"
#include "screens/ventas/widgets/forma_pago_selector.h"
#include "support/teclado.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
// Amounts are whole cents, so a saldo of 5001 appears on screen as $50.01. A null limite means the
// customer has no limit, which is not the same as a limit of 0.
Json cuentaJson(qint64 saldo, Json limite, Json movimientos)
{
    return Json{{"saldo", saldo}, {"limite", limite}, {"movimientos", {{"data", movimientos}, {"current_page", 1}, {"last_page", 1}, {"total", 1}}}};
}

// Without a nota the field is sent as JSON null, not as an empty string. Debts are positive and
// payments negative, as in 5001 for a sale and -1000 for a payment.
Json movimientoJson(const char* id, const char* tipo, qint64 monto, const char* nota = nullptr)
{
    return Json{{"id", id}, {"tipo", tipo}, {"monto", monto}, {"created_at", "2026-03-05T15:00:00Z"},
                {"usuario", {{"name", "Caro"}}}, {"nota", nota ? Json(nota) : Json()}};
}

Json ventaJson(const char* id, int numero)
{
    return Json{{"id", id}, {"numero", numero}, {"total", 150000}, {"forma_pago", "cuenta_corriente"}, {"tipo_comprobante", "X"},
                {"estado", "completada"}, {"created_at", "2026-03-05T15:00:00Z"}, {"items", Json::array()}};
}

// The detail screen for customer "c1", with its routes and its window. Call servir() before
// abrirDetalle(), because the screen asks for its data once opened. A test may then call
// server.on() again for one route to change only that answer.
struct Detalle : PantallaCliente {
    ClienteDetailScreen* pantalla = nullptr;

    // Only the account varies between tests. The period counts are 0, 1 and 2 so that the labels
    // must show both the plural and the singular form.
    void servir(Json cuenta)
    {
        server.on("GET", u"/clientes/c1"_s, FakeAnswer::json(clienteJson("c1", "Ana Gómez")));
        server.on("GET", u"/clientes/c1/cuenta-corriente"_s, FakeAnswer::json(cuenta));
        server.on("GET", u"/clientes/c1/estadisticas"_s,
                  FakeAnswer::json(Json{{"hoy", {{"total", 0}, {"cantidad", 0}}},
                                        {"mes", {{"total", 150000}, {"cantidad", 1}}},
                                        {"anio", {{"total", 420050}, {"cantidad", 2}}}}));
        server.on("GET", u"/clientes/c1/ventas"_s,
                  FakeAnswer::json(Json{{"data", {ventaJson("v1", 12)}}, {"current_page", 1}, {"last_page", 1}, {"total", 1}}));
    }
    // Signs in first, so the permissions are known when the screen is built, then waits for the
    // balance label to show. Tests can read the balance straight afterwards, but the statistics
    // and sales come from other requests and may still be pending, so checks on them need the QTRY
    // macros.
    bool abrirDetalle(const QStringList& permisos, QSize tamano = {1280, 800})
    {
        if (!ingresarCliente(permisos))
            return false;
        pantalla = abrir(new ClienteDetailScreen(container, u"c1"_s), tamano);
        return pantalla && QTest::qWaitFor([this] {
                   auto* saldo = hijo<QLabel>(u"clienteSaldo"_s);
                   return saldo && saldo->isVisible();
               });
    }
    // The label must exist: the result of the lookup is dereferenced without a check.
    QString texto(const QString& nombre) const { return hijo<QLabel>(nombre)->text(); }
    // Null while the window holds no payment dialog. Tests poll it to see the dialog open, and
    // also to confirm that none opened or that a closed one was destroyed.
    PagoCtaCteDialog* dialogo() const { return app->findChild<PagoCtaCteDialog*>(); }
};

const QStringList kTodos{u"modificar_clientes"_s, u"actualizar_caja"_s};
} // namespace

class TstClientesDetalle : public QObject {
    Q_OBJECT

private slots:
    // The expected rule: a balance of zero or less is green, a debt up to and including the limit
    // is amber, and a debt above it is red. Without a limit a debt stays amber. An empty QVariant
    // stands for "no limit".
    void colorDelSaldo_data()
    {
        QTest::addColumn<qint64>("saldo");
        QTest::addColumn<QVariant>("limite");
        QTest::addColumn<uint>("color");
        QTest::newRow("cero") << qint64(0) << QVariant() << uint(AppColors::green);
        QTest::newRow("a favor") << qint64(-500) << QVariant(100) << uint(AppColors::green);
        QTest::newRow("un centavo sin límite") << qint64(1) << QVariant() << uint(AppColors::amber);
        QTest::newRow("igual al límite") << qint64(5000) << QVariant(5000) << uint(AppColors::amber);
        QTest::newRow("un centavo sobre el límite") << qint64(5001) << QVariant(5000) << uint(AppColors::red);
        // A limit of 0 is a real limit, so one cent of debt already exceeds it and turns red,
        // while the same cent without a limit is amber.
        QTest::newRow("límite cero") << qint64(1) << QVariant(0) << uint(AppColors::red);
    }
    void colorDelSaldo()
    {
        QFETCH(qint64, saldo);
        QFETCH(QVariant, limite);
        QFETCH(uint, color);
        // Validity is tested, not the number, so that a limit of 0 reaches the function as 0 and
        // does not become nullopt.
        const auto l = limite.isValid() ? std::optional<qint64>(limite.toLongLong()) : std::nullopt;
        QCOMPARE(uint(ClienteDetailScreen::colorDeSaldo(saldo, l)), color);
    }

    // The type picks the title, and a type other than "venta" or "pago" reads "Ajuste". In these
    // rows positive amounts are red with a leading plus, so 1250 gives "+$12.50"; zero and
    // negative ones are green without it, and the minus follows the currency sign, so -1250 gives
    // "$-12.50".
    void filaDeMovimiento_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<qint64>("monto");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("importe");
        QTest::addColumn<uint>("color");
        QTest::newRow("venta") << u"venta"_s << qint64(1250) << u"Venta a cuenta corriente"_s << u"+$12.50"_s << uint(AppColors::red);
        QTest::newRow("pago") << u"pago"_s << qint64(-1250) << u"Pago"_s << u"$-12.50"_s << uint(AppColors::green);
        QTest::newRow("cero") << u"pago"_s << qint64(0) << u"Pago"_s << u"$0.00"_s << uint(AppColors::green);
        QTest::newRow("otro tipo") << u"nota_debito"_s << qint64(300) << u"Ajuste"_s << u"+$3.00"_s << uint(AppColors::red);
        QTest::newRow("compra") << u"compra"_s << qint64(500) << u"Ajuste"_s << u"+$5.00"_s << uint(AppColors::red);
    }
    void filaDeMovimiento()
    {
        QFETCH(QString, tipo);
        QFETCH(qint64, monto);
        QFETCH(QString, titulo);
        QFETCH(QString, importe);
        QFETCH(uint, color);
        CuentaCorrienteMovimientoModel m;
        m.tipo = tipo;
        m.monto = monto;
        // One minute before midnight, local time, catches a shift of the day: at UTC-3 this moment
        // is already 02:59 on 6 March in UTC, yet the row must say 05/03/2026.
        m.createdAt = QDateTime(QDate(2026, 3, 5), QTime(23, 59));
        QCOMPARE(MovimientoCtaCteItem::titulo(m), titulo);
        QCOMPARE(MovimientoCtaCteItem::monto(m), importe);
        QCOMPARE(uint(MovimientoCtaCteItem::color(m)), color);
        QCOMPARE(MovimientoCtaCteItem::subtitulo(m), u"05/03/2026"_s);
        // The first subtitle was checked with no user and no note, so absent parts must leave no
        // stray separator; now both are filled in and the order is date, user, note.
        m.usuarioNombre = u"Caro"_s;
        m.nota = u"a cuenta"_s;
        QCOMPARE(MovimientoCtaCteItem::subtitulo(m), u"05/03/2026 · Caro · a cuenta"_s);
    }

    // The amount is judged once rounded to cents, and bounded by the balance.
    void dialogoDePago_data()
    {
        // The centavos column is compared only in rows without an error, so the 0 in the refused
        // rows is just a filler.
        QTest::addColumn<qint64>("saldo");
        QTest::addColumn<QString>("monto");
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("centavos");
        const QString invalido = u"Ingresá un monto válido."_s, excede = u"El monto no puede superar el saldo adeudado."_s;
        QTest::newRow("justo el saldo") << qint64(5000) << u"50"_s << QString() << qint64(5000);
        QTest::newRow("con coma") << qint64(5000) << u"50,00"_s << QString() << qint64(5000);
        // 50,01 is 5001 cents against a balance of 5000: the bound is inclusive, and a single cent
        // above it is refused.
        QTest::newRow("un centavo de más") << qint64(5000) << u"50,01"_s << excede << qint64(0);
        // 12,345 is 1234.5 cents and must become 1235; the half cent goes up.
        QTest::newRow("redondea hacia arriba") << qint64(5000) << u"12,345"_s << QString() << qint64(1235);
        // With nothing owed, or with credit in the customer's favour, a well-formed amount is
        // still refused, and the message is the one about the balance.
        QTest::newRow("saldo cero") << qint64(0) << u"1"_s << excede << qint64(0);
        QTest::newRow("saldo a favor") << qint64(-100) << u"1"_s << excede << qint64(0);
        QTest::newRow("vacío") << qint64(5000) << QString() << invalido << qint64(0);
        QTest::newRow("letras") << qint64(5000) << u"abc"_s << invalido << qint64(0);
        QTest::newRow("cero") << qint64(5000) << u"0"_s << invalido << qint64(0);
        // 0,004 is 0.4 cents, which rounds to 0 and is refused just like a typed zero. A check
        // made before rounding would let it through as a payment of nothing.
        QTest::newRow("menos de medio centavo") << qint64(5000) << u"0,004"_s << invalido << qint64(0);
        QTest::newRow("negativo") << qint64(5000) << u"-5"_s << invalido << qint64(0);
        // Five thousand as the app writes it, never read as five pesos.
        const QString miles = u"Ingresá un monto válido: escribilo sin puntos de miles."_s;
        // The balance here is 1000000 cents, or $10000, so that $5000 fits within it. The refusal
        // can then come only from the point, not from the balance rule.
        QTest::newRow("punto de miles") << qint64(1000000) << u"5.000"_s << miles << qint64(0);
        QTest::newRow("miles con centavos") << qint64(1000000) << u"1.234,50"_s << miles << qint64(0);
        QTest::newRow("sin puntos") << qint64(1000000) << u"5000"_s << QString() << qint64(500000);
        // A point is accepted as the decimal mark when two digits follow it, giving 1999 cents;
        // the three digits in "5.000" are what make it a thousands point.
        QTest::newRow("punto decimal") << qint64(5000) << u"19.99"_s << QString() << qint64(1999);
    }
    void dialogoDePago()
    {
        QFETCH(qint64, saldo);
        QFETCH(QString, monto);
        QFETCH(QString, error);
        QFETCH(qint64, centavos);
        PagoCtaCteDialog d(saldo);
        // Shown with show() and not exec(), which would block in its own event loop before the
        // test could type. The dialog lives on the stack, so its result can still be read after it
        // closes.
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::keyClicks(d.findChild<AppTextField*>(u"pagoMonto"_s)->lineEdit(), monto);
        // A note made only of spaces must count as no note; the last check in this test relies on
        // it.
        QTest::keyClicks(d.findChild<AppTextField*>(u"pagoNota"_s)->lineEdit(), u"   "_s);
        QTest::mouseClick(d.findChild<QPushButton*>(u"registrarButton"_s), Qt::LeftButton);
        QCOMPARE(d.error(), error);
        // Accepted and an error exclude each other: a refused amount must leave the dialog
        // unaccepted, and an accepted one must leave no message behind.
        QCOMPARE(d.result() == QDialog::Accepted, error.isEmpty());
        // resultado() is an optional that is dereferenced here, so it is read only when the amount
        // was accepted.
        if (error.isEmpty()) {
            QCOMPARE(d.resultado()->monto, centavos);
            // No method was clicked, so this pins cash as the one selected at the start.
            QCOMPARE(d.resultado()->formaPago, u"efectivo"_s);
            QVERIFY(!d.resultado()->nota);
        }
    }

    void dialogoOfreceCuatroFormas()
    {
        PagoCtaCteDialog d(5000);
        auto* selector = d.findChild<FormaPagoSelector*>(u"pagoFormaPago"_s);
        QVERIFY(selector);
        // boton() gives null for a method that is not offered. A failing check prints the key, so
        // the missing method is known at once.
        for (const char* clave : {"efectivo", "tarjeta", "transferencia", "mercado_pago"})
            QVERIFY2(selector->boton(QString::fromLatin1(clave)), clave);
        // A debt on the current account cannot be paid with the current account itself.
        QVERIFY(!selector->boton(u"cuenta_corriente"_s));
    }

    // The payment with the keyboard alone: Tab walks amount, the four methods, note, "Cancelar"
    // and "Registrar"; Space picks a method, Enter on "Registrar" confirms; Escape gives nothing.
    void dialogoDePagoConElTeclado()
    {
        AppTheme::light().apply(*qApp); // with it, Enter acts on the focused button
        PagoCtaCteDialog d(5000);
        d.show();
        // Being exposed is not enough here: keyboard focus and Tab need the window to be active.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        auto* monto = d.findChild<AppTextField*>(u"pagoMonto"_s)->lineEdit();
        QTRY_VERIFY(monto->hasFocus());
        QTest::keyClicks(monto, u"20,5"_s);
        // Seven Tab presses give eight names, because the starting field is listed too. A control
        // added to the dialog changes this list and the number of steps.
        QCOMPARE(recorridoDeTab(monto, 7),
                 QStringList({u"pagoMonto"_s, u"formaPago_efectivo"_s, u"formaPago_tarjeta"_s, u"formaPago_transferencia"_s,
                              u"formaPago_mercado_pago"_s, u"pagoNota"_s, u"cancelarButton"_s, u"registrarButton"_s}));
        auto* transferencia = d.findChild<QPushButton*>(u"formaPago_transferencia"_s);
        // The Tab walk has left the focus on the last button, so it is moved back to the method
        // with the same focus reason that Tab would give.
        transferencia->setFocus(Qt::TabFocusReason);
        QTest::keyClick(transferencia, Qt::Key_Space);
        d.findChild<QPushButton*>(u"registrarButton"_s)->setFocus(Qt::TabFocusReason);
        enterEnElFoco();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // 20,5 has a single decimal and means 20.50, so 2050 cents.
        QCOMPARE(d.resultado()->monto, 2050);
        QCOMPARE(d.resultado()->formaPago, u"transferencia"_s);

        // A fresh dialog with a valid amount typed in: Escape must still leave resultado() empty,
        // so a caller cannot mistake it for a payment.
        PagoCtaCteDialog otro(5000);
        otro.show();
        QVERIFY(QTest::qWaitForWindowActive(&otro));
        QTest::keyClicks(otro.findChild<AppTextField*>(u"pagoMonto"_s)->lineEdit(), u"10"_s);
        QTest::keyClick(&otro, Qt::Key_Escape);
        QCOMPARE(otro.result(), int(QDialog::Rejected));
        QVERIFY(!otro.resultado());
    }

    void muestraElClienteYSuCuenta()
    {
        Detalle d;
        // The balance is one cent above the limit, the smallest debt that must turn the label red.
        d.servir(cuentaJson(5001, 5000, {movimientoJson("m1", "venta", 5001, "fiado"), movimientoJson("m2", "pago", -1000)}));
        QVERIFY(d.abrirDetalle(kTodos));
        QCOMPARE(d.texto(u"clienteNombre"_s), u"Ana Gómez"_s);
        // Only the start and the end of the text are pinned; the lines between them may change
        // without breaking this test.
        QVERIFY(d.texto(u"clienteDatos"_s).startsWith(u"Condición IVA: Responsable Inscripto\nDNI/CUIT: 20-31234567-8"_s));
        QVERIFY(d.texto(u"clienteDatos"_s).endsWith(u"Zona: Centro\nDescuento: 10%"_s));
        QCOMPARE(d.texto(u"clienteSaldo"_s), u"Saldo: $50.01"_s);
        QVERIFY(d.hijo<QLabel>(u"clienteSaldo"_s)->styleSheet().contains(QColor::fromRgba(AppColors::red).name()));
        // The limit shown is the one in the account answer, 5000, not the 2550 that clienteJson()
        // puts in the customer.
        QCOMPARE(d.texto(u"clienteLimite"_s), u"(límite $50.00)"_s);
        QTRY_COMPARE(d.pantalla->findChildren<MovimientoCtaCteItem*>().size(), 2);
        // The sales block has its own request, so its widget is waited for. If it never shows, the
        // failure prints the error text of that block.
        QTRY_VERIFY2(d.hijo<QWidget>(u"clienteVentas"_s)->isVisible(), qPrintable(d.texto(u"clienteVentasError"_s)));
        QStringList periodos;
        for (auto* l : d.pantalla->findChildren<QLabel*>(u"periodoCantidad"_s))
            periodos << l->text();
        // The labels come in the order day, month, year and match the counts served: 0, 1 and 2.
        QCOMPARE(periodos, (QStringList{u"0 ventas"_s, u"1 venta"_s, u"2 ventas"_s}));
        for (QSize tamano : {QSize(1280, 800), QSize(800, 700)}) {
            d.app->resize(tamano);
            // Lets the layout settle at the new size before the capture is taken.
            QCoreApplication::processEvents();
            QVERIFY(guardarCaptura(d.app.get(), u"cliente_detalle_%1x%2"_s.arg(tamano.width()).arg(tamano.height())));
        }
    }

    void sinLimiteNiMovimientos()
    {
        Detalle d;
        d.servir(cuentaJson(0, Json(), Json::array()));
        QVERIFY(d.abrirDetalle(kTodos));
        QCOMPARE(d.texto(u"clienteSaldo"_s), u"Saldo: $0.00"_s);
        QVERIFY(d.hijo<QLabel>(u"clienteSaldo"_s)->styleSheet().contains(QColor::fromRgba(AppColors::green).name()));
        // A null limit hides the label; the screen does not show it as a limit of $0.00.
        QVERIFY(!d.hijo<QLabel>(u"clienteLimite"_s)->isVisible());
        QVERIFY(d.hijo<QLabel>(u"clienteSinMovimientos"_s)->isVisible());
    }

    void unBloqueFallaSolo()
    {
        Detalle d;
        d.servir(cuentaJson(0, Json(), Json::array()));
        // Replaces the good statistics with an answer that succeeds but has the wrong shape: "hoy"
        // is a number where the other tests serve an object. The failure thus arises while reading
        // the data, not from the HTTP status.
        d.server.on("GET", u"/clientes/c1/estadisticas"_s, FakeAnswer::json(Json{{"hoy", 1}}));
        QVERIFY(d.abrirDetalle(kTodos));
        QTRY_VERIFY(d.hijo<QLabel>(u"clienteEstadisticasError"_s)->isVisible());
        QVERIFY(d.texto(u"clienteEstadisticasError"_s).startsWith(u"Error al cargar estadísticas: "_s));
        // The error stays within its block, and the customer's data remains on screen.
        QVERIFY(d.hijo<QLabel>(u"clienteNombre"_s)->isVisible());
    }

    // The two permissions are independent: "modificar_clientes" shows the edit button and
    // "actualizar_caja" the payment button, so the mixed rows would reveal them swapped.
    void permisos_data()
    {
        QTest::addColumn<QStringList>("permisos");
        QTest::addColumn<bool>("editar");
        QTest::addColumn<bool>("pagar");
        QTest::newRow("ambos") << kTodos << true << true;
        QTest::newRow("solo clientes") << QStringList{u"modificar_clientes"_s} << true << false;
        QTest::newRow("solo caja") << QStringList{u"actualizar_caja"_s} << false << true;
        QTest::newRow("ninguno") << QStringList{} << false << false;
    }
    void permisos()
    {
        QFETCH(QStringList, permisos);
        QFETCH(bool, editar);
        QFETCH(bool, pagar);
        Detalle d;
        d.servir(cuentaJson(0, Json(), Json::array()));
        QVERIFY(d.abrirDetalle(permisos));
        QCOMPARE(d.hijo<QToolButton>(u"clienteEditar"_s)->isVisible(), editar);
        QCOMPARE(d.hijo<QPushButton>(u"clienteRegistrarPago"_s)->isVisible(), pagar);
    }

    // The payment goes out once with its body; the account is read again and the button waits for it.
    void registrarPago()
    {
        Detalle d;
        d.servir(cuentaJson(5000, Json(), {movimientoJson("m1", "venta", 5000)}));
        d.server.on("POST", u"/clientes/c1/pagos"_s, FakeAnswer::json(Json{{"saldo", 2000}}));
        QVERIFY(d.abrirDetalle(kTodos));
        // The account has been read once, on opening.
        QCOMPARE(d.server.count("GET", u"/clientes/c1/cuenta-corriente"_s), 1);
        auto* boton = d.hijo<QPushButton>(u"clienteRegistrarPago"_s);
        QTest::mouseClick(boton, Qt::LeftButton);
        PagoCtaCteDialog* dialogo = nullptr;
        QTRY_VERIFY((dialogo = d.dialogo()) && dialogo->isVisible());
        QTest::keyClicks(dialogo->findChild<AppTextField*>(u"pagoMonto"_s)->lineEdit(), u"30"_s);
        QTest::mouseClick(dialogo->findChild<FormaPagoSelector*>()->boton(u"transferencia"_s), Qt::LeftButton);
        QTest::keyClicks(dialogo->findChild<AppTextField*>(u"pagoNota"_s)->lineEdit(), u" anticipo "_s);
        QVERIFY(guardarCaptura(dialogo, u"pago_cta_cte_dialog"_s));
        // The next account answer is set before confirming, so the reload finds it: 5000 owed less
        // 3000 paid leaves 2000. The second movement exists only in this answer, so seeing two
        // rows proves that the account was read again.
        d.server.on("GET", u"/clientes/c1/cuenta-corriente"_s,
                    FakeAnswer::json(cuentaJson(2000, Json(), {movimientoJson("m2", "pago", -3000), movimientoJson("m1", "venta", 5000)})));
        // Holding must start before the click. Otherwise the answer could arrive first and the
        // state in which the payment is still being sent could not be observed.
        d.server.holdAnswers(true);
        QTest::mouseClick(dialogo->findChild<QPushButton*>(u"registrarButton"_s), Qt::LeftButton);
        QTRY_COMPARE(d.server.count("POST", u"/clientes/c1/pagos"_s), 1);
        // While it is sent the button is off: a double click registers one payment.
        QVERIFY(!boton->isEnabled());
        QTest::mouseClick(boton, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!d.dialogo());
        const Json cuerpo = d.server.requestsTo("POST", u"/clientes/c1/pagos"_s)[0].json();
        // Only the beginning of the dumped text is compared, so the order of the keys matters. It
        // shows 30 turned into 3000 cents and the note without the leading space that was typed.
        // The device identifier is checked apart, and only for being a string.
        QCOMPARE(json::dump(cuerpo).left(58), QByteArray(R"({"monto":3000,"forma_pago":"transferencia","nota":"anticipo")").left(58));
        QVERIFY(cuerpo["device_id"].is_string());
        // Holding is switched off as well as released, since the account reload that follows the
        // payment needs its answer too.
        d.server.holdAnswers(false);
        d.server.releaseAnswers();
        QTRY_COMPARE(d.snack(), u"Pago registrado"_s);
        QTRY_COMPARE(d.texto(u"clienteSaldo"_s), u"Saldo: $20.00"_s);
        QTRY_COMPARE(d.pantalla->findChildren<MovimientoCtaCteItem*>().size(), 2);
        QVERIFY(boton->isEnabled());
        // Counted again at the end, so that the click on the disabled button is also shown not to
        // have sent a late second payment.
        QCOMPARE(d.server.count("POST", u"/clientes/c1/pagos"_s), 1);
    }

    // A click anywhere else in the window dismisses the payment dialog: nothing is sent and the
    // click does not reach what lies beneath; the button asks again afterwards.
    void clicFueraCierraElPago()
    {
        Detalle d;
        d.servir(cuentaJson(5000, Json(), Json::array()));
        QVERIFY(d.abrirDetalle(kTodos));
        auto* boton = d.hijo<QPushButton>(u"clienteRegistrarPago"_s);
        QTest::mouseClick(boton, Qt::LeftButton);
        // A QPointer becomes null if the dialog is deleted on closing, so the wait below can test
        // it without touching a destroyed object.
        QPointer<PagoCtaCteDialog> dialogo;
        QTRY_VERIFY((dialogo = d.dialogo()) && dialogo->isVisible());
        QTest::keyClicks(dialogo->findChild<AppTextField*>(u"pagoMonto"_s)->lineEdit(), u"10"_s);
        auto* velo = d.app->findChild<QWidget*>(u"veloDelDialogo"_s);
        QVERIFY(velo && velo->isVisible());
        // The veil must cover the whole window; an uncovered strip would let clicks reach the
        // screen underneath.
        QCOMPARE(velo->geometry(), d.app->rect());
        // Right on the button that opened it: the veil takes the click.
        QTest::mouseClick(velo, Qt::LeftButton, {}, velo->mapFromGlobal(boton->mapToGlobal(boton->rect().center())));
        // Three things are awaited in turn: the dialog hides, the veil goes away, and the dialog
        // no longer exists in the window. The last one matters because dialogo() is used again
        // below to detect the new dialog.
        QTRY_VERIFY(!dialogo || !dialogo->isVisible());
        QTRY_VERIFY(!d.app->findChild<QWidget*>(u"veloDelDialogo"_s));
        QTRY_VERIFY(!d.dialogo());
        QCOMPARE(d.server.count("POST", u"/clientes/c1/pagos"_s), 0);
        QVERIFY(boton->isEnabled());
        // The focus returns to the button that opened the dialog, so someone using the keyboard
        // carries on from the same place.
        QCOMPARE(d.app->focusWidget(), boton);
        QTest::mouseClick(boton, Qt::LeftButton);
        QTRY_VERIFY(d.dialogo() && d.dialogo()->isVisible());
    }

    // "5.000" on the account screen: refused under the amount, nothing sent; without the point the
    // same five thousand goes out.
    void pagoConPuntoDeMiles()
    {
        Detalle d;
        // $9000 is owed, so the $5000 typed later is within the balance and only its spelling
        // decides.
        d.servir(cuentaJson(900000, Json(), {movimientoJson("m1", "venta", 900000)}));
        d.server.on("POST", u"/clientes/c1/pagos"_s, FakeAnswer::json(Json{{"saldo", 400000}}));
        QVERIFY(d.abrirDetalle(kTodos));
        QTest::mouseClick(d.hijo<QPushButton>(u"clienteRegistrarPago"_s), Qt::LeftButton);
        PagoCtaCteDialog* dialogo = nullptr;
        QTRY_VERIFY((dialogo = d.dialogo()) && dialogo->isVisible());
        auto* monto = dialogo->findChild<AppTextField*>(u"pagoMonto"_s)->lineEdit();
        QTest::keyClicks(monto, u"5.000"_s);
        // Return in the amount field confirms just as the button does, and goes through the same
        // checks.
        QTest::keyClick(monto, Qt::Key_Return);
        QCOMPARE(dialogo->error(), u"Ingresá un monto válido: escribilo sin puntos de miles."_s);
        QVERIFY(guardarCaptura(dialogo, u"pago_cta_cte_con_punto_de_miles"_s));
        // The message makes room for itself: the payment methods keep their height.
        auto* formas = dialogo->findChild<QWidget*>(u"pagoFormaPago"_s);
        // Measured afresh on every try, as the width may change while the layout settles. A widget
        // whose height depends on its width is asked for the height at its current width; any
        // other gives its size hint.
        const auto alto = [formas] { return formas->hasHeightForWidth() ? formas->heightForWidth(formas->width()) : formas->sizeHint().height(); };
        QTRY_VERIFY2(formas->height() >= alto(), qPrintable(u"%1 < %2"_s.arg(formas->height()).arg(alto())));
        QCoreApplication::processEvents();
        QVERIFY(dialogo->isVisible());
        QCOMPARE(d.server.count("POST", u"/clientes/c1/pagos"_s), 0);
        // The same dialog is used again: a refusal must leave it open and able to accept a
        // corrected amount.
        monto->clear();
        QTest::keyClicks(monto, u"5000"_s);
        QTest::keyClick(monto, Qt::Key_Return);
        QTRY_COMPARE(d.server.count("POST", u"/clientes/c1/pagos"_s), 1);
        // 5000 pesos travel as 500000 cents.
        QCOMPARE(json::dump(d.server.requestsTo("POST", u"/clientes/c1/pagos"_s)[0].json()["monto"]), QByteArray("500000"));
    }

    void pagoRechazado()
    {
        Detalle d;
        d.servir(cuentaJson(5000, Json(), Json::array()));
        // The server refuses an amount that the dialog accepts, so this covers the path after the
        // dialog has closed. The server's message must reach the user after the screen's own
        // prefix.
        d.server.on("POST", u"/clientes/c1/pagos"_s, FakeAnswer::json(422, Json{{"message", "La caja está cerrada."}}));
        QVERIFY(d.abrirDetalle(kTodos));
        QTest::mouseClick(d.hijo<QPushButton>(u"clienteRegistrarPago"_s), Qt::LeftButton);
        PagoCtaCteDialog* dialogo = nullptr;
        QTRY_VERIFY((dialogo = d.dialogo()) && dialogo->isVisible());
        QTest::keyClicks(dialogo->findChild<AppTextField*>(u"pagoMonto"_s)->lineEdit(), u"10"_s);
        QTest::mouseClick(dialogo->findChild<QPushButton*>(u"registrarButton"_s), Qt::LeftButton);
        QTRY_COMPARE(d.snack(), u"No se pudo registrar: La caja está cerrada."_s);
        // Still the single read made on opening: a refused payment changes nothing, so the account
        // is not loaded again.
        QCOMPARE(d.server.count("GET", u"/clientes/c1/cuenta-corriente"_s), 1);
    }
};

// Provides main() with an application object. The .moc include must follow because the Q_OBJECT
// class is declared in this .cpp and not in a header.
QTEST_MAIN(TstClientesDetalle)
#include "tst_clientes_detalle.moc"
