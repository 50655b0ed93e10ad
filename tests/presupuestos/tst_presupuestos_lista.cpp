// The quote list on screen over the fake API, signed in as a seller.
#include "caja/caja_pantalla.h"
#include "support/captura.h"

#include "core/formato/formato.h"
#include "core/navigation/app_section.h"
#include "screens/presupuestos/presupuesto_detail_screen.h"
#include "screens/presupuestos/presupuesto_list_item.h"
#include "screens/presupuestos/presupuestos_list_screen.h"
#include "screens/presupuestos/widgets/estado_presupuesto_chip.h"

#include <QSignalSpy>
#include <QToolButton>
#include <QTest>

namespace {
// Lays `extra` over a valid quote key by key, so a null `created_at` in it replaces the default
// date. `estado` is left out, which the model reads as "vigente". The total is in cents: 123450
// shows as 1234.50.
Json presupuesto(const char* id, qint64 numero, Json extra = Json::object())
{
    Json p{{"id", id}, {"numero", numero}, {"total", 123450}, {"created_at", "2026-03-05T15:00:00Z"}};
    p.update(extra);
    return p;
}

// Announces three pages and 45 quotes whatever `items` holds, so a list that read past the first
// page would have somewhere to go.
Json pagina(Json items)
{
    return Json{{"data", std::move(items)}, {"current_page", 1}, {"last_page", 3}, {"total", 45}};
}

// Signed in as an employee who may only consult sales; the window size can be set for the
// screenshots.
struct Lista : CajaPantalla {
    explicit Lista(QSize tamano = {1280, 800}) : CajaPantalla({u"empleado"_s}, {u"consultar_ventas"_s}, tamano) {}
    ~Lista()
    {
        // The window goes first, while the server and container of the base still exist. Widgets
        // left to deleteLater would otherwise wait for an event loop, so their deletion is
        // delivered here.
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Texts come in the order of the widget tree, so comparing them also checks the order of the
    // rows. Labels hidden inside the window are left out.
    QStringList textosVisibles(const char* nombre) const
    {
        QStringList textos;
        for (QLabel* l : arriba()->findChildren<QLabel*>(QString::fromLatin1(nombre)))
            if (l->isVisibleTo(app.get()))
                textos << l->text();
        return textos;
    }
    bool muestra(const QString& texto) const
    {
        for (QLabel* l : arriba()->findChildren<QLabel*>())
            if (l->isVisibleTo(app.get()) && l->text() == texto)
                return true;
        return false;
    }
};
} // namespace

class TstPresupuestosLista : public QObject {
    Q_OBJECT

private slots:
    void laSeccionAbreLaLista()
    {
        Lista f;
        f.server().on("GET", u"/presupuestos"_s, FakeAnswer::json(pagina(Json::array())));
        // Declared after `f`, so the screen is destroyed before the container it was built with.
        std::unique_ptr<QWidget> w(appSectionEntry(AppSection::presupuestos, nullptr).builder(f.s.container));
        QVERIFY(qobject_cast<PresupuestosListScreen*>(w.get()));
    }

    void fila_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("subtitulo");
        // The row shows the local day, so the expected text is converted the same way: at UTC+9 or
        // beyond, 15:00Z already falls on 6 March.
        const QString dia = QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC).toLocalTime().toString(u"dd/MM/yyyy"_s);
        QTest::newRow("con cliente") << uR"({"cliente":{"nombre":"Ana Gómez"}})"_s << dia + u" · Ana Gómez"_s;
        QTest::newRow("sin cliente") << u"{}"_s << dia;
        // A null date leaves a dash in its place, and the customer still follows it.
        QTest::newRow("sin fecha") << uR"({"created_at":null,"cliente":{"nombre":"Ana"}})"_s << u"- · Ana"_s;
    }
    void fila()
    {
        QFETCH(QString, extra);
        QFETCH(QString, subtitulo);
        const PresupuestoModel p = PresupuestoModel::fromJson(presupuesto("p1", 7, Json::parse(extra.toStdString())));
        QCOMPARE(PresupuestoListItem::titulo(p), u"Presupuesto #7"_s);
        QCOMPARE(PresupuestoListItem::subtitulo(p), subtitulo);
    }

    void lista_data()
    {
        QTest::addColumn<FakeAnswer>("respuesta");
        QTest::addColumn<QString>("aviso"); // empty: the rows show
        QTest::newRow("con presupuestos")
            << FakeAnswer::json(pagina(Json::array({presupuesto("p2", 12, Json{{"estado", "convertido"}}),
                                                    presupuesto("p1", 3, Json{{"vencido", true}})})))
            << QString();
        QTest::newRow("vacía") << FakeAnswer::json(pagina(Json::array())) << u"Todavía no hay presupuestos"_s;
        // An item with only an id cannot be read as a quote, and the whole page gives way to the
        // error. Only the prefix is compared, since the rest is the detail of the failure.
        QTest::newRow("inválida") << FakeAnswer::json(pagina(Json::array({Json{{"id", "x"}}})))
                                  << u"Error: "_s;
    }
    void lista()
    {
        QFETCH(FakeAnswer, respuesta);
        QFETCH(QString, aviso);
        Lista f;
        f.server().on("GET", u"/presupuestos"_s, respuesta);
        auto* pantalla = new PresupuestosListScreen(f.s.container);
        f.push(pantalla);
        if (!aviso.isEmpty()) {
            // The label may not exist until the answer has been handled, so every retry searches
            // the tree again.
            QTRY_VERIFY([&] {
                for (QLabel* l : f.arriba()->findChildren<QLabel*>())
                    if (l->isVisibleTo(f.app.get()) && l->text().startsWith(aviso))
                        return true;
                return false;
            }());
            return;
        }
        // The server's order, only its first page.
        QTRY_COMPARE(f.textosVisibles("titulo"), (QStringList{u"Presupuesto #12"_s, u"Presupuesto #3"_s}));
        // The titles have arrived by now, so the rest of the row is compared without waiting.
        // "Vencido" comes from the flag alone, as that quote has no `estado`.
        QCOMPARE(f.textosVisibles("estadoPresupuesto"), (QStringList{u"Convertido"_s, u"Vencido"_s}));
        QCOMPARE(f.textosVisibles("total").value(0), pesos(1234.50));
        QCOMPARE(f.server().requestsTo("GET", u"/presupuestos"_s).at(0).query.toString(), u"page=1"_s);

        // The spy is connected before the click so that it catches the signal, whose first
        // argument is the quote's id.
        QSignalSpy elegido(pantalla, &PresupuestosListScreen::presupuestoElegido);
        auto* fila = f.arriba()->findChild<PresupuestoListItem*>(u"presupuesto_p1"_s);
        QTest::mouseClick(fila, Qt::LeftButton);
        QCOMPARE(elegido.size(), 1);
        QCOMPARE(elegido.at(0).at(0).toString(), u"p1"_s);
        // The tap opens the quote over the list.
        QTRY_VERIFY(qobject_cast<PresupuestoDetailScreen*>(f.arriba()));
        QCOMPARE(qobject_cast<PresupuestoDetailScreen*>(f.arriba())->presupuestoId(), u"p1"_s);
        f.nav()->pop();
        QTRY_COMPARE(f.arriba(), static_cast<QWidget*>(pantalla));

        // With the keyboard: Tab goes from row to row, the focused one shows it, Enter opens it.
        QVERIFY(QTest::qWaitForWindowActive(f.app.get()));
        // Taken again after coming back from the detail, so no row pointer from before is reused.
        const auto filas = f.arriba()->findChildren<PresupuestoListItem*>();
        QCOMPARE(filas.size(), 2);
        // Drawn before any row has the focus, to be compared with the same row once Tab reaches
        // it.
        const QImage sinFoco = filas.at(1)->grab().toImage();
        filas.at(0)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(filas.at(0), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), filas.at(1));
        QVERIFY(filas.at(1)->grab().toImage() != sinFoco);
        QTest::keyClick(filas.at(1), Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<PresupuestoDetailScreen*>(f.arriba()));
        // The id is compared with the row's own object name, so the check holds whichever quote is
        // in that row.
        QCOMPARE(u"presupuesto_"_s + qobject_cast<PresupuestoDetailScreen*>(f.arriba())->presupuestoId(), filas.at(1)->objectName());
        f.nav()->pop();
        QTRY_COMPARE(f.arriba(), static_cast<QWidget*>(pantalla));

        // "Actualizar" reads the page again.
        f.server().on("GET", u"/presupuestos"_s, FakeAnswer::json(pagina(Json::array({presupuesto("p9", 13)}))));
        // The server's answer was changed just before the click, so #13 can only appear through a
        // second request.
        f.arriba()->findChild<QToolButton*>(u"actualizarButton"_s)->click();
        QTRY_COMPARE(f.textosVisibles("titulo"), QStringList{u"Presupuesto #13"_s});
    }

    void capturas_data()
    {
        QTest::addColumn<QSize>("tamano");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("800x700") << QSize(800, 700);
    }
    void capturas()
    {
        // Each of the four rows brings out something different: a customer, an acceptance, a quote
        // already opened and a cancelled one.
        QFETCH(QSize, tamano);
        Lista f(tamano);
        f.server().on("GET", u"/presupuestos"_s,
                      FakeAnswer::json(pagina(Json::array(
                          {presupuesto("p4", 4, Json{{"cliente", {{"nombre", "Bar La Esquina"}}}}),
                           presupuesto("p3", 3, Json{{"respuesta", "aceptado"}}),
                           presupuesto("p2", 2, Json{{"visto_at", "2026-03-06T10:00:00Z"}}),
                           presupuesto("p1", 1, Json{{"estado", "anulado"}, {"cliente", {{"nombre", "Ana Gómez"}}}})}))));
        f.push(new PresupuestosListScreen(f.s.container));
        // Waits for all four rows so that the picture is not taken while the list is still
        // loading.
        QTRY_COMPARE(f.textosVisibles("titulo").size(), 4);
        QVERIFY(guardarCaptura(f.app.get(), u"presupuestos_lista_%1x%2"_s.arg(tamano.width()).arg(tamano.height())));
    }
};

// The Q_OBJECT class is defined in this .cpp, so its generated .moc has to be included after it.
QTEST_MAIN(TstPresupuestosLista)
#include "tst_presupuestos_lista.moc"
