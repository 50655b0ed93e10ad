#pragma once

#include "core/network/paginated_response.h"
#include "core/offline/app_database.h"
#include "models/caja_model.h"
#include "models/caja_movimiento_model.h"
#include "services/caja_api_service.h"
#include "services/secure_storage_service.h"

#include <memory>
#include <optional>
#include <stdexcept>

// A second opening while this device already has a register open that the server may not know yet.
class CajaYaAbiertaError : public std::runtime_error {
public:
    CajaYaAbiertaError() : std::runtime_error("Ya hay una caja abierta en este dispositivo.") {}
};

// This device's cash register. Opening, movements and closing also work without a connection:
// they are stored in local_cajas / local_caja_movimientos and queued for the synchronisation.
// Opening and movements carry an id made before the first attempt, so a lost answer and the later
// replay name the same record. While cash operations wait in the queue the local copy is ahead of
// the server: it is this device's register, and new operations queue behind them, so the server
// receives them in order. Otherwise every answer of the server about this device's register is
// written into the local copy, which then holds at most one open register of this device.
class CajaRepository {
public:
    CajaRepository(std::shared_ptr<CajaApiService> api, std::shared_ptr<SecureStorageService> storage,
                   std::shared_ptr<AppDatabase> db)
        : _api(std::move(api)), _storage(std::move(storage)), _db(std::move(db))
    {
    }

    // None when this device has no open register.
    QCoro::Task<std::optional<CajaModel>> actual();
    // `id`, for opening and movements: the caller's for a retry of the same attempt; none, a new one.
    QCoro::Task<CajaModel> abrir(qint64 montoInicial, std::optional<QString> id = std::nullopt);
    // `monto` in positive cents; `tipo` "ingreso" or "retiro".
    QCoro::Task<CajaMovimientoModel> registrarMovimiento(qint64 monto, QString nota, QString tipo,
                                                         std::optional<QString> id = std::nullopt);
    QCoro::Task<CajaModel> cerrar(qint64 montoFinalDeclarado);
    // The first page only; needs the server.
    QCoro::Task<PaginatedResponse<CajaModel>> historial();

private:
    QCoro::Task<std::optional<CajaModel>> _actualOffline(QString deviceId);
    QCoro::Task<CajaModel> _abrirOffline(QString id, QString deviceId, qint64 montoInicial,
                                         std::optional<QString> nombre);
    QCoro::Task<CajaMovimientoModel> _registrarMovimientoOffline(QString id, QString deviceId, qint64 monto,
                                                                 QString nota, QString tipo);
    QCoro::Task<CajaModel> _cerrarOffline(QString deviceId, qint64 montoFinalDeclarado);
    // Whether cash operations still wait in the queue.
    QCoro::Task<bool> _enCola();
    // The register the server answered to `pedido`, written into the local copy; none when no
    // answer came at all.
    QCoro::Task<std::optional<CajaModel>> _registroDelServidor(QString deviceId, QCoro::Task<ApiResponse> pedido);
    // Writes the server's answer about this device's register (none: no open register) into the
    // local copy, unless operations queued meanwhile.
    QCoro::Task<void> _reflejar(QString deviceId, std::optional<CajaModel> caja);
    QCoro::Task<QString> _deviceId();

    std::shared_ptr<CajaApiService> _api;
    std::shared_ptr<SecureStorageService> _storage;
    std::shared_ptr<AppDatabase> _db;
};
