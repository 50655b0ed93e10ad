/*
 * Turns a plain widget into a row that acts as one button, by mouse or keyboard, and draws a ring
 * while it has the focus. The static helpers serve layouts whose rows are rebuilt: the position
 * read by posicionConFoco before the rebuild is handed to enfocar afterwards. They share lineasDe,
 * so a position means the same to both.
 */
#include "core/widgets/fila_tocable.h"

#include "core/theme/app_colors.h"

#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
// Counts only FilaTocable widgets, in layout order. Spacers, nested layouts and other widgets are
// skipped, so a position here can be lower than the layout index.
QList<FilaTocable*> lineasDe(const QLayout* capa)
{
    QList<FilaTocable*> filas;
    for (int i = 0; i < capa->count(); ++i)
        if (auto* f = qobject_cast<FilaTocable*>(capa->itemAt(i)->widget()))
            filas.append(f);
    return filas;
}
} // namespace

FilaTocable::FilaTocable(std::function<void()> alTocar, QWidget* parent) : QWidget(parent), _alTocar(std::move(alTocar))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

int FilaTocable::posicionConFoco(const QLayout* lineas)
{
    // The window's own focus: while a line's dialog is closing the window may not be active yet.
    const QWidget* foco = lineas->parentWidget() ? lineas->parentWidget()->window()->focusWidget() : nullptr;
    if (!foco)
        return -1;
    const auto filas = lineasDe(lineas);
    for (int i = 0; i < filas.size(); ++i)
        if (filas.at(i) == foco || filas.at(i)->isAncestorOf(foco))
            return i;
    return -1;
}

void FilaTocable::enfocar(const QLayout* lineas, int posicion)
{
    const auto filas = lineasDe(lineas);
    if (posicion < 0 || filas.isEmpty())
        return;
    // With 2 rows left, position 4 is cut to 1, the last row.
    FilaTocable* fila = filas.at(std::min(posicion, int(filas.size()) - 1));
    // A row just put in a layout is shown from the event loop; a hidden one cannot take the focus.
    fila->show();
    fila->setFocus(Qt::OtherFocusReason);
}

void FilaTocable::ordenarTab(QWidget* antes, const QLayout* lineas)
{
    QWidget* previo = antes;
    for (FilaTocable* fila : lineasDe(lineas)) {
        QWidget::setTabOrder(previo, fila);
        previo = fila;
        // Its buttons follow it.
        for (QWidget* hijo : fila->findChildren<QWidget*>())
            if (hijo->focusPolicy() & Qt::TabFocus) {
                // Moving previo along makes one chain: antes, first row, its buttons, second row
                // and so on.
                QWidget::setTabOrder(previo, hijo);
                previo = hijo;
            }
    }
}

void FilaTocable::mouseReleaseEvent(QMouseEvent* event)
{
    // The row still gets the release after a press is dragged off it, so the position check lets
    // the user cancel a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        _alTocar();
}

void FilaTocable::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        _alTocar();
    else
        QWidget::keyPressEvent(event);
}

void FilaTocable::paintEvent(QPaintEvent*)
{
    if (!hasFocus())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(AppColors::indigo), 2));
    p.setBrush(AppColors::withOpacity(AppColors::indigo, 0.06));
    // The 2-pixel pen is centred on the outline; the inset of 1 keeps it from being cut at the
    // edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
}

void FilaTocable::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void FilaTocable::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}
