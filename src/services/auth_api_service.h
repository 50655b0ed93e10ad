#pragma once

#include "core/network/api_client.h"

#include <QString>
#include <memory>
#include <optional>

// The session's HTTP requests; answers come back raw, failures as RequestError.
class AuthApiService {
public:
    static constexpr const char* kDeviceName = "app-ordavio";
    static constexpr const char* kProducto = "ordavio";

    explicit AuthApiService(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    QCoro::Task<ApiResponse> me();
    QCoro::Task<ApiResponse> actualizarPerfil(QString name);
    QCoro::Task<ApiResponse> login(QString email, QString password, std::optional<QString> tenantId = std::nullopt);
    QCoro::Task<ApiResponse> selectTenantForGoogle(QString ticket, QString tenantId);
    // `register` is a C++ keyword. The body is the registration form's JSON.
    QCoro::Task<ApiResponse> registrar(Json body);
    QCoro::Task<ApiResponse> forgotPassword(QString email);
    QCoro::Task<ApiResponse> logout();
    QCoro::Task<ApiResponse> aceptarContrato(QString version);

private:
    std::shared_ptr<ApiClient> _client;
};
