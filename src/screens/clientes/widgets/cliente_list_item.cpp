/*
 * Paints a customer row by hand: the badges are placed first, from the right, and the two text
 * lines share the width that is left. The static functions turn the customer into texts and
 * colours, and paint only measures and places their results.
 */
#include "screens/clientes/widgets/cliente_list_item.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/lista_de_filas.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kAltoFila = 64;
constexpr int kMargen = 16;
} // namespace

QString ClienteListItem::subtitulo(const ClienteModel& c)
{
    QStringList partes{etiquetaCondicionIva(c.condicionIva)};
    if (c.zona)
        partes.append(*c.zona);
    // A discount of 0 is left out; one of 10 adds "10% desc." as the last part.
    if (c.porcentajeDescuento > 0)
        partes.append(QString::number(c.porcentajeDescuento) + QStringLiteral("% desc."));
    return partes.join(QStringLiteral(" · "));
}

QList<QPair<QString, QRgb>> ClienteListItem::insignias(const ClienteModel& c)
{
    QList<QPair<QString, QRgb>> r;
    if (c.pendienteSync)
        r.append({QStringLiteral("Sin sincronizar"), AppColors::amber});
    if (!c.activo)
        r.append({QStringLiteral("Inactivo"), AppColors::red});
    return r;
}

QSize ClienteListItem::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Only the height is fixed here; paint takes the real width from option.rect.
    return {0, kAltoFila};
}

void ClienteListItem::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked: the view's model must be the ModeloDeFilas itself, not a proxy around
    // it.
    const auto* modelo = static_cast<const ModeloDeFilas<ClienteModel>*>(index.model());
    const ClienteModel& c = modelo->at(index.row());
    pintarFondoDeFila(*p, option, index);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;

    // Badges from the right edge inwards.
    const QFont fuenteInsignia = AppTheme::font(12.5, QFont::Bold);
    qreal derecha = r.right() - kMargen;
    const auto lista = insignias(c);
    // Walked backwards, so the first badge of insignias ends up leftmost. In a row 800 wide
    // starting at 0, derecha begins at 783; a badge with 80 of text is 100 wide, starts at 683,
    // and the next one ends at 675.
    for (auto it = lista.crbegin(); it != lista.crend(); ++it) {
        const int ancho = QFontMetrics(fuenteInsignia).horizontalAdvance(it->first) + 20;
        const QRectF insignia(derecha - ancho, r.center().y() - 12, ancho, 24);
        QPainterPath fondo;
        fondo.addRoundedRect(insignia, 8, 8);
        p->fillPath(fondo, AppColors::withOpacity(it->second, 0.15));
        p->setFont(fuenteInsignia);
        p->setPen(QColor::fromRgba(it->second));
        p->drawText(insignia, Qt::AlignCenter, it->first);
        derecha = insignia.left() - 8;
    }

    // Ends 8 short of the last badge's gap. A row 64 high leaves 44 for text, 22 for each line;
    // both are elided to this width so they cannot run under the badges.
    const QRect texto(r.left() + kMargen, r.top() + 10, int(derecha) - r.left() - kMargen - 8, r.height() - 20);
    p->setFont(AppTheme::font(16, QFont::DemiBold));
    p->setPen(QColor::fromRgba(AppColors::navy));
    p->drawText(texto.adjusted(0, 0, 0, -texto.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(c.nombre, Qt::ElideRight, texto.width()));
    p->setFont(AppTheme::font(13.5));
    p->setPen(QColor::fromRgba(AppColors::slate));
    p->drawText(texto.adjusted(0, texto.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(subtitulo(c), Qt::ElideRight, texto.width()));
    p->restore();
}
