#pragma once

#include "core/network/api_client.h"

#include <memory>

// The phone-pairing requests; answers come back raw, failures as RequestError.
class SesionesPosApiService {
public:
    explicit SesionesPosApiService(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    QCoro::Task<ApiResponse> crear();
    QCoro::Task<ApiResponse> parear(QString pairingToken);

private:
    std::shared_ptr<ApiClient> _client;
};
