/*
 * Passes the shop's settings to the API service and lets its failures travel up through co_await.
 * The name and printer updates end with the request, while the logo upload also requires a
 * logo_url in the answer.
 */
#include "services/tenant_repository.h"

QCoro::Task<void> TenantRepository::actualizarNombre(QString nombre)
{
    auto pedido = _api->actualizarNombre(std::move(nombre));
    co_await std::move(pedido);
}

QCoro::Task<QString> TenantRepository::actualizarLogo(QByteArray bytes, QString nombreDeArchivo)
{
    auto pedido = _api->actualizarLogo(std::move(bytes), std::move(nombreDeArchivo));
    const ApiResponse r = co_await std::move(pedido);
    co_return json::requireString(r.data, "logo_url");
}

QCoro::Task<void> TenantRepository::actualizarImpresoraFiscal(std::optional<QString> marca, std::optional<QString> puerto,
                                                              std::optional<qint64> baudRate)
{
    auto pedido = _api->actualizarImpresoraFiscal(std::move(marca), std::move(puerto), baudRate);
    co_await std::move(pedido);
}
