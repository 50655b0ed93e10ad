/*
 * Creates and reads credit notes in two layers: the service sends the requests and hands back raw
 * answers, the repository builds the body and parses what returns. Notes are created and read per
 * sale through one address, by POST and GET, while the general list has its own.
 */
#include "services/notas_credito_repository.h"

#include "core/network/api_endpoints.h"

QCoro::Task<ApiResponse> NotasCreditoApiService::crear(QString ventaId, Json body)
{
    auto pedido = _client->post(ApiEndpoints::ventaNotasCredito(ventaId), std::move(body));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> NotasCreditoApiService::porVenta(QString ventaId)
{
    auto pedido = _client->get(ApiEndpoints::ventaNotasCredito(ventaId));
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> NotasCreditoApiService::listar()
{
    const QueryParams query{{QStringLiteral("page"), QStringLiteral("1")}};
    auto pedido = _client->get(QStringLiteral("/notas-credito"), query);
    co_return co_await std::move(pedido);
}

// Builds the body of a new note. One item with cantidad 2 and the motivo "rotura" give {"motivo":
// "rotura", "items": [{"venta_item_id": ..., "cantidad": 2}]}. Neither the reason nor the
// quantities are checked here.
Json NotasCreditoRepository::cuerpo(const QList<NotaCreditoItemDraft>& items, const QString& motivo)
{
    // Starting from an explicit array makes an empty item list go out as [] and not as null.
    Json lineas = Json::array();
    for (const NotaCreditoItemDraft& item : items)
        lineas.push_back(Json{{"venta_item_id", json::of(item.ventaItemId)}, {"cantidad", item.cantidad}});
    Json body = Json::object();
    body["motivo"] = json::of(motivo);
    body["items"] = std::move(lineas);
    return body;
}

QCoro::Task<NotaCreditoModel> NotasCreditoRepository::crear(QString ventaId, QList<NotaCreditoItemDraft> items,
                                                             QString motivo)
{
    auto pedido = _api->crear(std::move(ventaId), cuerpo(items, motivo));
    const ApiResponse r = co_await std::move(pedido);
    co_return NotaCreditoModel::fromJson(r.data);
}

QCoro::Task<QList<NotaCreditoModel>> NotasCreditoRepository::porVenta(QString ventaId)
{
    auto pedido = _api->porVenta(std::move(ventaId));
    const ApiResponse r = co_await std::move(pedido);
    // The loop alone would not notice a wrong shape: null would pass as an empty list, and an
    // object would be walked value by value.
    if (!r.data.is_array())
        throw FormatoError(QStringLiteral("Respuesta inválida del servidor: se esperaba una lista de notas de crédito."));
    QList<NotaCreditoModel> notas;
    for (const Json& nota : r.data)
        notas.append(NotaCreditoModel::fromJson(nota));
    co_return notas;
}

QCoro::Task<PaginatedResponse<NotaCreditoModel>> NotasCreditoRepository::listar()
{
    auto pedido = _api->listar();
    const ApiResponse r = co_await std::move(pedido);
    co_return PaginatedResponse<NotaCreditoModel>::fromJson(r.data, &NotaCreditoModel::fromJson);
}
