#pragma once

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

// Notches of the mouse wheel over the middle of `w` (negative: towards the user, down the page), as
// the window system delivers them: to the innermost widget under the pointer, and on to its
// parents while they ignore it.
inline void girarRueda(QWidget* w, int muescas = -1)
{
    const QPoint centro = w->rect().center();
    QWidget* bajo = w->childAt(centro);
    QWidget* destino = bajo ? bajo : w;
    const QPointF local = destino->mapFrom(w, centro);
    QWheelEvent rueda(local, destino->mapToGlobal(local), QPoint(), QPoint(0, 120 * muescas), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&rueda);
    qApp->notify(destino, &rueda);
}
