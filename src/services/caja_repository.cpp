/*
 * Runs cash-register operations against the server first and falls back to the local database when
 * no answer arrives. Opening, movements and closing ask whether cash operations are already queued
 * and, if so, skip the server and join them. A RequestError with a response is a refusal and is
 * rethrown; one without a response leads to the offline path. Registers answered by the server are
 * mirrored through _reflejar, while offline work writes its queue entry in the same transaction as
 * any change to the local rows.
 */
#include "services/caja_repository.h"

#include "core/offline/operaciones_pendientes.h"

#include <QLoggingCategory>
#include <QUuid>

Q_LOGGING_CATEGORY(lcCaja, "ordavio.caja")

namespace {

const QString kAbierta = QStringLiteral("abierta");
const QString kCerrada = QStringLiteral("cerrada");

// This device's open register in local_cajas.
const QString kAbiertaDelDispositivo = QStringLiteral("estado = 'abierta' AND device_id = ?");

QString nuevoId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

CajaModel cajaDeFila(const LocalCaja& fila)
{
    CajaModel c;
    c.id = fila.id;
    c.montoInicial = fila.montoInicial;
    c.estado = fila.estado;
    c.montoFinalDeclarado = fila.montoFinalDeclarado;
    c.montoFinalCalculado = fila.montoFinalCalculado;
    c.diferencia = fila.diferencia;
    c.cerradaAt = fila.cerradaEn;
    c.nombreDispositivo = fila.nombreDispositivo;
    // The flag follows the row: one mirrored by _reflejar reads as online, one written by an
    // offline opening or closing as offline.
    c.offline = fila.pendienteSync;
    return c;
}

// Without a response it is unknown whether the server carried out the request, so the offline path
// of an opening or a movement reuses the id already sent.
bool sinRespuesta(const RequestError& e) { return !e.hasResponse(); }

} // namespace

QCoro::Task<QString> CajaRepository::_deviceId()
{
    auto dispositivo = _storage->getOrCreateDeviceId();
    co_return co_await std::move(dispositivo);
}

QCoro::Task<bool> CajaRepository::_enCola()
{
    auto lectura = _db->run([](Tx& tx) { return cajaEnCola(tx); });
    co_return co_await std::move(lectura);
}

QCoro::Task<void> CajaRepository::_reflejar(QString deviceId, std::optional<CajaModel> caja)
{
    const QDateTime ahora = QDateTime::currentDateTime();
    auto escritura = _db->transaction([deviceId, caja, ahora](Tx& tx) {
        // Asked again inside the transaction, because an operation may have been queued while the
        // request was under way. The local row would then be newer than this answer and must not
        // be overwritten by it.
        if (cajaEnCola(tx))
            return;
        cerrarCajasAbiertasSalvo(tx, deviceId, caja ? caja->id : QString());
        if (!caja)
            return;
        // The opening time is not set here, so updating a known row leaves it alone; `ahora` only
        // goes into a newly inserted one.
        LocalCajasCompanion fila;
        fila.montoInicial = caja->montoInicial;
        fila.montoFinalDeclarado = caja->montoFinalDeclarado;
        fila.montoFinalCalculado = caja->montoFinalCalculado;
        fila.diferencia = caja->diferencia;
        fila.estado = caja->estado;
        fila.deviceId = deviceId;
        fila.nombreDispositivo = caja->nombreDispositivo;
        fila.cerradaEn = caja->cerradaAt;
        fila.pendienteSync = false;
        // A register not pulled yet gets the time it was seen; the next pull brings the server's.
        if (tx.update(fila, QStringLiteral("id = ?"), SqlParams{caja->id}) == 0)
            tx.insert(LocalCajasCompanion::insert(caja->id, caja->montoInicial, caja->estado, deviceId, ahora, fila));
    });
    // The server's answer stands without it; the next reading or pull writes the copy again.
    try {
        co_await std::move(escritura);
    } catch (const std::exception& e) {
        qCWarning(lcCaja).noquote() << "CajaRepository: no se pudo actualizar la copia local:" << QString::fromUtf8(e.what());
    }
}

// Opening and closing share this handling by passing their request in as a task. Only a
// RequestError without a response becomes none, which tells the caller to go offline; a refusal or
// any other exception goes on to the caller.
QCoro::Task<std::optional<CajaModel>> CajaRepository::_registroDelServidor(QString deviceId, QCoro::Task<ApiResponse> pedido)
{
    try {
        const ApiResponse r = co_await std::move(pedido);
        CajaModel caja = CajaModel::fromJson(r.data);
        auto copia = _reflejar(deviceId, caja);
        co_await std::move(copia);
        co_return caja;
    } catch (const RequestError& e) {
        if (!sinRespuesta(e))
            throw;
    }
    // Reached only without an answer. The fallback is left to the caller because C++ does not
    // allow co_await inside a catch handler.
    co_return std::nullopt;
}

QCoro::Task<std::optional<CajaModel>> CajaRepository::actual()
{
    auto dispositivo = _deviceId();
    const QString deviceId = co_await std::move(dispositivo);
    auto cola = _enCola();
    if (co_await std::move(cola)) {
        // The server does not know yet what waits here.
        auto local = _actualOffline(deviceId);
        co_return co_await std::move(local);
    }
    // The handler below can only note what happened, since co_await is not allowed in it. Three
    // cases come out: a body in `respuesta`, a 404 in `sinCajaEnServidor`, or neither of them when
    // no answer came.
    std::optional<ApiResponse> respuesta;
    bool sinCajaEnServidor = false;
    try {
        auto pedido = _api->actual(deviceId);
        respuesta = co_await std::move(pedido);
    } catch (const RequestError& e) {
        // A 404 is a valid answer here: the server has no open register for this device. It must
        // not lead to the offline path, which could return a local row the server no longer
        // considers open.
        if (e.statusCode() == 404) {
            sinCajaEnServidor = true;
        } else if (e.hasResponse()) {
            qCDebug(lcCaja).noquote() << "CajaRepository.actual: respuesta" << e.statusCode().value_or(0)
                                      << QString::fromUtf8(json::dump(e.body())) << e.what();
            throw;
        }
    }
    if (!respuesta && !sinCajaEnServidor) {
        auto local = _actualOffline(deviceId);
        co_return co_await std::move(local);
    }
    std::optional<CajaModel> caja;
    if (respuesta) {
        // A body that cannot be parsed is logged and rethrown before _reflejar runs, so the local
        // copy stays as it was.
        try {
            caja = CajaModel::fromJson(respuesta->data);
        } catch (const std::exception& e) {
            qCDebug(lcCaja).noquote() << "CajaRepository.actual() falló parseando la respuesta: " + QString::fromUtf8(e.what());
            qCDebug(lcCaja).noquote() << "Body crudo recibido: " + QString::fromUtf8(json::dump(respuesta->data));
            throw;
        }
    }
    // After a 404 `caja` is empty, and passing it on lets the local copy learn that no register is
    // open.
    auto copia = _reflejar(deviceId, caja);
    co_await std::move(copia);
    co_return caja;
}

// Looks for the row still marked "abierta". A register closed offline is already "cerrada" here,
// so it yields none even while its closing waits in the queue.
QCoro::Task<std::optional<CajaModel>> CajaRepository::_actualOffline(QString deviceId)
{
    auto lectura = _db->selectOne<LocalCaja>(kAbiertaDelDispositivo, SqlParams{deviceId});
    const std::optional<LocalCaja> fila = co_await std::move(lectura);
    if (!fila)
        co_return std::nullopt;
    co_return cajaDeFila(*fila);
}

QCoro::Task<CajaModel> CajaRepository::abrir(qint64 montoInicial, std::optional<QString> idDado)
{
    auto dispositivo = _deviceId();
    const QString deviceId = co_await std::move(dispositivo);
    auto guardado = _storage->getDeviceNombre();
    std::optional<QString> nombre = co_await std::move(guardado);
    // A blank name counts as no name: " Barra " becomes "Barra", while a name of spaces only
    // becomes none and is sent as null.
    if (nombre) {
        nombre = nombre->trimmed();
        if (nombre->isEmpty())
            nombre.reset();
    }
    const QString id = idDado.value_or(nuevoId());
    auto cola = _enCola();
    // Even with a connection the opening must wait behind queued operations. Sent directly, it
    // could reach the server before the queued closing of the previous register.
    if (!co_await std::move(cola)) {
        auto enLinea = _registroDelServidor(deviceId, _api->abrir(id, deviceId, montoInicial, nombre));
        if (auto abierta = co_await std::move(enLinea))
            co_return std::move(*abierta);
    }
    auto local = _abrirOffline(id, deviceId, montoInicial, nombre);
    co_return co_await std::move(local);
}

QCoro::Task<CajaModel> CajaRepository::_abrirOffline(QString id, QString deviceId, qint64 montoInicial,
                                                     std::optional<QString> nombre)
{
    // One timestamp serves the row, the payload and the queue entry, so all three tell when the
    // register was opened and not when the operation is replayed.
    const QDateTime ahora = QDateTime::currentDateTime();
    LocalCajasCompanion resto;
    resto.nombreDispositivo = nombre;
    resto.pendienteSync = true;
    const auto fila = LocalCajasCompanion::insert(id, montoInicial, kAbierta, deviceId, ahora, resto);
    const Json payload = payloadAbrirCaja(id, montoInicial, deviceId, nombre, ahora);
    // The row and its queued opening are stored together; a register already open here (the
    // only one the server will accept for this device) refuses a second one.
    auto escritura = _db->transaction([fila, payload, id, ahora, deviceId](Tx& tx) {
        // Thrown before either write, so a refused opening leaves neither a row nor a queue entry,
        // and the error reaches the caller of abrir.
        if (tx.selectOne<LocalCaja>(kAbiertaDelDispositivo, SqlParams{deviceId}))
            throw CajaYaAbiertaError();
        tx.insert(fila);
        encolarOperacionEn(tx, TipoOperacion::abrirCaja, id, ahora, payload);
    });
    co_await std::move(escritura);
    CajaModel c;
    c.id = id;
    c.montoInicial = montoInicial;
    c.estado = kAbierta;
    c.nombreDispositivo = nombre;
    c.offline = true;
    co_return c;
}

QCoro::Task<CajaMovimientoModel> CajaRepository::registrarMovimiento(qint64 monto, QString nota, QString tipo,
                                                                     std::optional<QString> idDado)
{
    auto dispositivo = _deviceId();
    const QString deviceId = co_await std::move(dispositivo);
    const QString id = idDado.value_or(nuevoId());
    auto cola = _enCola();
    if (!co_await std::move(cola)) {
        try {
            auto pedido = _api->registrarMovimiento(id, deviceId, monto, nota, tipo);
            const ApiResponse r = co_await std::move(pedido);
            // Unlike an opening or a closing, a movement accepted by the server is not copied into
            // the local tables here.
            co_return CajaMovimientoModel::fromJson(r.data);
        } catch (const RequestError& e) {
            if (!sinRespuesta(e))
                throw;
        }
    }
    auto local = _registrarMovimientoOffline(id, deviceId, monto, std::move(nota), std::move(tipo));
    co_return co_await std::move(local);
}

QCoro::Task<CajaMovimientoModel> CajaRepository::_registrarMovimientoOffline(QString id, QString deviceId, qint64 monto,
                                                                             QString nota, QString tipo)
{
    const QDateTime ahora = QDateTime::currentDateTime();
    const Json payload = payloadRegistrarMovimiento(id, tipo, monto, nota, deviceId, ahora);
    auto escritura = _db->transaction([=](Tx& tx) {
        // A local movement row must name its register. When none is open here, only the operation
        // is queued, carrying the device id in its payload.
        if (const auto caja = tx.selectOne<LocalCaja>(kAbiertaDelDispositivo, SqlParams{deviceId})) {
            // Local rows hold signed amounts, whereas the payload is built from the amount as
            // given: a "retiro" of 500 is stored as -500 but queued as 500, and an "ingreso" of
            // 500 is 500 in both.
            const qint64 firmado = tipo == QLatin1String("retiro") ? -monto : monto;
            LocalCajaMovimientosCompanion resto;
            resto.pendienteSync = true;
            tx.insert(LocalCajaMovimientosCompanion::insert(id, caja->id, tipo, firmado, nota, ahora, resto));
        }
        encolarOperacionEn(tx, TipoOperacion::registrarMovimiento, id, ahora, payload);
    });
    co_await std::move(escritura);
    co_return CajaMovimientoModel{id};
}

QCoro::Task<CajaModel> CajaRepository::cerrar(qint64 montoFinalDeclarado)
{
    auto dispositivo = _deviceId();
    const QString deviceId = co_await std::move(dispositivo);
    auto cola = _enCola();
    if (!co_await std::move(cola)) {
        // A closing carries no id of its own: the server is told only the device and the declared
        // amount.
        auto enLinea = _registroDelServidor(deviceId, _api->cerrar(montoFinalDeclarado, deviceId));
        if (auto cerrada = co_await std::move(enLinea))
            co_return std::move(*cerrada);
    }
    auto local = _cerrarOffline(deviceId, montoFinalDeclarado);
    co_return co_await std::move(local);
}

QCoro::Task<CajaModel> CajaRepository::_cerrarOffline(QString deviceId, qint64 montoFinalDeclarado)
{
    const QDateTime ahora = QDateTime::currentDateTime();
    // Needed only when no open register is found locally, because the queue entry must have an id
    // in that case too.
    const QString idNuevo = nuevoId();
    const Json payload = payloadCerrarCaja(montoFinalDeclarado, deviceId, ahora);
    auto escritura = _db->transaction([=](Tx& tx) {
        const auto caja = tx.selectOne<LocalCaja>(kAbiertaDelDispositivo, SqlParams{deviceId});
        if (caja) {
            // Only the fields set here are meant to change. The calculated total and the
            // difference are not worked out offline, neither for this row nor for the returned
            // model.
            LocalCajasCompanion cierre;
            cierre.montoFinalDeclarado = std::optional<qint64>(montoFinalDeclarado);
            cierre.estado = kCerrada;
            cierre.cerradaEn = std::optional<QDateTime>(ahora);
            cierre.pendienteSync = true;
            tx.update(cierre, QStringLiteral("id = ?"), SqlParams{caja->id});
        }
        // Without a local register the closing is still queued: the server finds it by device.
        encolarOperacionEn(tx, TipoOperacion::cerrarCaja, caja ? caja->id : idNuevo, ahora, payload);
        // This is the row as read before the update, so its estado is still the open one; the code
        // below takes only the id, opening amount and name from it.
        return caja;
    });
    const std::optional<LocalCaja> caja = co_await std::move(escritura);
    CajaModel c;
    // With no local register the result has an empty id and an opening amount of 0; the id
    // generated for the queue entry is not handed back.
    c.id = caja ? caja->id : QString();
    c.montoInicial = caja ? caja->montoInicial : 0;
    c.estado = kCerrada;
    c.montoFinalDeclarado = montoFinalDeclarado;
    c.cerradaAt = ahora;
    c.nombreDispositivo = caja ? caja->nombreDispositivo : std::nullopt;
    c.offline = true;
    co_return c;
}

QCoro::Task<PaginatedResponse<CajaModel>> CajaRepository::historial()
{
    // Neither the queue nor the local copy is consulted, so a register opened or closed offline
    // may be missing or appear in its earlier state until it is synchronised.
    auto pedido = _api->historial();
    const ApiResponse r = co_await std::move(pedido);
    co_return PaginatedResponse<CajaModel>::fromJson(r.data, &CajaModel::fromJson);
}
