/*
 * Paints the logo, with or without the name beside it, at a natural size that shrinks to the width
 * available. naturalSize() is the base of it all: the size hints, the scale and the painting
 * coordinates derive from it.
 */
#include "core/widgets/company_title.h"

#include "core/theme/app_theme.h"

#include <QImageReader>
#include <QPainter>
#include <QtMath>

namespace {
const QString kNombre = QStringLiteral("BRUMARIS");

// Read once, and as PNG: letting Qt guess the format loads every image plugin first, which
// costs the first window a few milliseconds.
const QImage& logo()
{
    static const QImage imagen = [] {
        QImageReader lector(QStringLiteral(":/images/logo.png"), "png");
        lector.setAutoDetectImageFormat(false);
        return lector.read();
    }();
    return imagen;
}
} // namespace

CompanyTitle::CompanyTitle(qreal size, qreal fontSize, bool withText, QWidget* parent)
    : QWidget(parent), _size(size), _fontSize(fontSize), _withText(withText),
      _logo(QPixmap::fromImage(logo()))
{
    // With text the width may shrink and the drawing is scaled to it; the logo alone keeps a fixed
    // square.
    if (withText)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    else
        setFixedSize(naturalSize());
    setAccessibleName(kNombre);
}

QFont CompanyTitle::textFont() const
{
    QFont f = AppTheme::font(_fontSize, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    return f;
}

// The measured size is kept for good, which holds because the sizes and the text never change
// after construction. A setter for any of them would have to clear `_natural`.
QSize CompanyTitle::naturalSize() const
{
    const int logo = qCeil(_size);
    if (!_withText)
        return {logo, logo};
    // The layout asks often; the name is measured once.
    if (_natural.isEmpty()) {
        const QFontMetricsF fm(textFont());
        // The gap is 0.4 of the logo: for a size of 40 the name starts at 56, the same 1.4 factor
        // that paintEvent() uses.
        const qreal w = _size + 0.4 * _size + fm.horizontalAdvance(kNombre);
        _natural = {qCeil(w), qCeil(qMax(_size, fm.height()))};
    }
    return _natural;
}

QSize CompanyTitle::minimumSizeHint() const
{
    // A minimum width of 0 lets the layout squeeze the row, and scale() makes up for it.
    return _withText ? QSize(0, naturalSize().height()) : naturalSize();
}

qreal CompanyTitle::scale() const
{
    // A natural width of 200 in 150 pixels gives 0.75; in 300 it stays at 1.
    const qreal natural = naturalSize().width();
    return natural <= 0 ? 1.0 : qMin<qreal>(1.0, width() / natural);
}

void CompanyTitle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF natural = naturalSize();
    const qreal s = scale();
    // Centred, never scaled up.
    p.translate((width() - natural.width() * s) / 2, (height() - natural.height() * s) / 2);
    // Scaling comes after the translation, so the offset is in widget pixels and everything drawn
    // below is in natural units.
    p.scale(s, s);
    p.drawPixmap(QRectF(0, (natural.height() - _size) / 2, _size, _size), _logo, QRectF(_logo.rect()));
    if (!_withText)
        return;
    p.setFont(textFont());
    p.setPen(Qt::white);
    p.drawText(QRectF(_size * 1.4, 0, natural.width() - _size * 1.4 + 2, natural.height()),
               Qt::AlignLeft | Qt::AlignVCenter, kNombre);
}
