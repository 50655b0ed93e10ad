/*
 * Turns each cash-register operation into one GET or POST under /caja on the shared client and
 * returns the answer unparsed. The calls keep no state between them, and an exception from the
 * awaited request passes straight through, so the caller decides what a refusal or a lost
 * connection means.
 */
#include "services/caja_api_service.h"

QCoro::Task<ApiResponse> CajaApiService::actual(QString deviceId)
{
    const QueryParams query{{QStringLiteral("device_id"), deviceId}};
    auto pedido = _client->get(QStringLiteral("/caja/actual"), query);
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> CajaApiService::abrir(QString id, QString deviceId, qint64 montoInicial,
                                               std::optional<QString> nombreDispositivo)
{
    Json body = Json::object();
    body["id"] = json::of(id);
    body["monto_inicial"] = montoInicial;
    body["device_id"] = json::of(deviceId);
    body["nombre_dispositivo"] = nombreDispositivo ? json::of(*nombreDispositivo) : Json();
    auto pedido = _client->post(QStringLiteral("/caja/abrir"), std::move(body));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> CajaApiService::registrarMovimiento(QString id, QString deviceId, qint64 monto, QString nota,
                                                             QString tipo)
{
    Json body = Json::object();
    body["id"] = json::of(id);
    body["tipo"] = json::of(tipo);
    // Sent as given; the direction lies in `tipo` alone, so a withdrawal of 500 travels as monto
    // 500 with tipo "retiro".
    body["monto"] = monto;
    body["nota"] = json::of(nota);
    body["device_id"] = json::of(deviceId);
    auto pedido = _client->post(QStringLiteral("/caja/movimiento"), std::move(body));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> CajaApiService::cerrar(qint64 montoFinalDeclarado, QString deviceId)
{
    Json body = Json::object();
    body["monto_final_declarado"] = montoFinalDeclarado;
    body["device_id"] = json::of(deviceId);
    auto pedido = _client->post(QStringLiteral("/caja/cerrar"), std::move(body));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> CajaApiService::historial()
{
    // Unlike the other requests here, this one sends no device id.
    auto pedido = _client->get(QStringLiteral("/caja/historial"));
    co_return co_await std::move(pedido);
}
