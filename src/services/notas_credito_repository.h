#pragma once

#include "core/network/api_client.h"
#include "core/network/paginated_response.h"
#include "models/nota_credito_model.h"

#include <QList>
#include <memory>

// The credit-note requests; answers come back raw, failures as RequestError.
class NotasCreditoApiService {
public:
    explicit NotasCreditoApiService(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    QCoro::Task<ApiResponse> crear(QString ventaId, Json body);
    QCoro::Task<ApiResponse> porVenta(QString ventaId);
    QCoro::Task<ApiResponse> listar();

private:
    std::shared_ptr<ApiClient> _client;
};

// Credit notes of the shop: created from a sale, read per sale and listed.
class NotasCreditoRepository {
public:
    explicit NotasCreditoRepository(std::shared_ptr<NotasCreditoApiService> api) : _api(std::move(api)) {}

    QCoro::Task<NotaCreditoModel> crear(QString ventaId, QList<NotaCreditoItemDraft> items, QString motivo);
    // In the order received.
    QCoro::Task<QList<NotaCreditoModel>> porVenta(QString ventaId);
    // The first page only.
    QCoro::Task<PaginatedResponse<NotaCreditoModel>> listar();

    static Json cuerpo(const QList<NotaCreditoItemDraft>& items, const QString& motivo);

private:
    std::shared_ptr<NotasCreditoApiService> _api;
};
