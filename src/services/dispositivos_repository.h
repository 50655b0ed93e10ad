#pragma once

#include "models/caja_model.h"
#include "models/dispositivo_model.h"
#include "services/dispositivos_api_service.h"

#include <QList>
#include <memory>

// The shop's devices, for an administrator. Needs the server: every failure goes to the caller.
class DispositivosRepository {
public:
    explicit DispositivosRepository(std::shared_ptr<DispositivosApiService> api) : _api(std::move(api)) {}

    // In the server's order.
    QCoro::Task<QList<DispositivoModel>> listar();
    QCoro::Task<void> desactivar(QString id);
    QCoro::Task<void> reactivar(QString id);
    // The register closed on that device's behalf, with the server's expected cash and difference.
    QCoro::Task<CajaModel> cerrarCaja(QString id, qint64 montoFinalDeclarado);

private:
    std::shared_ptr<DispositivosApiService> _api;
};
