#pragma once

#include "core/network/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// One returned line of a credit note. Amounts in cents.
struct NotaCreditoItemModel {
    QString ventaItemId; // the id of the sale line it returns
    QString articuloDescripcion;
    qint64 cantidad = 0;
    qint64 precioUnitario = 0;

    static NotaCreditoItemModel fromJson(const Json& j);
};

// A credit note: part of a sale that came back, priced and numbered by the server.
struct NotaCreditoModel {
    QString id;
    qint64 numero = 0;
    qint64 total = 0;
    QString motivo;
    std::optional<QDateTime> createdAt; // local time
    std::optional<qint64> ventaNumero;
    std::optional<QList<NotaCreditoItemModel>> items;

    static NotaCreditoModel fromJson(const Json& j);
};

// One line of a note being created.
struct NotaCreditoItemDraft {
    QString ventaItemId;
    qint64 cantidad = 0;
};
