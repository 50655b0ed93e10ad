#pragma once

#include "services/tenant_api_service.h"

#include <memory>

// The shop's name, logo and fiscal printer. Needs the server: every failure goes to the caller.
// The answers are not read, except the logo's new address.
class TenantRepository {
public:
    explicit TenantRepository(std::shared_ptr<TenantApiService> api) : _api(std::move(api)) {}

    QCoro::Task<void> actualizarNombre(QString nombre);
    // The address where the server now keeps the logo.
    QCoro::Task<QString> actualizarLogo(QByteArray bytes, QString nombreDeArchivo);
    QCoro::Task<void> actualizarImpresoraFiscal(std::optional<QString> marca, std::optional<QString> puerto,
                                                std::optional<qint64> baudRate);

private:
    std::shared_ptr<TenantApiService> _api;
};
