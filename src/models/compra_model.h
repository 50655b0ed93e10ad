#pragma once

#include "core/network/json.h"
#include "models/compra_item_model.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// A purchase from a supplier as the server recorded it. Amounts in cents.
struct CompraModel {
    QString id;
    qint64 total = 0;
    QString formaPago;
    QString estado = QStringLiteral("completada");
    std::optional<QDateTime> createdAt; // local time
    std::optional<QString> numeroFactura;
    std::optional<QString> proveedorNombre;
    std::optional<QString> usuarioNombre;
    std::optional<QString> motivoAnulacion;
    std::optional<QList<CompraItemModel>> items; // none when the answer had no list

    // Throws FormatoError when a member is missing, has the wrong type or a date does not parse.
    static CompraModel fromJson(const Json& j);

    bool estaAnulada() const { return estado == QLatin1String("anulada"); }
};

// "Efectivo", "Tarjeta", "Cuenta corriente"; any other key as it came.
QString etiquetaFormaPagoCompra(const QString& clave);
