#pragma once

#include "core/network/paginated_response.h"
#include "models/point_cobro_model.h"
#include "models/point_device_model.h"
#include "services/mercado_pago_api_service.h"
#include "services/url_opener.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

// Where a payment intent stands while the cashier waits: still open on the terminal, paid, or
// ended without payment.
enum class PointPaymentEstado { esperando, aprobado, fallido };

QString textoDe(PointPaymentEstado estado); // "PointPaymentEstado.aprobado"

// The account link, the terminals and the charges of the shop's Mercado Pago account, all
// through the shop's API. Nothing is caught: RequestError and FormatoError reach the caller.
class MercadoPagoRepository {
public:
    explicit MercadoPagoRepository(std::shared_ptr<MercadoPagoApiService> api) : _api(std::move(api)) {}

    QCoro::Task<bool> estaConectado();
    // The Mercado Pago page where the shop authorises the link.
    QCoro::Task<QString> obtenerUrlDeConexion();
    // Opens that page in the browser, only when it is an https address; any other fails with a
    // message for the user and opens nothing.
    QCoro::Task<void> abrirConexion(std::shared_ptr<UrlOpener> navegador);
    QCoro::Task<void> desconectar();

    // The terminals in integrated mode, the only ones that take a charge from here.
    QCoro::Task<QList<PointDeviceModel>> listarDispositivos();
    // The other terminals of the account (a request of its own).
    QCoro::Task<QList<PointDeviceModel>> listarDispositivosNoIntegrados();
    QCoro::Task<void> activarModoIntegrado(QString terminalId);

    // The id under which the new charge is polled and cancelled.
    QCoro::Task<QString> crearCobro(QString terminalId, qint64 monto);
    QCoro::Task<PointPaymentEstado> consultarEstado(QString paymentIntentId);
    QCoro::Task<void> cancelarCobro(QString terminalId, QString paymentIntentId);

    QCoro::Task<PaginatedResponse<PointCobroModel>> listarCobros(std::optional<QString> estado, int page,
                                                                 bool sinVenta = false);

    // The state of an intent's "status" text (null reads as empty). Only the exact words count,
    // in any letter case: a status that merely contains one ("NOT_APPROVED") is still waiting.
    static PointPaymentEstado estadoDeStatus(const std::optional<QString>& status);

private:
    std::shared_ptr<MercadoPagoApiService> _api;
};
