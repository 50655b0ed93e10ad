#pragma once

#include "core/state/provider.h"
#include "models/cart_item.h"
#include "models/cliente_model.h"

#include <QList>
#include <functional>
#include <optional>

// The charge of the cart under way: what a retry must send again, so that it neither creates a
// second sale nor charges the card again. It lives with the cart, not with the sale screen, so
// that leaving the counter and coming back finds it as it was.
class IntentoDeCobro {
public:
    // The sale's id: a new UUID v4 the first time, the same one for every retry.
    QString ventaId();
    // Whether the Point charge dialog is due: card payment, a connected account and no reference held.
    bool pideCobroPoint(const QString& formaPago, bool mercadoPagoConectado) const;
    // What the Point dialog returned: the payment intent's id, or "manual".
    void guardarReferenciaPoint(QString referencia) { _referenciaPoint = std::move(referencia); }
    // The payment intent handed to the sale: the reference, but none for "manual".
    std::optional<QString> mpOrderId() const;
    // After a registered sale the id, the reference and the customer go; a failure keeps them.
    void registrada();

    const std::optional<QString>& idActual() const { return _ventaId; }
    const std::optional<QString>& referenciaPoint() const { return _referenciaPoint; }
    // A sale was sent or a card charged for this cart, and no sale is registered yet.
    bool enCurso() const { return _ventaId || _referenciaPoint; }

    // The cashier's choices for the sale: a counter opened again mid-charge shows the method and
    // the customer the sale went with (a card was charged for that customer's total).
    QString formaPago = QStringLiteral("efectivo");
    std::optional<ClienteModel> cliente;

private:
    std::optional<QString> _ventaId;
    std::optional<QString> _referenciaPoint;
};

// The cart of the sale being rung up, shared by the sale screen, the phone pairing and the
// checkout. Every change publishes a new list; a line is never changed in place.
class CartNotifier : public Notifier {
public:
    using Sonido = std::function<void()>;

    // `sonido` plays the beep of an added unit; without one, the application's own beep.
    explicit CartNotifier(Sonido sonido = {});

    const QList<CartItem>& state() const { return _state; }
    IntentoDeCobro& intento() { return _intento; }
    const IntentoDeCobro& intento() const { return _intento; }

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

private:
    void publicar(QList<CartItem> lineas);

    QList<CartItem> _state;
    IntentoDeCobro _intento;
    Sonido _sonido;
};

// Sum of price in force × units of the lines, in cents.
qint64 totalDelCarrito(const QList<CartItem>& lineas);

extern const Provider<CartNotifier> cartProvider;
extern const Provider<qint64> cartTotalProvider;
