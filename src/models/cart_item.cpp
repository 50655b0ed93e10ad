#include "models/cart_item.h"

#include "models/lectura_json.h"

#include <QtNumeric>

#include <algorithm>

namespace {
qint64 acotado(qint64 monto)
{
    return std::clamp(monto, -lectura::kMontoMaximo, lectura::kMontoMaximo);
}

// a × b; false past 64 bits, where `p` becomes the bound on the side of the true product's sign.
bool multiplicar(qint64 a, qint64 b, qint64& p)
{
    if (!qMulOverflow(a, b, &p))
        return true;
    p = (a < 0) != (b < 0) ? -lectura::kMontoMaximo : lectura::kMontoMaximo;
    return false;
}
} // namespace

qint64 CartItem::importe() const
{
    qint64 p = 0;
    multiplicar(articulo.precioVigente, cantidad, p);
    return acotado(p);
}

qint64 totalDeLineas(const QList<CartItem>& lineas)
{
    // Each step stays within ±kMontoMaximo, so the next sum cannot overflow.
    qint64 total = 0;
    for (const CartItem& linea : lineas)
        total = acotado(total + linea.importe());
    return total;
}

std::optional<qint64> totalSinTope(const QList<CartItem>& lineas)
{
    qint64 total = 0;
    for (const CartItem& linea : lineas) {
        qint64 importe = 0;
        if (!multiplicar(linea.articulo.precioVigente, linea.cantidad, importe) || importe != acotado(importe))
            return std::nullopt;
        // Both within the bound: the sum cannot overflow.
        total += importe;
        if (total != acotado(total))
            return std::nullopt;
    }
    return total;
}

qint64 descuentoDe(qint64 monto, qint64 porcentaje)
{
    qint64 n = 0;
    if (!multiplicar(monto, porcentaje, n))
        return n;
    // Whole-number arithmetic: halves round away from zero without a binary fraction in the way.
    qint64 d = n / 100;
    const qint64 resto = n % 100;
    if (resto >= 50)
        ++d;
    else if (resto <= -50)
        --d;
    return acotado(d);
}

qint64 netoConDescuento(qint64 monto, qint64 descuento)
{
    return std::clamp(monto - descuento, qint64(0), std::max(monto, qint64(0)));
}
