/*
 * Paints a purchase as a two-line row with its total at the right, straight from the model's
 * record instead of item roles. The static helpers build the texts: the subtitle calls the date
 * formatter, and paint calls the title and subtitle helpers. Painting measures the right-hand
 * column first, because the width left for the supplier and the details depends on it.
 */
#include "screens/compras/widgets/compra_list_item.h"

#include "core/formato/formato.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/lista_de_filas.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr int kAltoFila = 64;
constexpr int kMargen = 16;
} // namespace

QString CompraListItem::titulo(const CompraModel& compra)
{
    // "Compra" stands in only for an absent name; a name that is present but empty is drawn empty.
    return compra.proveedorNombre.value_or(QStringLiteral("Compra"));
}

QString CompraListItem::formatFecha(const CompraModel& compra)
{
    if (!compra.createdAt || !compra.createdAt->isValid())
        return QStringLiteral("-");
    // The conversion can change the day: 01:00 UTC on 6 March is "05/03/2026" three hours behind
    // UTC.
    return compra.createdAt->toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
}

QString CompraListItem::subtitulo(const CompraModel& compra)
{
    QStringList partes{formatFecha(compra), etiquetaFormaPagoCompra(compra.formaPago)};
    if (compra.numeroFactura)
        partes.append(QStringLiteral("Fact. ") + *compra.numeroFactura);
    return partes.join(QStringLiteral(" · "));
}

QSize CompraListItem::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {0, kAltoFila};
}

void CompraListItem::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked, so the view must use ModeloDeFilas<CompraModel> directly; a proxy
    // model in between would make it undefined behaviour.
    const auto* modelo = static_cast<const ModeloDeFilas<CompraModel>*>(index.model());
    const CompraModel& compra = modelo->at(index.row());
    pintarFondoDeFila(*p, option, index);
    p->save();
    const QRect r = option.rect;
    const QFont fuenteMonto = AppTheme::font(16, QFont::Bold);
    const QFont fuenteEstado = AppTheme::font(12.5, QFont::DemiBold);
    const QString monto = montoSimple(compra.total);
    const QString estado = compra.estaAnulada() ? QStringLiteral("Anulada") : QString();
    const int anchoDerecha =
        std::max(QFontMetrics(fuenteMonto).horizontalAdvance(monto), QFontMetrics(fuenteEstado).horizontalAdvance(estado));
    const QRect derecha(r.right() - kMargen - anchoDerecha, r.top() + 10, anchoDerecha, r.height() - 20);
    p->setFont(fuenteMonto);
    p->setPen(QColor::fromRgba(AppColors::navy));
    p->drawText(estado.isEmpty() ? derecha : derecha.adjusted(0, 0, 0, -derecha.height() / 2), Qt::AlignRight | Qt::AlignVCenter,
                monto);
    if (!estado.isEmpty()) {
        p->setFont(fuenteEstado);
        p->setPen(QColor::fromRgba(AppColors::red));
        p->drawText(derecha.adjusted(0, derecha.height() / 2, 0, 0), Qt::AlignRight | Qt::AlignVCenter, estado);
    }

    // With a row 400 wide starting at 0 and an amount 60 wide, this text covers 20 to 307 and the
    // amount starts at 323, so the two never touch.
    const QRect texto(r.left() + kMargen + 4, r.top() + 10, r.width() - 3 * kMargen - anchoDerecha - 4, r.height() - 20);
    p->setFont(AppTheme::font(15, QFont::DemiBold));
    p->setPen(QColor::fromRgba(AppColors::navy));
    p->drawText(texto.adjusted(0, 0, 0, -texto.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(titulo(compra), Qt::ElideRight, texto.width()));
    p->setFont(AppTheme::font(13.5));
    p->setPen(QColor::fromRgba(AppColors::slate));
    p->drawText(texto.adjusted(0, texto.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(subtitulo(compra), Qt::ElideRight, texto.width()));
    p->restore();
}
