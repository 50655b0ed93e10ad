#include "app/navigator.h"

#include "app/main_app.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QRegularExpression>

Navigator::Navigator(QWidget* parent) : QWidget(parent), _stack(new QStackedLayout(this))
{
    _stack->setContentsMargins(0, 0, 0, 0);
}

void Navigator::push(QWidget* route)
{
    _stack->addWidget(route);
    _stack->setCurrentWidget(route);
    route->setFocus();
    emit routesChanged();
}

void Navigator::replace(QWidget* route)
{
    QWidget* old = top();
    _stack->addWidget(route);
    _stack->setCurrentWidget(route);
    if (old)
        removeRoute(old);
    route->setFocus();
    emit routesChanged();
}

void Navigator::replaceAll(QWidget* route)
{
    QList<QWidget*> old;
    for (int i = 0; i < _stack->count(); ++i)
        old.append(_stack->widget(i));
    _stack->addWidget(route);
    _stack->setCurrentWidget(route);
    for (QWidget* w : old)
        removeRoute(w);
    route->setFocus();
    emit routesChanged();
}

void Navigator::pop()
{
    QWidget* old = top();
    if (!old)
        return;
    removeRoute(old);
    if (QWidget* t = top()) {
        _stack->setCurrentWidget(t);
        t->setFocus();
    }
    emit routesChanged();
}

void Navigator::dejarLaRuta(std::function<void()> navegar)
{
    auto* ruta = dynamic_cast<SalidaConfirmable*>(top());
    if (!ruta) {
        navegar();
        return;
    }
    QPointer<Navigator> self(this);
    QPointer<QWidget> arriba(top());
    auto luego = [self, arriba, navegar] {
        // Only while the route that asked is still the one on top.
        if (self && arriba && self->top() == arriba)
            navegar();
    };
    if (ruta->confirmarSalida(luego))
        navegar();
}

void Navigator::keyPressEvent(QKeyEvent* event)
{
    // The back arrow of the title bars and that of the sign-in pages.
    static const QRegularExpression kFlechas(QStringLiteral("^(volverButton|authVolver)$"));
    QWidget* ruta = top();
    auto* volver = ruta && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier
                       ? ruta->findChild<QAbstractButton*>(kFlechas)
                       : nullptr;
    if (!volver || !volver->isVisible() || !volver->isEnabled()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The arrow's own click: a route that asks before it is left asks here too.
    volver->click();
}

bool Navigator::isOnTop(const QWidget* route) const
{
    return route && top() == route;
}

QWidget* Navigator::top() const
{
    const int n = _stack->count();
    return n ? _stack->widget(n - 1) : nullptr;
}

void Navigator::removeRoute(QWidget* route)
{
    _stack->removeWidget(route);
    route->hide();
    route->deleteLater();
}

Navigator* Navigator::of(const QWidget* w)
{
    const MainApp* m = MainApp::of(w);
    return m ? m->navigator() : nullptr;
}
