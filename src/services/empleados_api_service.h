#pragma once

#include "core/network/api_client.h"

#include <QDate>
#include <QString>
#include <memory>

// The shop's accounts; answers come back raw, failures as RequestError.
class EmpleadosApiService {
public:
    explicit EmpleadosApiService(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    QCoro::Task<ApiResponse> listar();
    QCoro::Task<ApiResponse> crear(Json body);
    QCoro::Task<ApiResponse> actualizar(QString id, Json body);
    // The commissions of a range of days.
    QCoro::Task<ApiResponse> comisiones(QDate desde, QDate hasta);

private:
    std::shared_ptr<ApiClient> _client;
};
