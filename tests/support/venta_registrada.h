#pragma once

// A sale made through the checkout controller, as the point-of-sale screen makes it, for screens
// that must follow it; the server's answer is the test's.

#include "controllers/venta_controller.h"
#include "core/network/json.h"

#include <QCoroTask>

inline Json ventaRegistradaJson()
{
    return Json{{"id", "ven-9"}, {"numero", 42}, {"total", 150000}, {"subtotal", 150000}, {"forma_pago", "efectivo"},
                {"tipo_comprobante", "X"}, {"estado", "completada"}, {"items", Json::array()}};
}

inline QCoro::Task<void> vender(ProviderContainer& c)
{
    NuevaVenta venta;
    venta.formaPago = QStringLiteral("efectivo");
    venta.ventaId = QStringLiteral("5b0f7a4e-3f2d-4c55-9a57-0c1d2e3f4a5b");
    auto controlador = c.read(ventaControllerProvider);
    auto pedido = controlador->confirmar(std::move(venta));
    co_await std::move(pedido);
}
