#include "app/main_app.h"
#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/state/provider.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QPointer>
#include <QTest>

namespace {
QWidget* route(const QString& name)
{
    auto* w = new QLabel(name);
    w->setObjectName(name);
    return w;
}
// A page with the title bar's back arrow and a field; it may ask before it is left.
class PaginaConFlecha : public QWidget, public SalidaConfirmable {
public:
    explicit PaginaConFlecha(bool pregunta) : _pregunta(pregunta)
    {
        auto* capa = new QVBoxLayout(this);
        capa->addWidget(new BarraDeTitulo(QStringLiteral("Detalle"), {}, this));
        campo = new QLineEdit(this);
        capa->addWidget(campo);
    }
    bool confirmarSalida(std::function<void()> salir) override
    {
        ++preguntas;
        pendiente = std::move(salir);
        return !_pregunta;
    }
    QLineEdit* campo;
    int preguntas = 0;
    std::function<void()> pendiente;

private:
    bool _pregunta;
};
} // namespace

class TestNavigator : public QObject {
    Q_OBJECT
private slots:
    void stackOperations()
    {
        ProviderContainer container;
        MainApp app(container);
        Navigator* nav = app.navigator();
        QWidget* splash = route("splash");
        nav->push(splash);
        QVERIFY(nav->isOnTop(splash));

        // A screen replacing itself from its own code: it is gone only after control returns.
        QPointer<QWidget> oldSplash(splash);
        QWidget* login = route("login");
        nav->replace(login);
        QCOMPARE(nav->depth(), 1);
        QVERIFY(nav->isOnTop(login));
        QVERIFY(!nav->isOnTop(splash));
        QTRY_VERIFY(oldSplash.isNull());

        QWidget* forgot = route("forgot");
        nav->push(forgot);
        QCOMPARE(nav->depth(), 2);
        QCOMPARE(Navigator::of(forgot), nav);
        nav->pop();
        QVERIFY(nav->isOnTop(login));

        nav->push(route("a"));
        nav->push(route("b"));
        QWidget* home = route("home");
        nav->replaceAll(home);
        QCOMPARE(nav->depth(), 1);
        QVERIFY(nav->isOnTop(home));
        // Nobody is signed in: the last route stays rather than leave the window blank.
        nav->pop();
        QCOMPARE(nav->depth(), 1);
        QVERIFY(nav->isOnTop(home));
    }

    // A navigator outside a window has no Inicio to open: its last route goes.
    void fueraDeUnaVentana()
    {
        Navigator nav;
        nav.push(route("sola"));
        nav.pop();
        QCOMPARE(nav.depth(), 0);
        nav.pop(); // popping an empty stack does nothing
        QCOMPARE(nav.top(), nullptr);
    }

    // Escape goes back where the back arrow would, through the same question; a page without the
    // arrow stays, and Escape with a modifier is not the back key.
    void escapeVuelveComoLaFlecha_data()
    {
        QTest::addColumn<bool>("pregunta");
        QTest::newRow("leaves at once") << false;
        QTest::newRow("asks first") << true;
    }
    void escapeVuelveComoLaFlecha()
    {
        QFETCH(bool, pregunta);
        ProviderContainer container;
        MainApp app(container);
        Navigator* nav = app.navigator();
        QWidget* abajo = route("abajo");
        nav->push(abajo);
        auto* pagina = new PaginaConFlecha(pregunta);
        nav->push(pagina);
        app.show();
        QVERIFY(QTest::qWaitForWindowActive(&app));
        pagina->campo->setFocus();
        QTest::keyClick(pagina->campo, Qt::Key_Escape, Qt::ShiftModifier);
        QCOMPARE(pagina->preguntas, 0);
        QTest::keyClick(pagina->campo, Qt::Key_Escape);
        QCOMPARE(pagina->preguntas, 1);
        if (pregunta) {
            QVERIFY(nav->isOnTop(pagina));
            pagina->pendiente();
        }
        QVERIFY(nav->isOnTop(abajo));

        // The bottom route has no arrow: Escape leaves it in place.
        abajo->setFocus();
        QTest::keyClick(abajo, Qt::Key_Escape);
        QVERIFY(nav->isOnTop(abajo));
        QCOMPARE(nav->depth(), 1);
    }

    void snackBarShowsAndHides()
    {
        ProviderContainer container;
        MainApp app(container);
        app.show();
        QWidget* screen = route("screen");
        app.navigator()->push(screen);
        SnackBar::show(screen, QStringLiteral("No se pudo guardar: sin conexión"));
        auto* bar = app.findChild<SnackBar*>(QStringLiteral("snackBar"));
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->text(), QStringLiteral("No se pudo guardar: sin conexión"));
        QVERIFY(app.rect().contains(bar->geometry()));
        bar->showMessage(QStringLiteral("corto"), 10);
        QTRY_VERIFY(!bar->isVisible());
    }

    void overlaysCoverTheWindow()
    {
        ProviderContainer container;
        MainApp app(container);
        app.show();
        auto* overlay = new QWidget;
        app.addOverlay(overlay);
        app.resize(900, 700);
        QTRY_COMPARE(overlay->geometry(), app.rect());
    }
};

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
