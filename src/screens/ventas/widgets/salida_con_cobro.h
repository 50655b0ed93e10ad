#pragma once

#include <functional>

class ProviderContainer;
class QWidget;

// A card charged on the Point terminal for a sale not registered yet is held with the cart:
// signing out or closing the window loses it, leaving the counter leaves it behind. Every way out
// goes through here. True when nothing is held and leaving may go on now; otherwise the cashier is
// asked, and `salir` runs only after "Salir igual".
bool confirmarSalidaConCobro(ProviderContainer& container, QWidget* parent, std::function<void()> salir);

// Closing the window or signing out. A sale whose request is still out is stored and sent later,
// but the cashier is told so first; then the held card charge is asked about as above.
bool confirmarCierreConCobro(ProviderContainer& container, QWidget* parent, std::function<void()> salir);
