/*
 * Fetches the notices and the low-stock report, one GET each, and parses the answers into models.
 */
#include "services/notificaciones_repository.h"

NotificacionesModel NotificacionesModel::fromJson(const Json& j)
{
    json::requireObject(j, "notificaciones");
    NotificacionesModel m;
    // The total is the server's own count and may differ from the size of data; when absent it
    // reads as 0, while a missing "data" throws.
    m.total = json::optionalInt(j, "total").value_or(0);
    for (const Json& item : json::requireArray(j, "data"))
        m.data.append(NotificacionModel::fromJson(item));
    return m;
}

QCoro::Task<NotificacionesModel> NotificacionesRepository::listar()
{
    auto pedido = _client->get(QStringLiteral("/notificaciones"));
    const ApiResponse r = co_await std::move(pedido);
    co_return NotificacionesModel::fromJson(r.data);
}

QCoro::Task<FaltantesModel> NotificacionesRepository::faltantes()
{
    auto pedido = _client->get(QStringLiteral("/articulos/stock-bajo"));
    const ApiResponse r = co_await std::move(pedido);
    co_return FaltantesModel::fromJson(r.data);
}
