#pragma once

#include <QWidget>

class HomeTopBar;
class ProviderContainer;
class QGridLayout;
class SesionActual;

// The home screen: the top bar and a grid of the sections the user may open.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuild();
    void relayout();

    ProviderContainer& _container;
    SesionActual* _sesion;
    HomeTopBar* _topBar;
    QWidget* _page;
    QGridLayout* _grid;
    QList<QWidget*> _cards;
    int _columns = 0;
};
