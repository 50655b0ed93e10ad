/*
 * Paints one row of the register history straight from the model's data, with texts and colour
 * worked out by static functions that need no view. The right end is measured first, because its
 * width decides how much is left for the two lines of text.
 */
#include "screens/caja/widgets/caja_historial_item.h"

#include "core/formato/formato.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/lista_de_filas.h"

#include <QPainter>

namespace {
constexpr int kAltoFila = 68;
constexpr int kMargen = 16;
} // namespace

QString CajaHistorialItem::formatFecha(const std::optional<QDateTime>& fecha)
{
    // A missing date and an invalid one both give the dash, so a closed register without a usable
    // date reads "Cerrada — -".
    if (!fecha || !fecha->isValid())
        return QStringLiteral("-");
    return fecha->toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString CajaHistorialItem::titulo(const CajaModel& caja)
{
    return caja.estaAbierta() ? QStringLiteral("Abierta") : QStringLiteral("Cerrada — ") + formatFecha(caja.cerradaAt);
}

QString CajaHistorialItem::subtitulo(const CajaModel& caja)
{
    // Missing parts are skipped together with their separator; the initial amount is there in any
    // case, so the line is not empty.
    QStringList partes;
    if (caja.nombreDispositivo)
        partes.append(*caja.nombreDispositivo);
    if (caja.usuarioNombre)
        partes.append(*caja.usuarioNombre);
    partes.append(QStringLiteral("Inicial: ") + montoSimple(caja.montoInicial));
    return partes.join(QStringLiteral(" · "));
}

std::optional<std::pair<QString, QRgb>> CajaHistorialItem::diferencia(const CajaModel& caja)
{
    if (caja.estaAbierta())
        return std::nullopt;
    // A missing difference is taken as 0. The sign picks the colour: 0 is green, 300 cents over is
    // amber, -1250 is red.
    const qint64 d = caja.diferencia.value_or(0);
    return std::make_pair(montoSimple(d), d == 0 ? AppColors::green : d > 0 ? AppColors::amber : AppColors::red);
}

QSize CajaHistorialItem::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Only the height is fixed here; paint takes its width from option.rect.
    return {0, kAltoFila};
}

void CajaHistorialItem::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked: the view's model must itself be a ModeloDeFilas<CajaModel>. A proxy
    // model in between would make this undefined behaviour.
    const auto* modelo = static_cast<const ModeloDeFilas<CajaModel>*>(index.model());
    const CajaModel& caja = modelo->at(index.row());
    pintarFondoDeFila(*p, option, index);
    // The view goes on using this painter for other rows, so pen, brush, font and hint are put
    // back at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;

    // The right end: the difference, or the dot of a register still open.
    int anchoDerecha = 12;
    const auto dif = diferencia(caja);
    if (dif) {
        const QFont fuente = AppTheme::font(16, QFont::Bold);
        anchoDerecha = QFontMetrics(fuente).horizontalAdvance(dif->first);
        p->setFont(fuente);
        p->setPen(QColor::fromRgba(dif->second));
        p->drawText(QRect(r.right() - kMargen - anchoDerecha, r.top(), anchoDerecha, r.height()),
                    Qt::AlignRight | Qt::AlignVCenter, dif->first);
    } else {
        p->setPen(Qt::NoPen);
        p->setBrush(QColor::fromRgba(AppColors::green));
        p->drawEllipse(QRectF(r.right() - kMargen - 12, r.center().y() - 6, 12, 12));
    }

    // What the right end leaves free. In a row 400 wide with the dot, the text starts at 20 and is
    // 400 - 48 - 12 - 4 = 336 wide, ending 15 pixels before the dot at 371. Its height of 68 - 20
    // = 48 is split into two lines of 24.
    const QRect texto(r.left() + kMargen + 4, r.top() + 10, r.width() - 3 * kMargen - anchoDerecha - 4, r.height() - 20);
    p->setFont(AppTheme::font(15, QFont::DemiBold));
    p->setPen(QColor::fromRgba(AppColors::navy));
    p->drawText(texto.adjusted(0, 0, 0, -texto.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(titulo(caja), Qt::ElideRight, texto.width()));
    p->setFont(AppTheme::font(13.5));
    p->setPen(QColor::fromRgba(AppColors::slate));
    p->drawText(texto.adjusted(0, texto.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(subtitulo(caja), Qt::ElideRight, texto.width()));
    p->restore();
}
