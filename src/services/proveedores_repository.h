#pragma once

#include "core/network/paginated_response.h"
#include "models/compra_model.h"
#include "models/proveedor_cuenta_corriente_model.h"
#include "models/proveedor_model.h"
#include "services/proveedores_api_service.h"
#include "services/secure_storage_service.h"

#include <memory>
#include <optional>

// Suppliers live on the server only: every operation is one request and failures reach the
// caller as they came.
class ProveedoresRepository {
public:
    ProveedoresRepository(std::shared_ptr<ProveedoresApiService> api, std::shared_ptr<SecureStorageService> storage)
        : _api(std::move(api)), _storage(std::move(storage))
    {
    }

    QCoro::Task<PaginatedResponse<ProveedorModel>> listar(std::optional<QString> search);
    QCoro::Task<ProveedorModel> ver(QString id);
    // `body` as cuerpo() builds it.
    QCoro::Task<ProveedorModel> crear(Json body);
    QCoro::Task<ProveedorModel> actualizar(QString id, Json body);
    QCoro::Task<ProveedorCuentaCorrienteModel> cuentaCorriente(QString id);
    QCoro::Task<PaginatedResponse<CompraModel>> compras(QString id);
    // The new balance in cents, when the answer tells it. Once the server accepted the payment it
    // is registered: an answer without a balance does not turn it into a failure.
    QCoro::Task<std::optional<qint64>> registrarPago(QString id, QString formaPago, qint64 monto, std::optional<QString> nota);

    // The body of a new or edited supplier: texts trimmed, empty ones left out, "activo" only
    // when editing.
    struct Datos {
        // Every member has a default, so designated initializers may leave any out.
        QString nombre = {};
        QString cuit = {};
        QString contacto = {};
        QString direccion = {};
        QString telefono = {};
        QString email = {};
        std::optional<bool> activo = {};
    };
    static Json cuerpo(const Datos& datos);

private:
    std::shared_ptr<ProveedoresApiService> _api;
    std::shared_ptr<SecureStorageService> _storage;
};
