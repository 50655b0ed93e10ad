/*
 * Keeps the token, the device id and name, and the pairing session in one ProtectedStore, each
 * value under its own fixed key. The coroutines await the store directly, so whatever it throws
 * reaches the caller. The device id is the one value made here: it is looked up first, and derived
 * and written only when absent.
 */
#include "services/secure_storage_service.h"

#include <QSysInfo>
#include <QUuid>

namespace {
// The keys name entries that outlive the program: after a change to one of them, the value stored
// under the old key is no longer found.
const QString kToken = QStringLiteral("auth_token");
const QString kDeviceId = QStringLiteral("device_id");
const QString kDeviceNombre = QStringLiteral("device_nombre");
const QString kSesionId = QStringLiteral("sesion_pos_id");
const QString kSesionToken = QStringLiteral("sesion_pos_pairing_token");
} // namespace

SecureStorageService::SecureStorageService(std::shared_ptr<ProtectedStore> store, MachineId machineId)
    : _store(std::move(store)), _machineId(std::move(machineId))
{
}

QCoro::Task<void> SecureStorageService::saveToken(QString token) { co_await _store->write(kToken, token); }
QCoro::Task<std::optional<QString>> SecureStorageService::getToken() { co_return co_await _store->read(kToken); }
QCoro::Task<void> SecureStorageService::deleteToken() { co_await _store->remove(kToken); }

// A stored id wins over the machine's identifier, so the id stays the same even if that identifier
// changes later.
QCoro::Task<QString> SecureStorageService::getOrCreateDeviceId()
{
    if (auto stored = co_await _store->read(kDeviceId))
        co_return *stored;
    QString id = _idEstableDelSistema().value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Written before it is returned, because a random id would otherwise be different at the next
    // call.
    co_await _store->write(kDeviceId, id);
    co_return id;
}

std::optional<QString> SecureStorageService::_idEstableDelSistema() const
{
    QByteArray guid;
    // An empty function, an exception from it and an empty result all end the same way: no stable
    // id, and the caller takes a random one.
    try {
        guid = _machineId ? _machineId() : QByteArray();
    } catch (...) {
        return std::nullopt;
    }
    if (guid.isEmpty())
        return std::nullopt;
    // Name-based (SHA-1) in the URL namespace: the same machine gets the same id after a reinstall.
    const QUuid url(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
    return QUuid::createUuidV5(url, guid).toString(QUuid::WithoutBraces);
}

// The two entries are written one after the other, not as a unit, so a reader must be ready to
// find only one of them.
QCoro::Task<void> SecureStorageService::savePairingSession(QString sessionId, QString pairingToken)
{
    co_await _store->write(kSesionId, sessionId);
    co_await _store->write(kSesionToken, pairingToken);
}

QCoro::Task<void> SecureStorageService::deletePairingSession()
{
    co_await _store->remove(kSesionId);
    co_await _store->remove(kSesionToken);
}

QCoro::Task<std::optional<QString>> SecureStorageService::getPairingSessionId() { co_return co_await _store->read(kSesionId); }
QCoro::Task<std::optional<QString>> SecureStorageService::getPairingSessionToken() { co_return co_await _store->read(kSesionToken); }
QCoro::Task<std::optional<QString>> SecureStorageService::getDeviceNombre() { co_return co_await _store->read(kDeviceNombre); }
QCoro::Task<void> SecureStorageService::saveDeviceNombre(QString nombre) { co_await _store->write(kDeviceNombre, nombre); }

QByteArray SecureStorageService::systemMachineId()
{
    return QSysInfo::machineUniqueId();
}
