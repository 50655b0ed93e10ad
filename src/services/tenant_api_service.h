#pragma once

#include "core/network/api_client.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

// The shop's own settings; answers come back raw, failures as RequestError.
class TenantApiService {
public:
    explicit TenantApiService(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    QCoro::Task<ApiResponse> actualizarNombre(QString nombre);
    // The picture as the multipart file part "logo", under its own file name.
    QCoro::Task<ApiResponse> actualizarLogo(QByteArray bytes, QString nombreDeArchivo);
    // Only the printer's keys travel: the shop's name is saved by its own card.
    QCoro::Task<ApiResponse> actualizarImpresoraFiscal(std::optional<QString> marca, std::optional<QString> puerto,
                                                       std::optional<qint64> baudRate);

private:
    std::shared_ptr<ApiClient> _client;
};
