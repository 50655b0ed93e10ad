#pragma once

#include "core/network/api_client.h"
#include "models/comision_empleado_model.h"

#include <QDate>
#include <memory>

// The employees' commissions of a range of days; the answer comes back raw.
class ComisionesApiService {
public:
    explicit ComisionesApiService(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    QCoro::Task<ApiResponse> comisiones(QDate desde, QDate hasta);

private:
    std::shared_ptr<ApiClient> _client;
};

// The commissions as the server computed them. Needs the server: every failure goes to the caller.
class ComisionesRepository {
public:
    explicit ComisionesRepository(std::shared_ptr<ComisionesApiService> api) : _api(std::move(api)) {}

    QCoro::Task<ComisionesReporteModel> comisiones(QDate desde, QDate hasta);

private:
    std::shared_ptr<ComisionesApiService> _api;
};
