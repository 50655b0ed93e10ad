/*
 * Builds the parts that frame a page: a title bar with a back button, an area that limits the
 * width of its content, and the icon buttons used with them. The bar leaves its arrangement to a
 * layout, while the content area positions its child and floating button by hand, once on
 * construction and again on each resize.
 */
#include "core/navigation/barra_de_titulo.h"

#include "app/navigator.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

QToolButton* crearBotonDeBarra(const QString& icono, const QString& tooltip, const QString& objectName, QWidget* parent)
{
    auto* boton = new QToolButton(parent);
    boton->setObjectName(objectName);
    boton->setToolTip(tooltip);
    boton->setAccessibleName(tooltip);
    boton->setIcon(materialIcon(icono, 24, Qt::white));
    boton->setIconSize(QSize(24, 24));
    boton->setFixedSize(40, 40);
    boton->setCursor(Qt::PointingHandCursor);
    return boton;
}

BarraDeTitulo::BarraDeTitulo(const QString& title, const QList<QWidget*>& actions, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("appTitleBar"));
    setFixedHeight(52);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 8, 0);
    row->setSpacing(6);
    auto* volver = crearBotonDeBarra(QStringLiteral("arrow_back"), QStringLiteral("Volver"), QStringLiteral("volverButton"), this);
    connect(volver, &QToolButton::clicked, this, [this] {
        // Looked up at click time, since the bar may be built before it sits inside a Navigator;
        // with none found, the click does nothing.
        if (Navigator* nav = Navigator::of(this))
            nav->dejarLaRuta([nav = QPointer<Navigator>(nav)] {
                if (nav)
                    nav->pop();
            });
    });
    row->addWidget(volver);
    auto* titulo = new QLabel(title, this);
    titulo->setObjectName(QStringLiteral("appTitleBarTitle"));
    titulo->setFont(AppTheme::font(16, QFont::Bold));
    // Ignoring the label's width hint lets a long title be cut short instead of widening the bar;
    // the stretch below then pushes the actions to the right end.
    titulo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(titulo, 1);
    for (QWidget* action : actions)
        if (action)
            row->addWidget(action);
}

ContenidoAcotado::ContenidoAcotado(int maxWidth, QWidget* child, QWidget* floating, QWidget* parent)
    : QWidget(parent), _maxWidth(maxWidth), _child(child), _floating(floating)
{
    for (QWidget* w : {child, floating})
        if (w) {
            // setParent() hides a widget, hence the show() after it. Either pointer may be null.
            w->setParent(this);
            w->show();
        }
    place();
}

QSize ContenidoAcotado::sizeHint() const
{
    return _child ? _child->sizeHint() : QSize();
}

QSize ContenidoAcotado::minimumSizeHint() const
{
    // The zero width lets a window become narrower than the child's own minimum; only the height
    // is passed on.
    return _child ? QSize(0, _child->minimumSizeHint().height()) : QSize();
}

void ContenidoAcotado::resizeEvent(QResizeEvent*)
{
    place();
}

void ContenidoAcotado::place()
{
    if (_child) {
        // With a limit of 1400, a width of 1600 gives the child 1400 at x 100, and a width of 1000
        // gives it all 1000 at x 0.
        const int w = qMin(width(), _maxWidth);
        _child->setGeometry((width() - w) / 2, 0, w, height());
    }
    if (_floating) {
        // A minimum size larger than the hint wins. A 56 by 56 button in a 1000 by 700 area lands
        // at 920, 620, which leaves 24 on both sides.
        const QSize s = _floating->sizeHint().expandedTo(_floating->minimumSize());
        _floating->setGeometry(width() - s.width() - 24, height() - s.height() - 24, s.width(), s.height());
        _floating->raise();
    }
}

QPushButton* crearBotonFlotante(const QString& tooltip, const QString& objectName, QWidget* parent)
{
    auto* boton = new QPushButton(parent);
    boton->setObjectName(objectName);
    boton->setProperty("variant", QStringLiteral("filled"));
    boton->setProperty("fab", true);
    boton->setToolTip(tooltip);
    boton->setAccessibleName(tooltip);
    boton->setIcon(materialIcon(QStringLiteral("add"), 28, Qt::white));
    boton->setIconSize(QSize(28, 28));
    boton->setCursor(Qt::PointingHandCursor);
    return boton;
}
