/*
 * Lets QComboBox paint itself first, then draws the arrow on top near the right edge, in a paler
 * colour when disabled.
 */
#include "core/widgets/desplegable.h"

#include "core/theme/app_colors.h"
#include "core/theme/material_icon.h"

#include <QPainter>

void Desplegable::paintEvent(QPaintEvent* event)
{
    QComboBox::paintEvent(event);
    QPainter p(this);
    const QColor color = QColor::fromRgba(isEnabled() ? AppColors::slate : AppColors::border);
    paintMaterialIcon(p, QRectF(width() - 34, height() / 2.0 - 12, 24, 24), QStringLiteral("arrow_drop_down"), color);
}
