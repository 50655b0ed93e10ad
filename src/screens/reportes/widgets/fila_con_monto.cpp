/*
 * Paints fixed-height rows from three texts that a caller's function reads for an index, so the
 * delegate knows nothing of the model's row type. The amount is measured first and keeps its full
 * width. The title and the line under it share what is left, cut with an ellipsis when too long.
 */
#include "screens/reportes/widgets/fila_con_monto.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/lista_de_filas.h"

#include <QPainter>

namespace {
constexpr int kAltoFila = 64;
constexpr int kMargen = 16;
} // namespace

FilaConMonto::FilaConMonto(Lector lector, QObject* parent) : QStyledItemDelegate(parent), _lector(std::move(lector)) {}

QSize FilaConMonto::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {0, kAltoFila};
}

void FilaConMonto::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Textos t = _lector(index);
    pintarFondoDeFila(*p, option, index);
    p->save();
    // A 64 pixel row keeps 48 after these margins, so the title and the line under it get 24 each.
    const QRect r = option.rect.adjusted(kMargen, 8, -kMargen, -8);
    p->setFont(AppTheme::font(16, QFont::Bold));
    const int anchoMonto = QFontMetrics(p->font()).horizontalAdvance(t.monto);
    p->setPen(QColor::fromRgba(AppColors::navy));
    p->drawText(r, Qt::AlignRight | Qt::AlignVCenter, t.monto);
    // Leaves 16 pixels before the amount: in a row 400 wide, an amount of 80 leaves 368 - 96 = 272
    // for the texts.
    const QRect texto = r.adjusted(0, 0, -(anchoMonto + 16), 0);
    p->setFont(AppTheme::font(15, QFont::DemiBold));
    p->drawText(texto.adjusted(0, 0, 0, -texto.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(t.titulo, Qt::ElideRight, texto.width()));
    p->setFont(AppTheme::font(13));
    p->setPen(QColor::fromRgba(AppColors::slate));
    p->drawText(texto.adjusted(0, texto.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(t.subtitulo, Qt::ElideRight, texto.width()));
    p->restore();
}
