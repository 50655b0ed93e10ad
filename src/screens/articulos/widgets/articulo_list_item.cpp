/*
 * Draws an article row straight from its model object: paint() fetches the article, then takes its
 * texts and colour from the three static helpers, which depend on nothing but the article. The
 * badge is measured and drawn first because its width decides how much room is left for the two
 * lines of text.
 */
#include "screens/articulos/widgets/articulo_list_item.h"

#include "core/formato/formato.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/lista_de_filas.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kAltoFila = 68;
constexpr int kMargen = 16;
} // namespace

QString ArticuloListItem::subtitulo(const ArticuloModel& a)
{
    // The regular price is shown even during a promotion, with the one in force after the arrow.
    QString precio = montoSimple(a.precioVenta);
    if (a.promocionVigente)
        precio += QStringLiteral(" → ") + montoSimple(a.precioVigente);
    return a.marca ? *a.marca + QStringLiteral(" · ") + precio : precio;
}

QString ArticuloListItem::textoStock(const ArticuloModel& a)
{
    QString texto = QStringLiteral("Stock: ") + (a.stockActual ? QString::number(*a.stockActual) : QStringLiteral("-"));
    if (a.stockMinimo)
        texto += QStringLiteral(" / mín. ") + QString::number(*a.stockMinimo);
    return texto;
}

// The order of the tests matters: unknown stock is ruled out before it is read, and none left wins
// over the minimum, so 0 with a minimum of 0 is red. With a minimum of 5, 5 is amber and 6 green;
// without one, 4 is amber and 5 green.
QRgb ArticuloListItem::stockColor(const ArticuloModel& a)
{
    if (!a.stockActual)
        return AppColors::grey;
    if (*a.stockActual <= 0)
        return AppColors::red;
    if (a.stockMinimo)
        return *a.stockActual > *a.stockMinimo ? AppColors::green : AppColors::amber;
    return *a.stockActual < 5 ? AppColors::amber : AppColors::green;
}

QSize ArticuloListItem::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Only the height is asked for; paint() takes the width from the rectangle it is given.
    return {0, kAltoFila};
}

void ArticuloListItem::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked, so the view must use this model directly. With a proxy model in
    // between, the pointer would be of the wrong type.
    const auto* modelo = static_cast<const ModeloDeFilas<ArticuloModel>*>(index.model());
    const ArticuloModel& a = modelo->at(index.row());
    pintarFondoDeFila(*p, option, index);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;

    // The stock badge at the right: bold text in the stock colour on a faint tint of it.
    const QColor color = QColor::fromRgba(stockColor(a));
    const QFont fuenteInsignia = AppTheme::font(13, QFont::Bold);
    const QString stock = textoStock(a);
    // The extra 20 leaves 10 on each side of the text.
    const int anchoInsignia = QFontMetrics(fuenteInsignia).horizontalAdvance(stock) + 20;
    const QRectF insignia(r.right() - kMargen - anchoInsignia, r.center().y() - 13, anchoInsignia, 26);
    QPainterPath fondo;
    fondo.addRoundedRect(insignia, 8, 8);
    p->fillPath(fondo, AppColors::withOpacity(color.rgba(), 0.15));
    p->setFont(fuenteInsignia);
    p->setPen(color);
    p->drawText(insignia, Qt::AlignCenter, stock);

    // In a row from 0 to 399 with a badge 120 wide, the badge starts at 263 and the text gets 263
    // - 32 = 231: one margin at the left and one before the badge.
    const QRect texto(r.left() + kMargen, r.top() + 11, int(insignia.left()) - r.left() - 2 * kMargen, r.height() - 22);
    p->setFont(AppTheme::font(16, QFont::DemiBold));
    p->setPen(QColor::fromRgba(AppColors::navy));
    // The top half holds the description and the bottom half the subtitle, 23 each in a row of 68.
    // Long text is cut with an ellipsis.
    p->drawText(texto.adjusted(0, 0, 0, -texto.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(a.descripcion, Qt::ElideRight, texto.width()));
    p->setFont(AppTheme::font(13.5, a.promocionVigente ? QFont::Bold : QFont::Normal));
    p->setPen(QColor::fromRgba(a.promocionVigente ? AppColors::green : AppColors::slate));
    p->drawText(texto.adjusted(0, texto.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(subtitulo(a), Qt::ElideRight, texto.width()));

    p->restore();
}
