// Going back never leaves an empty window: an administrator opens each section from the sidebar
// (which replaces the route) or from the home screen (which pushes it), then leaves it with the
// back arrow or Escape, and lands on Inicio or on the screen before. On Inicio they do nothing.
#include "caja/caja_pantalla.h"

#include "core/navigation/app_section.h"
#include "screens/home/home_screen.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTest>

namespace {

const QStringList kTodos{u"ingresar_ventas"_s, u"consultar_ventas"_s, u"ingresar_compras"_s, u"ver_reportes"_s,
                         u"abrir_caja"_s, u"actualizar_caja"_s};

struct Inicio : CajaPantalla {
    Inicio() : CajaPantalla({u"admin_comercio"_s}, kTodos)
    {
        app->navigator()->push(new HomeScreen(s.container));
        app->activateWindow();
    }
    ~Inicio()
    {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    HomeScreen* home() const { return qobject_cast<HomeScreen*>(arriba()); }

    // Escape as the user presses it: to whatever holds the focus on the top route.
    void escape()
    {
        QWidget* foco = QApplication::focusWidget();
        QTest::keyClick(foco && arriba()->isAncestorOf(foco) ? foco : arriba(), Qt::Key_Escape);
    }
    void volver(bool conEscape)
    {
        if (conEscape)
            escape();
        else
            hijo<QAbstractButton>("volverButton")->click();
    }
};

} // namespace

class TstVolverAlInicio : public QObject {
    Q_OBJECT
private slots:
    void cadaSeccionVuelve_data()
    {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<bool>("desdeLaBarra");
        QTest::addColumn<bool>("conEscape");
        UserModel admin;
        admin.roles = {u"admin_comercio"_s};
        admin.permissions = kTodos;
        for (const AppSectionEntry& e : buildAppSections(&admin)) {
            QVERIFY(e.visible);
            const QString clave = appSectionKey(e.section);
            for (bool barra : {true, false})
                for (bool escape : {false, true})
                    QTest::addRow("%s %s %s", qPrintable(clave), barra ? "barra" : "inicio", escape ? "escape" : "flecha")
                        << clave << barra << escape;
        }
    }
    void cadaSeccionVuelve()
    {
        QFETCH(QString, clave);
        QFETCH(bool, desdeLaBarra);
        QFETCH(bool, conEscape);
        Inicio f;
        QVERIFY(QTest::qWaitForWindowActive(f.app.get()));
        QPointer<HomeScreen> inicio = f.home();
        const QString acceso = desdeLaBarra ? u"sidebarTile_"_s + clave
                               : clave == u"nuevaVenta"_s ? u"nuevaVentaButton"_s
                                                         : u"homeSection_"_s + clave;
        auto* boton = inicio->findChild<QAbstractButton*>(acceso);
        QVERIFY2(boton && boton->isVisibleTo(f.app.get()), qPrintable(acceso));
        boton->click();
        QTRY_VERIFY(!f.home() && f.arriba()->isVisible());
        QCOMPARE(f.nav()->depth(), desdeLaBarra ? 1 : 2);

        f.volver(conEscape);
        QTRY_VERIFY(f.home() && f.home()->isVisible());
        QCOMPARE(f.nav()->depth(), 1);
        // From the home screen's grid, back is the very screen it came from.
        if (!desdeLaBarra)
            QCOMPARE(f.home(), inicio.data());

        // On Inicio, Escape stays.
        HomeScreen* aqui = f.home();
        f.escape();
        QCoreApplication::processEvents();
        QCOMPARE(f.arriba(), aqui);
        QCOMPARE(f.nav()->depth(), 1);
    }

    // Popping Inicio itself, as a screen's own code might, leaves it where it is.
    void inicioNoSeVa()
    {
        Inicio f;
        HomeScreen* inicio = f.home();
        f.nav()->pop();
        QCoreApplication::processEvents();
        QCOMPARE(f.arriba(), inicio);
        QCOMPARE(f.nav()->depth(), 1);
    }
};

QTEST_MAIN(TstVolverAlInicio)
#include "tst_volver_al_inicio.moc"
