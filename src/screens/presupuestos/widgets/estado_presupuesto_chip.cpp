/*
 * Draws a quote's state as a rounded label. One colour is picked from the quote's state and used
 * twice, opaque for the text and at 14% for the fill.
 */
#include "screens/presupuestos/widgets/estado_presupuesto_chip.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

namespace {
constexpr QRgb kVerde = 0xFF1E9E6F;
constexpr QRgb kRojo = 0xFFE0505F;
constexpr QRgb kAmbar = 0xFFE8A23C;
constexpr QRgb kAzul = 0xFF5C7CE0;

QString rgba(QRgb rgb, double opacidad)
{
    const QColor c = AppColors::withOpacity(rgb, opacidad);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}
} // namespace

QRgb EstadoPresupuestoChip::colorDe(const PresupuestoModel& p)
{
    // The first match wins, so an accepted quote that has also expired is green, not amber.
    if (p.estaConvertido() || p.aceptado())
        return kVerde;
    if (p.estaAnulado() || p.rechazado())
        return kRojo;
    if (p.vencido)
        return kAmbar;
    return kAzul;
}

EstadoPresupuestoChip::EstadoPresupuestoChip(const PresupuestoModel& presupuesto, bool compacto, QWidget* parent)
    : QLabel(presupuesto.etiquetaEstado(), parent)
{
    setObjectName(QStringLiteral("estadoPresupuesto"));
    setFont(AppTheme::font(compacto ? 12 : 14, QFont::DemiBold));
    const QRgb tinta = colorDe(presupuesto);
    setAlignment(Qt::AlignCenter);
    // The first arg call fills %1 and %2 together; the later ones fill %3 to %5 in order. Compact
    // gives a 9px radius and 2px 8px padding.
    setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: %3px; padding: %4px %5px;")
                      .arg(rgba(tinta, 1.0), rgba(tinta, 0.14))
                      .arg(compacto ? 9 : 11)
                      .arg(compacto ? 2 : 4)
                      .arg(compacto ? 8 : 12));
    // Maximum keeps a layout from stretching the pill beyond its text.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}
