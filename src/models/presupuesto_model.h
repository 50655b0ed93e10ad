#pragma once

#include "core/network/json.h"
#include "models/estado_documento.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// One line of a quote as the server priced it.
struct PresupuestoItemModel {
    std::optional<QString> articuloId;
    QString articuloDescripcion = QStringLiteral("Artículo");
    qint64 cantidad = 0;
    qint64 precioUnitario = 0; // cents
    qint64 subtotal = 0;       // cents

    // Throws FormatoError when a member is missing or has the wrong type.
    static PresupuestoItemModel fromJson(const Json& j);
};

// The shop's letterhead sent with a quote.
struct ComercioPresupuesto {
    QString nombreComercio;
    std::optional<QString> cuit;
    std::optional<QString> direccion;
    std::optional<QString> telefonoContacto;
    std::optional<QString> emailContacto;
    std::optional<QString> logoUrl;

    static ComercioPresupuesto fromJson(const Json& j);
};

// One quote as the API returns it. Amounts in cents.
struct PresupuestoModel {
    QString id;
    qint64 numero = 0;
    qint64 total = 0;
    QString estado = QStringLiteral("vigente");
    std::optional<QDateTime> createdAt; // local time
    std::optional<qint64> subtotal;
    std::optional<qint64> descuento; // the discount amount
    std::optional<QString> clienteId;
    std::optional<QString> clienteNombre;
    std::optional<QString> clienteTelefono;
    std::optional<QString> clienteDniCuit;
    std::optional<QString> clienteDireccion;
    std::optional<QString> vendedorNombre;
    std::optional<QString> motivoAnulacion;
    std::optional<QList<PresupuestoItemModel>> items; // none: the server sent no list
    std::optional<QDate> validoHasta;                  // none: no expiry
    bool vencido = false;                              // decided by the server, never here
    std::optional<QString> observaciones;
    std::optional<QString> enlace;
    std::optional<QDateTime> vistoAt;
    std::optional<QString> respuesta; // "aceptado", "rechazado" or none
    std::optional<QDateTime> respondidoAt;
    std::optional<QString> respuestaComentario;
    std::optional<ComercioPresupuesto> comercio;

    // Throws FormatoError when a member is missing or has the wrong type.
    static PresupuestoModel fromJson(const Json& j);
    // A date-time: absent or null gives none, text that does not parse gives none, other types fail.
    static std::optional<QDateTime> fecha(const Json& object, const char* key);

    bool estaVigente() const { return estado_documento::estaVigente(estado); }
    bool estaAnulado() const { return estado_documento::estaAnulado(estado); }
    bool estaConvertido() const { return estado_documento::estaConvertido(estado); }
    bool aceptado() const { return respuesta == QLatin1String("aceptado"); }
    bool rechazado() const { return respuesta == QLatin1String("rechazado"); }
    // An answered quote stays as the customer saw it, even while open.
    bool editable() const { return estaVigente() && !respuesta; }
    QString etiquetaEstado() const;
};
