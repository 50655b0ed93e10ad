/*
 * Declares the quote requests as coroutines over one shared ApiClient; bodies arrive ready-made as
 * Json, and the only state is the client.
 */
#pragma once

#include "core/network/api_client.h"

#include <QString>
#include <memory>

// The quote requests; answers come back raw, failures as RequestError.
class PresupuestosApiService {
public:
    // Base path for listing and creating. Keep it plain ASCII, since it is converted with
    // fromLatin1.
    static constexpr const char* kRuta = "/presupuestos";

    explicit PresupuestosApiService(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    QCoro::Task<ApiResponse> listar();
    QCoro::Task<ApiResponse> ver(QString id);
    QCoro::Task<ApiResponse> crear(Json body);
    QCoro::Task<ApiResponse> actualizar(QString id, Json body);
    QCoro::Task<ApiResponse> anular(QString id, QString motivo);
    QCoro::Task<ApiResponse> enlace(QString id);
    QCoro::Task<ApiResponse> duplicar(QString id);
    QCoro::Task<ApiResponse> convertirAVenta(QString id, QString formaPago, QString deviceId);

private:
    std::shared_ptr<ApiClient> _client;
};
