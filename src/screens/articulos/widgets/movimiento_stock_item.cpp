/*
 * Turns stock movements into list rows in three steps. MovimientoStockItem words one movement, the
 * model hands out its parts through roles, and the delegate paints what it reads back from those
 * roles. The delegate therefore never touches the movement itself and depends on the model only
 * through the role numbers below.
 */
#include "screens/articulos/widgets/movimiento_stock_item.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"

#include <QPainter>

namespace {
constexpr int kAltoFila = 64;
// Model and delegate must agree on these. They start above Qt::UserRole to stay clear of Qt's own
// roles.
constexpr int kSubtitulo = Qt::UserRole + 1;
constexpr int kIcono = Qt::UserRole + 2;
constexpr int kColor = Qt::UserRole + 3;
} // namespace

MovimientoStockItem::MovimientoStockItem(const MovimientoStockModel& m)
{
    // Zero is not an entry: it reads "0" without a plus and gets the red arrow.
    const bool entrada = m.cantidad > 0;
    // A negative quantity carries its own minus sign.
    titulo = (entrada ? QStringLiteral("+") : QString()) + QString::number(m.cantidad) + QStringLiteral(" · ") + m.motivo;
    // The date always comes first; user and note join only when present, so no stray separator
    // appears.
    QStringList partes{_fecha(m.createdAt)};
    if (m.usuarioNombre)
        partes << *m.usuarioNombre;
    if (m.nota)
        partes << *m.nota;
    subtitulo = partes.join(QStringLiteral(" · "));
    icono = entrada ? QStringLiteral("arrow_downward") : QStringLiteral("arrow_upward");
    color = QColor::fromRgba(entrada ? AppColors::green : AppColors::red);
}

QString MovimientoStockItem::_fecha(const QDateTime& momento)
{
    return momento.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

void MovimientosStockModel::setMovimientos(QList<MovimientoStockModel> movimientos)
{
    // The reset pair tells attached views to drop their old rows and indexes; changing the list
    // outside it would leave them pointing at rows that may be gone.
    beginResetModel();
    _movimientos = std::move(movimientos);
    endResetModel();
}

int MovimientosStockModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(_movimientos.size());
}

QVariant MovimientosStockModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _movimientos.size())
        return {};
    // Built anew on each call. Painting one row asks for four roles and so builds it four times,
    // which is worth knowing before adding costly work to the constructor.
    const MovimientoStockItem fila(_movimientos.at(index.row()));
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return fila.titulo;
    case kSubtitulo:
    // The tooltip carries the full subtitle, since paint() may cut it short.
    case Qt::ToolTipRole: return fila.subtitulo;
    case kIcono: return fila.icono;
    case kColor: return fila.color;
    default: return {};
    }
}

QSize MovimientoStockDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {0, kAltoFila};
}

void MovimientoStockDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    const int margen = 16;
    const QColor color = index.data(kColor).value<QColor>();
    const QRectF circulo(r.left() + margen, r.center().y() - 18, 36, 36);
    QColor tinte = color;
    tinte.setAlphaF(0.13f);
    p->setPen(Qt::NoPen);
    p->setBrush(tinte);
    p->drawEllipse(circulo);
    // Insetting the circle of 36 by 7 on each side leaves an icon of 22.
    paintMaterialIcon(*p, circulo.adjusted(7, 7, -7, -7), index.data(kIcono).toString(), color);

    // With the row starting at 0, the circle ends at 52 and the text begins at 66. Title and
    // subtitle then share the height in equal halves.
    const QRect texto(int(circulo.right()) + 14, r.top() + 10, r.right() - int(circulo.right()) - 14 - margen, r.height() - 20);
    p->setFont(AppTheme::font(15, QFont::DemiBold));
    p->setPen(QColor::fromRgba(AppColors::navy));
    p->drawText(texto.adjusted(0, 0, 0, -texto.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, texto.width()));
    p->setFont(AppTheme::font(13));
    p->setPen(QColor::fromRgba(AppColors::slate));
    p->drawText(texto.adjusted(0, texto.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(index.data(kSubtitulo).toString(), Qt::ElideRight, texto.width()));
    // The last row gets no rule, as there is nothing below to separate.
    if (index.row() + 1 < index.model()->rowCount()) {
        p->setPen(QColor::fromRgba(AppColors::border));
        p->drawLine(r.left() + margen, r.bottom(), r.right() - margen, r.bottom());
    }
    // Gives the painter back as it came, since the view goes on using it for other rows.
    p->restore();
}
