/*
 * Parses the supplier answers into models and pages, and prepares what the requests need. Reads
 * and edits are one request followed by one parse; a payment first obtains the device id from
 * storage. Nothing is cached or caught, so failures go to the caller.
 */
#include "services/proveedores_repository.h"

QCoro::Task<PaginatedResponse<ProveedorModel>> ProveedoresRepository::listar(std::optional<QString> search)
{
    auto pedido = _api->listar(std::move(search));
    const ApiResponse r = co_await std::move(pedido);
    co_return PaginatedResponse<ProveedorModel>::fromJson(r.data, &ProveedorModel::fromJson);
}

QCoro::Task<ProveedorModel> ProveedoresRepository::ver(QString id)
{
    auto pedido = _api->ver(std::move(id));
    const ApiResponse r = co_await std::move(pedido);
    co_return ProveedorModel::fromJson(r.data);
}

QCoro::Task<ProveedorModel> ProveedoresRepository::crear(Json body)
{
    auto pedido = _api->crear(std::move(body));
    const ApiResponse r = co_await std::move(pedido);
    co_return ProveedorModel::fromJson(r.data);
}

QCoro::Task<ProveedorModel> ProveedoresRepository::actualizar(QString id, Json body)
{
    auto pedido = _api->actualizar(std::move(id), std::move(body));
    const ApiResponse r = co_await std::move(pedido);
    co_return ProveedorModel::fromJson(r.data);
}

QCoro::Task<ProveedorCuentaCorrienteModel> ProveedoresRepository::cuentaCorriente(QString id)
{
    auto pedido = _api->cuentaCorriente(std::move(id));
    const ApiResponse r = co_await std::move(pedido);
    co_return ProveedorCuentaCorrienteModel::fromJson(r.data);
}

QCoro::Task<PaginatedResponse<CompraModel>> ProveedoresRepository::compras(QString id)
{
    auto pedido = _api->compras(std::move(id));
    const ApiResponse r = co_await std::move(pedido);
    co_return PaginatedResponse<CompraModel>::fromJson(r.data, &CompraModel::fromJson);
}

QCoro::Task<std::optional<qint64>> ProveedoresRepository::registrarPago(QString id, QString formaPago, qint64 monto,
                                                                        std::optional<QString> nota)
{
    // The device id comes first because the payment body includes it; a failure here leaves the
    // payment unsent.
    auto dispositivo = _storage->getOrCreateDeviceId();
    const QString deviceId = co_await std::move(dispositivo);
    auto pedido = _api->registrarPago(std::move(id), deviceId, std::move(formaPago), monto, std::move(nota));
    const ApiResponse r = co_await std::move(pedido);
    // The result is optional: a payment can succeed without a balance to return, so none does not
    // mean that it failed.
    co_return json::saldoInformado(r.data);
}

// Builds a supplier body from form data. The name " Acme " with a blank cuit and the telefono
// "123" gives {"nombre": "Acme", "telefono": "123"}. The name is sent even when trimming leaves it
// empty.
Json ProveedoresRepository::cuerpo(const Datos& datos)
{
    Json body = Json::object();
    body["nombre"] = json::of(datos.nombre.trimmed());
    // Pairs each JSON key with a pointer to its field, which avoids copying the texts; the
    // pointers stay valid because datos outlives the loop. A blank field is left out, not sent as
    // empty or null. A new optional text field needs only another pair.
    for (const auto& [clave, valor] : {std::pair{"cuit", &datos.cuit}, std::pair{"contacto", &datos.contacto},
                                       std::pair{"direccion", &datos.direccion}, std::pair{"telefono", &datos.telefono},
                                       std::pair{"email", &datos.email}})
        if (const QString t = valor->trimmed(); !t.isEmpty())
            body[clave] = json::of(t);
    // Tests whether a value is set, not what it is, so an explicit false is still sent.
    if (datos.activo)
        body["activo"] = *datos.activo;
    return body;
}
