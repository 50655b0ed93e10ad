/*
 * Checks the section list that navigation is built from, and the two width limits of the layout.
 * buildAppSections is run for several users, and the entries it marks visible are compared with
 * the labels expected for those roles and permissions. The tests rely on one order throughout: the
 * position of an entry equals the numeric value of its AppSection. Each section's builder is then
 * called on a signed-out session to see which screen class it makes.
 */
#include "core/breakpoints/breakpoints.h"
#include "core/navigation/app_section.h"
#include "models/user_model.h"
#include "ui/ui_sesion.h"

#include <QTest>
#include <QWidget>

class TstUiSections : public QObject {
    Q_OBJECT
private slots:
    // Set the first row against "sin usuario": ingresar_ventas adds exactly "Nueva Venta". The
    // administrator sees everything through the role alone, with no permissions listed. "Perfil"
    // and "Empleados" appear in that row only.
    void visibility_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QStringList>("visible");

        const QStringList todas = {"Nueva Venta", "Artículos", "Clientes", "Ventas", "Caja", "Perfil", "Empleados",
                                   "Proveedores", "Compras", "Reportes", "Presupuestos", "Remitos",
                                   "Notas de crédito"};
        QTest::newRow("empleado que solo vende")
            << true << QStringList{} << QStringList{"ingresar_ventas"}
            << QStringList{"Nueva Venta", "Artículos", "Clientes", "Caja", "Proveedores"};
        QTest::newRow("administrador") << true << QStringList{"admin_comercio"} << QStringList{} << todas;
        QTest::newRow("sin usuario") << false << QStringList{} << QStringList{}
                                     << QStringList{"Artículos", "Clientes", "Caja", "Proveedores"};
        QTest::newRow("consulta ventas, compras y reportes")
            << true << QStringList{"empleado"} << QStringList{"consultar_ventas", "ingresar_compras", "ver_reportes"}
            << QStringList{"Artículos", "Clientes", "Ventas", "Caja", "Proveedores", "Compras", "Reportes",
                           "Presupuestos", "Remitos", "Notas de crédito"};
    }

    // A null user is valid input and stands for nobody signed in. All 13 entries come back in each
    // case; a section the user may not see is flagged as not visible, not dropped, and still has a
    // builder.
    void visibility()
    {
        QFETCH(bool, signedIn);
        QFETCH(QStringList, roles);
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, visible);

        UserModel user;
        user.id = QStringLiteral("u1");
        user.name = QStringLiteral("Ana Pérez");
        user.roles = roles;
        user.permissions = permissions;
        const QList<AppSectionEntry> entries = buildAppSections(signedIn ? &user : nullptr);

        QCOMPARE(entries.size(), 13);
        QStringList shown;
        for (int i = 0; i < entries.size(); ++i) {
            // Pins position to enum value, which the fixed indexes in entries() and the cast in
            // cadaSeccionAbreSuPantalla depend on. Inserting a section in the middle shifts all
            // those after it.
            QCOMPARE(int(entries[i].section), i);
            QVERIFY(entries[i].builder);
            if (entries[i].visible)
                shown << entries[i].label;
        }
        QCOMPARE(shown, visible);
    }

    void entries()
    {
        const QList<AppSectionEntry> e = buildAppSections(nullptr);
        QCOMPARE(e[0].label, QStringLiteral("Nueva Venta"));
        QCOMPARE(e[0].icon, QStringLiteral("point_of_sale"));
        QCOMPARE(e[0].color, QRgb(0xFF3D4FA8));
        // Index 4 is "Caja", whose icon is the outlined form of the one "Nueva Venta" has at index
        // 0.
        QCOMPARE(e[4].icon, QStringLiteral("point_of_sale_outlined"));
        QCOMPARE(e[12].label, QStringLiteral("Notas de crédito"));
        QCOMPARE(e[12].color, QRgb(0xFFCC5B5B));
        QCOMPARE(appSectionEntry(AppSection::remitos).label, QStringLiteral("Remitos"));
    }

    // Every section opens its own screen; none is left without one.
    void cadaSeccionAbreSuPantalla_data()
    {
        QTest::addColumn<int>("seccion");
        QTest::addColumn<QString>("pantalla");
        // The class names must stay in enum order, because a name's position becomes the section
        // number.
        const char* const clases[] = {"PosScreen", "ArticulosListScreen", "ClientesListScreen", "VentasListScreen",
                                      "CajaScreen", "PerfilScreen", "EmpleadosListScreen", "ProveedoresListScreen",
                                      "ComprasListScreen", "ReportesScreen", "PresupuestosListScreen",
                                      "RemitosListScreen", "NotasCreditoListScreen"};
        // The bound has to match the array above: a larger one would read past its end, and a
        // smaller one would leave sections untested.
        for (int i = 0; i < 13; ++i)
            QTest::newRow(clases[i]) << i << QString::fromLatin1(clases[i]);
    }
    void cadaSeccionAbreSuPantalla()
    {
        QFETCH(int, seccion);
        QFETCH(QString, pantalla);
        UiSesion sesion;
        QVERIFY(sesion.sinSesion());
        // The builder returns a raw widget that has no parent here, so the test owns it. Being
        // declared after sesion, it is destroyed before the container it was built with.
        std::unique_ptr<QWidget> w(appSectionEntry(AppSection(seccion)).builder(sesion.container));
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), pantalla);
    }

    // The limits differ by one pixel: escritorio starts at 900 itself, ancha only above it. At 900
    // exactly the first is true and the second false.
    void breakpoints_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("escritorio");
        QTest::addColumn<bool>("ancha");
        QTest::newRow("899") << 899 << false << false;
        QTest::newRow("900") << 900 << true << false;
        QTest::newRow("901") << 901 << true << true;
    }

    void breakpoints()
    {
        QFETCH(int, width);
        QFETCH(bool, escritorio);
        QFETCH(bool, ancha);
        QWidget window;
        auto* child = new QWidget(&window);
        window.resize(width, 600);
        // The child stays 100 wide in all rows, so a true result can only come from measuring its
        // window and not the widget passed in.
        child->resize(100, 100);
        QCOMPARE(esEscritorio(child), escritorio);
        QCOMPARE(esVentanaAncha(child), ancha);
    }
};

QTEST_MAIN(TstUiSections)
#include "tst_ui_sections.moc"
