/*
 * Draws a turning arc whose position and length come only from elapsed time, so a late or skipped
 * tick never slows it down. The timer merely asks for repaints, and runs only while the widget is
 * shown.
 */
#include "core/widgets/circular_progress.h"

#include <QPainter>
#include <QtMath>

CircularProgress::CircularProgress(int diameter, qreal strokeWidth, const QColor& color, QWidget* parent)
    : QWidget(parent), _diameter(diameter), _stroke(strokeWidth), _color(color)
{
    setFixedSize(diameter, diameter);
    _ticker.setInterval(16);
    connect(&_ticker, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    _clock.start();
}

void CircularProgress::paintArc(QPainter& p, const QRectF& rect, qreal strokeWidth, const QColor& color, qint64 elapsedMs)
{
    const qreal t = qreal(elapsedMs);
    // At 0.3 degrees per millisecond a turn takes 1200 ms. The sweep follows a 1400 ms cosine: 40
    // degrees at 0, 270 at 700, and 40 again at 1400.
    const qreal rotation = std::fmod(t * 0.3, 360.0);
    const qreal sweep = 40.0 + 230.0 * (0.5 - 0.5 * std::cos(t / 1400.0 * 2 * M_PI));
    const qreal half = strokeWidth / 2;
    QPen pen(color, strokeWidth, Qt::SolidLine, Qt::RoundCap);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree, anticlockwise when positive, hence the factor and
    // the minus signs.
    p.drawArc(rect.adjusted(half, half, -half, -half), int(-rotation * 16), int(-sweep * 16));
    p.restore();
}

void CircularProgress::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const qreal side = qMin(width(), height());
    const QRectF r((width() - side) / 2, (height() - side) / 2, side, side);
    paintArc(p, r, _stroke, _color, _clock.elapsed());
}

void CircularProgress::showEvent(QShowEvent*)
{
    _ticker.start();
}

void CircularProgress::hideEvent(QHideEvent*)
{
    _ticker.stop();
}
