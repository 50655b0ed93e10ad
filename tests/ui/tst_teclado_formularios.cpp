// Each record form used with the keyboard alone: from its first field, Tab reaches the main action
// without passing through anything hidden or disabled, and Enter on it acts as a click.
#include "ui/ui_sesion.h"

#include "app/main_app.h"
#include "app/navigator.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/navigation/pagina_propia.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_text_field.h"
#include "support/pantalla_de_seccion.h"

#include "screens/articulos/articulo_form_screen.h"
#include "screens/clientes/cliente_form_screen.h"
#include "screens/compras/compra_form_screen.h"
#include "screens/presupuestos/presupuesto_form_screen.h"
#include "screens/remitos/remito_form_screen.h"
#include "screens/empleados/empleado_form_screen.h"
#include "screens/proveedores/proveedor_form_screen.h"
#include "support/teclado.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// One row of the keyboard test: `nombre` labels it, `crear` builds a new screen on each call, and
// `accion` is the object name under which the main button is looked up. Renaming that button in
// its screen makes the test fail at the lookup.
struct Formulario {
    const char* nombre;
    std::function<QWidget*(ProviderContainer&)> crear;
    const char* accion;
};

const QList<Formulario>& formularios()
{
    // Static, so the references that callers keep to an entry stay valid for the whole run.
    static const QList<Formulario> f = {
        {"artículo", [](ProviderContainer& c) { return new ArticuloFormScreen(c); }, "articuloGuardar"},
        {"cliente", [](ProviderContainer& c) { return new ClienteFormScreen(c); }, "clienteGuardar"},
        {"proveedor", [](ProviderContainer& c) { return new ProveedorFormScreen(c); }, "proveedorGuardar"},
        {"empleado", [](ProviderContainer& c) { return new EmpleadoFormScreen(c); }, "empleadoGuardar"},
        {"compra", [](ProviderContainer& c) { return new CompraFormScreen(c); }, "registrarCompraButton"},
        {"remito", [](ProviderContainer& c) { return new RemitoFormScreen(c); }, "generarRemitoButton"},
        {"presupuesto", [](ProviderContainer& c) { return new PresupuestoFormScreen(c); }, "guardarPresupuestoButton"},
    };
    return f;
}

// The pages pushed over another one that have the title bar's back arrow: every form, a section
// screen and a detail page with an action in its bar.
struct Pagina {
    QString nombre;
    std::function<QWidget*(ProviderContainer&)> crear;
};

QList<Pagina> paginas()
{
    // Built anew on each call, always in the same order. The data rows depend on that, because
    // they store only a position in this list.
    QList<Pagina> p;
    for (const Formulario& f : formularios())
        p.append({QString::fromUtf8(f.nombre), f.crear});
    p.append({QStringLiteral("sección"), [](ProviderContainer& c) { return new PantallaDeSeccion(c, AppSection::clientes); }});
    p.append({QStringLiteral("detalle"), [](ProviderContainer& c) {
                  // The smallest page with both kinds of stop: one field in the body and one
                  // action in the title bar.
                  auto* campo = new QLineEdit;
                  campo->setObjectName(QStringLiteral("detalleCampo"));
                  auto* accion = crearBotonDeBarra(QStringLiteral("refresh"), QStringLiteral("Actualizar"),
                                                   QStringLiteral("actualizarButton"));
                  return new PaginaPropia(c, {.title = QStringLiteral("Detalle"), .body = campo, .actions = {accion}});
              }});
    return p;
}

void filasDePaginas()
{
    // The row carries an index instead of the page, which spares registering a type that holds a
    // std::function with the meta-type system.
    QTest::addColumn<int>("indice");
    for (int i = 0; i < paginas().size(); ++i)
        QTest::newRow(qPrintable(paginas()[i].nombre)) << i;
}

// A page pushed over a plain one in a shown, active window of a signed-in administrator.
struct Apilada {
    // Declared before `app`, because the window works on this session's container and has to go
    // first.
    UiSesion sesion;
    std::unique_ptr<MainApp> app;
    QWidget* abajo = nullptr;
    QWidget* pagina = nullptr;

    bool abrir(const Pagina& p)
    {
        // On failure `app` and both pages stay null, so a test must stop when abrir() returns
        // false.
        if (!sesion.ingresarComo(UiSesion::usuario({QStringLiteral("admin_comercio")}, {})))
            return false;
        app = std::make_unique<MainApp>(sesion.container);
        app->resize(1280, 800);
        // The page that has to come back to the top when the one above it is closed.
        abajo = new QLabel(QStringLiteral("Abajo"));
        app->navigator()->push(abajo);
        pagina = p.crear(sesion.container);
        app->navigator()->push(pagina);
        app->show();
        // Keyboard focus is given only in an active window, so the tests cannot start before this.
        return QTest::qWaitForWindowActive(app.get());
    }
    // Destroys the window and then delivers the pending deferred deletions, while `sesion` is
    // still alive. Left for later, a widget waiting for deletion could outlive the container it
    // was built with.
    ~Apilada()
    {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// The window around `w` looks different with the focus on `w` than with the focus elsewhere.
bool seVeElFoco(QWidget* ventana, QWidget* w)
{
    // The area is 2 pixels larger on each side, to include a ring drawn just outside the widget. A
    // widget of 100 x 40 at (10, 10) is compared over 104 x 44 from (8, 8).
    const QRect zona = QRect(w->mapTo(ventana, QPoint(0, 0)), w->size()).adjusted(-2, -2, 2, 2);
    const QImage con = ventana->grab(zona).toImage();
    // `w` must have the focus on entry, since the first image was taken as it stood. Moving the
    // focus to the window itself gives the second image without opening or changing anything else.
    ventana->setFocus(Qt::OtherFocusReason);
    const QImage sin = ventana->grab(zona).toImage();
    // Gives the focus back, because the caller sends the next Tab from `w`.
    w->setFocus(Qt::TabFocusReason);
    return con != sin;
}

} // namespace

class TestTecladoFormularios : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::light().apply(*qApp); }

    // Escape goes back where the back arrow would, from wherever the focus is on the page.
    void escapeVuelve_data() { filasDePaginas(); }
    void escapeVuelve()
    {
        QFETCH(int, indice);
        Apilada a;
        QVERIFY(a.abrir(paginas()[indice]));
        // A text field is preferred because it receives the key before the page does, so this also
        // shows that the field lets Escape through. A page without one starts from its back arrow.
        QWidget* foco = a.pagina->findChild<QLineEdit*>();
        if (!foco)
            foco = a.pagina->findChild<QToolButton*>(QStringLiteral("volverButton"));
        foco->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(foco->hasFocus());
        QTest::keyClick(foco, Qt::Key_Escape);
        QTRY_VERIFY(a.app->navigator()->isOnTop(a.abajo));
    }

    // Every stop of the Tab chain, the title bar's back arrow and actions included, shows the ring.
    void elFocoSeVeEnCadaControl_data() { filasDePaginas(); }
    void elFocoSeVeEnCadaControl()
    {
        QFETCH(int, indice);
        Apilada a;
        QVERIFY(a.abrir(paginas()[indice]));
        auto* volver = a.pagina->findChild<QToolButton*>(QStringLiteral("volverButton"));
        volver->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(volver->hasFocus());
        QList<QWidget*> vistos;
        QStringList sinAnillo;
        // Follows the chain until it comes back to a widget already visited or the focus is lost.
        // The limit of 80 bounds the walk in a very long chain.
        for (QWidget* w = volver; w && !vistos.contains(w) && vistos.size() < 80; w = QApplication::focusWidget()) {
            vistos.append(w);
            // Failures are collected instead of stopping at the first, so that one run names each
            // control without a ring, by class when it has no object name.
            if (!seVeElFoco(a.app.get(), w))
                sinAnillo << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
            QTest::keyClick(w, Qt::Key_Tab);
        }
        QVERIFY(vistos.contains(volver));
        QVERIFY2(sinAnillo.isEmpty(), qPrintable(sinAnillo.join(QStringLiteral(", "))));
    }

    void tabLlegaALaAccionYEnterLaEjecuta_data()
    {
        QTest::addColumn<int>("indice");
        for (int i = 0; i < formularios().size(); ++i)
            QTest::newRow(formularios()[i].nombre) << i;
    }
    void tabLlegaALaAccionYEnterLaEjecuta()
    {
        QFETCH(int, indice);
        const Formulario& f = formularios()[indice];
        UiSesion sesion;
        QVERIFY(sesion.ingresarComo(UiSesion::usuario({QStringLiteral("admin_comercio")}, {})));
        MainApp app(sesion.container);
        app.resize(1280, 800);
        QWidget* pantalla = f.crear(sesion.container);
        app.navigator()->push(pantalla);
        app.show();
        QVERIFY(QTest::qWaitForWindowActive(&app));

        auto* accion = pantalla->findChild<QAbstractButton*>(QString::fromLatin1(f.accion));
        QVERIFY(accion);
        const QList<AppTextField*> campos = pantalla->findChildren<AppTextField*>();
        QVERIFY(!campos.isEmpty());
        campos.first()->lineEdit()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(campos.first()->lineEdit()->hasFocus());
        int pasos = 0;
        // The limit of 40 ends the loop when the chain closes on itself without passing through
        // the action.
        while (QApplication::focusWidget() != accion && pasos < 40) {
            QWidget* foco = QApplication::focusWidget();
            // Checked before each Tab, so a failure names the exact stop that is hidden or
            // disabled, or says "nada" when the focus was lost.
            QVERIFY2(foco && foco->isVisible() && foco->isEnabled(), qPrintable(foco ? foco->objectName() : QStringLiteral("nada")));
            QTest::keyClick(foco, Qt::Key_Tab);
            ++pasos;
        }
        // The loop also ends at its limit, so reaching this line does not yet prove that the
        // action has the focus.
        QVERIFY2(QApplication::focusWidget() == accion, "Tab no llegó a la acción principal");

        // Created only now, so that it counts just the click that comes from Enter.
        QSignalSpy clics(accion, &QAbstractButton::clicked);
        enterEnElFoco();
        QCOMPARE(clics.count(), 1);
    }
};

QTEST_MAIN(TestTecladoFormularios)
#include "tst_teclado_formularios.moc"
