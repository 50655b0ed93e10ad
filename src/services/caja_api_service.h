#pragma once

#include "core/network/api_client.h"

#include <QString>
#include <memory>
#include <optional>

// The cash-register requests of this device; answers come back raw, failures as RequestError.
class CajaApiService {
public:
    explicit CajaApiService(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    QCoro::Task<ApiResponse> actual(QString deviceId);
    // `id` is made by the caller before the first attempt: the server keeps one register or movement
    // per id, however often it arrives. "nombre_dispositivo" is always sent, null without a name.
    QCoro::Task<ApiResponse> abrir(QString id, QString deviceId, qint64 montoInicial,
                                   std::optional<QString> nombreDispositivo);
    QCoro::Task<ApiResponse> registrarMovimiento(QString id, QString deviceId, qint64 monto, QString nota, QString tipo);
    QCoro::Task<ApiResponse> cerrar(qint64 montoFinalDeclarado, QString deviceId);
    QCoro::Task<ApiResponse> historial();

private:
    std::shared_ptr<ApiClient> _client;
};
