#pragma once

#include "core/state/provider.h"
#include "models/venta_model.h"
#include "services/ventas_repository.h"

#include <QPointer>
#include <optional>

// Turns the cart into a registered sale: in flight (loading, no sale), the registered sale, or
// the failure (no sale). After every registered sale, also one stored offline, the cash register
// and the notices are brought up to date.
class VentaController : public AsyncNotifier<std::optional<VentaModel>> {
public:
    explicit VentaController(ProviderContainer& container);

    // Never fails: the outcome becomes the state. While a sale is in flight a second call does
    // nothing, so a double click or a repeated F12 sends one request.
    QCoro::Task<void> confirmar(NuevaVenta venta);
    // "Nueva venta": back to nothing registered.
    void limpiar();

private:
    QPointer<ProviderContainer> _container;
};

extern const Provider<VentaController> ventaControllerProvider;

// What the sale screen keeps for the sale being charged, so that a retry after a failure neither
// creates a second sale nor charges the card again.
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
    // After a registered sale both values go; a failure keeps them.
    void registrada();

    const std::optional<QString>& idActual() const { return _ventaId; }
    const std::optional<QString>& referenciaPoint() const { return _referenciaPoint; }

private:
    std::optional<QString> _ventaId;
    std::optional<QString> _referenciaPoint;
};
