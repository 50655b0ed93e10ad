#pragma once

#include "core/network/paginated_response.h"
#include "models/presupuesto_model.h"
#include "models/venta_model.h"
#include "services/presupuestos_api_service.h"
#include "services/secure_storage_service.h"

#include <QList>
#include <memory>
#include <optional>

// One line of a quote as the client sends it. No unit price leaves the pricing to the server.
struct LineaPresupuesto {
    QString articuloId;
    qint64 cantidad = 0;
    std::optional<qint64> precioUnitario; // cents

    Json toJson() const;
    bool operator==(const LineaPresupuesto&) const = default;
};

// The customer's page of a quote and the WhatsApp address that shares it.
struct EnlacePresupuesto {
    QString enlace;
    QString whatsapp;

    // Throws FormatoError when "enlace", "texto" or "whatsapp" is missing or not text.
    static EnlacePresupuesto fromJson(const Json& j);
};

// What the form sends to create or update a quote.
struct DatosPresupuesto {
    std::optional<QString> clienteId;
    std::optional<int> diasValidez; // none: no expiry
    QList<LineaPresupuesto> lineas;
    QString observaciones;
    double descuentoPorcentaje = 0; // 0 to 100

    Json toJson() const;
};

// Every quote operation. Quotes live only on the server: nothing is stored or queued here, and
// failures reach the caller as they came.
class PresupuestosRepository {
public:
    PresupuestosRepository(std::shared_ptr<PresupuestosApiService> api, std::shared_ptr<SecureStorageService> storage)
        : _api(std::move(api)), _storage(std::move(storage))
    {
    }

    // The server's first page, in its order.
    QCoro::Task<PaginatedResponse<PresupuestoModel>> listar();
    QCoro::Task<PresupuestoModel> ver(QString id);
    QCoro::Task<PresupuestoModel> crear(DatosPresupuesto datos);
    QCoro::Task<PresupuestoModel> actualizar(QString id, DatosPresupuesto datos);
    QCoro::Task<PresupuestoModel> anular(QString id, QString motivo);
    QCoro::Task<EnlacePresupuesto> enlace(QString id);
    QCoro::Task<PresupuestoModel> duplicar(QString id);
    // Always a voucher "X": a quote never becomes an electronic invoice here.
    QCoro::Task<VentaModel> convertirAVenta(QString id, QString formaPago);

private:
    std::shared_ptr<PresupuestosApiService> _api;
    std::shared_ptr<SecureStorageService> _storage;
};
