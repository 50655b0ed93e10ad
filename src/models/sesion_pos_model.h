#pragma once

#include "core/network/json.h"

#include <QString>

// A phone-pairing session: its id (it names the realtime channel) and the token the phone reads
// from the QR code.
struct SesionPosModel {
    QString id;
    QString pairingToken;

    // Throws FormatoError.
    static SesionPosModel fromJson(const Json& j);
};
