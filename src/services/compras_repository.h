#pragma once

#include "core/network/paginated_response.h"
#include "models/compra_item_draft.h"
#include "models/compra_model.h"
#include "services/compras_api_service.h"
#include "services/secure_storage_service.h"

#include <QList>
#include <memory>

// Purchases live on the server only: every operation is one request and failures reach the
// caller as they came.
class ComprasRepository {
public:
    ComprasRepository(std::shared_ptr<ComprasApiService> api, std::shared_ptr<SecureStorageService> storage)
        : _api(std::move(api)), _storage(std::move(storage))
    {
    }

    // The first page only.
    QCoro::Task<PaginatedResponse<CompraModel>> listar();
    QCoro::Task<CompraModel> ver(QString id);
    // An empty invoice number is not sent.
    QCoro::Task<CompraModel> crear(QString proveedorId, QString formaPago, bool actualizaCosto, QList<CompraItemDraft> items,
                                   QString numeroFactura);
    QCoro::Task<CompraModel> anular(QString id, QString motivo);

    static Json cuerpo(const QString& proveedorId, const QString& formaPago, bool actualizaCosto,
                       const QList<CompraItemDraft>& items, const QString& numeroFactura, const QString& deviceId);

private:
    std::shared_ptr<ComprasApiService> _api;
    std::shared_ptr<SecureStorageService> _storage;
};
