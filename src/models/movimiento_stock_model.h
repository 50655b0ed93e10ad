#pragma once

#include "core/network/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One movement of an article's stock: positive for an entry, negative for an exit.
struct MovimientoStockModel {
    QString id;
    qint64 cantidad = 0;
    QString motivo;
    std::optional<QString> nota;
    std::optional<QString> usuarioNombre;
    QDateTime createdAt; // local time

    static MovimientoStockModel fromJson(const Json& j);
};
