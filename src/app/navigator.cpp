#include "app/navigator.h"

#include "app/main_app.h"
#include "app/ultima_ruta.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QRegularExpression>

namespace {

// Escape that nothing on the top route took goes back as the route's back arrow does (the title
// bars' and that of the sign-in pages), through the arrow's own click: a route that asks before it
// is left asks here too.
class EscapeVuelve : public QObject {
public:
    explicit EscapeVuelve(Navigator* nav) : QObject(nav), _nav(nav) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* event) override
    {
        if (objeto != _nav || event->type() != QEvent::KeyPress)
            return false;
        auto* tecla = static_cast<QKeyEvent*>(event);
        if (tecla->key() != Qt::Key_Escape || tecla->modifiers() != Qt::NoModifier || !_nav->top())
            return false;
        static const QRegularExpression kFlechas(QStringLiteral("^(volverButton|authVolver)$"));
        QAbstractButton* volver = _nav->top()->findChildren<QAbstractButton*>(kFlechas).value(0);
        if (!volver || !volver->isVisible() || !volver->isEnabled())
            return false;
        tecla->accept();
        volver->click();
        return true;
    }

private:
    Navigator* _nav;
};

} // namespace

Navigator::Navigator(QWidget* parent) : QWidget(parent), _stack(new QStackedLayout(this))
{
    _stack->setContentsMargins(0, 0, 0, 0);
    installEventFilter(new EscapeVuelve(this));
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
    // In a window the last route is never just removed: Inicio takes its place, or it stays.
    if (MainApp* app = MainApp::of(this); app && depth() == 1) {
        if (QWidget* inicio = rutaEnLugarDeLaUltima(*app, old))
            replace(inicio);
        return;
    }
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
