/*
 * Sends the two pairing requests: a POST without a body that creates a session, and one that
 * presents a pairing token.
 */
#include "services/sesiones_pos_api_service.h"

QCoro::Task<ApiResponse> SesionesPosApiService::crear()
{
    auto pedido = _client->post(QStringLiteral("/sesiones-pos"));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> SesionesPosApiService::parear(QString pairingToken)
{
    Json body = Json::object();
    body["pairing_token"] = json::of(pairingToken);
    auto pedido = _client->post(QStringLiteral("/sesiones-pos/parear"), std::move(body));
    co_return co_await std::move(pedido);
}
