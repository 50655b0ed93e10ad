/*
 * Declares one coroutine for each sale request, all sent through a shared ApiClient;
 * VentasRepository calls them and turns the answers into models.
 */
#pragma once

#include "core/network/api_client.h"

#include <QString>
#include <memory>
#include <optional>

// The sale requests; answers come back raw, failures as RequestError.
class VentasApiService {
public:
    explicit VentasApiService(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    // The body goes out as received; VentasRepository::cuerpoDeVenta defines its keys.
    QCoro::Task<ApiResponse> crear(Json body);
    QCoro::Task<ApiResponse> ver(QString id);
    QCoro::Task<ApiResponse> anular(QString id, QString motivo);
    QCoro::Task<ApiResponse> listar(std::optional<QString> estado);
    QCoro::Task<ApiResponse> estadisticas();
    QCoro::Task<ApiResponse> estadisticasMensuales();
    QCoro::Task<ApiResponse> productosMasVendidos(QString periodo);

private:
    std::shared_ptr<ApiClient> _client;
};
