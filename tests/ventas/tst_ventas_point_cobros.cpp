// The Point charges screen over the fake API: each charge's row, paging, filters, the request
// counter that keeps only the latest answer, failures kept beside what was loaded, and opening a sale.
#include "ventas_pantalla.h"

#include "screens/ventas/point_cobros_screen.h"
#include "screens/ventas/venta_detail_screen.h"
#include "support/captura.h"

#include <QLabel>
#include <QPushButton>

namespace {
// Builds one charge as the server sends it. Amounts are in cents, so 150000 reads as $1500.00. The
// defaults have a user but neither a sale nor a payment id, and a test passes in extra just what
// differs.
Json cobro(const char* id, const char* estado, Json extra = Json::object())
{
    Json c{{"id", id}, {"monto", 150000}, {"estado", estado}, {"terminal_id", "PAX-1"}, {"created_at", "2026-03-05T12:05:00Z"},
           {"venta", nullptr}, {"usuario", {{"name", "Ana"}}}, {"mp_order_id", "ord-1"}, {"mp_payment_id", nullptr}};
    // update replaces whole top-level values, so an extra of "usuario": null removes the user
    // object instead of merging into it.
    c.update(extra);
    return c;
}

// A charge linked to sale ven-1, number 12. Its two states are separate: estado belongs to the
// charge, ventaEstado to the sale.
Json conVenta(const char* id, const char* estado, const char* ventaEstado = "completada")
{
    return cobro(id, estado, {{"venta", {{"id", "ven-1"}, {"numero", 12}, {"estado", ventaEstado}}}});
}

// total stays at 99 however many rows are given. The tests still expect no button on page 2 of 2
// with 3 rows loaded, so the button must follow current_page and last_page, not total.
FakeAnswer pagina(Json cobros, int actual = 1, int ultima = 1)
{
    return FakeAnswer::json(Json{{"data", std::move(cobros)}, {"current_page", actual}, {"last_page", ultima}, {"total", 99}});
}

const QString kCobros = u"/tenant/mercadopago/cobros"_s;

// The sales screen fixture with the consultar_ventas permission and lookups for this screen. The
// lookups search afresh on each call, so a QTRY macro can poll them while the screen changes.
struct Cobros : VentasPantalla {
    explicit Cobros(QSize tamano = {1280, 800}) : VentasPantalla({u"consultar_ventas"_s}, tamano) {}
    void abrir() { push(new PointCobrosScreen(s.container)); }
    // Null once another kind of screen is on top, which is how abreLaVenta checks that the list
    // has not been left.
    PointCobrosScreen* pantalla() const { return qobject_cast<PointCobrosScreen*>(arriba()); }
    QListView* lista() const { return hijo<QListView>("cobrosLista"); }
    // A hidden list counts as 0 rows, whatever its model holds, so waiting for a count also waits
    // for the list to be shown.
    int filas() const { return lista()->isVisibleTo(app.get()) ? lista()->model()->rowCount() : 0; }
    // Tests read a null result as "no button shown", so check it before using the pointer where
    // the button may be absent.
    QPushButton* mas() const { return visto<QPushButton>(u"masButton"_s); }
    // last() needs a non-empty list: call this only after at least one request has reached the
    // server.
    QString ultimaConsulta() const { return s.server.requestsTo("GET", kCobros).last().query.toString(); }
    int pedidos() const { return s.server.count("GET", kCobros); }
    // Gives an empty string while the label is absent, so the text can be polled before the notice
    // appears.
    QString aviso() const
    {
        auto* l = visto<QLabel>(u"cobrosAviso"_s);
        return l ? l->text() : QString();
    }
};
} // namespace

class TstVentasPointCobros : public QObject {
    Q_OBJECT

private slots:
    void fila_data()
    {
        QTest::addColumn<Json>("registro");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("icono");
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<QStringList>("lineas");
        // The expected text goes through local time from the same UTC instant as created_at, so
        // the rows hold in whatever time zone the test runs.
        const QString fecha = QDateTime(QDate(2026, 3, 5), QTime(12, 5), Qt::UTC).toLocalTime().toString(u"dd/MM/yyyy HH:mm"_s);
        // An approved charge without a sale is money taken with nothing to match it, so its second
        // line differs from the plain "Sin venta" of the other states.
        QTest::newRow("aprobado sin venta") << cobro("a", "aprobado") << u"$1500.00 · Aprobado"_s << u"check_circle"_s
                                            << QRgb(0xFF1E9E6F)
                                            << QStringList{fecha + u" · Ana"_s, u"Cobrado sin venta registrada"_s};
        QTest::newRow("rechazado") << cobro("b", "rechazado", {{"usuario", nullptr}}) << u"$1500.00 · Rechazado"_s
                                   << u"cancel"_s << QRgb(0xFFE0505F) << QStringList{fecha, u"Sin venta"_s};
        // Without created_at the date part is empty but the separator stays, so the line starts
        // with " · Ana".
        QTest::newRow("cancelado") << cobro("c", "cancelado", {{"created_at", nullptr}}) << u"$1500.00 · Cancelado"_s
                                   << u"block"_s << QRgb(0xFF6C7A94) << QStringList{u" · Ana"_s, u"Sin venta"_s};
        // 5 cents must show as $0.05, with the zero kept. The payment id adds a third line, which
        // the rows without one lack.
        QTest::newRow("devuelto con pago") << cobro("d", "devuelto", {{"mp_payment_id", "998877"}, {"monto", 5}})
                                           << u"$0.05 · Devuelto"_s << u"undo"_s << QRgb(0xFFCC5B5B)
                                           << QStringList{fecha + u" · Ana"_s, u"Sin venta"_s, u"Pago en Mercado Pago: 998877"_s};
        QTest::newRow("esperando") << conVenta("e", "esperando") << u"$1500.00 · Pendiente"_s << u"schedule"_s
                                   << QRgb(0xFFE8A23C) << QStringList{fecha + u" · Ana"_s, u"Venta #12"_s};
        // A state the screen does not know gets the look of a pending charge. The sale's own state
        // is added in brackets for anulada, while completada in the row above adds nothing.
        QTest::newRow("estado desconocido") << conVenta("f", "en_proceso", "anulada") << u"$1500.00 · Pendiente"_s
                                            << u"schedule"_s << QRgb(0xFFE8A23C)
                                            << QStringList{fecha + u" · Ana"_s, u"Venta #12 (anulada)"_s};
    }
    // Checks the text and style functions directly on the parsed model, so no screen or server is
    // needed here.
    void fila()
    {
        QFETCH(Json, registro);
        QFETCH(QString, titulo);
        QFETCH(QString, icono);
        QFETCH(QRgb, color);
        QFETCH(QStringList, lineas);
        const PointCobroModel c = PointCobroModel::fromJson(registro);
        QCOMPARE(PointCobroItem::titulo(c), titulo);
        QCOMPARE(PointCobroItem::estado(c.estado).icono, icono);
        QCOMPARE(PointCobroItem::estado(c.estado).color, color);
        QCOMPARE(PointCobroItem::lineas(c), lineas);
    }

    void paginas()
    {
        Cobros f;
        // The answers are served in order: page 1 of 2 with two charges, then page 2 of 2 with
        // one. The count going from 2 to 3 shows that the new page is appended and does not
        // replace the first.
        f.server().onSequence("GET", kCobros, {pagina(Json::array({cobro("a", "aprobado"), cobro("b", "rechazado")}), 1, 2),
                                               pagina(Json::array({cobro("c", "cancelado")}), 2, 2)});
        f.abrir();
        QTRY_COMPARE(f.filas(), 2);
        QCOMPARE(f.ultimaConsulta(), u"page=1"_s);
        QTRY_VERIFY(f.mas());
        QCOMPARE(f.mas()->text(), u"Cargar más"_s);
        f.mas()->click();
        QTRY_COMPARE(f.filas(), 3);
        QCOMPARE(f.ultimaConsulta(), u"page=2"_s);
        // The last page: no row for more.
        QVERIFY(!f.mas());
    }

    void filtros_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("consulta");
        QTest::newRow("aprobados") << u"filtro_aprobado"_s << u"page=1&estado=aprobado"_s;
        QTest::newRow("pendientes") << u"filtro_esperando"_s << u"page=1&estado=esperando"_s;
        // Charges without a sale are asked for with a parameter of their own, not with a value of
        // estado.
        QTest::newRow("sin venta") << u"filtro_sin_venta"_s << u"page=1&sin_venta=1"_s;
    }
    void filtros()
    {
        QFETCH(QString, chip);
        QFETCH(QString, consulta);
        Cobros f;
        f.server().on("GET", kCobros, pagina(Json::array({cobro("a", "aprobado")})));
        f.abrir();
        QTRY_COMPARE(f.filas(), 1);
        QVERIFY(f.visto<QPushButton>(u"filtro_todos"_s)->isChecked());
        f.visto<QPushButton>(chip)->click();
        // The fake server gives the same single charge for each filter, so the row count cannot
        // show a reload; the number of requests can.
        QTRY_COMPARE(f.pedidos(), 2);
        QCOMPARE(f.ultimaConsulta(), consulta);
        QVERIFY(f.visto<QPushButton>(chip)->isChecked());
        // The chosen chip again reloads.
        f.visto<QPushButton>(chip)->click();
        QTRY_COMPARE(f.pedidos(), 3);
    }

    // A quick change of filter: the first answer, arriving last, is dropped.
    void soloCuentaLaUltimaRespuesta()
    {
        Cobros f;
        // The row count tells which answer is on screen: one charge for sin_venta, two for the
        // other requests.
        f.server().on("GET", kCobros, [](const RecordedRequest& r) {
            return r.query.hasQueryItem(u"sin_venta"_s) ? pagina(Json::array({cobro("s", "aprobado")}))
                                                         : pagina(Json::array({conVenta("x", "aprobado"), conVenta("y", "aprobado")}));
        });
        f.abrir();
        QTRY_COMPARE(f.filas(), 2);
        // Answers are held before the click, so the aprobado request stays open. Holding stops
        // before the next click, which lets the later request be answered first.
        f.server().holdAnswers(true);
        f.visto<QPushButton>(u"filtro_aprobado"_s)->click();
        // Wait for the request to reach the server before holding is turned off, or it could be
        // answered at once and nothing would arrive late.
        QTRY_COMPARE(f.pedidos(), 2);
        f.server().holdAnswers(false);
        f.visto<QPushButton>(u"filtro_sin_venta"_s)->click();
        QTRY_COMPARE(f.filas(), 1);
        f.server().releaseAnswers();
        // Nothing tells when a dropped answer has come in: give it a moment to show if it would.
        QVERIFY(!QTest::qWaitFor([&] { return f.filas() != 1; }, 300));
        QCOMPARE(f.pantalla()->cobros().at(0).id, u"s"_s);
    }

    // A failed page keeps what was loaded; "Reintentar" asks for the same page again.
    void fallaAlCargarMas()
    {
        Cobros f;
        f.server().on("GET", kCobros, pagina(Json::array({cobro("a", "aprobado")}), 1, 3));
        f.abrir();
        QTRY_VERIFY(f.mas());
        // The answer arrives, but data is a number and not a list, so the page cannot be read.
        f.server().on("GET", kCobros, FakeAnswer::json(Json{{"data", 1}}));
        f.mas()->click();
        // The button can be missing for a moment while the page loads, so a null pointer is read
        // as empty text.
        QTRY_COMPARE(f.mas() ? f.mas()->text() : QString(), u"Reintentar"_s);
        QCOMPARE(f.filas(), 1);
        f.server().on("GET", kCobros, pagina(Json::array({cobro("b", "aprobado")}), 2, 3));
        f.mas()->click();
        QTRY_COMPARE(f.filas(), 2);
        // Still page 2 and not 3: the failed attempt did not move the page on.
        QCOMPARE(f.ultimaConsulta(), u"page=2"_s);
        QCOMPARE(f.mas()->text(), u"Cargar más"_s);
    }

    // A failed reload keeps the charges shown; its "Reintentar" asks for the page after the current one.
    void fallaAlActualizar()
    {
        Cobros f;
        f.server().on("GET", kCobros, pagina(Json::array({cobro("a", "aprobado")}), 1, 1));
        f.abrir();
        QTRY_COMPARE(f.filas(), 1);
        QVERIFY(!f.mas());
        f.server().on("GET", kCobros, FakeAnswer::json(Json{{"data", 1}}));
        f.boton("actualizarButton")->click();
        // Page 1 of 1 had no button, so its appearance here comes from the failed reload alone.
        QTRY_VERIFY(f.mas());
        QCOMPARE(f.mas()->text(), u"Reintentar"_s);
        QCOMPARE(f.filas(), 1);
        f.mas()->click();
        // The three requests are the opening, the reload and the retry.
        QTRY_COMPARE(f.pedidos(), 3);
        QCOMPARE(f.ultimaConsulta(), u"page=2"_s);
    }

    // With nothing loaded yet, a failure is told by the notice and its own retry button, not by
    // the button below the list. The retry asks for page 1, and an empty answer then counts as a
    // result, so the retry button goes away.
    void vaciaYFallida()
    {
        Cobros f;
        f.server().on("GET", kCobros, FakeAnswer::json(Json{{"data", 1}}));
        f.abrir();
        QTRY_COMPARE(f.aviso(), u"No pudimos cargar los cobros."_s);
        f.server().on("GET", kCobros, pagina(Json::array()));
        f.visto<QPushButton>(u"reintentarButton"_s)->click();
        QTRY_COMPARE(f.aviso(), u"No hay cobros para mostrar."_s);
        QVERIFY(!f.visto(u"reintentarButton"_s));
        QCOMPARE(f.ultimaConsulta(), u"page=1"_s);
    }

    // Only a charge linked to a sale opens it, by click or with the keyboard (Tab from the last
    // filter chip lands on the first row, Down and Enter open the next one).
    void abreLaVenta_data()
    {
        QTest::addColumn<bool>("teclado");
        QTest::newRow("clic") << false;
        QTest::newRow("teclado") << true;
    }
    void abreLaVenta()
    {
        QFETCH(bool, teclado);
        Cobros f;
        f.conVenta(VentasPantalla::venta());
        f.server().on("GET", kCobros, pagina(Json::array({cobro("a", "aprobado"), conVenta("b", "aprobado")})));
        f.abrir();
        QTRY_COMPARE(f.filas(), 2);
        if (teclado) {
            // Keyboard focus needs an active window; without it focusWidget() may be null and the
            // key events would have no target.
            QVERIFY(QTest::qWaitForWindowActive(f.app.get()));
            f.hijo<QPushButton>("filtro_sin_venta")->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), f.lista());
            QCOMPARE(f.lista()->currentIndex().row(), 0);
            QTest::keyClick(f.lista(), Qt::Key_Return);
        } else {
            f.clickFila(f.lista(), 0);
        }
        // Lets queued events run, so that a screen opened by mistake from the unlinked first row
        // would be on top before the check.
        QCoreApplication::processEvents();
        QVERIFY(f.pantalla());
        if (teclado) {
            // Down moves from row 0 to row 1, the linked charge, and Enter opens it.
            QTest::keyClick(f.lista(), Qt::Key_Down);
            QTest::keyClick(f.lista(), Qt::Key_Return);
        } else {
            f.clickFila(f.lista(), 1);
        }
        QTRY_VERIFY(qobject_cast<VentaDetailScreen*>(f.arriba()));
        // The id comes from the charge's venta object, ven-1, not from the charge, whose id is
        // "b".
        QCOMPARE(qobject_cast<VentaDetailScreen*>(f.arriba())->ventaId(), u"ven-1"_s);
    }

    void capturas_data()
    {
        QTest::addColumn<QSize>("tamano");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("800x700") << QSize(800, 700);
    }
    void capturas()
    {
        QFETCH(QSize, tamano);
        Cobros f(tamano);
        // Mixes linked and unlinked charges, a payment id and a cancelled sale, and answers page 1
        // of 2 so that there is more to load in the picture.
        f.server().on("GET", kCobros,
                      pagina(Json::array({cobro("a", "aprobado"), conVenta("b", "aprobado"), cobro("c", "rechazado"),
                                          cobro("d", "devuelto", {{"mp_payment_id", "998877"}}), conVenta("e", "esperando", "anulada")}),
                             1, 2));
        f.abrir();
        QTRY_COMPARE(f.filas(), 5);
        // The row's tag ends the name, as in point_cobros_800x700, so the two sizes do not
        // overwrite each other.
        QVERIFY(guardarCaptura(f.app.get(), u"point_cobros_"_s + QString::fromLatin1(QTest::currentDataTag())));
    }
};

// Widgets need a full QApplication, which this macro creates. The class has Q_OBJECT in a .cpp, so
// the .moc include below it is required.
QTEST_MAIN(TstVentasPointCobros)
#include "tst_ventas_point_cobros.moc"
