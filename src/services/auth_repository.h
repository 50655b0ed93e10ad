#pragma once

#include "models/login_result.h"
#include "services/auth_api_service.h"
#include "services/secure_storage_service.h"

#include <memory>
#include <optional>

// Turns the session's answers into results, and keeps the bearer token in the protected
// store and on the shared client.
class AuthRepository {
public:
    AuthRepository(std::shared_ptr<AuthApiService> api, std::shared_ptr<ApiClient> client,
                   std::shared_ptr<SecureStorageService> storage);

    // The user of the stored token, or none when there is none, it was refused (then it is
    // forgotten) or the server could not be asked (then it is kept for the next start).
    QCoro::Task<std::optional<UserModel>> tryAutoLogin();
    QCoro::Task<LoginResult> login(QString email, QString password, std::optional<QString> tenantId = std::nullopt);
    QCoro::Task<LoginResult> selectTenantForGoogle(QString ticket, QString tenantId);
    QCoro::Task<UserModel> loginWithToken(QString token);
    QCoro::Task<UserModel> registrar(Json body);
    QCoro::Task<UserModel> obtenerUsuarioActual();
    QCoro::Task<UserModel> actualizarPerfil(QString name);
    QCoro::Task<UserModel> aceptarContrato(QString version);
    QCoro::Task<void> forgotPassword(QString email);
    // Always ends without a token locally; a failure of the protected store is thrown after that.
    QCoro::Task<void> logout();

private:
    QCoro::Task<LoginResult> _resultFrom(Json body);
    QCoro::Task<void> _guardarSesion(QString token);
    QCoro::Task<void> _olvidarSesion();

    std::shared_ptr<AuthApiService> _api;
    std::shared_ptr<ApiClient> _client;
    std::shared_ptr<SecureStorageService> _storage;
};
