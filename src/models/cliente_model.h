#pragma once

#include "core/network/json.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// One customer. `id` is the server's, or the client's UUID for one created without a connection.
struct ClienteModel {
    QString id;
    QString nombre;
    std::optional<QString> dniCuit;
    QString condicionIva;
    std::optional<QString> direccion;
    std::optional<QString> telefono;
    std::optional<QString> email;
    std::optional<QString> zona;
    qint64 porcentajeDescuento = 0;
    bool activo = true;
    std::optional<qint64> limiteCuentaCorriente; // cents; none = no limit
    // Only on this device: created without a connection and not yet synchronised.
    bool pendienteSync = false;

    // Throws FormatoError when a member is missing or has the wrong type.
    static ClienteModel fromJson(const Json& j);

    bool operator==(const ClienteModel&) const = default;
};

// The VAT conditions, in display order: key and label.
extern const QList<QPair<QString, QString>> etiquetasCondicionIva;
// The label of a condition; an unknown key is shown as it is.
QString etiquetaCondicionIva(const QString& clave);

// The filter of the customer list.
struct ClienteFilters {
    std::optional<QString> search;

    ClienteFilters copyWith(const std::optional<QString>& text) const { return ClienteFilters{text}; }
    bool operator==(const ClienteFilters&) const = default;
};
