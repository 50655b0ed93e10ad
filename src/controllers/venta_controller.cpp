#include "controllers/venta_controller.h"

#include "providers/caja_providers.h"
#include "providers/notificaciones_providers.h"
#include "providers/ventas_providers.h"

#include <QUuid>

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
    if (fallo) {
        setState(Estado::failure(fallo));
        co_return;
    }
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
    _container->invalidate(notificacionesProvider);
    if (enElServidor)
        ventasCambiaron(*_container);
}

void VentaController::limpiar()
{
    setState(AsyncValue<std::optional<VentaModel>>::data(std::nullopt));
}

const Provider<VentaController> ventaControllerProvider(
    "ventaControllerProvider", [](Ref& ref) { return std::make_shared<VentaController>(ref.container()); });

QString IntentoDeCobro::ventaId()
{
    if (!_ventaId)
        _ventaId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return *_ventaId;
}

bool IntentoDeCobro::pideCobroPoint(const QString& formaPago, bool mercadoPagoConectado) const
{
    return formaPago == QStringLiteral("tarjeta") && mercadoPagoConectado && !_referenciaPoint;
}

std::optional<QString> IntentoDeCobro::mpOrderId() const
{
    if (!_referenciaPoint || *_referenciaPoint == QStringLiteral("manual"))
        return std::nullopt;
    return _referenciaPoint;
}

void IntentoDeCobro::registrada()
{
    _ventaId.reset();
    _referenciaPoint.reset();
}
