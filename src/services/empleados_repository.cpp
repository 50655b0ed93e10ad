/*
 * Builds the JSON bodies for account requests and turns the raw answers into models. Creation
 * sends a whole account, while each later change puts a single attribute in its body and goes
 * through one shared update path. Nothing is cached or caught here, so a failed request or an
 * unreadable answer ends the coroutine with its exception.
 */
#include "services/empleados_repository.h"

namespace {
// The test is on presence, not on the number: 0 is sent as 0, a commission of zero, while an empty
// optional becomes JSON null.
Json porcentaje(std::optional<qint64> valor)
{
    return valor ? Json(*valor) : Json();
}
} // namespace

QCoro::Task<QList<EmpleadoModel>> EmpleadosRepository::listar()
{
    auto pedido = _api->listar();
    const ApiResponse r = co_await std::move(pedido);
    // Checked before the loop because iterating a JSON object would walk its values and read them
    // as accounts. An empty array is valid and gives an empty list.
    if (!r.data.is_array())
        throw FormatoError(QStringLiteral("La lista de empleados no es una lista."));
    QList<EmpleadoModel> empleados;
    for (const Json& e : r.data)
        empleados.append(EmpleadoModel::fromJson(e));
    co_return empleados;
}

QCoro::Task<EmpleadoModel> EmpleadosRepository::crear(QString name, QString email, QString password, QString role,
                                                      std::optional<qint64> comisionPorcentaje)
{
    Json body = Json::object();
    body["name"] = json::of(name);
    body["email"] = json::of(email);
    body["password"] = json::of(password);
    body["role"] = json::of(role);
    body["comision_porcentaje"] = porcentaje(comisionPorcentaje);
    auto pedido = _api->crear(std::move(body));
    const ApiResponse r = co_await std::move(pedido);
    co_return EmpleadoModel::fromJson(r.data);
}

QCoro::Task<EmpleadoModel> EmpleadosRepository::cambiarComision(QString id, std::optional<qint64> porcentajeNuevo)
{
    Json body = Json::object();
    // The key is sent even when there is no percentage, since the null is what removes the
    // commission.
    body["comision_porcentaje"] = porcentaje(porcentajeNuevo);
    auto pedido = _actualizar(std::move(id), std::move(body));
    co_return co_await std::move(pedido);
}

QCoro::Task<EmpleadoModel> EmpleadosRepository::cambiarEstado(QString id, QString status)
{
    Json body = Json::object();
    body["status"] = json::of(status);
    auto pedido = _actualizar(std::move(id), std::move(body));
    co_return co_await std::move(pedido);
}

QCoro::Task<EmpleadoModel> EmpleadosRepository::cambiarRole(QString id, QString role)
{
    Json body = Json::object();
    body["role"] = json::of(role);
    auto pedido = _actualizar(std::move(id), std::move(body));
    co_return co_await std::move(pedido);
}

// Shared end of the three changes above: the returned account is read from the answer, not
// assembled from the body that was sent.
QCoro::Task<EmpleadoModel> EmpleadosRepository::_actualizar(QString id, Json body)
{
    auto pedido = _api->actualizar(std::move(id), std::move(body));
    const ApiResponse r = co_await std::move(pedido);
    co_return EmpleadoModel::fromJson(r.data);
}

QCoro::Task<ComisionesReporteModel> EmpleadosRepository::comisiones(QDate desde, QDate hasta)
{
    auto pedido = _api->comisiones(desde, hasta);
    const ApiResponse r = co_await std::move(pedido);
    co_return ComisionesReporteModel::fromJson(r.data);
}
