#pragma once

#include <QPointer>
#include <QStackedLayout>
#include <QWidget>

#include <functional>

// A route that asks before the user leaves it. Answer true to let it go now; otherwise keep
// `salir` and run it once the user has confirmed.
class SalidaConfirmable {
public:
    virtual ~SalidaConfirmable() = default;
    virtual bool confirmarSalida(std::function<void()> salir) = 0;
};

// The route stack of the main window. Routes are widgets it owns; a removed route is deleted
// once control returns to the event loop, so a screen may replace itself from its own slot.
class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);

    void push(QWidget* route);
    // Replaces the top route (or pushes when the stack is empty).
    void replace(QWidget* route);
    // Replaces the whole stack with one route.
    void replaceAll(QWidget* route);
    void pop();
    // What the user's own navigation ("Volver", a section of the sidebar) goes through: `navegar`
    // runs now, or after the top route's confirmation, or never.
    void dejarLaRuta(std::function<void()> navegar);
    bool isOnTop(const QWidget* route) const;
    QWidget* top() const;
    int depth() const { return _stack->count(); }

    // The navigator of the window that holds `w`, or null.
    static Navigator* of(const QWidget* w);

signals:
    void routesChanged();

private:
    void removeRoute(QWidget* route);
    QStackedLayout* _stack;
};
