/*
 * Keeps a sale under one id across retries, both in memory and in the database. The cart's object
 * chooses the id by comparing what is about to be sent with what was sent last. The Tx functions
 * keep a row for each sale sent: it is written before the request, then deleted when the sale is
 * settled or marked for the cart when it must go back. Rows still there when the database opens
 * are either queued or returned as a sale, which the cart object can take up again with its id,
 * reference and content.
 */
#include "services/intento_de_venta.h"

#include "core/offline/operaciones_pendientes.h"

#include <QUuid>

namespace {

// The two states of a stored row: guardar writes the first, and rechazada moves a row to the
// second when the cart must have it back.
const QString kEnviada = QStringLiteral("enviada");
const QString kEnCarrito = QStringLiteral("en_carrito");

// What decides whether a retry is the same sale.
Json contenidoDe(const NuevaVenta& venta)
{
    Json items = Json::array();
    // Price and description are left out, so a change in either keeps the id. The lines form an
    // array, so their order counts in the comparison.
    for (const CartItem& linea : venta.items)
        items.push_back(Json{{"articulo_id", json::of(linea.articulo.id)}, {"cantidad", linea.cantidad}});
    return Json{{"forma_pago", json::of(venta.formaPago)},
                {"cliente_id", venta.clienteId ? json::of(*venta.clienteId) : Json()},
                {"items", std::move(items)}};
}

// The lines as rung up (description and price included) and the customer as shown.
Json carritoDe(const NuevaVenta& venta)
{
    Json items = Json::array();
    for (const CartItem& linea : venta.items)
        items.push_back(Json{{"articulo_id", json::of(linea.articulo.id)},
                             {"descripcion", json::of(linea.articulo.descripcion)},
                             {"precio_vigente", linea.articulo.precioVigente},
                             {"cantidad", linea.cantidad}});
    Json carrito{{"items", std::move(items)}, {"factura", venta.facturaElectronica}};
    if (venta.cliente)
        carrito["cliente"] = Json{{"id", json::of(venta.cliente->id)},
                                  {"nombre", json::of(venta.cliente->nombre)},
                                  {"condicion_iva", json::of(venta.cliente->condicionIva)},
                                  {"porcentaje_descuento", venta.cliente->porcentajeDescuento}};
    return carrito;
}

// Rebuilds a sale from its row: the customer id and payment intent come from the request body, the
// lines and the shown customer from the cart text. A missing required field throws.
NuevaVenta ventaDe(const IntentoDeVentaGuardado& fila)
{
    const Json cuerpo = json::parse(fila.cuerpo.toUtf8());
    const Json carrito = json::parse(fila.carrito.toUtf8());
    NuevaVenta venta;
    venta.ventaId = fila.id;
    venta.formaPago = fila.formaPago;
    venta.clienteId = json::optionalString(cuerpo, "cliente_id");
    venta.mpOrderId = json::optionalString(cuerpo, "mp_order_id");
    venta.referenciaPoint = fila.referenciaPoint;
    venta.facturaElectronica = json::optionalBool(carrito, "factura").value_or(false);
    for (const Json& item : json::requireArray(carrito, "items")) {
        ArticuloModel articulo;
        articulo.id = json::requireString(item, "articulo_id");
        articulo.descripcion = json::requireString(item, "descripcion");
        // One price was stored, the one rung up, and it fills both fields so that the sale returns
        // at that price whatever the article costs now.
        articulo.precioVenta = articulo.precioVigente = json::requireInt(item, "precio_vigente");
        venta.items.append({articulo, json::requireInt(item, "cantidad")});
    }
    if (const Json* cliente = json::member(carrito, "cliente"))
        venta.cliente = ClienteModel::fromJson(*cliente);
    return venta;
}

} // namespace

QString IntentoDeVenta::idPara(const NuevaVenta& venta)
{
    Json contenido = contenidoDe(venta);
    // Two units sent in cash get an id, and sending the same again keeps it; changing to three
    // units, or to card, makes a new one.
    if (!_ventaId || contenido != _enviado)
        _ventaId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    _enviado = std::move(contenido);
    return *_ventaId;
}

bool IntentoDeVenta::pideCobroPoint(const QString& formaPago, bool mercadoPagoConectado) const
{
    // A held "manual" counts as a reference too, so a retry does not ask for the charge again.
    return formaPago == QStringLiteral("tarjeta") && mercadoPagoConectado && !_referenciaPoint;
}

std::optional<QString> IntentoDeVenta::mpOrderId() const
{
    if (!_referenciaPoint || *_referenciaPoint == QStringLiteral("manual"))
        return std::nullopt;
    return _referenciaPoint;
}

void IntentoDeVenta::registrada()
{
    // Without this reset, an identical next sale would match the last content and go out under the
    // id already registered.
    _ventaId.reset();
    _referenciaPoint.reset();
    _enviado = Json();
    cliente.reset();
}

void IntentoDeVenta::retomar(const NuevaVenta& venta)
{
    _ventaId = venta.ventaId;
    _referenciaPoint = venta.referenciaPoint;
    // Computed the same way as in idPara, so resending the sale unchanged finds equal content and
    // keeps the stored id instead of creating a second sale.
    _enviado = contenidoDe(venta);
    formaPago = venta.formaPago;
    cliente = venta.cliente;
}

namespace IntentosDeVenta {

void guardar(Tx& tx, const NuevaVenta& venta, const Json& cuerpo, const QDateTime& ocurridaEn)
{
    // Only rows given back to the cart go; sales still marked as sent stay for retomar.
    tx.deleteWhere<IntentoDeVentaGuardado>(QStringLiteral("estado = ?"), {kEnCarrito});
    IntentosDeVentaCompanion fila;
    // The sale must already carry its id, since value() throws on an empty optional.
    fila.id = venta.ventaId.value();
    fila.cuerpo = QString::fromUtf8(json::dump(cuerpo));
    fila.carrito = QString::fromUtf8(json::dump(carritoDe(venta)));
    fila.formaPago = venta.formaPago;
    fila.referenciaPoint = venta.referenciaPoint;
    fila.estado = kEnviada;
    fila.ocurridaEn = ocurridaEn;
    tx.insertOrReplace(fila);
}

void terminar(Tx& tx, const QString& id)
{
    tx.deleteWhere<IntentoDeVentaGuardado>(QStringLiteral("id = ?"), {id});
}

void rechazada(Tx& tx, const QString& id, bool alCarrito)
{
    if (!alCarrito) {
        terminar(tx, id);
        return;
    }
    IntentosDeVentaCompanion cambio;
    // The row keeps its body and cart, from which retomar rebuilds the sale at the next opening.
    cambio.estado = kEnCarrito;
    tx.update(cambio, QStringLiteral("id = ?"), {id});
}

Retomadas retomar(Tx& tx)
{
    Retomadas retomadas;
    // Oldest first, so if several rows were marked for the cart, the latest would be the one
    // returned.
    for (const IntentoDeVentaGuardado& fila : tx.select<IntentoDeVentaGuardado>({}, {}, QStringLiteral("ocurrida_en"))) {
        if (fila.estado == kEnCarrito) {
            retomadas.alCarrito = ventaDe(fila);
            // Skips the deletion below: the row stays until guardar replaces it or terminar
            // removes it, so closing again does not lose the sale.
            continue;
        }
        // With two sent rows, one of them already stored as a sale, encoladas ends at 1 and both
        // rows are deleted.
        if (!yaRegistrada(tx, fila.id)) {
            const Json cuerpo = json::parse(fila.cuerpo.toUtf8());
            VentasRepository::guardarVentaLocal(tx, ventaDe(fila), fila.id, json::requireString(cuerpo, "device_id"), cuerpo,
                                                fila.ocurridaEn);
            ++retomadas.encoladas;
        }
        // Runs after the sale is stored and through the same Tx, so the row goes only once its
        // sale is held elsewhere.
        terminar(tx, fila.id);
    }
    return retomadas;
}

// Also the existence test retomar uses to avoid queueing a sale twice; an empty result means no
// local sale has this id.
std::optional<VentaModel> yaRegistrada(Tx& tx, const QString& id)
{
    const std::optional<LocalVenta> fila = tx.selectOne<LocalVenta>(QStringLiteral("id = ?"), {id});
    if (!fila)
        return std::nullopt;
    VentaModel v;
    v.id = fila->id;
    v.numero = fila->numero;
    v.total = fila->total;
    v.formaPago = fila->formaPago;
    v.createdAt = fila->ocurridaEn;
    v.subtotal = fila->subtotal;
    v.descuento = fila->descuento;
    v.offline = fila->pendienteSync;
    return v;
}

} // namespace IntentosDeVenta
