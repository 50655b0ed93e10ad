/*
 * Builds the JSON for quotes, sends it through the service and parses the answers into models.
 * DatosPresupuesto serialises itself and its lines, and the same body serves both creating and
 * updating. The calls that change a quote return it as the server answers, so the caller can
 * replace its copy without a second request. Converting is the exception: it needs the device id
 * first and returns a sale.
 */
#include "services/presupuestos_repository.h"

Json LineaPresupuesto::toJson() const
{
    // The price key is added only when a price is set: 3 units at 1500 cents carry
    // "precio_unitario": 1500, without a price the key is absent. A price of 0 is still sent,
    // because the test is for presence.
    Json j{{"articulo_id", articuloId.toStdString()}, {"cantidad", cantidad}};
    if (precioUnitario)
        j["precio_unitario"] = *precioUnitario;
    return j;
}

EnlacePresupuesto EnlacePresupuesto::fromJson(const Json& j)
{
    json::requireObject(j, "enlace");
    EnlacePresupuesto e;
    e.enlace = json::requireString(j, "enlace");
    json::requireString(j, "texto"); // checked, not kept
    e.whatsapp = json::requireString(j, "whatsapp");
    return e;
}

// Unlike a line's price, unset fields here are sent as explicit nulls, so the body has the same
// six keys each time.
Json DatosPresupuesto::toJson() const
{
    Json j = Json::object();
    j["cliente_id"] = clienteId ? json::of(*clienteId) : Json(nullptr);
    j["dias_validez"] = diasValidez ? Json(*diasValidez) : Json(nullptr);
    // Notes of only spaces become null, and "  entregar lunes " goes out as "entregar lunes".
    const QString texto = observaciones.trimmed();
    j["observaciones"] = texto.isEmpty() ? Json(nullptr) : json::of(texto);
    j["descuento_porcentaje"] = descuentoPorcentaje;
    // Line order is preserved, and a quote without lines sends [].
    Json items = Json::array();
    for (const LineaPresupuesto& l : lineas)
        items.push_back(l.toJson());
    j["items"] = std::move(items);
    return j;
}

QCoro::Task<PaginatedResponse<PresupuestoModel>> PresupuestosRepository::listar()
{
    auto pedido = _api->listar();
    const ApiResponse r = co_await std::move(pedido);
    co_return PaginatedResponse<PresupuestoModel>::fromJson(r.data, &PresupuestoModel::fromJson);
}

QCoro::Task<PresupuestoModel> PresupuestosRepository::ver(QString id)
{
    auto pedido = _api->ver(std::move(id));
    const ApiResponse r = co_await std::move(pedido);
    co_return PresupuestoModel::fromJson(r.data);
}

QCoro::Task<PresupuestoModel> PresupuestosRepository::crear(DatosPresupuesto datos)
{
    auto pedido = _api->crear(datos.toJson());
    const ApiResponse r = co_await std::move(pedido);
    co_return PresupuestoModel::fromJson(r.data);
}

QCoro::Task<PresupuestoModel> PresupuestosRepository::actualizar(QString id, DatosPresupuesto datos)
{
    auto pedido = _api->actualizar(std::move(id), datos.toJson());
    const ApiResponse r = co_await std::move(pedido);
    co_return PresupuestoModel::fromJson(r.data);
}

QCoro::Task<PresupuestoModel> PresupuestosRepository::anular(QString id, QString motivo)
{
    auto pedido = _api->anular(std::move(id), std::move(motivo));
    const ApiResponse r = co_await std::move(pedido);
    co_return PresupuestoModel::fromJson(r.data);
}

QCoro::Task<EnlacePresupuesto> PresupuestosRepository::enlace(QString id)
{
    auto pedido = _api->enlace(std::move(id));
    const ApiResponse r = co_await std::move(pedido);
    co_return EnlacePresupuesto::fromJson(r.data);
}

QCoro::Task<PresupuestoModel> PresupuestosRepository::duplicar(QString id)
{
    auto pedido = _api->duplicar(std::move(id));
    const ApiResponse r = co_await std::move(pedido);
    co_return PresupuestoModel::fromJson(r.data);
}

QCoro::Task<VentaModel> PresupuestosRepository::convertirAVenta(QString id, QString formaPago)
{
    // The device id must be known before the request is built; if obtaining it throws, no
    // conversion is sent.
    auto dispositivo = _storage->getOrCreateDeviceId();
    const QString deviceId = co_await std::move(dispositivo);
    auto pedido = _api->convertirAVenta(std::move(id), std::move(formaPago), deviceId);
    const ApiResponse r = co_await std::move(pedido);
    co_return VentaModel::fromJson(r.data);
}
