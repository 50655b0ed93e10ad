#include "controllers/venta_controller.h"

#include "providers/caja_providers.h"
#include "providers/cifras_del_dia.h"
#include "providers/notificaciones_providers.h"
#include "providers/ventas_providers.h"

VentaController::VentaController(ProviderContainer& container) : _container(&container)
{
    setState(AsyncValue<std::optional<VentaModel>>::data(std::nullopt));
}

QCoro::Task<void> VentaController::confirmar(NuevaVenta venta)
{
    using Estado = AsyncValue<std::optional<VentaModel>>;
    if (state().isLoading)
        co_return;
    QPointer<VentaController> self(this);
    _desenlacePendiente = false;
    _facturaPedida = venta.facturaElectronica;
    // Not even the sale registered before shows while this one is in flight.
    setState(Estado::loading());
    std::optional<VentaModel> registrada;
    std::exception_ptr fallo;
    try {
        if (!_container)
            throw ProviderDisposed();
        auto repo = _container->read(ventasRepositoryProvider);
        auto pedido = repo->crear(std::move(venta));
        registrada = co_await std::move(pedido);
    } catch (...) {
        fallo = std::current_exception();
    }
    if (!self)
        co_return;
    _desenlacePendiente = true;
    if (fallo) {
        setState(Estado::failure(fallo));
        co_return;
    }
    // The charged cart is done before anyone hears of the sale: no retry can send it again.
    if (_container)
        _container->read(cartProvider)->ventaRegistrada();
    // A sale kept offline is not in the server's figures yet; the replay brings it there.
    const bool enElServidor = !registrada->offline;
    setState(Estado::data(std::move(registrada)));
    if (!_container)
        co_return;
    auto caja = _container->read(cajaControllerProvider);
    auto refresco = caja->refresh();
    co_await std::move(refresco);
    if (!self || !_container)
        co_return;
    if (enElServidor)
        cifrasDelDiaCambiaron(*_container);
    else
        _container->invalidate(notificacionesProvider);
}

void VentaController::limpiar()
{
    _desenlacePendiente = false;
    setState(AsyncValue<std::optional<VentaModel>>::data(std::nullopt));
}

const Provider<VentaController> ventaControllerProvider(
    "ventaControllerProvider", [](Ref& ref) { return std::make_shared<VentaController>(ref.container()); });
