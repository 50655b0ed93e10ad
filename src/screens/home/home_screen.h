#pragma once

#include <QCoroTask>
#include <QWidget>

class AppSidebar;
class HomeTopBar;
class ProviderContainer;
class QGridLayout;
class QScrollArea;
class ResumenDelDia;
class SesionActual;

// The dashboard after every sign-in: the top bar, the sidebar on wide windows, the day summary
// and a grid of shortcuts to the sections the user may open. "Actualizar" (and F5) reads the
// sales, the notices and the cash register again.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(ProviderContainer& container, QWidget* parent = nullptr);

    HomeTopBar* topBar() const { return _topBar; }
    ResumenDelDia* resumen() const { return _resumen; }
    // Wide when the window is strictly wider than 900.
    bool isWide() const { return _wide; }
    int columns() const { return _columns; }

    // The refresh: sales and notices are reloaded; the cash register is awaited.
    QCoro::Task<void> actualizar();

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void rebuild();
    void applyWidth();
    void relayout();

    ProviderContainer& _container;
    SesionActual* _sesion;
    HomeTopBar* _topBar;
    AppSidebar* _sidebar;
    QScrollArea* _scroll;
    QWidget* _outer;
    ResumenDelDia* _resumen;
    QWidget* _gridHost;
    QGridLayout* _grid;
    QList<QWidget*> _cards;
    int _columns = 0;
    bool _wide = true;
    bool _refreshing = false;
};
