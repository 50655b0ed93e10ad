/*
 * Draws the brand: a rounded box with a looping animation and the name centred under it. All
 * measures derive from _size and shrink when the width runs short. heightForWidth and paintEvent
 * both use boxRect and nameFontSize, so the height asked of the layout matches what is painted.
 * The animation runs between the show and hide events, and each new frame triggers a repaint.
 */
#include "core/widgets/ordavio_brand.h"

#include "core/theme/app_theme.h"
#include "core/widgets/lottie_animation.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {
const QString kNombre = QStringLiteral("Ordavio");
}

OrdavioBrand::OrdavioBrand(qreal size, QWidget* parent)
    : QWidget(parent), _size(size),
      _animation(new LottieAnimation(QStringLiteral(":/lotties/Thinking learning.json"), this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(kNombre);
    connect(_animation, &LottieAnimation::frameChanged, this, qOverload<>(&QWidget::update));
}

qreal OrdavioBrand::boxWidth(int forWidth) const
{
    // With a size of 100 the box is 460 wide at most; in a width of 300 it takes the 300.
    return qBound<qreal>(0, _size * 4.6, qMax(0, forWidth));
}

QRectF OrdavioBrand::boxRect(int forWidth) const
{
    const qreal w = boxWidth(forWidth);
    return {(forWidth - w) / 2, 0, w, 0.57 * w};
}

QSizeF OrdavioBrand::naturalText() const
{
    // Measured once, at the natural size: the layout asks for many widths, and a font of its own
    // for each one would cost a font lookup every time. The text scales with its size.
    if (_naturalText.isEmpty()) {
        const QFontMetricsF fm(AppTheme::font(0.46 * _size, QFont::Bold));
        _naturalText = {fm.horizontalAdvance(kNombre), fm.height()};
    }
    return _naturalText;
}

qreal OrdavioBrand::nameFontSize(int forWidth) const
{
    const qreal natural = 0.46 * _size;
    const qreal textWidth = naturalText().width();
    if (textWidth <= forWidth || textWidth <= 0)
        return natural;
    // Shrinks the font in proportion to the missing width: a natural size of 46 with text 200
    // wide, in a width of 150, gives 46 * 150 / 200 = 34.5.
    return natural * qMax(0, forWidth) / textWidth;
}

int OrdavioBrand::heightForWidth(int width) const
{
    const qreal box = boxRect(width).height();
    // The text height follows the same ratio as the font size, which avoids measuring a second
    // font.
    const qreal textHeight = naturalText().height() * nameFontSize(width) / (0.46 * _size);
    return qCeil(box + 0.2 * _size + textHeight);
}

QSize OrdavioBrand::sizeHint() const
{
    const int w = qCeil(_size * 4.6);
    return {w, heightForWidth(w)};
}

QSize OrdavioBrand::minimumSizeHint() const
{
    // At width 0 both box and name shrink to nothing, leaving only the gap: 20 for a size of 100.
    return {0, heightForWidth(0)};
}

void OrdavioBrand::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = boxRect(width());
    if (box.width() > 0) {
        QPainterPath clip;
        clip.addRoundedRect(box, 0.28 * _size, 0.28 * _size);
        p.save();
        p.setClipPath(clip);
        p.fillRect(box, QColor::fromRgba(AppColors::lightGrey));
        const qreal w = box.width();
        // The frame is a square as wide as the box but drawn 0.35 of its width higher. As the box
        // is 0.57 as high as it is wide, the clip shows the part from 35% to 92% of the frame's
        // height.
        const QRectF target(box.left(), box.top() - 0.35 * w, w, w);
        // Rendered in device pixels to stay sharp: a box 300 wide on a screen with ratio 2 asks
        // for 600.
        const int pixels = qCeil(w * devicePixelRatioF());
        const QImage frame = _animation->frameImage(pixels);
        if (!frame.isNull())
            p.drawImage(target, frame);
        p.restore();
    }
    const qreal fontSize = nameFontSize(width());
    p.setFont(AppTheme::font(fontSize, QFont::Bold));
    p.setPen(Qt::white);
    // The same gap of 0.2 * _size is counted in heightForWidth; change both together or the name
    // gets cut.
    const qreal top = box.bottom() + 0.2 * _size;
    p.drawText(QRectF(0, top, width(), height() - top), Qt::AlignHCenter | Qt::AlignTop, kNombre);
}

void OrdavioBrand::showEvent(QShowEvent*)
{
    _animation->start();
}

void OrdavioBrand::hideEvent(QHideEvent*)
{
    // Stops the timer, so a hidden widget causes no ticks or rendering.
    _animation->stop();
}
