#pragma once

#include "core/network/api_client.h"

#include <QString>
#include <memory>

// The purchase requests; answers come back raw, failures as RequestError.
class ComprasApiService {
public:
    explicit ComprasApiService(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    QCoro::Task<ApiResponse> listar();
    QCoro::Task<ApiResponse> ver(QString id);
    QCoro::Task<ApiResponse> crear(Json body);
    QCoro::Task<ApiResponse> anular(QString id, QString motivo);

private:
    std::shared_ptr<ApiClient> _client;
};
