#pragma once

class QWidget;

// The width from which the window counts as a desktop one.
inline constexpr int kAnchoEscritorio = 900;

// The logical width of the window that holds `w` (its own width when it has no window yet).
int anchoVentana(const QWidget* w);

// True when the window is at least 900 wide (sign-in layout, splash).
bool esEscritorio(const QWidget* w);

// True when the window is strictly wider than 900 (the scaffold's sidebar, the top bar's wide layout).
bool esVentanaAncha(const QWidget* w);
