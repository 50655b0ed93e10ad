// Each record form used with the keyboard alone: from its first field, Tab reaches the main action
// without passing through anything hidden or disabled, and Enter on it acts as a click.
#include "ui/ui_sesion.h"

#include "screens/articulos/articulo_form_screen.h"
#include "screens/clientes/cliente_form_screen.h"
#include "screens/compras/compra_form_screen.h"
#include "screens/presupuestos/presupuesto_form_screen.h"
#include "screens/remitos/remito_form_screen.h"
#include "screens/empleados/empleado_form_screen.h"
#include "screens/proveedores/proveedor_form_screen.h"
#include "support/teclado.h"

#include <QAbstractButton>

namespace {

struct Formulario {
    const char* nombre;
    std::function<QWidget*(ProviderContainer&)> crear;
    const char* accion;
};

const QList<Formulario>& formularios()
{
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

} // namespace

class TestTecladoFormularios : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::light().apply(*qApp); }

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
        while (QApplication::focusWidget() != accion && pasos < 40) {
            QWidget* foco = QApplication::focusWidget();
            QVERIFY2(foco && foco->isVisible() && foco->isEnabled(), qPrintable(foco ? foco->objectName() : QStringLiteral("nada")));
            QTest::keyClick(foco, Qt::Key_Tab);
            ++pasos;
        }
        QVERIFY2(QApplication::focusWidget() == accion, "Tab no llegó a la acción principal");

        QSignalSpy clics(accion, &QAbstractButton::clicked);
        enterEnElFoco();
        QCOMPARE(clics.count(), 1);
    }
};

QTEST_MAIN(TestTecladoFormularios)
#include "tst_teclado_formularios.moc"
