/*
 * Carries out purchase operations by awaiting the service and parsing each answer's data into a
 * CompraModel, or into a page of them. Creating is the one operation with two awaits: the device
 * id comes from the storage first, and then the body made by cuerpo is posted.
 */
#include "services/compras_repository.h"

QCoro::Task<PaginatedResponse<CompraModel>> ComprasRepository::listar()
{
    auto pedido = _api->listar();
    const ApiResponse r = co_await std::move(pedido);
    co_return PaginatedResponse<CompraModel>::fromJson(r.data, &CompraModel::fromJson);
}

QCoro::Task<CompraModel> ComprasRepository::ver(QString id)
{
    auto pedido = _api->ver(std::move(id));
    const ApiResponse r = co_await std::move(pedido);
    co_return CompraModel::fromJson(r.data);
}

QCoro::Task<CompraModel> ComprasRepository::crear(QString proveedorId, QString formaPago, bool actualizaCosto,
                                                  QList<CompraItemDraft> items, QString numeroFactura)
{
    // The body needs the device id, so a failure to obtain it ends the operation before anything
    // is posted.
    auto dispositivo = _storage->getOrCreateDeviceId();
    const QString deviceId = co_await std::move(dispositivo);
    auto pedido = _api->crear(cuerpo(proveedorId, formaPago, actualizaCosto, items, numeroFactura, deviceId));
    const ApiResponse r = co_await std::move(pedido);
    co_return CompraModel::fromJson(r.data);
}

QCoro::Task<CompraModel> ComprasRepository::anular(QString id, QString motivo)
{
    auto pedido = _api->anular(std::move(id), std::move(motivo));
    const ApiResponse r = co_await std::move(pedido);
    co_return CompraModel::fromJson(r.data);
}

Json ComprasRepository::cuerpo(const QString& proveedorId, const QString& formaPago, bool actualizaCosto,
                               const QList<CompraItemDraft>& items, const QString& numeroFactura, const QString& deviceId)
{
    Json body = Json::object();
    body["proveedor_id"] = json::of(proveedorId);
    body["forma_pago"] = json::of(formaPago);
    body["actualiza_costo"] = actualizaCosto;
    if (!numeroFactura.isEmpty())
        body["numero_factura"] = json::of(numeroFactura);
    body["device_id"] = json::of(deviceId);
    // The lines start as an array, so an empty item list is sent as [] and not as null. One item
    // of 3 units at 500 gives one object with "cantidad" 3 and "precio_unitario" 500.
    Json lineas = Json::array();
    for (const CompraItemDraft& i : items)
        lineas.push_back(Json{{"articulo_id", i.articulo.id.toStdString()}, {"cantidad", i.cantidad}, {"precio_unitario", i.precioUnitario}});
    body["items"] = std::move(lineas);
    return body;
}
