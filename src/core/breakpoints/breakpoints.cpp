/*
 * Judges a widget by its window's width, not its own; a null widget counts as 0 wide, so both
 * tests fail.
 */
#include "core/breakpoints/breakpoints.h"

#include <QWidget>

int anchoVentana(const QWidget* w)
{
    if (!w)
        return 0;
    const QWidget* window = w->window();
    return window ? window->width() : w->width();
}

bool esEscritorio(const QWidget* w)
{
    return anchoVentana(w) >= kAnchoEscritorio;
}

bool esVentanaAncha(const QWidget* w)
{
    return anchoVentana(w) > kAnchoEscritorio;
}
