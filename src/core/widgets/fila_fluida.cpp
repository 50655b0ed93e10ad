/*
 * Lays items out from left to right at their preferred size and starts a new line when the next
 * one does not fit. setGeometry() leaves the placing to acomodar(), while sizeHint() describes the
 * unwrapped single line.
 */
#include "core/widgets/fila_fluida.h"

#include <QWidget>

FilaFluida::FilaFluida(int espacioHorizontal, int espacioVertical, QWidget* parent)
    : QLayout(parent), _h(espacioHorizontal), _v(espacioVertical)
{
    setContentsMargins(0, 0, 0, 0);
}

FilaFluida::~FilaFluida()
{
    // The layout owns its items; takeAt() returns null once the list is empty, which ends the
    // loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FilaFluida::addItem(QLayoutItem* item)
{
    _items.append(item);
}

QLayoutItem* FilaFluida::takeAt(int index)
{
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

QSize FilaFluida::minimumSize() const
{
    QSize s;
    for (const QLayoutItem* item : _items)
        s = s.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FilaFluida::sizeHint() const
{
    // Everything on one line, as wide as it wants.
    int ancho = 0;
    int alto = 0;
    for (const QLayoutItem* item : _items) {
        if (item->isEmpty())
            continue;
        ancho += (ancho > 0 ? _h : 0) + item->sizeHint().width();
        alto = qMax(alto, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(ancho + m.left() + m.right(), alto + m.top() + m.bottom());
}

void FilaFluida::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    acomodar(rect, true);
}

// Returns the height needed at this width, margins included; with `aplicar` false it only measures
// and moves nothing.
int FilaFluida::acomodar(const QRect& rect, bool aplicar) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    int x = area.x();
    int y = area.y();
    int altoDeLinea = 0;
    for (QLayoutItem* item : _items) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        // The first test keeps an item wider than the area on its own line without leaving an
        // empty one above. right() is the last pixel inside, hence the + 1. With a width of 100, a
        // gap of 8 and items of 40, the second ends at 88 and the third, ending at 136, wraps.
        if (x > area.x() && x + s.width() > area.right() + 1) {
            x = area.x();
            y += altoDeLinea + _v;
            altoDeLinea = 0;
        }
        if (aplicar)
            item->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + _h;
        altoDeLinea = qMax(altoDeLinea, s.height());
    }
    // `y` started below the top margin, so only the bottom one is added.
    return y + altoDeLinea - rect.y() + m.bottom();
}
