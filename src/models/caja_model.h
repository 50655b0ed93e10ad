#pragma once

#include "core/network/json.h"
#include "models/caja_resumen_model.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One cash register of this device, from its opening to its closing, as the API returns it or as
// it was stored without a connection (then `offline`).
struct CajaModel {
    QString id;
    qint64 montoInicial = 0;
    std::optional<qint64> montoFinalDeclarado;
    std::optional<qint64> montoFinalCalculado;
    std::optional<qint64> diferencia; // positive: more cash than expected
    QString estado;
    std::optional<QDateTime> cerradaAt; // local time
    std::optional<QString> usuarioNombre;
    std::optional<QString> nombreDispositivo;
    std::optional<CajaResumenModel> resumen;
    bool offline = false;

    // Throws FormatoError when a required member is missing, a member has the wrong type or a
    // date does not parse.
    static CajaModel fromJson(const Json& j);

    bool estaAbierta() const { return estado == QLatin1String("abierta"); }

    bool operator==(const CajaModel&) const = default;
};
