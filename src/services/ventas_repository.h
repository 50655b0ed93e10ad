#pragma once

#include "core/network/paginated_response.h"
#include "core/offline/app_database.h"
#include "models/cart_item.h"
#include "models/cliente_model.h"
#include "models/venta_model.h"
#include "models/ventas_estadisticas_model.h"
#include "services/secure_storage_service.h"
#include "services/ventas_api_service.h"

#include <QDateTime>
#include <QList>
#include <memory>
#include <optional>

// What a new sale is made of. No price travels: the server prices the sale.
struct NuevaVenta {
    std::optional<QString> clienteId;
    bool facturaElectronica = false;
    QString formaPago;
    std::optional<QString> ventaId;
    QList<CartItem> items;
    std::optional<QString> mpOrderId;
    // Not sent: kept with the stored sale so that the cart can take it back as it was.
    std::optional<ClienteModel> cliente;
    std::optional<QString> referenciaPoint; // as held, "manual" included
};

// The one door to the sales of the API. Creating a sale also works without a connection: the
// sale is stored locally and queued for the synchronisation.
class VentasRepository {
public:
    VentasRepository(std::shared_ptr<VentasApiService> api, std::shared_ptr<SecureStorageService> storage,
                     std::shared_ptr<AppDatabase> db)
        : _api(std::move(api)), _storage(std::move(storage)), _db(std::move(db))
    {
    }

    // The server's sale, or the offline record when the request got no answer at all. A sale
    // with an id is written to the database before its request leaves (IntentosDeVenta).
    QCoro::Task<VentaModel> crear(NuevaVenta venta);
    QCoro::Task<VentaModel> ver(QString id);
    QCoro::Task<VentaModel> anular(QString id, QString motivo);
    QCoro::Task<PaginatedResponse<VentaModel>> listar(std::optional<QString> estado);
    QCoro::Task<VentasEstadisticasModel> estadisticas();
    // In the order received.
    QCoro::Task<QList<EstadisticaMensualModel>> estadisticasMensuales();
    // In the ranking's order; `periodo` is "dia", "mes" or "anio".
    QCoro::Task<QList<ProductoMasVendidoModel>> productosMasVendidos(QString periodo);

    // The request body of a new sale, keys in the order the API documents.
    static Json cuerpoDeVenta(const NuevaVenta& venta, const QString& deviceId);
    // Writes the sale, its lines and its queue row in one transaction (the customer's discount
    // is read there too). Returns the stored sale row.
    static LocalVentasCompanion guardarVentaLocal(Tx& tx, const NuevaVenta& venta, const QString& id,
                                                  const QString& deviceId, const Json& cuerpo,
                                                  const QDateTime& ocurridaEn);

private:
    QCoro::Task<VentaModel> _crearOffline(NuevaVenta venta, QString deviceId, Json cuerpo, QDateTime ocurridaEn);
    // Bookkeeping of the stored sale after its answer; the answer counts even when the database
    // is closed by then (signed out): the sale then stays stored and is queued at the next opening.
    QCoro::Task<void> _anotar(std::function<void(Tx&)> cambio);

    std::shared_ptr<VentasApiService> _api;
    std::shared_ptr<SecureStorageService> _storage;
    std::shared_ptr<AppDatabase> _db;
};
