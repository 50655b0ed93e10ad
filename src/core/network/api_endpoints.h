#pragma once

#include <QString>
#include <stdexcept>

// Paths that carry an identifier. Every identifier is percent-encoded as one path segment,
// so an id that came from outside can never change which path a signed-in request reaches;
// ordinary ids (digits, letters, UUIDs) come out unchanged.
namespace ApiEndpoints {

// An identifier that cannot stand as one path segment (empty, "." or "..").
class IdentificadorInvalido : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

QString segment(const QString& id);

QString articulo(const QString& id);
QString articuloBuscarCodigo(const QString& id);
QString articuloAjustarStock(const QString& id);
QString articuloMovimientos(const QString& id);
QString cliente(const QString& id);
QString clientePagos(const QString& id);
QString clienteCuentaCorriente(const QString& id);
QString clienteEstadisticas(const QString& id);
QString clienteVentas(const QString& id);
QString venta(const QString& id);
QString ventaAnular(const QString& id);
QString ventaNotasCredito(const QString& id);
QString mercadoPagoPaymentIntentStatus(const QString& id);
QString mercadoPagoModoIntegrado(const QString& id);
QString dispositivoReactivar(const QString& id);
QString dispositivoDesactivar(const QString& id);
QString dispositivoCerrarCaja(const QString& id);
QString empleado(const QString& id);
QString proveedor(const QString& id);
QString proveedorPagos(const QString& id);
QString proveedorCuentaCorriente(const QString& id);
QString proveedorCompras(const QString& id);
QString compra(const QString& id);
QString compraAnular(const QString& id);
QString presupuesto(const QString& id);
QString presupuestoAnular(const QString& id);
QString presupuestoConvertirVenta(const QString& id);
QString presupuestoEnlace(const QString& id);
QString presupuestoDuplicar(const QString& id);
QString remito(const QString& id);
QString remitoAnular(const QString& id);
QString remitoConvertirVenta(const QString& id);

} // namespace ApiEndpoints
