#pragma once

#include "services/protected_store.h"

#include <QByteArray>
#include <functional>
#include <memory>

// The few values that must survive a restart and must not lie in plain files.
class SecureStorageService {
public:
    // machineId gives the machine's hardware identifier, or empty when there is none.
    using MachineId = std::function<QByteArray()>;

    explicit SecureStorageService(std::shared_ptr<ProtectedStore> store, MachineId machineId = systemMachineId);

    QCoro::Task<void> saveToken(QString token);
    QCoro::Task<std::optional<QString>> getToken();
    QCoro::Task<void> deleteToken();

    QCoro::Task<QString> getOrCreateDeviceId();

    QCoro::Task<void> savePairingSession(QString sessionId, QString pairingToken);
    QCoro::Task<void> deletePairingSession();
    QCoro::Task<std::optional<QString>> getPairingSessionId();
    QCoro::Task<std::optional<QString>> getPairingSessionToken();

    QCoro::Task<std::optional<QString>> getDeviceNombre();
    QCoro::Task<void> saveDeviceNombre(QString nombre);

    static QByteArray systemMachineId();

private:
    std::optional<QString> _idEstableDelSistema() const;

    std::shared_ptr<ProtectedStore> _store;
    MachineId _machineId;
};
