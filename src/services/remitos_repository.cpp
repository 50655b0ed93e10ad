/*
 * Sends delivery-note requests and turns their answers into models. RemitosApiService picks the
 * path and body and returns the raw answer; RemitosRepository builds the richer bodies, awaits the
 * service and parses the data. An exception in either step passes through co_await to the caller,
 * since nothing here catches it.
 */
#include "services/remitos_repository.h"

#include "core/network/api_endpoints.h"

QCoro::Task<ApiResponse> RemitosApiService::listar()
{
    const QueryParams query{{QStringLiteral("page"), QStringLiteral("1")}};
    auto pedido = _client->get(QStringLiteral("/remitos"), query);
    co_return co_await std::move(pedido);
}

// The id is taken by value, so the coroutine holds its own copy while suspended and the caller's
// string may go away.
QCoro::Task<ApiResponse> RemitosApiService::ver(QString id)
{
    auto pedido = _client->get(ApiEndpoints::remito(id));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> RemitosApiService::crear(Json body)
{
    auto pedido = _client->post(QStringLiteral("/remitos"), std::move(body));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> RemitosApiService::anular(QString id, QString motivo)
{
    Json body{{"motivo", json::of(motivo)}};
    auto pedido = _client->post(ApiEndpoints::remitoAnular(id), std::move(body));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> RemitosApiService::convertirAVenta(QString id, Json body)
{
    auto pedido = _client->post(ApiEndpoints::remitoConvertirVenta(id), std::move(body));
    co_return co_await std::move(pedido);
}

// Without a client the key is left out rather than sent as null. Two items of 3 and 1 units give
// an "items" array of two objects, each with "articulo_id" and "cantidad"; no items give an empty
// array.
Json RemitosRepository::cuerpo(const std::optional<QString>& clienteId, const QList<ItemCantidadDraft>& items)
{
    Json body = Json::object();
    if (clienteId)
        body["cliente_id"] = json::of(*clienteId);
    Json lineas = Json::array();
    for (const ItemCantidadDraft& item : items)
        lineas.push_back(Json{{"articulo_id", json::of(item.articulo().id)}, {"cantidad", item.cantidad()}});
    body["items"] = std::move(lineas);
    return body;
}

QCoro::Task<PaginatedResponse<RemitoModel>> RemitosRepository::listar()
{
    auto pedido = _api->listar();
    const ApiResponse r = co_await std::move(pedido);
    co_return PaginatedResponse<RemitoModel>::fromJson(r.data, &RemitoModel::fromJson);
}

QCoro::Task<RemitoModel> RemitosRepository::ver(QString id)
{
    auto pedido = _api->ver(std::move(id));
    const ApiResponse r = co_await std::move(pedido);
    co_return RemitoModel::fromJson(r.data);
}

QCoro::Task<RemitoModel> RemitosRepository::crear(std::optional<QString> clienteId, QList<ItemCantidadDraft> items)
{
    auto pedido = _api->crear(cuerpo(clienteId, items));
    const ApiResponse r = co_await std::move(pedido);
    co_return RemitoModel::fromJson(r.data);
}

QCoro::Task<RemitoModel> RemitosRepository::anular(QString id, QString motivo)
{
    auto pedido = _api->anular(std::move(id), std::move(motivo));
    const ApiResponse r = co_await std::move(pedido);
    co_return RemitoModel::fromJson(r.data);
}

QCoro::Task<VentaModel> RemitosRepository::convertirAVenta(QString id, QString formaPago)
{
    // The device id is awaited before the request is built, so a failure there leaves the note
    // unconverted. The id and payment method survive this wait because they are by-value
    // parameters.
    auto dispositivo = _storage->getOrCreateDeviceId();
    const QString deviceId = co_await std::move(dispositivo);
    Json body = Json::object();
    body["tipo_comprobante"] = "X"; // no electronic invoice on conversion
    body["forma_pago"] = json::of(formaPago);
    body["device_id"] = json::of(deviceId);
    auto pedido = _api->convertirAVenta(std::move(id), std::move(body));
    const ApiResponse r = co_await std::move(pedido);
    co_return VentaModel::fromJson(r.data);
}
