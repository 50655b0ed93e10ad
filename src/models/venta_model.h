#pragma once

#include "core/network/json.h"
#include "models/comprobante_arca_model.h"
#include "models/venta_item_model.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// One sale as the API returns it, or the record of a sale stored without a connection.
struct VentaModel {
    QString id;
    std::optional<qint64> numero; // none only for a sale stored offline
    qint64 total = 0;
    QString formaPago;
    QString estado = QStringLiteral("completada");
    std::optional<QDateTime> createdAt; // local time
    std::optional<qint64> subtotal;
    std::optional<qint64> descuento;
    std::optional<QString> vendedorNombre;
    std::optional<QString> clienteNombre;
    std::optional<QString> motivoAnulacion;
    std::optional<QList<VentaItemModel>> items;
    bool offline = false;
    bool pagoPointAprobado = false;
    std::optional<ComprobanteArcaModel> comprobanteArca;

    // Throws FormatoError when a member is missing or has the wrong type.
    static VentaModel fromJson(const Json& j);

    bool estaAnulada() const { return estado == QLatin1String("anulada"); }
};
