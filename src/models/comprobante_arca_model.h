#pragma once

#include "core/network/json.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The VAT at one rate of a voucher: rate in percent, taxed base and VAT in cents.
struct IvaDetalle {
    double alicuota = 0;
    qint64 base = 0;
    qint64 importe = 0;

    bool operator==(const IvaDetalle&) const = default;
};

// The electronic voucher of one sale, as the server keeps it after asking the tax agency.
struct ComprobanteArcaModel {
    QString id;
    QString estado;
    QString letra;
    qint64 tipo = 0;
    QString nombreTipo;
    qint64 puntoVenta = 0;
    qint64 importeTotal = 0;
    qint64 importeNeto = 0;
    qint64 importeIva = 0;
    qint64 docTipo = 99;
    QString docNro;
    QString ambiente;
    qint64 condicionIvaReceptor = 5;
    std::optional<qint64> numero;
    std::optional<QString> numeroCompleto;
    std::optional<QDate> fecha; // at local midnight
    std::optional<QString> cae;
    std::optional<QDate> caeVence;
    std::optional<QString> qrUrl;
    std::optional<QString> error;
    QList<IvaDetalle> ivaDetalle;

    // Throws FormatoError when a member is missing or has the wrong type.
    static ComprobanteArcaModel fromJson(const Json& j);

    bool autorizado() const { return estado == QLatin1String("autorizado"); }
    bool rechazado() const { return estado == QLatin1String("rechazado"); }
    bool pendiente() const { return estado == QLatin1String("pendiente"); }
    bool esPrueba() const { return ambiente != QLatin1String("produccion"); }

    bool operator==(const ComprobanteArcaModel&) const = default;

private:
    // The yyyy-mm-dd part of a date or date-time text; none when shorter or malformed.
    static std::optional<QDate> _fecha(const Json& object, const char* key);
};
