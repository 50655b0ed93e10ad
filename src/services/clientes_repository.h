#pragma once

#include "core/network/paginated_response.h"
#include "core/offline/app_database.h"
#include "models/cliente_cuenta_corriente_model.h"
#include "models/cliente_estadisticas_model.h"
#include "models/cliente_model.h"
#include "models/venta_model.h"
#include "services/clientes_api_service.h"
#include "services/secure_storage_service.h"

#include <memory>
#include <optional>

// Every customer operation of the screens. Creating a customer also works without a
// connection: the customer is stored locally and queued for the synchronisation.
class ClientesRepository {
public:
    ClientesRepository(std::shared_ptr<ClientesApiService> api, std::shared_ptr<SecureStorageService> storage,
                       std::shared_ptr<AppDatabase> db)
        : _api(std::move(api)), _storage(std::move(storage)), _db(std::move(db))
    {
    }

    // The server's page, headed by the customers created here and not yet synchronised; without any
    // answer from the server, the local copy.
    QCoro::Task<PaginatedResponse<ClienteModel>> listar(std::optional<QString> search);
    QCoro::Task<ClienteModel> ver(QString id);
    // `body` as the forms build it ("nombre", "condicion_iva", ...). `id`: the one the form made
    // when it opened, so that its retries, a lost answer and the later replay name the same
    // customer; none, a new one.
    QCoro::Task<ClienteModel> crear(Json body, std::optional<QString> id = std::nullopt);
    QCoro::Task<ClienteModel> actualizar(QString id, Json body);
    QCoro::Task<ClienteCuentaCorrienteModel> cuentaCorriente(QString id);
    QCoro::Task<ClienteEstadisticasModel> estadisticas(QString id);
    QCoro::Task<PaginatedResponse<VentaModel>> ventas(QString id);
    // The new balance in cents.
    // The new balance, or none when the answer does not say it readably: the payment stands either way.
    QCoro::Task<std::optional<qint64>> registrarPago(QString id, QString formaPago, qint64 monto, std::optional<QString> nota);

private:
    QCoro::Task<std::vector<LocalCliente>> _locales(std::optional<QString> search, bool soloPendientes);
    QCoro::Task<ClienteModel> _crearOffline(QString id, Json body);

    std::shared_ptr<ClientesApiService> _api;
    std::shared_ptr<SecureStorageService> _storage;
    std::shared_ptr<AppDatabase> _db;
};
