#pragma once

#include "core/network/paginated_response.h"
#include "models/cliente_cuenta_corriente_model.h"

// A supplier's current account: above 0 the shop owes him that many cents; the first page of
// movements, read like a customer's.
struct ProveedorCuentaCorrienteModel {
    qint64 saldo = 0;
    PaginatedResponse<CuentaCorrienteMovimientoModel> movimientos;

    static ProveedorCuentaCorrienteModel fromJson(const Json& j);
};
