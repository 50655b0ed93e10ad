/*
 * Builds the session's requests and returns their answers as they come. No token is kept here:
 * AuthRepository takes it from the answers and sets it on the client. When a login is answered
 * with a list of tenants, it can be repeated with the chosen id; the Google route sends its ticket
 * and that id instead.
 */
#include "services/auth_api_service.h"

QCoro::Task<ApiResponse> AuthApiService::me()
{
    co_return co_await _client->get(QStringLiteral("/me"));
}

QCoro::Task<ApiResponse> AuthApiService::actualizarPerfil(QString name)
{
    Json body = Json::object();
    body["name"] = json::of(name);
    co_return co_await _client->put(QStringLiteral("/me"), body);
}

QCoro::Task<ApiResponse> AuthApiService::login(QString email, QString password, std::optional<QString> tenantId)
{
    Json body = Json::object();
    body["email"] = json::of(email);
    body["password"] = json::of(password);
    body["device_name"] = kDeviceName;
    body["producto"] = kProducto;
    // Without a chosen tenant the key is left out, not sent as null.
    if (tenantId)
        body["tenant_id"] = json::of(*tenantId);
    co_return co_await _client->post(QStringLiteral("/login"), body);
}

QCoro::Task<ApiResponse> AuthApiService::selectTenantForGoogle(QString ticket, QString tenantId)
{
    Json body = Json::object();
    body["ticket"] = json::of(ticket);
    body["tenant_id"] = json::of(tenantId);
    body["device_name"] = kDeviceName;
    co_return co_await _client->post(QStringLiteral("/auth/google/select-tenant"), body);
}

QCoro::Task<ApiResponse> AuthApiService::registrar(Json body)
{
    co_return co_await _client->post(QStringLiteral("/register"), body);
}

QCoro::Task<ApiResponse> AuthApiService::forgotPassword(QString email)
{
    Json body = Json::object();
    body["email"] = json::of(email);
    co_return co_await _client->post(QStringLiteral("/forgot-password"), body);
}

QCoro::Task<ApiResponse> AuthApiService::logout()
{
    // Only tells the server. AuthRepository::logout forgets the stored token afterwards, whatever
    // the outcome, so this request goes out before the client's token is cleared.
    co_return co_await _client->post(QStringLiteral("/logout"));
}

QCoro::Task<ApiResponse> AuthApiService::aceptarContrato(QString version)
{
    Json body = Json::object();
    body["version"] = json::of(version);
    co_return co_await _client->post(QStringLiteral("/contrato/aceptar"), body);
}
