#pragma once

#include "core/network/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One card charge on a Point terminal, as the server recorded it.
struct PointCobroModel {
    QString id;
    qint64 monto = 0; // cents
    QString estado;   // "aprobado", "rechazado", "cancelado", "esperando", "devuelto" (others are pending)
    QString terminalId;
    std::optional<QDateTime> createdAt; // local time
    std::optional<QString> ventaId;
    std::optional<qint64> ventaNumero;
    bool ventaAnulada = false;
    std::optional<QString> usuarioNombre;
    std::optional<QString> mpOrderId;
    std::optional<QString> mpPaymentId;

    // The card was charged but no sale records it.
    bool cobradoSinVenta() const { return estado == QLatin1String("aprobado") && !ventaId; }

    static PointCobroModel fromJson(const Json& j);
};
