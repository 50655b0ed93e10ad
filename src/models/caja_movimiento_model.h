#pragma once

#include "core/network/json.h"

#include <QString>

// The answer to a registered cash movement: only its id is kept.
struct CajaMovimientoModel {
    QString id;

    // Also checks "tipo", "monto", "forma_pago", "nota" and "created_at"; throws FormatoError.
    static CajaMovimientoModel fromJson(const Json& j);
};
