/*
 * Builds the path, query or body of each article request and returns the client's answer
 * untouched. Nothing is validated or converted here, and exceptions pass straight through;
 * ArticulosRepository, which calls these methods, does the conversion and decides what a failure
 * means.
 */
#include "services/articulos_api_service.h"

#include "core/network/api_endpoints.h"

QCoro::Task<ApiResponse> ArticulosApiService::listar(std::optional<QString> search)
{
    // Without a search, or with an empty one, the parameter is left out altogether; a text of
    // blanks is still sent.
    QueryParams query;
    // Sent exactly as typed: the server decides what blanks mean.
    if (search && !search->isEmpty())
        query.append({QStringLiteral("search"), *search});
    auto pedido = _client->get(QStringLiteral("/articulos"), query);
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ArticulosApiService::ver(QString id)
{
    auto pedido = _client->get(ApiEndpoints::articulo(id));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ArticulosApiService::crear(Json body)
{
    auto pedido = _client->post(QStringLiteral("/articulos"), std::move(body));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ArticulosApiService::actualizar(QString id, Json body)
{
    auto pedido = _client->put(ApiEndpoints::articulo(id), body);
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ArticulosApiService::buscarPorCodigo(QString codigo)
{
    auto pedido = _client->get(ApiEndpoints::articuloBuscarCodigo(codigo));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ArticulosApiService::movimientos(QString id)
{
    auto pedido = _client->get(ApiEndpoints::articuloMovimientos(id));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ArticulosApiService::ajustarStock(QString id, qint64 cantidad, QString nota)
{
    Json body = Json::object();
    // No range check is made: zero or a negative amount is sent as given.
    body["cantidad"] = cantidad;
    body["nota"] = json::of(nota);
    auto pedido = _client->post(ApiEndpoints::articuloAjustarStock(id), std::move(body));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ArticulosApiService::importar(QByteArray bytes, QString fileName)
{
    MultipartForm form;
    // The file travels as the form part "archivo", with the generic binary type whatever the
    // extension of fileName.
    form.files.append({QStringLiteral("archivo"), fileName, QStringLiteral("application/octet-stream"), bytes});
    auto pedido = _client->post(QStringLiteral("/articulos/importar"), form);
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ArticulosApiService::actualizarPreciosMasivo(Json body)
{
    auto pedido = _client->post(QStringLiteral("/articulos/actualizar-precios-masivo"), std::move(body));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> ArticulosApiService::exportar()
{
    // The empty query is only there to reach the third argument. ArticulosRepository::exportar
    // reads the raw bytes of this answer, not its JSON.
    auto pedido = _client->get(QStringLiteral("/articulos/exportar"), {}, true);
    co_return co_await std::move(pedido);
}
