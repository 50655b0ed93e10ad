/*
 * Keeps the cart of the sale being rung up and brings stored sales back into it. The methods that
 * change the cart build a new list of lines and end in publicar, the one place that replaces the
 * state and emits changed(). Where the charge in _intento changes too, it does so first, so
 * listeners find both in step.
 */
#include "providers/cart_providers.h"

#include "core/formato/formato.h"
#include "core/sonido/pitido.h"
#include "models/lectura_json.h"
#include "providers/auth_providers.h"
#include "providers/offline_providers.h"

#include <QDebug>
#include <QtNumeric>

#include <algorithm>

CartNotifier::CartNotifier(Sonido sonido) : _sonido(std::move(sonido))
{
    if (!_sonido)
        _sonido = crearPitido(this);
}

// The limit is kept in cents and divided by 100 for pesos(): 150000 cents would be passed as
// 1500.0.
const QString CartNotifier::kTotalFueraDeRango =
    QStringLiteral("El total de la venta no puede pasar de ") + pesos(lectura::kMontoMaximo / 100.0) + QStringLiteral(".");

// Works on a copy, so a refusal, whether for the total or for a quantity that overflows, leaves
// the cart untouched. An article already present, matched by id, gains one unit: a line of 2
// becomes 3. The beep sounds only once the checks have passed.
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

// Sets the quantity instead of adding to it. An id that is not in the cart changes no line, but
// the list is still published.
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

// Empties the lines only; _intento stays as it is, unlike in ventaRegistrada().
void CartNotifier::vaciar()
{
    publicar({});
}

void CartNotifier::ventaRegistrada()
{
    // The charge ends before the empty cart is published, so a listener of changed() no longer
    // finds it open.
    _intento.registrada();
    publicar({});
}

void CartNotifier::retomar(const NuevaVenta& venta)
{
    // The stored sale replaces the lines in the cart; nothing is merged.
    _intento.retomar(venta);
    publicar(venta.items);
}

void CartNotifier::publicar(QList<CartItem> lineas)
{
    // The state must be in place before the signal, because listeners read it through state().
    _state = std::move(lineas);
    emit changed();
}

qint64 totalDelCarrito(const QList<CartItem>& lineas)
{
    return totalDeLineas(lineas);
}

// The isAlive test keeps the cart from creating the session controller as a side effect, and the
// database is read only while a user is signed in.
const Provider<CartNotifier> cartProvider("cartProvider", [](Ref& ref) {
    auto carrito = std::make_shared<CartNotifier>();
    // The business's database opens with the cart at the latest: a sale the server did not take
    // before the session ended comes back into it.
    if (ref.container().isAlive(authControllerProvider) && usuarioDe(ref.read(authControllerProvider)->state()))
        ref.read(appDatabaseProvider);
    return carrito;
});

const Provider<qint64> cartTotalProvider("cartTotalProvider", [](Ref& ref) {
    return std::make_shared<qint64>(totalDelCarrito(ref.watch(cartProvider)->state()));
});

void VentasRetomadas::sumar(int ventas)
{
    _pendientes += ventas;
    emit changed();
}

const Provider<VentasRetomadas> ventasRetomadasProvider(
    "ventasRetomadasProvider", [](Ref&) { return std::make_shared<VentasRetomadas>(); }, {.lifetime = Lifetime::app});

// A std::exception from the transaction is logged and ends the task normally, with the cart and
// the count unchanged. The task holds its own share of the database, which therefore outlives the
// wait.
QCoro::Task<void> retomarVentas(QPointer<ProviderContainer> container, std::shared_ptr<AppDatabase> db)
{
    IntentosDeVenta::Retomadas retomadas;
    try {
        auto trabajo = db->transaction([](Tx& tx) { return IntentosDeVenta::retomar(tx); });
        retomadas = co_await std::move(trabajo);
    } catch (const std::exception& e) {
        qWarning() << "No se pudieron retomar las ventas guardadas:" << e.what();
        co_return;
    }
    // The container may be destroyed while the transaction runs; the QPointer is then null.
    if (!container)
        co_return;
    if (retomadas.alCarrito)
        container->read(cartProvider)->retomar(*retomadas.alCarrito);
    // With nothing queued the notifier is left alone, so no changed() goes out for a count of 0.
    if (retomadas.encoladas > 0)
        container->read(ventasRetomadasProvider)->sumar(retomadas.encoladas);
}
