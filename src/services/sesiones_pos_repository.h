#pragma once

#include "models/sesion_pos_model.h"
#include "services/secure_storage_service.h"
#include "services/sesiones_pos_api_service.h"

#include <memory>

// Pairing sessions of a phone that scans for this computer.
class SesionesPosRepository {
public:
    explicit SesionesPosRepository(std::shared_ptr<SesionesPosApiService> api) : _api(std::move(api)) {}

    QCoro::Task<SesionPosModel> crear();
    // The session id of a still valid pairing token; any failure means it is no longer valid.
    QCoro::Task<QString> parear(QString pairingToken);

private:
    std::shared_ptr<SesionesPosApiService> _api;
};

// The pairing session a dialog works with, and whether it was the stored one (the phone is
// already paired).
struct SesionPosVigente {
    QString id;
    QString pairingToken;
    bool reutilizada = false;
};

// The stored session while the server still accepts its token; otherwise (none stored, only half
// of it stored, or refused) a new one, stored in place of the old.
QCoro::Task<SesionPosVigente> sesionPosVigente(SecureStorageService& storage, SesionesPosRepository& repo);
