/*
 * Turns sale answers into models and keeps a new sale from being lost when the connection fails.
 * crear notes the attempt if the sale has an id, sends it, and then returns the server's sale,
 * rethrows its refusal, or, when no response came, stores a local sale and queues it. The same
 * body, device id and moment pass through all these steps. The other requests only await their
 * answer and parse it, with no local fallback.
 */
#include "services/ventas_repository.h"

#include "core/offline/operaciones_pendientes.h"
#include "services/intento_de_venta.h"

#include <QDebug>

#include <QUuid>

namespace {
// Expects an object that holds the array under the given key and keeps the array's order. An
// element whose fromJson throws makes the whole list fail.
template <class T>
QList<T> listaDe(const Json& cuerpo, const char* clave)
{
    json::requireObject(cuerpo, "respuesta");
    QList<T> lista;
    for (const Json& item : json::requireArray(cuerpo, clave))
        lista.append(T::fromJson(item));
    return lista;
}

QString nuevoUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
} // namespace

Json VentasRepository::cuerpoDeVenta(const NuevaVenta& venta, const QString& deviceId)
{
    Json body = Json::object();
    // An id chosen beforehand travels with the request, so the server's sale, the stored attempt
    // and a possible offline sale can be matched.
    if (venta.ventaId)
        body["id"] = json::of(*venta.ventaId);
    body["tipo_comprobante"] = venta.facturaElectronica ? "F" : "X";
    body["forma_pago"] = json::of(venta.formaPago);
    body["device_id"] = json::of(deviceId);
    if (venta.clienteId)
        body["cliente_id"] = json::of(*venta.clienteId);
    if (venta.mpOrderId)
        body["mp_order_id"] = json::of(*venta.mpOrderId);
    Json items = Json::array();
    for (const CartItem& linea : venta.items)
        items.push_back(Json{{"articulo_id", json::of(linea.articulo.id)}, {"cantidad", linea.cantidad}});
    body["items"] = std::move(items);
    return body;
}

QCoro::Task<VentaModel> VentasRepository::crear(NuevaVenta venta)
{
    auto dispositivo = _storage->getOrCreateDeviceId();
    const QString deviceId = co_await std::move(dispositivo);
    Json cuerpo = cuerpoDeVenta(venta, deviceId);
    // Taken before the request leaves, so an offline sale carries the time it was made and not the
    // time the request gave up.
    const QDateTime ocurridaEn = QDateTime::currentDateTime();
    const std::optional<QString> id = venta.ventaId;
    if (id) {
        // Stored before the request leaves: whatever ends it, the sale is not lost.
        auto guardado = _db->transaction([venta, cuerpo, ocurridaEn](Tx& tx) { IntentosDeVenta::guardar(tx, venta, cuerpo, ocurridaEn); });
        co_await std::move(guardado);
    }
    std::optional<VentaModel> registrada;
    // The refusal is kept and rethrown later because the bookkeeping must be awaited first, and
    // co_await is not allowed inside a catch block.
    std::exception_ptr rechazo;
    bool alCarrito = false;
    try {
        // The body is passed as a copy, since the offline path needs it again. Only RequestError
        // is handled here: any other exception leaves crear at once, with the stored attempt still
        // in place.
        auto pedido = _api->crear(cuerpo);
        const ApiResponse r = co_await std::move(pedido);
        registrada = VentaModel::fromJson(r.data);
    } catch (const RequestError& e) {
        if (e.hasResponse()) {
            rechazo = std::current_exception();
            // A 401 ends the session, not the sale; a charged card must be registered, not charged again.
            alCarrito = e.statusCode() == 401 || venta.referenciaPoint.has_value();
        }
    }
    // Either one set means the server answered. A 422 for a sale without referenciaPoint, for
    // example, sets rechazo and leaves alCarrito false: the attempt is marked as refused and the
    // error goes on to the caller. A RequestError without a response sets neither, and the sale
    // goes offline.
    if (registrada || rechazo) {
        // A sale without an id was not stored before the request, so it has no attempt to update.
        if (id) {
            auto anotado = _anotar([id = *id, registrada = registrada.has_value(), alCarrito](Tx& tx) {
                if (registrada)
                    IntentosDeVenta::terminar(tx, id);
                else
                    IntentosDeVenta::rechazada(tx, id, alCarrito);
            });
            co_await std::move(anotado);
        }
        if (rechazo)
            std::rethrow_exception(rechazo);
        co_return std::move(*registrada);
    }
    auto local = _crearOffline(std::move(venta), deviceId, std::move(cuerpo), ocurridaEn);
    co_return co_await std::move(local);
}

// A standard exception is logged and not passed on: the server has already decided, and crear must
// still return that sale or rethrow that refusal.
QCoro::Task<void> VentasRepository::_anotar(std::function<void(Tx&)> cambio)
{
    try {
        auto hecho = _db->transaction(std::move(cambio));
        co_await std::move(hecho);
    } catch (const std::exception& e) {
        qWarning() << "No se pudo anotar el desenlace de la venta:" << e.what();
    }
}

// Runs inside the caller's transaction and opens none itself, so an exception on the way must be
// left to undo the rows already inserted.
LocalVentasCompanion VentasRepository::guardarVentaLocal(Tx& tx, const NuevaVenta& venta, const QString& id,
                                                         const QString& deviceId, const Json& cuerpo,
                                                         const QDateTime& ocurridaEn)
{
    const qint64 subtotal = totalDeLineas(venta.items);
    // The discount stays at 0 percent when the sale has no customer or the customer is not in the
    // local table.
    qint64 porcentaje = 0;
    if (venta.clienteId) {
        if (const auto cliente = tx.selectOne<LocalCliente>(QStringLiteral("id = ?"), {*venta.clienteId}))
            porcentaje = cliente->porcentajeDescuento;
    }
    // Not clamped to the subtotal; only the total is.
    const qint64 descuento = descuentoDe(subtotal, porcentaje);
    const qint64 total = netoConDescuento(subtotal, descuento);

    // The optional columns are set first because insert takes this row as its last argument and
    // the result replaces it. The row waits for synchronisation and has no sale number yet.
    LocalVentasCompanion fila;
    fila.clienteId = venta.clienteId;
    fila.deviceId = std::optional<QString>(deviceId);
    fila.pendienteSync = true;
    fila.numero = std::optional<qint64>();
    // Stored as "X" whatever was asked: the server decides on the invoice when it replays.
    fila = LocalVentasCompanion::insert(id, venta.formaPago, QStringLiteral("X"), subtotal, descuento, total,
                                        ocurridaEn, fila);
    tx.insert(fila);
    // The lines keep the cart's current price and amount, although the request body carries
    // neither.
    for (const CartItem& linea : venta.items)
        tx.insert(LocalVentaItemsCompanion::insert(nuevoUuid(), id, linea.articulo.id, linea.cantidad,
                                                   linea.articulo.precioVigente, linea.importe()));
    // Queued under the sale's own id and moment, in the same transaction, so that a local sale
    // does not exist without the operation that will send it.
    encolarOperacionEn(tx, TipoOperacion::crearVenta, id, ocurridaEn, payloadConIdentidad(cuerpo, id, ocurridaEn));
    return fila;
}

QCoro::Task<VentaModel> VentasRepository::_crearOffline(NuevaVenta venta, QString deviceId, Json cuerpo, QDateTime ocurridaEn)
{
    // A sale that came without an id gets one here, and its row, lines and queued operation all
    // use it.
    const QString id = venta.ventaId.value_or(nuevoUuid());
    // The sale, its lines and its queue row are stored together or not at all. A sync may have
    // brought the server's own sale meanwhile: the request went through, and that one counts.
    auto guardado = _db->transaction([venta, id, deviceId, cuerpo, ocurridaEn](Tx& tx) {
        std::optional<VentaModel> hecha = IntentosDeVenta::yaRegistrada(tx, id);
        if (!hecha) {
            const LocalVentasCompanion fila = guardarVentaLocal(tx, venta, id, deviceId, cuerpo, ocurridaEn);
            // The amounts are taken from the stored row rather than computed again, so the caller
            // sees the same figures the database holds.
            VentaModel v;
            v.id = id;
            v.total = fila.total.value();
            v.formaPago = venta.formaPago;
            v.createdAt = ocurridaEn;
            v.subtotal = fila.subtotal.value();
            v.descuento = fila.descuento.value();
            v.offline = true;
            hecha = std::move(v);
        }
        // Ends the attempt in both cases and in the same transaction; left open beside the new
        // queue row, the same sale could be queued twice.
        IntentosDeVenta::terminar(tx, id);
        return *hecha;
    });
    co_return co_await std::move(guardado);
}

QCoro::Task<VentaModel> VentasRepository::ver(QString id)
{
    auto pedido = _api->ver(std::move(id));
    const ApiResponse r = co_await std::move(pedido);
    co_return VentaModel::fromJson(r.data);
}

// The result is the sale as the server describes it after the request; the local tables are not
// touched here.
QCoro::Task<VentaModel> VentasRepository::anular(QString id, QString motivo)
{
    auto pedido = _api->anular(std::move(id), std::move(motivo));
    const ApiResponse r = co_await std::move(pedido);
    co_return VentaModel::fromJson(r.data);
}

// The page wrapper is parsed by PaginatedResponse, which receives VentaModel::fromJson as the
// parser for its elements.
QCoro::Task<PaginatedResponse<VentaModel>> VentasRepository::listar(std::optional<QString> estado)
{
    auto pedido = _api->listar(std::move(estado));
    const ApiResponse r = co_await std::move(pedido);
    co_return PaginatedResponse<VentaModel>::fromJson(r.data, &VentaModel::fromJson);
}

QCoro::Task<VentasEstadisticasModel> VentasRepository::estadisticas()
{
    auto pedido = _api->estadisticas();
    const ApiResponse r = co_await std::move(pedido);
    co_return VentasEstadisticasModel::fromJson(r.data);
}

QCoro::Task<QList<EstadisticaMensualModel>> VentasRepository::estadisticasMensuales()
{
    auto pedido = _api->estadisticasMensuales();
    const ApiResponse r = co_await std::move(pedido);
    co_return listaDe<EstadisticaMensualModel>(r.data, "meses");
}

QCoro::Task<QList<ProductoMasVendidoModel>> VentasRepository::productosMasVendidos(QString periodo)
{
    auto pedido = _api->productosMasVendidos(std::move(periodo));
    const ApiResponse r = co_await std::move(pedido);
    co_return listaDe<ProductoMasVendidoModel>(r.data, "productos");
}
