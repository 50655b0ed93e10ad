/*
 * Declares the supplier requests, from listing to payments, as coroutines over one shared
 * ApiClient.
 */
#pragma once

#include "core/network/api_client.h"

#include <QString>
#include <memory>
#include <optional>

// The supplier requests; answers come back raw, failures as RequestError.
class ProveedoresApiService {
public:
    explicit ProveedoresApiService(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    QCoro::Task<ApiResponse> listar(std::optional<QString> search);
    QCoro::Task<ApiResponse> ver(QString id);
    QCoro::Task<ApiResponse> crear(Json body);
    QCoro::Task<ApiResponse> actualizar(QString id, Json body);
    QCoro::Task<ApiResponse> cuentaCorriente(QString id);
    QCoro::Task<ApiResponse> compras(QString id);
    // The id, device and payment method are three QString in a row, so the compiler cannot catch a
    // wrong order; the amount is a whole number.
    QCoro::Task<ApiResponse> registrarPago(QString id, QString deviceId, QString formaPago, qint64 monto,
                                           std::optional<QString> nota);

private:
    std::shared_ptr<ApiClient> _client;
};
