/*
 * Builds the pull and push requests of the synchronisation and gives back the raw answers. push
 * sends the changes as received, without looking into them, together with the id of the sending
 * device.
 */
#include "services/sync_api_service.h"

QCoro::Task<ApiResponse> SyncApiService::pull(std::optional<QString> since)
{
    QueryParams query;
    if (since)
        query.append({QStringLiteral("since"), *since});
    auto pedido = _client->get(QStringLiteral("/sync/pull"), query);
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> SyncApiService::push(Json changes, QString deviceId)
{
    Json body = Json::object();
    body["device_id"] = json::of(deviceId);
    body["changes"] = std::move(changes);
    auto pedido = _client->post(QStringLiteral("/sync/push"), std::move(body));
    co_return co_await std::move(pedido);
}
