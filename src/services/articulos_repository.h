#pragma once

#include "core/network/paginated_response.h"
#include "core/offline/app_database.h"
#include "models/articulo_model.h"
#include "models/movimiento_stock_model.h"
#include "models/producto_lookup_result.h"
#include "services/articulos_api_service.h"

#include <QStringList>
#include <memory>
#include <optional>

// What an import changed: how many articles, and the codes of the file that matched none.
struct ImportacionArticulos {
    qint64 actualizados = 0;
    QStringList noEncontrados;
};

// Every article operation of the screens. Only the listing works without a connection: it
// then lists the local copy of the catalogue.
class ArticulosRepository {
public:
    ArticulosRepository(std::shared_ptr<ArticulosApiService> api, std::shared_ptr<AppDatabase> db)
        : _api(std::move(api)), _db(std::move(db))
    {
    }

    QCoro::Task<PaginatedResponse<ArticuloModel>> listar(std::optional<QString> search);
    QCoro::Task<ArticuloModel> ver(QString id);
    QCoro::Task<ArticuloModel> crear(Json body);
    QCoro::Task<ArticuloModel> actualizar(QString id, Json body);
    // None when the server knows nothing of the code (404).
    QCoro::Task<std::optional<ProductoLookupResult>> buscarPorCodigo(QString codigo);
    QCoro::Task<QList<MovimientoStockModel>> movimientos(QString id);
    QCoro::Task<void> ajustarStock(QString id, qint64 cantidad, QString nota);
    QCoro::Task<ImportacionArticulos> importar(QByteArray bytes, QString fileName);
    // `campo` "precio_venta" or "precio_costo"; `tipo` "porcentaje" or "monto".
    QCoro::Task<qint64> actualizarPreciosMasivo(QString campo, std::optional<QString> marca,
                                                std::optional<QString> rubro, QString tipo, qint64 valor);
    QCoro::Task<QByteArray> exportar();

    // A local row as an article, with its promotion judged at `ahora` (both ends inclusive).
    // The row's active flag, version and pending flag are left out; the internal code is kept
    // for the exact match of the search field.
    static ArticuloModel articuloModelFromLocal(LocalArticulo row, const QDateTime& ahora);

private:
    QCoro::Task<PaginatedResponse<ArticuloModel>> _listarOffline(std::optional<QString> search);

    std::shared_ptr<ArticulosApiService> _api;
    std::shared_ptr<AppDatabase> _db;
};
