#pragma once

#include "services/ventas_repository.h"

#include <QDateTime>
#include <optional>

// The charge of the cart under way: what a retry must send again, so that it neither creates a
// second sale nor charges the card again. It lives with the cart, not with the sale screen, so
// that leaving the counter and coming back finds it as it was.
class IntentoDeVenta {
public:
    // The id `venta` is sent with. It belongs to what was sent: a retry of the same lines,
    // customer and payment method keeps it; other content after a refusal gets a new UUID v4.
    QString idPara(const NuevaVenta& venta);
    // Whether the Point charge dialog is due: card payment, a connected account and no reference held.
    bool pideCobroPoint(const QString& formaPago, bool mercadoPagoConectado) const;
    // What the Point dialog returned: the payment intent's id, or "manual".
    void guardarReferenciaPoint(QString referencia) { _referenciaPoint = std::move(referencia); }
    // The payment intent handed to the sale: the reference, but none for "manual".
    std::optional<QString> mpOrderId() const;
    // After a registered sale the id, the reference and the customer go; a failure keeps them.
    void registrada();
    // A stored sale the server did not take, back in this cart as it was sent.
    void retomar(const NuevaVenta& venta);

    const std::optional<QString>& idActual() const { return _ventaId; }
    const std::optional<QString>& referenciaPoint() const { return _referenciaPoint; }
    // A sale was sent or a card charged for this cart, and no sale is registered yet.
    bool enCurso() const { return _ventaId || _referenciaPoint; }

    // The cashier's choices for the sale: a counter opened again mid-charge shows the method and
    // the customer the sale went with (a card was charged for that customer's total).
    QString formaPago = QStringLiteral("efectivo");
    std::optional<ClienteModel> cliente;

private:
    std::optional<QString> _ventaId;
    std::optional<QString> _referenciaPoint;
    // What the id was sent with.
    Json _enviado;
};

// The sales written to the business's database before their first request (intentos_de_venta):
// a closed window, a sign-out, a 401 or a crash leaves them to be finished, never lost.
namespace IntentosDeVenta {

// Before the request: the body and what the cart needs to take the sale back. It replaces a sale
// the cart had been given back: the cart now sends this one.
void guardar(Tx& tx, const NuevaVenta& venta, const Json& cuerpo, const QDateTime& ocurridaEn);
// The server answered with the sale, or it is stored locally and queued.
void terminar(Tx& tx, const QString& id);
// The server refused it. Back to the cart (kept for the next sign-in) when the session ended or a
// card was charged for it; forgotten otherwise, as the cart in memory has it.
void rechazada(Tx& tx, const QString& id, bool alCarrito);

struct Retomadas {
    int encoladas = 0;
    // The sale the server did not take, for the cart.
    std::optional<NuevaVenta> alCarrito;
};
// When the database opens: every sale whose request may have reached the server is queued with
// its id (the server keeps one), unless the server's own sale is stored already.
Retomadas retomar(Tx& tx);

// The server's sale already stored under `id` (a sync brought it during the request), as the
// counter shows a registered sale.
std::optional<VentaModel> yaRegistrada(Tx& tx, const QString& id);

} // namespace IntentosDeVenta
