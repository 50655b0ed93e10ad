#pragma once

#include "core/state/provider.h"
#include "models/cart_item.h"

#include <QList>
#include <functional>

// The cart of the sale being rung up, shared by the sale screen, the phone pairing and the
// checkout. Every change publishes a new list; a line is never changed in place.
class CartNotifier : public Notifier {
public:
    using Sonido = std::function<void()>;

    // `sonido` plays the beep of an added unit; without one, the application's own beep.
    explicit CartNotifier(Sonido sonido = {});

    const QList<CartItem>& state() const { return _state; }

    void agregar(const ArticuloModel& articulo);
    // A quantity of 0 or less removes the line.
    void actualizarCantidad(const QString& articuloId, qint64 cantidad);
    void quitar(const QString& articuloId);
    void vaciar();

private:
    void publicar(QList<CartItem> lineas);

    QList<CartItem> _state;
    Sonido _sonido;
};

// Sum of price in force × units of the lines, in cents.
qint64 totalDelCarrito(const QList<CartItem>& lineas);

extern const Provider<CartNotifier> cartProvider;
extern const Provider<qint64> cartTotalProvider;
