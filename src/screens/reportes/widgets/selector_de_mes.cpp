/*
 * Lays out a month label between two chevrons and passes their clicks on as signals. A click
 * changes nothing here: the label moves when the owner answers with setMes, so it does not run
 * ahead of the month in force.
 */
#include "screens/reportes/widgets/selector_de_mes.h"

#include "core/formato/formato.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {
// The button shows an icon and no text, so the same words serve as its tooltip and as its name for
// screen readers.
QToolButton* chevron(const QString& icono, const QString& texto, const QString& nombre, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(nombre);
    b->setIcon(materialIcon(icono, 26, QColor::fromRgba(AppColors::indigo)));
    b->setIconSize(QSize(26, 26));
    b->setToolTip(texto);
    b->setAccessibleName(texto);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
} // namespace

SelectorDeMes::SelectorDeMes(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("selectorDeMes"));
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(8);
    auto* anterior = chevron(QStringLiteral("chevron_left"), QStringLiteral("Mes anterior"), QStringLiteral("mesAnteriorButton"), this);
    auto* siguiente = chevron(QStringLiteral("chevron_right"), QStringLiteral("Mes siguiente"), QStringLiteral("mesSiguienteButton"), this);
    _mes = new QLabel(this);
    _mes->setObjectName(QStringLiteral("mesLabel"));
    _mes->setFont(AppTheme::font(17, QFont::DemiBold));
    _mes->setAlignment(Qt::AlignCenter);
    // Wide enough for "septiembre 2026", so the chevrons stay put from month to month.
    _mes->setMinimumWidth(QFontMetrics(_mes->font()).horizontalAdvance(QStringLiteral("septiembre 0000")) + 16);
    // The stretches at both ends keep the label and its chevrons together in the middle of the
    // row.
    fila->addStretch();
    fila->addWidget(anterior);
    fila->addWidget(_mes);
    fila->addWidget(siguiente);
    fila->addStretch();
    // Signal joined to signal: the checked flag that clicked carries is dropped, as the owner has
    // no use for it.
    connect(anterior, &QToolButton::clicked, this, &SelectorDeMes::anteriorPedido);
    connect(siguiente, &QToolButton::clicked, this, &SelectorDeMes::siguientePedido);
}

// Takes the date part alone; the time of day plays no role in the label.
void SelectorDeMes::setMes(const QDateTime& mes)
{
    _mes->setText(mesYAnio(mes.date()));
}

// The label is the one place where this widget keeps the month, so the text is empty until the
// first setMes.
QString SelectorDeMes::texto() const
{
    return _mes->text();
}
