// The notices bell of the top bar and the notifications screen.
#include "home_pantalla.h"
#include "screens/notificaciones/notificaciones_boton.h"
#include "screens/notificaciones/notificaciones_screen.h"
#include "core/navigation/pagina_propia.h"
#include "screens/home/home_screen.h"
#include "support/pantalla_de_seccion.h"
#include "support/teclado.h"

#include <QGuiApplication>
#include <QPointer>

// Tests that need a session build their own HomePantalla, so answers, timers and request counts
// start afresh for each data row. Those that count requests note the count in antes and compare
// only the difference, because the number of reads made at start-up is not fixed.
class TstHomeNotificaciones : public QObject {
    Q_OBJECT
private slots:
    void insignia_data()
    {
        QTest::addColumn<Json>("respuesta");
        QTest::addColumn<QString>("insignia");
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<QString>("tooltip");
        const QRgb rojo = 0xFFE0505F, naranja = 0xFFFF700F;
        QTest::newRow("nothing") << avisos(0, Json::array()) << "" << naranja << "Notificaciones";
        // The number comes from total and the colour from the list: a total of 0 leaves the badge
        // empty even though the list holds a notice of quantity 2.
        QTest::newRow("total 0 with notices") << avisos(0, Json::array({aviso("stock", "alerta", 2)})) << "" << rojo
                                              << "Notificaciones";
        QTest::newRow("notices only") << avisos(3, Json::array({aviso("stock", "aviso", 2), aviso("point", "aviso", 1)}))
                                      << "3" << naranja << "Notificaciones (3)";
        QTest::newRow("no level counts as notice") << avisos(1, Json::array({aviso("presupuesto", nullptr, 1)})) << "1"
                                                   << naranja << "Notificaciones (1)";
        QTest::newRow("one alert turns it red")
            << avisos(2, Json::array({aviso("point", "aviso", 1), aviso("stock", "alerta", 1)})) << "2" << rojo
            << "Notificaciones (2)";
        QTest::newRow("99") << avisos(99, Json::array()) << "99" << naranja << "Notificaciones (99)";
        // 99 is the last number shown whole. From 100 the badge is cut to "99+", while the tooltip
        // keeps the exact figure.
        QTest::newRow("100") << avisos(100, Json::array()) << "99+" << naranja << "Notificaciones (100)";
        // A negative total hides the badge as 0 does, but the tooltip still prints it.
        QTest::newRow("negative") << avisos(-2, Json::array()) << "" << naranja << "Notificaciones (-2)";
    }

    void insignia()
    {
        QFETCH(Json, respuesta);
        QFETCH(QString, insignia);
        QFETCH(QRgb, color);
        QFETCH(QString, tooltip);
        // Declared before the bell, so the bell is destroyed first, while the container it uses
        // still exists.
        HomePantalla h(respuesta);
        QVERIFY(h.ingresar({u"admin_comercio"_s}, {}));
        NotificacionesBoton boton(h.s.container);
        boton.show();
        // The answer arrives through the event loop, so the tooltip is polled; badge and colour
        // are then compared at once.
        QTRY_COMPARE(boton.toolTip(), tooltip);
        QCOMPARE(boton.insignia(), insignia);
        // Without a badge there is no colour to see, so the colour in those rows is not checked.
        if (!insignia.isEmpty())
            QCOMPARE(boton.colorDeInsignia(), QColor::fromRgba(color));
    }

    // Every 180 s from its first showing and on each return to the foreground; the timer goes
    // with the bell. A failed read shows "!" until a later read works.
    void recargaYFalla()
    {
        HomePantalla h(avisos(1, Json::array({aviso("stock", "aviso", 1)})));
        QVERIFY(h.ingresar({u"admin_comercio"_s}, {}));
        // Created with new because the test deletes it halfway to see its timer go.
        auto* boton = new NotificacionesBoton(h.s.container);
        QVERIFY(!h.reloj->periodosActivos().contains(180000)); // not shown yet
        boton->show();
        QCOMPARE(h.reloj->periodosActivos().count(180000), 1);
        QTRY_COMPARE(boton->insignia(), u"1"_s);
        // A read still under way could send its request after the count was taken and shift each
        // comparison below.
        QTRY_VERIFY(!h.s.container.read(notificacionesProvider)->state().isLoading);
        const int antes = h.pedidosDeAvisos();

        h.server().on("GET", u"/notificaciones"_s, FakeAnswer::json(500, Json{{"message", "Caído"}}));
        // One second short of the period. The empty wait lets queued events run, so an unchanged
        // count means that no request left early; the next second completes the 180 and brings
        // exactly one.
        h.reloj->avanzar(std::chrono::seconds(179));
        QTest::qWait(0);
        QCOMPARE(h.pedidosDeAvisos(), antes);
        h.reloj->avanzar(std::chrono::seconds(1));
        QTRY_COMPARE(h.pedidosDeAvisos(), antes + 1);
        QTRY_COMPARE(boton->insignia(), u"!"_s);
        QVERIFY(boton->toolTip().contains(u"no se pudieron cargar"_s));

        h.server().on("GET", u"/notificaciones"_s, FakeAnswer::json(avisos(4, Json::array({aviso("stock", "alerta", 4)}))));
        // Leaving the foreground must not read: the count stays at antes + 1, the failed read, and
        // only the return to active makes it antes + 2.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        QTest::qWait(0);
        QCOMPARE(h.pedidosDeAvisos(), antes + 1);
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(h.pedidosDeAvisos(), antes + 2);
        QTRY_COMPARE(boton->insignia(), u"4"_s);
        QCOMPARE(boton->colorDeInsignia(), QColor::fromRgba(0xFFE0505F));

        delete boton;
        QVERIFY(!h.reloj->periodosActivos().contains(180000));
        // Both triggers are fired with the bell gone. 360 s would cover two whole periods, so a
        // surviving timer or connection would raise the count above antes + 2.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        h.reloj->avanzar(std::chrono::seconds(360));
        QTest::qWait(0);
        QCOMPARE(h.pedidosDeAvisos(), antes + 2);
    }

    // Coming back to the foreground reloads the notices once, whatever is on view: the dashboard
    // itself, or a screen without a bell above one or two screens that have one.
    void vuelveAlFrente_data()
    {
        // The text tells the test what to push: a start of "seccion" puts a section on the
        // dashboard and an end of "detalle" puts a page on top, so "seccion+detalle" does both.
        // Empty leaves the dashboard alone.
        QTest::addColumn<QString>("arriba");
        QTest::newRow("the dashboard") << "";
        QTest::newRow("the notifications screen") << "notificaciones";
        QTest::newRow("a detail page") << "detalle";
        QTest::newRow("a detail over a section") << "seccion+detalle";
    }
    void vuelveAlFrente()
    {
        QFETCH(QString, arriba);
        HomePantalla h(avisos(1, Json::array({aviso("stock", "aviso", 1)})));
        QVERIFY(h.ingresar({u"admin_comercio"_s}, {}));
        QVERIFY(h.abrir(new HomeScreen(h.s.container)));
        Navigator* nav = h.app->navigator();
        if (arriba.startsWith(u"seccion"_s))
            nav->push(new PantallaDeSeccion(h.s.container, AppSection::clientes));
        if (arriba == u"notificaciones"_s)
            nav->push(new NotificacionesScreen(h.s.container));
        if (arriba.endsWith(u"detalle"_s))
            nav->push(new PaginaPropia(h.s.container, {.title = u"Detalle"_s, .body = new QLabel(u"Detalle"_s)}));
        // The window's own activation may reload them first: settled before counting.
        QVERIFY(QTest::qWaitForWindowActive(h.app.get()));
        // At least one rather than exactly one, since activation can add a read to the first.
        QTRY_VERIFY(h.pedidosDeAvisos() >= 1);
        QTRY_VERIFY(!h.s.container.read(notificacionesProvider)->state().isLoading);
        const int antes = h.pedidosDeAvisos();

        h.server().on("GET", u"/notificaciones"_s, FakeAnswer::json(avisos(3, Json::array({aviso("stock", "alerta", 3)}))));
        // The signals are emitted by hand, so the test does not depend on the platform really
        // switching applications.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(h.pedidosDeAvisos(), antes + 1);
        QTRY_VERIFY(!h.s.container.read(notificacionesProvider)->state().isLoading);
        // The wait above passes as soon as the count reaches antes + 1. Comparing again after
        // loading has ended catches a second request, for example from another bell in the stack.
        QCOMPARE(h.pedidosDeAvisos(), antes + 1);
        // What came back shows on the dashboard below.
        auto* home = qobject_cast<HomeScreen*>(nav->findChild<HomeScreen*>());
        // Looked up from the navigator because hijo searches only the top screen, and the
        // dashboard may be covered.
        QCOMPARE(home->findChild<NotificacionesBoton*>()->insignia(), u"3"_s);
    }

    // Cards in the server's order with their icon; each known kind opens its screen over the list.
    void pantallaAbreLoQueCorresponde_data()
    {
        // Position of the card in the answer built by the test, which works only because the
        // screen keeps the server's order.
        QTest::addColumn<int>("fila");
        QTest::addColumn<QString>("pantalla");
        QTest::newRow("stock") << 0 << "StockFaltanteScreen";
        QTest::newRow("point") << 1 << "PointCobrosScreen";
        QTest::newRow("quote") << 2 << "PresupuestosListScreen";
        QTest::newRow("unknown kind") << 3 << "NotificacionesScreen";
    }

    void pantallaAbreLoQueCorresponde()
    {
        QFETCH(int, fila);
        QFETCH(QString, pantalla);
        HomePantalla h(avisos(4, Json::array({aviso("stock", "alerta", 2, "Sin stock"), aviso("point", "aviso", 1, "Cobro"),
                                              aviso("presupuesto", nullptr, 1, "Presupuesto"), aviso("nuevo", "alerta", 0, "Otro")})));
        QVERIFY(h.ingresar({u"admin_comercio"_s}, {}));
        QVERIFY(h.abrir(new NotificacionesScreen(h.s.container)));
        // The cards exist only after the answer has arrived; their pointers are collected once all
        // four are there.
        QTRY_COMPARE(h.arriba()->findChildren<QAbstractButton*>(u"avisoCard"_s).size(), 4);
        const auto cards = h.arriba()->findChildren<QAbstractButton*>(u"avisoCard"_s);
        QStringList titulos;
        for (auto* c : cards)
            titulos << c->text();
        QCOMPARE(titulos, (QStringList{u"Sin stock"_s, u"Cobro"_s, u"Presupuesto"_s, u"Otro"_s}));
        QVERIFY(!h.hijo<QWidget>("todoEnOrden"));

        QWidget* lista = h.arriba();
        cards[fila]->setFocus();
        QTest::keyClick(cards[fila], Qt::Key_Return);
        QTRY_COMPARE(QString::fromLatin1(h.arriba()->metaObject()->className()), pantalla);
        // The class name alone would also match a second list pushed over the first. The same
        // pointer shows that an unknown kind opened nothing.
        if (pantalla == u"NotificacionesScreen"_s)
            QCOMPARE(h.arriba(), lista);
    }

    // With the keyboard alone: Tab goes from card to card in the server's order and then to the
    // report button, also after a reload rebuilt the cards; Enter acts on it.
    void teclado()
    {
        HomePantalla h(avisos(2, Json::array({aviso("stock", "alerta", 2, "Sin stock"), aviso("point", "aviso", 1, "Cobro")})));
        QVERIFY(h.ingresar({u"admin_comercio"_s}, {}));
        QVERIFY(h.abrir(new NotificacionesScreen(h.s.container)));
        // Tab moves the focus only in an active window; without it focusWidget could be null.
        QVERIFY(QTest::qWaitForWindowActive(h.app.get()));
        QTRY_COMPARE(h.arriba()->findChildren<QAbstractButton*>(u"avisoCard"_s).size(), 2);
        // Focuses the first card, presses Tab twice and returns the three texts met. The cards are
        // looked up on each call because a reload replaces them. A focus that lands on something
        // other than a button gives "?", so the comparison fails instead of the test crashing.
        const auto recorrido = [&h] {
            QStringList visitados;
            auto* primera = h.arriba()->findChildren<QAbstractButton*>(u"avisoCard"_s).first();
            primera->setFocus(Qt::TabFocusReason);
            visitados << primera->text();
            for (int i = 0; i < 2; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                auto* b = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
                visitados << (b ? b->text() : u"?"_s);
            }
            return visitados;
        };
        const QStringList esperado{u"Sin stock"_s, u"Cobro"_s, u"Ver informe de stock faltante"_s};
        // Walked again until it holds: the window's activation may reload the notices and rebuild
        // the cards while a walk is under way.
        QTRY_COMPARE(recorrido(), esperado);

        const int antes = h.pedidosDeAvisos();
        // F5 forces a reload with the same answer, so the second walk runs over rebuilt cards and
        // shows that their tab order was set again.
        QTest::keyClick(h.arriba(), Qt::Key_F5);
        QTRY_COMPARE(h.pedidosDeAvisos(), antes + 1);
        QTRY_VERIFY(!h.s.container.read(notificacionesProvider)->state().isLoading);
        QTRY_COMPARE(h.arriba()->findChildren<QAbstractButton*>(u"avisoCard"_s).size(), 2);
        QTRY_COMPARE(recorrido(), esperado);

        // The last walk ended on the report button, so that is where Enter acts.
        enterEnElFoco();
        QTRY_COMPARE(QString::fromLatin1(h.arriba()->metaObject()->className()), u"StockFaltanteScreen"_s);
    }

    void iconos_data()
    {
        // The level changes the icon in the two stock rows only: a quote keeps request_quote even
        // as an alert. A kind without an icon of its own gets the general bell.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("nivel");
        QTest::addColumn<QString>("icono");
        QTest::newRow("stock alert") << "stock" << "alerta" << "remove_shopping_cart";
        QTest::newRow("stock notice") << "stock" << "aviso" << "inventory";
        QTest::newRow("point") << "point" << "aviso" << "point_of_sale";
        QTest::newRow("quote") << "presupuesto" << "alerta" << "request_quote";
        QTest::newRow("other") << "caja" << "aviso" << "notifications";
    }
    void iconos()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, nivel);
        QFETCH(QString, icono);
        // The icon depends on the model alone, so this needs no session, window or server.
        NotificacionModel n;
        n.tipo = tipo;
        n.nivel = nivel;
        QCOMPARE(NotificacionesScreen::iconoDe(n), icono);
    }

    // Nothing to show is "Todo en orden"; a failure never is. F5 reads again.
    void vacioYFalla()
    {
        HomePantalla h(avisos(0, Json::array()));
        QVERIFY(h.ingresar({u"admin_comercio"_s}, {}));
        QVERIFY(h.abrir(new NotificacionesScreen(h.s.container)));
        QTRY_VERIFY(h.hijo<QWidget>("todoEnOrden"));
        // An empty answer and a failed one are separate states, and each is checked for the
        // absence of the other.
        QVERIFY(!h.hijo<QWidget>("notificacionesFallo"));

        h.server().on("GET", u"/notificaciones"_s, FakeAnswer::json(500, Json{{"message", "Servidor caído"}}));
        // Counted after the empty list is on view, so the next request is the one F5 makes.
        const int antes = h.pedidosDeAvisos();
        QTest::keyClick(h.arriba(), Qt::Key_F5);
        QTRY_COMPARE(h.pedidosDeAvisos(), antes + 1);
        QTRY_VERIFY(h.hijo<QWidget>("notificacionesFallo"));
        QTRY_VERIFY(!h.hijo<QWidget>("todoEnOrden"));
        // The server's own message has to reach the user, not just a general failure text.
        QVERIFY(h.hijo<QLabel>("notificacionesMotivo")->text().contains(u"Servidor caído"_s));
        // The report does not depend on the notices, so its button stays available when they fail.
        QVERIFY(h.hijo<QWidget>("verInformeButton")->isVisible());

        h.server().on("GET", u"/notificaciones"_s, FakeAnswer::json(avisos(1, Json::array({aviso("point", "aviso", 1)}))));
        // The answer is already a good one again: retrying must bring the card and remove the
        // failure.
        QTest::mouseClick(h.hijo<QAbstractButton>("reintentarButton"), Qt::LeftButton);
        QTRY_COMPARE(h.arriba()->findChildren<QAbstractButton*>(u"avisoCard"_s).size(), 1);
        QTRY_VERIFY(!h.hijo<QWidget>("notificacionesFallo"));

        QTest::mouseClick(h.hijo<QAbstractButton>("verInformeButton"), Qt::LeftButton);
        QTRY_COMPARE(QString::fromLatin1(h.arriba()->metaObject()->className()), u"StockFaltanteScreen"_s);
    }

    // Written only when ORDAVIO_SHOTS_DIR names a folder.
    void capturas()
    {
        // Each size gets its own session and window, both gone before the next begins.
        for (const QSize tamano : {QSize(1280, 800), QSize(800, 700)}) {
            HomePantalla h(avisos(4, Json::array({aviso("stock", "alerta", 3, "3 productos sin stock"),
                                                  aviso("stock", "aviso", 5, "5 productos en el stock mínimo"),
                                                  aviso("point", "aviso", 1, "1 cobro de Point esperando"),
                                                  aviso("presupuesto", "aviso", 2, "2 presupuestos vencen pronto")})));
            QVERIFY(h.ingresar({u"admin_comercio"_s}, {}));
            QVERIFY(h.abrir(new NotificacionesScreen(h.s.container), tamano));
            QTRY_COMPARE(h.arriba()->findChildren<QAbstractButton*>(u"avisoCard"_s).size(), 4);
            // Lets pending layout and paint events run, so the picture shows the cards in their
            // final place.
            QCoreApplication::processEvents();
            QVERIFY(guardarCaptura(h.app->grab().toImage(), u"notificaciones_%1x%2"_s.arg(tamano.width()).arg(tamano.height())));
        }
    }
};

QTEST_MAIN(TstHomeNotificaciones)
#include "tst_home_notificaciones.moc"
