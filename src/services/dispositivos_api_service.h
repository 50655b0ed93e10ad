#pragma once

#include "core/network/api_client.h"

#include <QString>
#include <memory>

// The shop's devices; answers come back raw, failures as RequestError.
class DispositivosApiService {
public:
    explicit DispositivosApiService(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    QCoro::Task<ApiResponse> listar();
    QCoro::Task<ApiResponse> desactivar(QString id);
    QCoro::Task<ApiResponse> reactivar(QString id);
    // Closes the register that device has open, with the amount counted in its drawer.
    QCoro::Task<ApiResponse> cerrarCaja(QString id, qint64 montoFinalDeclarado);

private:
    std::shared_ptr<ApiClient> _client;
};
