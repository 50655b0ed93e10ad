#pragma once

#include "core/network/json.h"

#include <QString>

// The totals of one period, in cents.
struct VentaResumenPeriodo {
    qint64 total = 0;
    qint64 cantidad = 0;
    qint64 efectivo = 0;
    qint64 tarjeta = 0;
    qint64 cuentaCorriente = 0;
    qint64 transferencia = 0;
    qint64 mercadoPagoDirecto = 0; // Mercado Pago without the Point terminal
    qint64 mercadoPago = 0;        // charged on a Point terminal
    qint64 mercadoPagoSinRegistrar = 0;
    qint64 mercadoPagoSinRegistrarCantidad = 0;

    static VentaResumenPeriodo fromJson(const Json& j);
    bool operator==(const VentaResumenPeriodo&) const = default;
};

// The shop's sales of today, this week, this month and this year, as the server counts them.
struct VentasEstadisticasModel {
    VentaResumenPeriodo hoy;
    VentaResumenPeriodo semana;
    VentaResumenPeriodo mes;
    VentaResumenPeriodo anio;

    static VentasEstadisticasModel fromJson(const Json& j);
};

// One month of the trend.
struct EstadisticaMensualModel {
    qint64 anio = 0;
    qint64 mes = 0; // 1 for January
    qint64 total = 0;
    qint64 cantidad = 0;

    static EstadisticaMensualModel fromJson(const Json& j);
};

// One row of the product ranking.
struct ProductoMasVendidoModel {
    QString articuloId;
    QString descripcion;
    qint64 cantidadVendida = 0;
    qint64 totalVendido = 0;

    static ProductoMasVendidoModel fromJson(const Json& j);
};
