/*
 * Turns the synchronisation state and the number of queued operations into one small widget. Two
 * provider subscriptions both lead to actualizar(), which reads the two values afresh and stores
 * the colour, the count and the tooltip. sizeHint() and paintEvent() then work from those stored
 * fields only, so a paint never touches the providers.
 */
#include "screens/home/widgets/sync_status_indicator.h"

#include "core/theme/app_colors.h"
#include "providers/offline_providers.h"
#include "providers/sync_providers.h"

#include <QPainter>
#include <QToolTip>

namespace {
constexpr int kPunto = 10;
constexpr int kSeparacion = 4;
} // namespace

SyncStatusIndicator::SyncStatusIndicator(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(&container)
{
    setObjectName(QStringLiteral("syncStatusIndicator"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The state is only in the tooltip: the keyboard must reach it too, without a look of its own.
    setFocusPolicy(Qt::TabFocus);
    // Both subscriptions run the same full refresh, so it does not matter which provider changes
    // first. The call after them fills in the first look without waiting for a change.
    _subEstado = container.listen(syncControllerProvider, this, [this] { actualizar(); });
    _subCantidad = container.listen(operacionesPendientesCountProvider, this, [this] { actualizar(); });
    actualizar();
}

QColor SyncStatusIndicator::colorDe(SyncEstado estado)
{
    // There is no default branch, so the compiler can warn when a state is added without a colour;
    // the return after the switch only serves values outside the enum.
    switch (estado) {
    case SyncEstado::desconocido:
        return QColor::fromRgba(AppColors::lavender);
    case SyncEstado::sincronizando:
        return QColor::fromRgba(AppColors::amber);
    case SyncEstado::sincronizado:
        return QColor::fromRgba(AppColors::green);
    case SyncEstado::sinConexion:
    case SyncEstado::error:
        return QColor::fromRgba(AppColors::red);
    }
    return QColor::fromRgba(AppColors::lavender);
}

QString SyncStatusIndicator::textoDe(const SyncState& state)
{
    switch (state.estado) {
    case SyncEstado::desconocido:
        return QStringLiteral("Iniciando...");
    case SyncEstado::sincronizando:
        return QStringLiteral("Sincronizando...");
    case SyncEstado::sincronizado:
        return QStringLiteral("Sincronizado");
    case SyncEstado::sinConexion:
        return QStringLiteral("Sin conexión");
    case SyncEstado::error:
        return QStringLiteral("Error al sincronizar: ") + state.error.value_or(QString());
    }
    return {};
}

QString SyncStatusIndicator::tooltipDe(const SyncState& state, qint64 pendientes)
{
    QString texto = textoDe(state);
    // With nothing queued the second line is left out and the tooltip is the state text alone.
    if (pendientes != 0)
        texto += QStringLiteral("\n%1 operación%2 sin sincronizar")
                     .arg(pendientes)
                     .arg(pendientes == 1 ? QString() : QStringLiteral("es"));
    return texto;
}

void SyncStatusIndicator::actualizar()
{
    if (!_container)
        return;
    SyncState estado;
    try {
        estado = _container->read(syncControllerProvider)->state();
        // A count that has no value yet is taken as 0, which hides the number.
        _pendientes = _container->read(operacionesPendientesCountProvider)->state().value.value_or(0);
    } catch (...) {
        // A provider that cannot be built leaves the last known look; nothing may reach the event loop.
    }
    _color = colorDe(estado.estado);
    setToolTip(tooltipDe(estado, _pendientes));
    setAccessibleName(toolTip());
    // The width depends on the digits of the count, so the layout has to ask for the size again;
    // update() is still needed for a change of colour alone.
    updateGeometry();
    update();
    // A tooltip already opened by the keyboard would keep the old text, so it is shown again with
    // the new one.
    if (hasFocus())
        mostrarEstado();
}

void SyncStatusIndicator::mostrarEstado()
{
    QToolTip::showText(mapToGlobal(QPoint(0, height())), toolTip(), this);
}

void SyncStatusIndicator::focusInEvent(QFocusEvent* event)
{
    // The base class schedules the repaint that makes the focus ring appear, and on focus out the
    // one that removes it.
    QWidget::focusInEvent(event);
    mostrarEstado();
}

void SyncStatusIndicator::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    QToolTip::hideText();
}

QFont SyncStatusIndicator::fuenteDelNumero() const
{
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    return f;
}

QSize SyncStatusIndicator::sizeHint() const
{
    // Measured with the same font that paintEvent() uses, or the number would be cut off. For 12
    // operations the width is 10 + 4 + the advance of "12"; for none it is 10.
    const QFontMetrics fm(fuenteDelNumero());
    int ancho = kPunto;
    if (_pendientes > 0)
        ancho += kSeparacion + fm.horizontalAdvance(QString::number(_pendientes));
    return {ancho, std::max(kPunto, fm.height())};
}

void SyncStatusIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_color);
    p.drawEllipse(QRectF(0, (height() - kPunto) / 2.0, kPunto, kPunto));
    if (_pendientes > 0) {
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(fuenteDelNumero());
        p.drawText(QRect(kPunto + kSeparacion, 0, width() - kPunto - kSeparacion, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::number(_pendientes));
    }
    // The focus ring of the dark bars.
    if (hasFocus()) {
        p.setPen(QPen(QColor::fromRgba(AppColors::orange), 1.5));
        p.setBrush(Qt::NoBrush);
        // Inset by half of the 1.5 pen width, so the whole stroke falls inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
}
