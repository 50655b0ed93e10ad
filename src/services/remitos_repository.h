#pragma once

#include "core/network/api_client.h"
#include "core/network/paginated_response.h"
#include "models/remito_model.h"
#include "models/venta_model.h"
#include "services/secure_storage_service.h"

#include <QList>
#include <memory>
#include <optional>

// The delivery-note requests; answers come back raw, failures as RequestError.
class RemitosApiService {
public:
    explicit RemitosApiService(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    QCoro::Task<ApiResponse> listar();
    QCoro::Task<ApiResponse> ver(QString id);
    QCoro::Task<ApiResponse> crear(Json body);
    QCoro::Task<ApiResponse> anular(QString id, QString motivo);
    QCoro::Task<ApiResponse> convertirAVenta(QString id, Json body);

private:
    std::shared_ptr<ApiClient> _client;
};

// Delivery notes live on the server only: every operation is one request, nothing is kept or
// queued here, and failures reach the caller as they came.
class RemitosRepository {
public:
    RemitosRepository(std::shared_ptr<RemitosApiService> api, std::shared_ptr<SecureStorageService> storage)
        : _api(std::move(api)), _storage(std::move(storage))
    {
    }

    // The first page only.
    QCoro::Task<PaginatedResponse<RemitoModel>> listar();
    QCoro::Task<RemitoModel> ver(QString id);
    QCoro::Task<RemitoModel> crear(std::optional<QString> clienteId, QList<ItemCantidadDraft> items);
    QCoro::Task<RemitoModel> anular(QString id, QString motivo);
    // The sale the server made from the note.
    QCoro::Task<VentaModel> convertirAVenta(QString id, QString formaPago);

    // Articles and quantities only: the server prices the note.
    static Json cuerpo(const std::optional<QString>& clienteId, const QList<ItemCantidadDraft>& items);

private:
    std::shared_ptr<RemitosApiService> _api;
    std::shared_ptr<SecureStorageService> _storage;
};
