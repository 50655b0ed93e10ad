/*
 * Paints and drives a button whose look and enabled state both follow from two values, the action
 * and the busy flag. Each change to either goes through sync, which enables or disables the
 * button, runs or stops the animation timer and asks for a repaint. While busy, the timer triggers
 * repaints and the elapsed clock gives the spinner its position.
 */
#include "core/widgets/primary_button.h"

#include "core/theme/app_theme.h"
#include "core/widgets/circular_progress.h"

#include <QPainter>
#include <QPainterPath>

PrimaryButton::PrimaryButton(const QString& label, std::function<void()> onPressed, bool busy, QWidget* parent)
    : QAbstractButton(parent), _onPressed(std::move(onPressed)), _busy(busy)
{
    setText(label);
    setFont(AppTheme::font(15, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(48);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Repaints on entering and leaving, which the hover colour in backgroundColor depends on.
    setAttribute(Qt::WA_Hover);
    // About 60 repaints a second while the spinner runs.
    _ticker.setInterval(16);
    connect(&_ticker, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!_busy && _onPressed)
            _onPressed();
    });
    sync();
}

void PrimaryButton::setOnPressed(std::function<void()> onPressed)
{
    _onPressed = std::move(onPressed);
    sync();
}

void PrimaryButton::setBusy(bool busy)
{
    // Without this, a repeated setBusy(true) would restart the clock and make the spinner jump
    // back.
    if (_busy == busy)
        return;
    _busy = busy;
    sync();
}

void PrimaryButton::sync()
{
    setEnabled(!_busy && _onPressed);
    if (_busy) {
        _clock.start();
        _ticker.start();
    } else {
        _ticker.stop();
    }
    update();
}

// The order matters: disabled wins over everything, and pressed wins over hover, since the pointer
// is normally over a pressed button.
QColor PrimaryButton::backgroundColor() const
{
    if (!isEnabled())
        return AppColors::withOpacity(AppColors::indigo, 0.6);
    if (isDown())
        return QColor::fromRgba(AppColors::indigo).darker(115);
    if (underMouse())
        return QColor::fromRgba(AppColors::indigo).lighter(112);
    return QColor::fromRgba(AppColors::indigo);
}

QSize PrimaryButton::sizeHint() const
{
    // The 48 covers the two 16 text margins of paintEvent and 16 spare: a 200 wide label gives
    // 248, a 100 wide one gives the floor of 160.
    return {qMax(160, fontMetrics().horizontalAdvance(text()) + 48), 48};
}

QSize PrimaryButton::minimumSizeHint() const
{
    return {64, 48};
}

void PrimaryButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(r, 10, 10);
    p.fillPath(shape, backgroundColor());
    if (hasFocus() && !_busy) {
        p.setPen(QPen(AppColors::withOpacity(AppColors::white, 0.55), 2));
        p.drawRoundedRect(r.adjusted(3, 3, -3, -3), 8, 8);
    }
    if (_busy) {
        const QRectF spin(r.center().x() - 10, r.center().y() - 10, 20, 20);
        CircularProgress::paintArc(p, spin, 2, Qt::white, _clock.elapsed());
        return;
    }
    p.setFont(font());
    p.setPen(Qt::white);
    // The elision width takes off the same 32 as the two side margins; change them together.
    p.drawText(r.adjusted(16, 0, -16, 0), Qt::AlignCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, width() - 32));
}
