#include "services/auth_repository.h"

AuthRepository::AuthRepository(std::shared_ptr<AuthApiService> api, std::shared_ptr<ApiClient> client,
                               std::shared_ptr<SecureStorageService> storage)
    : _api(std::move(api)), _client(std::move(client)), _storage(std::move(storage))
{
}

QCoro::Task<std::optional<UserModel>> AuthRepository::tryAutoLogin()
{
    const std::optional<QString> token = co_await _storage->getToken();
    if (!token)
        co_return std::nullopt;
    _client->setToken(*token);

    ApiResponse response;
    bool refused = false;
    try {
        response = co_await _api->me();
    } catch (const RequestError& e) {
        if (e.statusCode() != 401)
            co_return std::nullopt; // offline or a server fault: keep the token for the next start
        refused = true;
    }
    if (refused) {
        co_await _olvidarSesion();
        co_return std::nullopt;
    }
    co_return UserModel::fromJson(response.data);
}

QCoro::Task<LoginResult> AuthRepository::login(QString email, QString password, std::optional<QString> tenantId)
{
    const ApiResponse response = co_await _api->login(email, password, tenantId);
    co_return co_await _resultFrom(response.data);
}

QCoro::Task<LoginResult> AuthRepository::selectTenantForGoogle(QString ticket, QString tenantId)
{
    const ApiResponse response = co_await _api->selectTenantForGoogle(ticket, tenantId);
    co_return co_await _resultFrom(response.data);
}

QCoro::Task<UserModel> AuthRepository::loginWithToken(QString token)
{
    co_await _guardarSesion(token);
    const ApiResponse response = co_await _api->me();
    co_return UserModel::fromJson(response.data);
}

QCoro::Task<UserModel> AuthRepository::registrar(Json body)
{
    const ApiResponse response = co_await _api->registrar(std::move(body));
    co_await _guardarSesion(json::requireString(response.data, "token"));
    const Json* user = json::member(response.data, "user");
    co_return UserModel::fromJson(user ? *user : Json());
}

QCoro::Task<UserModel> AuthRepository::obtenerUsuarioActual()
{
    const ApiResponse response = co_await _api->me();
    co_return UserModel::fromJson(response.data);
}

QCoro::Task<UserModel> AuthRepository::actualizarPerfil(QString name)
{
    const ApiResponse response = co_await _api->actualizarPerfil(name);
    co_return UserModel::fromJson(response.data);
}

QCoro::Task<UserModel> AuthRepository::aceptarContrato(QString version)
{
    const ApiResponse response = co_await _api->aceptarContrato(version);
    co_return UserModel::fromJson(response.data);
}

QCoro::Task<void> AuthRepository::forgotPassword(QString email)
{
    co_await _api->forgotPassword(email);
}

QCoro::Task<void> AuthRepository::logout()
{
    try {
        co_await _api->logout();
    } catch (...) {
        // The server's answer does not matter: this machine signs out anyway.
    }
    co_await _olvidarSesion();
}

QCoro::Task<void> AuthRepository::_olvidarSesion()
{
    // The header goes even when the store fails to forget the token; that failure is then reported.
    std::exception_ptr storeFailure;
    try {
        co_await _storage->deleteToken();
    } catch (...) {
        storeFailure = std::current_exception();
    }
    _client->setToken(std::nullopt);
    if (storeFailure)
        std::rethrow_exception(storeFailure);
}

QCoro::Task<LoginResult> AuthRepository::_resultFrom(Json body)
{
    const Json* seleccion = json::member(body, "requires_tenant_selection");
    // Only the JSON value true asks for a choice; "true" as a text does not.
    if (seleccion && seleccion->is_boolean() && seleccion->get<bool>()) {
        NeedsTenantSelection result;
        for (const Json& t : json::requireArray(body, "tenants"))
            result.tenants.append(TenantOption::fromJson(t));
        co_return LoginResult{std::move(result)};
    }
    // The token is kept before the user is read: a user that does not convert still leaves
    // a session the next start can restore.
    co_await _guardarSesion(json::requireString(body, "token"));
    const Json* user = json::member(body, "user");
    co_return LoginResult{LoggedIn{UserModel::fromJson(user ? *user : Json())}};
}

QCoro::Task<void> AuthRepository::_guardarSesion(QString token)
{
    co_await _storage->saveToken(token);
    _client->setToken(token);
}
