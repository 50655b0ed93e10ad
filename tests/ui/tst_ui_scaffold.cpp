/*
 * Drives a real application window with clicks and resizes to check the frame around the section
 * screens: sidebar, top bar, content width and floating button. Each test makes its own UiSesion,
 * settles it signed out or signed in, and builds a MainApp on that session's container, so no
 * stack or login carries over. A screen is pushed, the window is shown, and the checks begin once
 * it is exposed. Navigation and layout may finish later in the event loop, so such results are
 * polled with QTRY macros.
 */
#include "app/main_app.h"
#include "app/navigator.h"
#include "core/navigation/app_scaffold.h"
#include "core/navigation/app_sidebar.h"
#include "core/theme/app_theme.h"
#include "screens/articulos/articulos_list_screen.h"
#include "screens/clientes/clientes_list_screen.h"
#include "screens/home/home_screen.h"
#include "support/pantalla_de_seccion.h"
#include "screens/proveedores/proveedores_list_screen.h"
#include "ui_sesion.h"

#include <QApplication>
#include <QLabel>
#include "screens/login/login_screen.h"

#include <QTest>
#include <QToolButton>

namespace {

// Gives null for any other kind of screen and for a null widget, so it can be polled while the
// navigator is still changing its top.
PantallaDeSeccion* pendiente(QWidget* w)
{
    return qobject_cast<PantallaDeSeccion*>(w);
}

// Accepts a null route and gives null back. The search goes through all descendants, so the
// sidebar's depth inside the screen does not matter.
AppSidebar* sidebarOf(QWidget* route)
{
    return route ? route->findChild<AppSidebar*>(QStringLiteral("appSidebar")) : nullptr;
}

// Unlike sidebarOf, this needs a non-null route. An unknown name gives null, which a caller must
// not click or dereference.
SidebarTile* tile(QWidget* route, const QString& name)
{
    return route->findChild<SidebarTile*>(name);
}

} // namespace

class TstUiScaffold : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppTheme::light().apply(*qApp); }

    // The switch lies between 900 and 901: a window exactly 900 wide still has no sidebar. The
    // rows on either side of that edge catch a comparison that is off by one.
    void sidebarFollowsWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sidebar");
        QTest::newRow("800") << 800 << false;
        QTest::newRow("900") << 900 << false;
        QTest::newRow("901") << 901 << true;
        QTest::newRow("1280") << 1280 << true;
    }

    void sidebarFollowsWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, sidebar);
        UiSesion sesion;
        QVERIFY(sesion.sinSesion());
        // The container belongs to sesion, which is declared before the app and therefore outlives
        // it.
        ProviderContainer& container = sesion.container;
        MainApp app(container);
        app.resize(width, 700);
        app.navigator()->push(new PantallaDeSeccion(container, AppSection::caja));
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QWidget* route = app.navigator()->top();
        // The sidebar object exists at every width tested and is merely hidden in a narrow window,
        // so isVisible can be called on it in all rows.
        QTRY_COMPARE(sidebarOf(route)->isVisible(), sidebar);
        QVERIFY(route->findChild<QWidget*>(QStringLiteral("homeTopBar"))->isVisible());

        // Crossing the breakpoint while shown switches the sidebar too.
        app.resize(sidebar ? 900 : 901, 700);
        // The same route pointer is used after the resize, so the screen has to adapt in place.
        // The 800 row grows to 901 and gains the sidebar; the 1280 row shrinks to 900 and loses
        // it.
        QTRY_COMPARE(sidebarOf(route)->isVisible(), !sidebar);
    }

    // Follows the stack through three clicks. It starts as articulos, caja; the tile of the
    // current section changes nothing; proveedores takes the place of caja, so the depth stays 2;
    // "Volver" then removes it and leaves articulos at depth 1.
    void currentTileIsInertOtherTileReplaces()
    {
        UiSesion sesion;
        QVERIFY(sesion.sinSesion());
        ProviderContainer& container = sesion.container;
        MainApp app(container);
        app.resize(1280, 800);
        Navigator* nav = app.navigator();
        nav->push(new PantallaDeSeccion(container, AppSection::articulos));
        auto* caja = new PantallaDeSeccion(container, AppSection::caja);
        nav->push(caja);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));

        SidebarTile* current = tile(caja, QStringLiteral("sidebarTile_caja"));
        QVERIFY(current);
        QVERIFY(current->isCurrent());
        QVERIFY(!tile(caja, QStringLiteral("sidebarTile_inicio"))->isCurrent());
        QTest::mouseClick(current, Qt::LeftButton);
        // A polled check would pass at once, before a wrong navigation had time to happen. Pending
        // events are run first so that an unchanged top means something.
        QCoreApplication::processEvents();
        QCOMPARE(nav->top(), caja);
        QCOMPARE(nav->depth(), 2);

        QTest::mouseClick(tile(caja, QStringLiteral("sidebarTile_proveedores")), Qt::LeftButton);
        // The tile opens the real screen, not a PantallaDeSeccion. From here the top is read from
        // the navigator again, because caja has been replaced and its pointer must not be used.
        QTRY_VERIFY(qobject_cast<ProveedoresListScreen*>(nav->top()));
        QCOMPARE(nav->depth(), 2);
        QTRY_VERIFY(sidebarOf(nav->top())->isVisible());
        QVERIFY(tile(nav->top(), QStringLiteral("sidebarTile_proveedores"))->isCurrent());

        // "Volver" returns to what lay below the replaced screen.
        auto* volver = nav->top()->findChild<QToolButton*>(QStringLiteral("volverButton"));
        QCOMPARE(volver->toolTip(), QStringLiteral("Volver"));
        QTest::mouseClick(volver, Qt::LeftButton);
        // The null check comes first because the top may still be the old screen while this is
        // polled, and section() cannot be called through a null cast.
        QTRY_VERIFY(pendiente(nav->top()) && pendiente(nav->top())->section() == AppSection::articulos);
        QCOMPARE(nav->depth(), 1);
    }

    // The configuration leaves section unset, as a form would. "Inicio" is then the marked tile,
    // and it is as inert as the tile of a current section.
    void noSectionMarksInicio()
    {
        UiSesion sesion;
        QVERIFY(sesion.sinSesion());
        ProviderContainer& container = sesion.container;
        MainApp app(container);
        app.resize(1280, 800);
        auto* body = new QLabel(QStringLiteral("Formulario"));
        AppScaffoldConfig config;
        config.title = QStringLiteral("Nuevo artículo");
        config.body = body;
        auto* screen = new AppScaffold(container, config);
        app.navigator()->push(screen);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));

        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("appTitleBarTitle"))->text(), QStringLiteral("Nuevo artículo"));
        const QList<SidebarTile*> tiles = screen->sidebar()->tiles();
        // A failed comparison leaves the test here, so first() and tiles[1] below are reached only
        // when those tiles exist.
        QCOMPARE(tiles.size(), 5); // "Inicio" and the four sections everyone sees
        QCOMPARE(tiles.first()->label(), QStringLiteral("Inicio"));
        // Compares both ways: the first tile must be current and each other tile must not be.
        for (SidebarTile* t : tiles)
            QCOMPARE(t->isCurrent(), t == tiles.first());

        QTest::mouseClick(tiles.first(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(app.navigator()->top(), screen);

        // "Artículos" opens its real screen.
        QTest::mouseClick(tiles[1], Qt::LeftButton);
        // The tiles in the list belong to the first screen's sidebar, which is now replaced. The
        // next clicks therefore look their tile up from the new top.
        QTRY_VERIFY(qobject_cast<ArticulosListScreen*>(app.navigator()->top()));
        // So does "Clientes".
        QTest::mouseClick(tile(app.navigator()->top(), QStringLiteral("sidebarTile_clientes")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<ClientesListScreen*>(app.navigator()->top()));
        QTest::mouseClick(tile(app.navigator()->top(), QStringLiteral("sidebarTile_inicio")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<HomeScreen*>(app.navigator()->top()));
        // Three moves from a stack of one screen leave it at one, so none of them piled a screen
        // on the others.
        QCOMPARE(app.navigator()->depth(), 1);
    }

    void sidebarAndTopBarFollowTheSession()
    {
        UiSesion sesion;
        // The single permission adds "Nueva Venta" to the four sections that a signed-out sidebar
        // has. The role supplies the "Empleado" text in the top bar.
        QVERIFY(sesion.ingresarComo(UiSesion::usuario({QStringLiteral("empleado")}, {QStringLiteral("ingresar_ventas")})));
        MainApp app(sesion.container);
        app.resize(1280, 800);
        auto* screen = new PantallaDeSeccion(sesion.container, AppSection::articulos);
        app.navigator()->push(screen);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));

        QStringList labels;
        for (SidebarTile* t : screen->scaffold()->sidebar()->tiles())
            labels << t->label();
        // The comparison includes order: "Inicio" leads, and the visible sections follow in the
        // order of the section list.
        QCOMPARE(labels, (QStringList{"Inicio", "Nueva Venta", "Artículos", "Clientes", "Caja", "Proveedores"}));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("homeTopBarNegocio"))->text(),
                 QStringLiteral("Almacén La Esquina"));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("homeTopBarNombre"))->text(), QStringLiteral("Ana Pérez"));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("homeTopBarRol"))->text(), QStringLiteral("Empleado"));

        auto* salir = screen->findChild<QToolButton*>(QStringLiteral("cerrarSesionButton"));
        QCOMPARE(salir->toolTip(), QStringLiteral("Cerrar sesión"));
        QTest::mouseClick(salir, Qt::LeftButton);
        // Waits for the user to be gone and for loading to end as well, so the request is counted
        // after the sign-out has settled.
        QTRY_VERIFY(!usuarioDe(sesion.controller()->state()) && !sesion.controller()->state().isLoading);
        QCOMPARE(sesion.server.count("POST", "/logout"), 1);
        // Signed out: the section screen gives way to the login screen, alone on the stack.
        QTRY_VERIFY(qobject_cast<LoginScreen*>(app.navigator()->top()));
        // A depth of 1 shows that the section screen was removed and not left under the login
        // screen, where going back would reach it.
        QCOMPARE(app.navigator()->depth(), 1);
    }

    // The sidebar takes 236, so 1280 leaves 1044, below the limit. At 1900 there would be 1664,
    // which is cut to 1400. At 800 there is no sidebar and the body gets the full width.
    void contentIsAtMost1400Wide_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("bodyWidth");
        QTest::newRow("1280 with sidebar") << 1280 << 1280 - 236;
        QTest::newRow("1900 with sidebar") << 1900 << 1400;
        QTest::newRow("800 without sidebar") << 800 << 800;
    }

    void contentIsAtMost1400Wide()
    {
        QFETCH(int, width);
        QFETCH(int, bodyWidth);
        UiSesion sesion;
        QVERIFY(sesion.sinSesion());
        ProviderContainer& container = sesion.container;
        MainApp app(container);
        app.resize(width, 800);
        auto* screen = new PantallaDeSeccion(container, AppSection::proveedores);
        app.navigator()->push(screen);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QWidget* body = screen->scaffold()->body();
        QTRY_COMPARE(body->width(), bodyWidth);
        QWidget* content = body->parentWidget();
        // The space left over is split evenly: a parent 1664 wide with a body of 1400 puts it at
        // (1664 - 1400) / 2 = 132. When the body fills its parent, x is 0.
        QCOMPARE(body->x(), (content->width() - bodyWidth) / 2);
    }

    void floatingButtonSitsBottomRight()
    {
        UiSesion sesion;
        QVERIFY(sesion.sinSesion());
        ProviderContainer& container = sesion.container;
        MainApp app(container);
        app.resize(1280, 800);
        auto* fab = new QToolButton;
        fab->setFixedSize(56, 56);
        AppScaffoldConfig config;
        config.title = QStringLiteral("Clientes");
        config.body = new QLabel(QStringLiteral("Lista"));
        config.section = AppSection::clientes;
        config.floatingActionButton = fab;
        config.actions = {new QToolButton};
        app.navigator()->push(new AppScaffold(container, config));
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        // The button was created without a parent and receives one from the scaffold, so its
        // parent is the area it must be placed in.
        QWidget* content = fab->parentWidget();
        // QRect::bottomRight is one pixel inside the true edge, so 25 stands for a margin of 24.
        // In an area 1044 wide the button starts at 964, its right is 964 + 56 - 1 = 1019, and
        // 1019 + 25 = 1044.
        QTRY_COMPARE(fab->geometry().bottomRight() + QPoint(25, 25), QPoint(content->width(), content->height()));
        QVERIFY(fab->isVisible());
    }
};

QTEST_MAIN(TstUiScaffold)
#include "tst_ui_scaffold.moc"
