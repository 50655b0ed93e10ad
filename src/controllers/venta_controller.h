#pragma once

#include "core/state/provider.h"
#include "models/venta_model.h"
#include "providers/cart_providers.h"
#include "services/ventas_repository.h"

#include <QPointer>
#include <optional>

// Turns the cart into a registered sale: in flight (loading, no sale), the registered sale, or
// the failure (no sale). A registered sale, also one stored offline, empties the cart and ends
// its charge at once, whether the sale screen is open or not; then the cash register and the
// notices are brought up to date.
class VentaController : public AsyncNotifier<std::optional<VentaModel>> {
public:
    explicit VentaController(ProviderContainer& container);

    // Never fails: the outcome becomes the state. While a sale is in flight a second call does
    // nothing, so a double click or a repeated F12 sends one request.
    QCoro::Task<void> confirmar(NuevaVenta venta);
    // "Nueva venta": back to nothing registered.
    void limpiar();

    // Whether the outcome of the last call (the sale or the failure) is still to be shown: true
    // once, for the sale screen that shows it, at once or when the cashier comes back to it.
    bool tomarDesenlace() { return std::exchange(_desenlacePendiente, false); }
    // The electronic invoice was asked for on the last call.
    bool facturaPedida() const { return _facturaPedida; }

private:
    QPointer<ProviderContainer> _container;
    bool _desenlacePendiente = false;
    bool _facturaPedida = false;
};

extern const Provider<VentaController> ventaControllerProvider;
