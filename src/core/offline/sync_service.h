#pragma once

// One synchronisation run between the local database and the server: replay the queue of
// offline operations, push the older change queue, pull the server's changes.

#include "core/network/json.h"
#include "core/offline/app_database.h"

#include <QCoroTask>
#include <QSet>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

class ApiClient;
class SecureStorageService;
class SyncApiService;

// A run that left queued operations waiting or refused; the cashier must know.
class SincronizacionIncompletaError : public std::runtime_error {
public:
    explicit SincronizacionIncompletaError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// What one replay did, and what it did not get done.
struct Reproduccion {
    // The types of the operations the server answered, accepted or refused.
    QSet<QString> respondidas;
    // One description per operation the server refused ("fallida").
    QStringList rechazos;
    // Operations of this replay still waiting, in order, and why the replay stopped at the first of them.
    qsizetype sinEnviar = 0;
    std::exception_ptr motivo;
    // The reason ends the whole run (unknown type, unreadable payload, database), not only the replay.
    bool terminaLaCorrida = false;
};

class SyncService {
public:
    SyncService(std::shared_ptr<AppDatabase> db, std::shared_ptr<SyncApiService> api,
                std::shared_ptr<SecureStorageService> storage, std::shared_ptr<ApiClient> client);

    // Replay, push, pull, in that order. The first failure a step does not handle ends the run.
    // `reproduccion`, when given, receives what the replay did, also when the run fails.
    QCoro::Task<void> sincronizar(Reproduccion* reproduccion = nullptr);

    // The steps of a run; public so that tests and the benchmark can drive one alone.
    QCoro::Task<Reproduccion> _reproducirOperacionesPendientes();
    QCoro::Task<void> _reproducirUna(QString tipoOperacion, Json payload);
    static void _marcarEntidadSincronizada(Tx& tx, const QString& tipoOperacion, const QString& entidadLocalId);
    QCoro::Task<void> _pushPendientes();
    QCoro::Task<void> _pull();
    QCoro::Task<std::optional<QString>> _leerUltimoPull();
    // Each takes a JSON list of server records (shared, so the answer is not copied).
    QCoro::Task<void> _pullArticulos(std::shared_ptr<const Json> lista);
    QCoro::Task<void> _pullClientes(std::shared_ptr<const Json> lista);
    QCoro::Task<void> _pullCajas(std::shared_ptr<const Json> lista);
    QCoro::Task<void> _pullCajaMovimientos(std::shared_ptr<const Json> lista);
    QCoro::Task<void> _pullVentas(std::shared_ptr<const Json> lista);
    QCoro::Task<void> _pullVentaItems(std::shared_ptr<const Json> lista);
    QCoro::Task<void> _guardarUltimoPull(QString serverTime);

    // Strict server-to-row conversions; a missing or mistyped value throws FormatoError.
    static LocalArticulosCompanion _companionArticuloFromServerJson(const Json& j);
    static LocalClientesCompanion _companionClienteFromServerJson(const Json& j);
    static LocalCajasCompanion _companionCajaFromServerJson(const Json& j);
    static LocalCajaMovimientosCompanion _companionCajaMovimientoFromServerJson(const Json& j);
    static LocalVentasCompanion _companionVentaFromServerJson(const Json& j);
    static LocalVentaItemsCompanion _companionVentaItemFromServerJson(const Json& j);

    // ISO-8601 date and time ("T" or a space, optional fraction, optional "Z" or offset; local
    // time without a zone). Throws FormatoError naming `key` when it does not parse.
    static QDateTime _fechaDeServidor(const QString& texto, const char* key);
    // An error body as the cashier reads it: {clave: valor}, [a, b], text as it is.
    static QString _textoDeError(const Json& body);

private:
    std::shared_ptr<AppDatabase> _db;
    std::shared_ptr<SyncApiService> _api;
    std::shared_ptr<SecureStorageService> _storage;
    std::shared_ptr<ApiClient> _client;
};
