#include "providers/cart_providers.h"

#include "core/formato/formato.h"
#include "core/sonido/pitido.h"
#include "models/lectura_json.h"

#include <QUuid>
#include <QtNumeric>

#include <algorithm>

QString IntentoDeCobro::ventaId()
{
    if (!_ventaId)
        _ventaId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return *_ventaId;
}

bool IntentoDeCobro::pideCobroPoint(const QString& formaPago, bool mercadoPagoConectado) const
{
    return formaPago == QStringLiteral("tarjeta") && mercadoPagoConectado && !_referenciaPoint;
}

std::optional<QString> IntentoDeCobro::mpOrderId() const
{
    if (!_referenciaPoint || *_referenciaPoint == QStringLiteral("manual"))
        return std::nullopt;
    return _referenciaPoint;
}

void IntentoDeCobro::registrada()
{
    _ventaId.reset();
    _referenciaPoint.reset();
    cliente.reset();
}

CartNotifier::CartNotifier(Sonido sonido) : _sonido(std::move(sonido))
{
    if (!_sonido)
        _sonido = crearPitido(this);
}

const QString CartNotifier::kTotalFueraDeRango =
    QStringLiteral("El total de la venta no puede pasar de ") + pesos(lectura::kMontoMaximo / 100.0) + QStringLiteral(".");

bool CartNotifier::agregar(const ArticuloModel& articulo)
{
    QList<CartItem> lineas = _state;
    const auto linea = std::find_if(lineas.begin(), lineas.end(), [&](const CartItem& l) { return l.articulo.id == articulo.id; });
    // The line keeps the article (and price) it was made with.
    if (linea == lineas.end())
        lineas.append({articulo, 1});
    else if (qAddOverflow(linea->cantidad, qint64(1), &linea->cantidad))
        return false;
    if (!totalSinTope(lineas))
        return false;
    _sonido();
    publicar(std::move(lineas));
    return true;
}

bool CartNotifier::actualizarCantidad(const QString& articuloId, qint64 cantidad)
{
    if (cantidad <= 0) {
        quitar(articuloId);
        return true;
    }
    QList<CartItem> lineas;
    lineas.reserve(_state.size());
    for (const CartItem& linea : std::as_const(_state))
        lineas.append(linea.articulo.id == articuloId ? CartItem{linea.articulo, cantidad} : linea);
    if (!totalSinTope(lineas))
        return false;
    publicar(std::move(lineas));
    return true;
}

void CartNotifier::quitar(const QString& articuloId)
{
    QList<CartItem> lineas;
    for (const CartItem& linea : std::as_const(_state))
        if (linea.articulo.id != articuloId)
            lineas.append(linea);
    publicar(std::move(lineas));
}

void CartNotifier::vaciar()
{
    publicar({});
}

void CartNotifier::ventaRegistrada()
{
    _intento.registrada();
    publicar({});
}

void CartNotifier::publicar(QList<CartItem> lineas)
{
    _state = std::move(lineas);
    emit changed();
}

qint64 totalDelCarrito(const QList<CartItem>& lineas)
{
    return totalDeLineas(lineas);
}

const Provider<CartNotifier> cartProvider("cartProvider", [](Ref&) { return std::make_shared<CartNotifier>(); });

const Provider<qint64> cartTotalProvider("cartTotalProvider", [](Ref& ref) {
    return std::make_shared<qint64>(totalDelCarrito(ref.watch(cartProvider)->state()));
});
