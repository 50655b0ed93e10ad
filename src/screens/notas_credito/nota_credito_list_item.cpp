/*
 * Draws a credit note as a list row with a painter, without child widgets. paint takes the note
 * straight from the model, places the amount at the right first and gives the title and subtitle
 * the width that is left. The text functions are static and keep no state, so the same wording can
 * be used elsewhere, as the list screen does when it passes titulo to its model.
 */
#include "screens/notas_credito/nota_credito_list_item.h"

#include "core/formato/formato.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/lista_de_filas.h"

#include <QPainter>

namespace {
constexpr int kAltoFila = 68;
constexpr int kMargen = 16;
} // namespace

QString NotaCreditoListItem::titulo(const NotaCreditoModel& nota)
{
    return QStringLiteral("NC #%1 — venta #%2")
        .arg(nota.numero)
        .arg(nota.ventaNumero ? QString::number(*nota.ventaNumero) : QStringLiteral("-"));
}

QString NotaCreditoListItem::subtitulo(const NotaCreditoModel& nota)
{
    // Converted to local time first, so the day can differ from the stored one: 01:30 UTC on the
    // 5th shows as the 4th in a zone three hours behind.
    const QString fecha = nota.createdAt ? nota.createdAt->toLocalTime().toString(QStringLiteral("dd/MM/yyyy"))
                                         : QStringLiteral("-");
    return fecha + QStringLiteral(" · ") + nota.motivo;
}

QString NotaCreditoListItem::monto(const NotaCreditoModel& nota)
{
    return QStringLiteral("-") + montoSimple(nota.total);
}

QSize NotaCreditoListItem::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {0, kAltoFila};
}

void NotaCreditoListItem::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked: the view must use this model directly, with no proxy in between.
    const auto* modelo = static_cast<const ModeloDeFilas<NotaCreditoModel>*>(index.model());
    const NotaCreditoModel& nota = modelo->at(index.row());
    pintarFondoDeFila(*p, option, index);
    p->save();
    const QRect r = option.rect;
    const QFont fuenteMonto = AppTheme::font(16, QFont::Bold);
    const QString importe = monto(nota);
    const int anchoDerecha = QFontMetrics(fuenteMonto).horizontalAdvance(importe);
    p->setFont(fuenteMonto);
    p->setPen(QColor::fromRgba(AppColors::navy));
    p->drawText(QRect(r.right() - kMargen - anchoDerecha, r.top(), anchoDerecha, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                importe);

    // In a row 400 wide starting at 0, with an amount of 80, the text starts at 20 and is 268
    // wide, ending near 288; the amount starts at 303. Longer text is elided.
    const QRect texto(r.left() + kMargen + 4, r.top() + 10, r.width() - 3 * kMargen - anchoDerecha - 4, r.height() - 20);
    p->setFont(AppTheme::font(15, QFont::DemiBold));
    // The title takes the upper half of the text area and the subtitle the lower: 24 pixels each
    // of the 48 left in a 68 pixel row.
    p->drawText(texto.adjusted(0, 0, 0, -texto.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(titulo(nota), Qt::ElideRight, texto.width()));
    p->setFont(AppTheme::font(13.5));
    p->setPen(QColor::fromRgba(AppColors::slate));
    p->drawText(texto.adjusted(0, texto.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(subtitulo(nota), Qt::ElideRight, texto.width()));
    p->restore();
}
