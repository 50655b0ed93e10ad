#pragma once

#include "core/network/api_client.h"

#include <QString>
#include <memory>
#include <optional>

// The Mercado Pago requests of the shop's API, which holds the account link and talks to
// Mercado Pago itself. Answers come back raw, failures as RequestError.
class MercadoPagoApiService {
public:
    explicit MercadoPagoApiService(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    QCoro::Task<ApiResponse> status();
    QCoro::Task<ApiResponse> connect();
    QCoro::Task<ApiResponse> disconnect();
    QCoro::Task<ApiResponse> devices();
    QCoro::Task<ApiResponse> activarModoIntegrado(QString terminalId);
    QCoro::Task<ApiResponse> crearPaymentIntent(QString terminalId, qint64 monto);
    QCoro::Task<ApiResponse> estadoPaymentIntent(QString paymentIntentId);
    QCoro::Task<ApiResponse> cancelarPaymentIntent(QString paymentIntentId, QString terminalId);
    QCoro::Task<ApiResponse> cobros(std::optional<QString> estado, int page, bool sinVenta);

private:
    std::shared_ptr<ApiClient> _client;
};
