#pragma once

#include "core/network/api_client.h"
#include "models/reporte_fila_model.h"

#include <QDate>
#include <memory>

// The monthly reports; answers come back raw, failures as RequestError.
class ReportesApiService {
public:
    explicit ReportesApiService(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    // The sales from `desde` to `hasta` (both days included) grouped as `tipo` says.
    QCoro::Task<ApiResponse> ventasPor(TipoReporte tipo, QDate desde, QDate hasta);

private:
    std::shared_ptr<ApiClient> _client;
};
