#pragma once

#include "core/network/api_client.h"

#include <QCoroTask>
#include <memory>
#include <optional>

// The two synchronisation endpoints of the shop's API.
class SyncApiService {
public:
    explicit SyncApiService(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    // GET /sync/pull; "since" only when given.
    QCoro::Task<ApiResponse> pull(std::optional<QString> since);
    // POST /sync/push with {"device_id", "changes"}.
    QCoro::Task<ApiResponse> push(Json changes, QString deviceId);

private:
    std::shared_ptr<ApiClient> _client;
};
