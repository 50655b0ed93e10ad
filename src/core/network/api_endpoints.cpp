/*
 * Builds the request paths that embed an identifier. Each builder joins a fixed prefix, the
 * identifier as encoded by segment(), and in some cases a fixed suffix that selects an action or a
 * sub-list of that item. The functions keep no state and send nothing; the result is a path
 * without host or query. Since each builder goes through segment(), an unusable identifier throws
 * IdentificadorInvalido before any path exists, and callers of each builder have to expect that.
 */
#include "core/network/api_endpoints.h"

#include <QUrl>

namespace ApiEndpoints {

// Expects the raw identifier, not one already encoded: "a/b" becomes "a%2Fb", but passing that
// result in again would give "a%252Fb". Characters outside ASCII are encoded as their UTF-8 bytes,
// so "ñ" becomes "%C3%B1".
QString segment(const QString& id)
{
    // "." and ".." cannot be escaped (URLs treat %2E as a dot) and would walk the path; an
    // empty one would reach the collection ("/ventas/") instead of one of its items.
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        throw IdentificadorInvalido(QStringLiteral("Identificador inválido: \"%1\".").arg(id).toStdString());
    // The encoded bytes are plain ASCII, so reading them as Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString articulo(const QString& id) { return QStringLiteral("/articulos/") + segment(id); }
// The argument follows a fixed segment, and a code with spaces or slashes still fills just one
// segment: "AB 1/2" ends the path as "AB%201%2F2".
QString articuloBuscarCodigo(const QString& id) { return QStringLiteral("/articulos/buscar-codigo/") + segment(id); }
// The identifier sits between prefix and suffix here. A raw "/" or "?" in it would push the suffix
// to another level or into the query, which is why only the fixed parts are joined unencoded.
QString articuloAjustarStock(const QString& id) { return QStringLiteral("/articulos/") + segment(id) + QStringLiteral("/ajustar-stock"); }
QString articuloMovimientos(const QString& id) { return QStringLiteral("/articulos/") + segment(id) + QStringLiteral("/movimientos"); }
QString cliente(const QString& id) { return QStringLiteral("/clientes/") + segment(id); }
QString clientePagos(const QString& id) { return QStringLiteral("/clientes/") + segment(id) + QStringLiteral("/pagos"); }
QString clienteCuentaCorriente(const QString& id) { return QStringLiteral("/clientes/") + segment(id) + QStringLiteral("/cuenta-corriente"); }
QString clienteEstadisticas(const QString& id) { return QStringLiteral("/clientes/") + segment(id) + QStringLiteral("/estadisticas"); }
QString clienteVentas(const QString& id) { return QStringLiteral("/clientes/") + segment(id) + QStringLiteral("/ventas"); }
QString venta(const QString& id) { return QStringLiteral("/ventas/") + segment(id); }
QString ventaAnular(const QString& id) { return QStringLiteral("/ventas/") + segment(id) + QStringLiteral("/anular"); }
QString ventaNotasCredito(const QString& id) { return QStringLiteral("/ventas/") + segment(id) + QStringLiteral("/notas-credito"); }
QString mercadoPagoPaymentIntentStatus(const QString& id) { return QStringLiteral("/tenant/mercadopago/payment-intent/") + segment(id); }
// The device identifier is encoded like the others, so a reserved character in it cannot detach
// the suffix: "X:1" gives "/tenant/mercadopago/devices/X%3A1/modo-integrado".
QString mercadoPagoModoIntegrado(const QString& id) { return QStringLiteral("/tenant/mercadopago/devices/") + segment(id) + QStringLiteral("/modo-integrado"); }
QString dispositivoReactivar(const QString& id) { return QStringLiteral("/dispositivos/") + segment(id) + QStringLiteral("/reactivar"); }
QString dispositivoDesactivar(const QString& id) { return QStringLiteral("/dispositivos/") + segment(id) + QStringLiteral("/desactivar"); }
QString dispositivoCerrarCaja(const QString& id) { return QStringLiteral("/dispositivos/") + segment(id) + QStringLiteral("/cerrar-caja"); }
QString empleado(const QString& id) { return QStringLiteral("/empleados/") + segment(id); }
QString proveedor(const QString& id) { return QStringLiteral("/proveedores/") + segment(id); }
QString proveedorPagos(const QString& id) { return QStringLiteral("/proveedores/") + segment(id) + QStringLiteral("/pagos"); }
QString proveedorCuentaCorriente(const QString& id) { return QStringLiteral("/proveedores/") + segment(id) + QStringLiteral("/cuenta-corriente"); }
QString proveedorCompras(const QString& id) { return QStringLiteral("/proveedores/") + segment(id) + QStringLiteral("/compras"); }
QString compra(const QString& id) { return QStringLiteral("/compras/") + segment(id); }
QString compraAnular(const QString& id) { return QStringLiteral("/compras/") + segment(id) + QStringLiteral("/anular"); }
QString presupuesto(const QString& id) { return QStringLiteral("/presupuestos/") + segment(id); }
QString presupuestoAnular(const QString& id) { return QStringLiteral("/presupuestos/") + segment(id) + QStringLiteral("/anular"); }
QString presupuestoConvertirVenta(const QString& id) { return QStringLiteral("/presupuestos/") + segment(id) + QStringLiteral("/convertir-venta"); }
QString presupuestoEnlace(const QString& id) { return QStringLiteral("/presupuestos/") + segment(id) + QStringLiteral("/enlace"); }
QString presupuestoDuplicar(const QString& id) { return QStringLiteral("/presupuestos/") + segment(id) + QStringLiteral("/duplicar"); }
QString remito(const QString& id) { return QStringLiteral("/remitos/") + segment(id); }
QString remitoAnular(const QString& id) { return QStringLiteral("/remitos/") + segment(id) + QStringLiteral("/anular"); }
QString remitoConvertirVenta(const QString& id) { return QStringLiteral("/remitos/") + segment(id) + QStringLiteral("/convertir-venta"); }

} // namespace ApiEndpoints
