#pragma once

#include "core/network/json.h"

// What a customer bought in one period: cents and number of sales.
struct ClienteResumenPeriodo {
    qint64 total = 0;
    qint64 cantidad = 0;

    static ClienteResumenPeriodo fromJson(const Json& j);
};

// A customer's purchases today, this month and this year.
struct ClienteEstadisticasModel {
    ClienteResumenPeriodo hoy;
    ClienteResumenPeriodo mes;
    ClienteResumenPeriodo anio;

    static ClienteEstadisticasModel fromJson(const Json& j);
};
