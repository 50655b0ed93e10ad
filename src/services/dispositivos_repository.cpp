/*
 * Awaits the device requests and turns their answers into models. Deactivating and reactivating
 * drop the answer, so ending without an exception is their only sign of success.
 */
#include "services/dispositivos_repository.h"

QCoro::Task<QList<DispositivoModel>> DispositivosRepository::listar()
{
    auto pedido = _api->listar();
    const ApiResponse r = co_await std::move(pedido);
    // Without this check a null would pass for an empty list, and an object's values would be read
    // as if they were devices.
    if (!r.data.is_array())
        throw FormatoError(QStringLiteral("La lista de dispositivos no es una lista."));
    QList<DispositivoModel> dispositivos;
    for (const Json& d : r.data)
        dispositivos.append(DispositivoModel::fromJson(d));
    co_return dispositivos;
}

QCoro::Task<void> DispositivosRepository::desactivar(QString id)
{
    auto pedido = _api->desactivar(std::move(id));
    co_await std::move(pedido);
}

QCoro::Task<void> DispositivosRepository::reactivar(QString id)
{
    auto pedido = _api->reactivar(std::move(id));
    co_await std::move(pedido);
}

QCoro::Task<CajaModel> DispositivosRepository::cerrarCaja(QString id, qint64 montoFinalDeclarado)
{
    auto pedido = _api->cerrarCaja(std::move(id), montoFinalDeclarado);
    const ApiResponse r = co_await std::move(pedido);
    co_return CajaModel::fromJson(r.data);
}
