// The cart's rows: what they show, what their buttons and keys ask for, and that a scan adds a
// row without rebuilding the list.
#include "screens/ventas/widgets/cart_list.h"

#include "core/theme/app_theme.h"
#include "core/widgets/lista_de_filas.h"
#include "support/captura.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Sets both price fields to the same value, so a test does not depend on which one the list reads.
// The description is decoded as UTF-8 because it carries accents, the id as Latin-1.
CartItem linea(const char* id, const char* descripcion, qint64 precio, qint64 cantidad)
{
    CartItem l;
    l.articulo.id = QString::fromLatin1(id);
    l.articulo.descripcion = QString::fromUtf8(descripcion);
    l.articulo.precioVenta = precio;
    l.articulo.precioVigente = precio;
    l.cantidad = cantidad;
    return l;
}

// The quantities 1, 3 and 12 differ, so a click on the wrong row shows up as a wrong number, and 1
// is the case where minus reaches 0.
QList<CartItem> tresLineas()
{
    return {linea("a1", "Yerba mate suave 1 kg", 450000, 1), linea("a2", "Azúcar 1 kg", 1999, 3),
            linea("a3", "Galletitas dulces surtidas 400 g con un nombre bastante largo", 500, 12)};
}

// Shows a CartList and records what it asks for. The callbacks only append to the two logs and
// never feed a new quantity back, so the rows stay as given until a test calls setLineas. The logs
// are declared before lista because its callbacks write to them.
struct Carrito {
    QList<std::pair<QString, qint64>> cantidades;
    QStringList quitados;
    CartList lista;

    explicit Carrito(bool compacto, QList<CartItem> lineas = tresLineas(), QSize tamano = {560, 420})
        : lista(
              lineas, [this](const QString& id, qint64 c) { cantidades.append({id, c}); },
              [this](const QString& id) { quitados.append(id); }, compacto)
    {
        lista.resize(tamano);
        lista.setStyleSheet(u"CartList { background: white; }"_s);
        lista.show();
        // Row rectangles and clicks depend on a visible, laid-out window, so construction waits
        // for it.
        QVERIFY(QTest::qWaitForWindowExposed(&lista));
    }
    QRect fila(int i) const { return lista.lista()->visualRect(lista.lista()->model()->index(i, 0)); }
    void clic(CartList::Boton b, int i, bool compacto)
    {
        // visualRect works in viewport coordinates, so the click goes to the viewport and not to
        // the list widget. compacto must match the value given to the constructor, or rectDe would
        // be asked about the other layout.
        QTest::mouseClick(lista.lista()->viewport(), Qt::LeftButton, {}, CartList::rectDe(b, fila(i), compacto).center());
    }
};
} // namespace

class TstVentasCartList : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::light().apply(*qApp); }

    void montos_data()
    {
        QTest::addColumn<double>("pesos");
        QTest::addColumn<QString>("texto");
        QTest::newRow("centavos") << 19.99 << u"$19.99"_s;
        QTest::newRow("sin miles") << 4500.0 << u"$4500.00"_s;
        // 1999 × 3 = 5997 centavos, which subtotalPesos turns into 59.97.
        QTest::newRow("línea de 1999 × 3") << linea("a", "x", 1999, 3).subtotalPesos() << u"$59.97"_s;
    }
    void montos()
    {
        QFETCH(double, pesos);
        QFETCH(QString, texto);
        QCOMPARE(CartList::monto(pesos), texto);
    }

    void vacioInvitaABuscar()
    {
        Carrito c(false, {});
        auto* vacio = c.lista.findChild<QLabel*>(u"cartListVacio"_s);
        QVERIFY(vacio && vacio->isVisible());
        QCOMPARE(vacio->text(), u"Buscá un artículo para empezar la venta."_s);
        c.lista.setLineas(tresLineas());
        QVERIFY(!vacio->isVisible());
        QCOMPARE(c.lista.lista()->model()->rowCount(), 3);
    }

    void botones_data()
    {
        QTest::addColumn<bool>("compacto");
        QTest::newRow("ancho") << false;
        QTest::newRow("compacto") << true;
    }
    void botones()
    {
        QFETCH(bool, compacto);
        Carrito c(compacto);
        c.clic(CartList::Boton::restar, 0, compacto); // at 1: the line goes
        c.clic(CartList::Boton::sumar, 1, compacto);
        c.clic(CartList::Boton::restar, 2, compacto);
        c.clic(CartList::Boton::quitar, 1, compacto);
        // Minus on a1 goes from 1 to 0 and is reported as a quantity change, so quitados holds
        // only the a2 of the remove button.
        const QList<std::pair<QString, qint64>> esperadas{{u"a1"_s, 0}, {u"a2"_s, 4}, {u"a3"_s, 11}};
        QCOMPARE(c.cantidades, esperadas);
        QCOMPARE(c.quitados, QStringList{u"a2"_s});
    }

    // A cashier at the keyboard: + and - on the current line, Delete removes it.
    void teclado()
    {
        Carrito c(false);
        auto* lista = c.lista.lista();
        lista->setFocus();
        lista->setCurrentIndex(lista->model()->index(1, 0));
        QTest::keyClick(lista, Qt::Key_Plus);
        QTest::keyClick(lista, Qt::Key_Minus);
        QTest::keyClick(lista, Qt::Key_Delete);
        // Both keys count from the original 3, since the first request is only logged: plus asks
        // for 4, minus for 2.
        const QList<std::pair<QString, qint64>> esperadas{{u"a2"_s, 4}, {u"a2"_s, 2}};
        QCOMPARE(c.cantidades, esperadas);
        QCOMPARE(c.quitados, QStringList{u"a2"_s});
    }

    // A scanned article adds one row; the others are not rebuilt and the new one is current.
    void agregarNoReconstruye()
    {
        Carrito c(false);
        auto* modelo = c.lista.lista()->model();
        QSignalSpy reinicios(modelo, &QAbstractItemModel::modelReset);
        QSignalSpy nuevas(modelo, &QAbstractItemModel::rowsInserted);
        auto lineas = tresLineas();
        // Changes an existing row in the same update as the append, so the checks below cover both
        // without a model reset.
        lineas[0].cantidad = 2;
        lineas.append(linea("a4", "Pilas AA x 2", 120000, 1));
        c.lista.setLineas(lineas);
        QCOMPARE(reinicios.count(), 0);
        QCOMPARE(nuevas.count(), 1);
        QCOMPARE(c.lista.lista()->currentIndex().row(), 3);
        QVERIFY(modelo->index(0, 0).data().toString().startsWith(u"2 × Yerba"_s));
        // A removed line changes the order of the rest: the rows are laid anew.
        lineas.removeAt(1);
        c.lista.setLineas(lineas);
        QCOMPARE(reinicios.count(), 1);
        QCOMPARE(modelo->rowCount(), 3);
    }

    // Compact: the screen scrolls, so the list is as tall as its rows.
    void compactoNoDesplaza()
    {
        Carrito c(true, tresLineas(), {360, 700});
        auto* lista = c.lista.lista();
        QCOMPARE(lista->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // Three equal rows plus the frame at top and bottom. This relies on each row having the
        // height of row 0.
        QCOMPARE(lista->maximumHeight(), 3 * lista->sizeHintForRow(0) + 2 * lista->frameWidth());
    }

    // Covers the wide, compact and empty layouts. The test only asserts that each capture reports
    // success; it compares no pixels itself.
    void capturas()
    {
        Carrito ancho(false, tresLineas(), {720, 300});
        QVERIFY(guardarCaptura(&ancho.lista, u"carrito_ancho"_s));
        Carrito compacto(true, tresLineas(), {360, 300});
        QVERIFY(guardarCaptura(&compacto.lista, u"carrito_compacto"_s));
        Carrito vacio(false, {}, {720, 200});
        QVERIFY(guardarCaptura(&vacio.lista, u"carrito_vacio"_s));
    }
};

QTEST_MAIN(TstVentasCartList)
#include "tst_ventas_cart_list.moc"
