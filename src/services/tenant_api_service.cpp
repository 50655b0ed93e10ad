/*
 * Sends the shop's settings to the server. The name and the fiscal printer go as PUT requests to
 * the same path, each with only its own keys, and the logo goes as a multipart POST.
 */
#include "services/tenant_api_service.h"

#include <QMimeDatabase>

namespace {
const QString kTenant = QStringLiteral("/tenant");

// An absent text becomes JSON null, so its key still travels instead of being left out.
Json textoONulo(const std::optional<QString>& texto)
{
    return texto ? json::of(*texto) : Json();
}
} // namespace

QCoro::Task<ApiResponse> TenantApiService::actualizarNombre(QString nombre)
{
    Json body = Json::object();
    body["nombre_comercio"] = json::of(nombre);
    auto pedido = _client->put(kTenant, body);
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> TenantApiService::actualizarLogo(QByteArray bytes, QString nombreDeArchivo)
{
    MultipartForm form;
    // Qt works out the type from the file name and the content together, and falls back to a
    // generic type when it recognises neither.
    const QString tipo = QMimeDatabase().mimeTypeForFileNameAndData(nombreDeArchivo, bytes).name();
    form.files.append({QStringLiteral("logo"), nombreDeArchivo, tipo, bytes});
    auto pedido = _client->post(QStringLiteral("/tenant/logo"), form);
    co_return co_await std::move(pedido);
}

QCoro::Task<ApiResponse> TenantApiService::actualizarImpresoraFiscal(std::optional<QString> marca, std::optional<QString> puerto,
                                                                     std::optional<qint64> baudRate)
{
    Json body = Json::object();
    body["impresora_fiscal_marca"] = textoONulo(marca);
    body["impresora_fiscal_puerto"] = textoONulo(puerto);
    body["impresora_fiscal_baud_rate"] = baudRate ? Json(*baudRate) : Json();
    auto pedido = _client->put(kTenant, body);
    co_return co_await std::move(pedido);
}
