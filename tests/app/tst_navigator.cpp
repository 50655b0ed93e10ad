#include "app/main_app.h"
#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/state/provider.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

namespace {
QWidget* route(const QString& name)
{
    auto* w = new QLabel(name);
    w->setObjectName(name);
    return w;
}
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
        nav->pop();
        QCOMPARE(nav->depth(), 0);
        nav->pop(); // popping an empty stack does nothing
        QCOMPARE(nav->top(), nullptr);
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
