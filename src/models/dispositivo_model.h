#pragma once

#include "core/network/json.h"
#include "models/caja_resumen_model.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One device of the shop as the server keeps it: whether it is active, whether it has a register
// open (with its totals) and when it was last seen.
struct DispositivoModel {
    QString id;
    std::optional<QString> nombre;
    QDateTime ultimaVezAt;                  // local time
    std::optional<QDateTime> desactivadoAt; // set while deactivated
    bool tieneCajaAbierta = false;
    std::optional<QDateTime> abiertaAt; // when its open register was opened
    std::optional<CajaResumenModel> resumen;

    // Throws FormatoError when a required member is missing, a member has the wrong type or a
    // date does not parse.
    static DispositivoModel fromJson(const Json& j);

    bool activo() const { return !desactivadoAt; }

    bool operator==(const DispositivoModel&) const = default;
};
