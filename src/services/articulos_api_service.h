/*
 * Declares the thin HTTP layer under ArticulosRepository, which turns these raw answers into
 * models.
 */
#pragma once

#include "core/network/api_client.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

// The article requests; answers come back raw, failures as RequestError.
class ArticulosApiService {
public:
    explicit ArticulosApiService(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    // No value and an empty text lead to the same request.
    QCoro::Task<ApiResponse> listar(std::optional<QString> search);
    QCoro::Task<ApiResponse> ver(QString id);
    QCoro::Task<ApiResponse> crear(Json body);
    QCoro::Task<ApiResponse> actualizar(QString id, Json body);
    QCoro::Task<ApiResponse> buscarPorCodigo(QString codigo);
    QCoro::Task<ApiResponse> movimientos(QString id);
    QCoro::Task<ApiResponse> ajustarStock(QString id, qint64 cantidad, QString nota);
    QCoro::Task<ApiResponse> importar(QByteArray bytes, QString fileName);
    QCoro::Task<ApiResponse> actualizarPreciosMasivo(Json body);
    QCoro::Task<ApiResponse> exportar();

private:
    // Shared ownership keeps the client alive as long as this service. No method checks it for
    // null, so it must be set at construction.
    std::shared_ptr<ApiClient> _client;
};
