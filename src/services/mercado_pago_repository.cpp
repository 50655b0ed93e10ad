/*
 * Turns the raw answers of the Mercado Pago requests into typed values. Each call awaits one
 * request and then reads the members it needs from the answer; a missing required member ends the
 * call with an exception. A charge runs through three of them: crearCobro yields the id,
 * consultarEstado maps the server's word for it to one of three states, and cancelarCobro ends it
 * by the same id. No state is kept between calls, so the caller must hold on to the id.
 */
#include "services/mercado_pago_repository.h"

#include <QUrl>
#include <stdexcept>

namespace {
// Takes a pointer so that an absent list can be passed as null, which gives an empty result. Order
// is kept, and one entry that fails to parse fails the whole list.
QList<PointDeviceModel> terminales(const Json* lista)
{
    QList<PointDeviceModel> resultado;
    if (!lista)
        return resultado;
    for (const Json& t : *lista)
        resultado.append(PointDeviceModel::fromJson(t));
    return resultado;
}
} // namespace

QString textoDe(PointPaymentEstado estado)
{
    switch (estado) {
    case PointPaymentEstado::esperando:
        return QStringLiteral("PointPaymentEstado.esperando");
    case PointPaymentEstado::aprobado:
        return QStringLiteral("PointPaymentEstado.aprobado");
    case PointPaymentEstado::fallido:
        // Leaves the switch for the return below, which also serves a value outside the enum, so
        // each path returns a text.
        break;
    }
    return QStringLiteral("PointPaymentEstado.fallido");
}

QCoro::Task<bool> MercadoPagoRepository::estaConectado()
{
    auto pedido = _api->status();
    const ApiResponse r = co_await std::move(pedido);
    co_return json::requireBool(r.data, "connected");
}

QCoro::Task<QString> MercadoPagoRepository::obtenerUrlDeConexion()
{
    auto pedido = _api->connect();
    const ApiResponse r = co_await std::move(pedido);
    co_return json::requireString(r.data, "authorization_url");
}

QCoro::Task<void> MercadoPagoRepository::abrirConexion(std::shared_ptr<UrlOpener> navegador)
{
    auto pedido = obtenerUrlDeConexion();
    // Strict parsing makes a malformed address an invalid QUrl instead of repairing it, so the
    // check below judges the address exactly as the server sent it.
    const QUrl url(co_await std::move(pedido), QUrl::StrictMode);
    // The link page carries the shop's authorisation: never over plain http or another scheme.
    if (!UrlOpener::esHttps(url))
        throw std::runtime_error("El servidor mandó una dirección de conexión que no es segura.");
    navegador->openUrl(url);
}

QCoro::Task<void> MercadoPagoRepository::desconectar()
{
    auto pedido = _api->disconnect();
    co_await std::move(pedido);
}

QCoro::Task<QList<PointDeviceModel>> MercadoPagoRepository::listarDispositivos()
{
    auto pedido = _api->devices();
    const ApiResponse r = co_await std::move(pedido);
    // The pointer refers into r, which stays alive in the coroutine until the list has been built.
    co_return terminales(&json::requireArray(r.data, "devices"));
}

QCoro::Task<QList<PointDeviceModel>> MercadoPagoRepository::listarDispositivosNoIntegrados()
{
    auto pedido = _api->devices();
    const ApiResponse r = co_await std::move(pedido);
    // This list is optional in the answer: when it is absent the result is empty, whereas
    // listarDispositivos fails without "devices".
    co_return terminales(json::optionalArray(r.data, "otros_dispositivos"));
}

QCoro::Task<void> MercadoPagoRepository::activarModoIntegrado(QString terminalId)
{
    auto pedido = _api->activarModoIntegrado(terminalId);
    // The answer's content is ignored; finishing without an exception is the only sign of success.
    co_await std::move(pedido);
}

QCoro::Task<QString> MercadoPagoRepository::crearCobro(QString terminalId, qint64 monto)
{
    auto pedido = _api->crearPaymentIntent(terminalId, monto);
    const ApiResponse r = co_await std::move(pedido);
    co_return json::requireString(r.data, "payment_intent_id");
}

QCoro::Task<PointPaymentEstado> MercadoPagoRepository::consultarEstado(QString paymentIntentId)
{
    auto pedido = _api->estadoPaymentIntent(paymentIntentId);
    const ApiResponse r = co_await std::move(pedido);
    co_return estadoDeStatus(json::optionalString(r.data, "status"));
}

QCoro::Task<void> MercadoPagoRepository::cancelarCobro(QString terminalId, QString paymentIntentId)
{
    // The two ids change places here: this method takes the terminal first, the request takes the
    // intent first. Both are QString, so the compiler would not notice a swap.
    auto pedido = _api->cancelarPaymentIntent(paymentIntentId, terminalId);
    co_await std::move(pedido);
}

QCoro::Task<PaginatedResponse<PointCobroModel>> MercadoPagoRepository::listarCobros(std::optional<QString> estado,
                                                                                    int page, bool sinVenta)
{
    auto pedido = _api->cobros(estado, page, sinVenta);
    const ApiResponse r = co_await std::move(pedido);
    co_return PaginatedResponse<PointCobroModel>::fromJson(r.data, &PointCobroModel::fromJson);
}

PointPaymentEstado MercadoPagoRepository::estadoDeStatus(const std::optional<QString>& status)
{
    static const QStringList aprobados{QStringLiteral("APPROVED"), QStringLiteral("FINISHED")};
    static const QStringList fallidos{QStringLiteral("ERROR"), QStringLiteral("CANCELED"), QStringLiteral("CANCELLED"),
                                      QStringLiteral("REJECTED")};
    // Upper-casing makes "finished" match FINISHED; nothing is trimmed, so surrounding spaces
    // prevent a match. Any word in neither list, the empty text included, falls through to
    // esperando, so a new final status must be added to a list or the charge will keep reading as
    // waiting.
    const QString s = status.value_or(QString()).toUpper();
    if (aprobados.contains(s))
        return PointPaymentEstado::aprobado;
    if (fallidos.contains(s))
        return PointPaymentEstado::fallido;
    return PointPaymentEstado::esperando;
}
