#pragma once

#include "models/reporte_fila_model.h"
#include "services/reportes_api_service.h"

#include <QList>
#include <memory>

// The monthly reports. Needs the server: every failure goes to the caller.
class ReportesRepository {
public:
    explicit ReportesRepository(std::shared_ptr<ReportesApiService> api) : _api(std::move(api)) {}

    // The groups in the server's order.
    QCoro::Task<QList<ReporteFilaModel>> ventasPor(TipoReporte tipo, QDate desde, QDate hasta);

private:
    std::shared_ptr<ReportesApiService> _api;
};
