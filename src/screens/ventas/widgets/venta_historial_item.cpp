/*
 * Draws a sale as a fixed-height row with an icon and two lines of text. paint reads the sale
 * straight from the row model and takes its lines from titulo and subtitulo, which need no widget
 * and can be used alone.
 */
#include "screens/ventas/widgets/venta_historial_item.h"

#include "core/formato/formato.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/lista_de_filas.h"
#include "screens/ventas/widgets/forma_pago_selector.h"

#include <QPainter>

namespace {
constexpr int kAltoFila = 64;
constexpr int kMargen = 14;
constexpr int kIcono = 24;
} // namespace

QString VentaHistorialItem::titulo(const VentaModel& venta)
{
    // A sale without a number shows a dash, as in "Venta #-".
    return QStringLiteral("Venta #") + (venta.numero ? QString::number(*venta.numero) : QStringLiteral("-")) +
           QStringLiteral(" · ") + montoSimple(venta.total);
}

QString VentaHistorialItem::subtitulo(const VentaModel& venta)
{
    QStringList partes;
    partes << (venta.createdAt ? venta.createdAt->toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString());
    partes << etiquetaFormaPago(venta.formaPago);
    // The marks add up: a sale charged on the terminal and then cancelled shows both, in this
    // order.
    if (venta.pagoPointAprobado)
        partes << QStringLiteral("Cobrada con Mercado Pago");
    if (venta.estaAnulada())
        partes << QStringLiteral("Anulada");
    return partes.join(QStringLiteral(" · "));
}

QSize VentaHistorialItem::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {0, kAltoFila};
}

void VentaHistorialItem::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked: the view's model must be this very type, and a proxy model in between
    // would break it.
    const auto* modelo = static_cast<const ModeloDeFilas<VentaModel>*>(index.model());
    const VentaModel& venta = modelo->at(index.row());
    pintarFondoDeFila(*p, option, index);
    p->save();
    const QRect r = option.rect;
    const bool anulada = venta.estaAnulada();
    p->drawPixmap(r.left() + kMargen, r.center().y() - kIcono / 2,
                  materialPixmap(anulada ? QStringLiteral("cancel") : QStringLiteral("receipt"), kIcono,
                                 QColor::fromRgba(anulada ? AppColors::red : AppColors::green), p->device()->devicePixelRatioF()));
    // The text starts at 14 + 24 + 14 = 52 and ends 14 before the right edge: a row 400 wide gives
    // it 400 - 66 = 334. Its height, 64 - 16 = 48, is split into two lines of 24.
    const QRect texto(r.left() + 2 * kMargen + kIcono, r.top() + 8, r.width() - 3 * kMargen - kIcono, r.height() - 16);
    p->setFont(AppTheme::font(15, QFont::DemiBold));
    p->setPen(QColor::fromRgba(AppColors::navy));
    p->drawText(texto.adjusted(0, 0, 0, -texto.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(titulo(venta), Qt::ElideRight, texto.width()));
    p->setFont(AppTheme::font(13));
    p->setPen(QColor::fromRgba(AppColors::slate));
    p->drawText(texto.adjusted(0, texto.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(subtitulo(venta), Qt::ElideRight, texto.width()));
    p->restore();
}
