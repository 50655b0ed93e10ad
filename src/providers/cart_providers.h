#pragma once

#include "core/offline/app_database.h"
#include "core/state/provider.h"
#include "services/intento_de_venta.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

// The cart of the sale being rung up, shared by the sale screen, the phone pairing and the
// checkout. Every change publishes a new list; a line is never changed in place.
class CartNotifier : public Notifier {
public:
    using Sonido = std::function<void()>;

    // `sonido` plays the beep of an added unit; without one, the application's own beep.
    explicit CartNotifier(Sonido sonido = {});

    const QList<CartItem>& state() const { return _state; }
    IntentoDeVenta& intento() { return _intento; }
    const IntentoDeVenta& intento() const { return _intento; }

    // A change that would take the total past what a shop can hold (lectura::kMontoMaximo) is
    // refused: false, and the cart stays as it was. The reason for the cashier:
    static const QString kTotalFueraDeRango;

    bool agregar(const ArticuloModel& articulo);
    // A quantity of 0 or less removes the line.
    bool actualizarCantidad(const QString& articuloId, qint64 cantidad);
    void quitar(const QString& articuloId);
    void vaciar();
    // The cart's sale is registered: the cart empties and its charge ends, so nothing sends it again.
    void ventaRegistrada();
    // A stored sale the server did not take: its lines, choices, id and Point reference.
    void retomar(const NuevaVenta& venta);

private:
    void publicar(QList<CartItem> lineas);

    QList<CartItem> _state;
    IntentoDeVenta _intento;
    Sonido _sonido;
};

// Sum of price in force × units of the lines, in cents.
qint64 totalDelCarrito(const QList<CartItem>& lineas);

extern const Provider<CartNotifier> cartProvider;

// How many sales left stored by an earlier session were queued when the database opened, until
// the window has said so.
class VentasRetomadas : public Notifier {
public:
    int pendientes() const { return _pendientes; }
    void sumar(int ventas);
    // The count, once: zero after the first call.
    int tomar() { return std::exchange(_pendientes, 0); }

private:
    int _pendientes = 0;
};
extern const Provider<VentasRetomadas> ventasRetomadasProvider;

// What the business's database finishes as it opens: the sales an earlier session left stored
// are queued (and counted), and the one the server did not take goes back to the cart.
QCoro::Task<void> retomarVentas(QPointer<ProviderContainer> container, std::shared_ptr<AppDatabase> db);
extern const Provider<qint64> cartTotalProvider;
