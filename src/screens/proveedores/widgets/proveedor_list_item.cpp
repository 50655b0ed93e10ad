/*
 * Paints a supplier's row by hand and gives it a fixed height. The layout goes from right to left:
 * the pill of an inactive supplier is placed first, and the texts get the width that remains.
 * subtitulo builds the second line, and whether that is empty decides where the name sits.
 */
#include "screens/proveedores/widgets/proveedor_list_item.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/lista_de_filas.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kAltoFila = 64;
constexpr int kMargen = 16;
} // namespace

// Absent values are skipped, so the separator stands only between two parts; with neither value
// the result is empty.
QString ProveedorListItem::subtitulo(const ProveedorModel& p)
{
    QStringList partes;
    for (const auto& valor : {p.cuit, p.telefono})
        if (valor)
            partes.append(*valor);
    return partes.join(QStringLiteral(" · "));
}

QSize ProveedorListItem::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {0, kAltoFila};
}

void ProveedorListItem::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked: the view must use the ModeloDeFilas directly, since a proxy model in
    // between would make it invalid.
    const auto* modelo = static_cast<const ModeloDeFilas<ProveedorModel>*>(index.model());
    const ProveedorModel& proveedor = modelo->at(index.row());
    pintarFondoDeFila(*p, option, index);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;

    qreal derecha = r.right() - kMargen;
    if (!proveedor.activo) {
        const QFont fuente = AppTheme::font(12.5, QFont::Bold);
        const QString inactivo = QStringLiteral("Inactivo");
        const int ancho = QFontMetrics(fuente).horizontalAdvance(inactivo) + 20;
        // For a row from x 0 to 399 and a word 50 wide, the pill is 70 wide and spans 313 to 383;
        // the text's limit then moves to 305.
        const QRectF pildora(derecha - ancho, r.center().y() - 12, ancho, 24);
        QPainterPath fondo;
        fondo.addRoundedRect(pildora, 8, 8);
        p->fillPath(fondo, AppColors::withOpacity(AppColors::red, 0.15));
        p->setFont(fuente);
        p->setPen(QColor::fromRgba(AppColors::red));
        p->drawText(pildora, Qt::AlignCenter, inactivo);
        derecha = pildora.left() - 8;
    }

    // In a row 64 high this leaves 44 for text. The name takes the upper 22 and the subtitle the
    // lower 22; without a subtitle the name is centred in all 44.
    const QRect texto(r.left() + kMargen, r.top() + 10, int(derecha) - r.left() - kMargen - 8, r.height() - 20);
    const QString sub = subtitulo(proveedor);
    p->setFont(AppTheme::font(16, QFont::DemiBold));
    p->setPen(QColor::fromRgba(AppColors::navy));
    p->drawText(sub.isEmpty() ? texto : texto.adjusted(0, 0, 0, -texto.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(proveedor.nombre, Qt::ElideRight, texto.width()));
    p->setFont(AppTheme::font(13.5));
    p->setPen(QColor::fromRgba(AppColors::slate));
    p->drawText(texto.adjusted(0, texto.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(sub, Qt::ElideRight, texto.width()));
    p->restore();
}
