#pragma once

#include <QWidget>

class LottieAnimation;

// The product's brand: a rounded box showing the middle band of the brand animation, and the
// name under it. Shrinks to the available width, keeping its proportions.
class OrdavioBrand : public QWidget {
    Q_OBJECT
public:
    explicit OrdavioBrand(qreal size, QWidget* parent = nullptr);

    qreal brandSize() const { return _size; }
    // The animation box for a given width of the widget.
    QRectF boxRect(int forWidth) const;
    // The name's font size after scaling it down to fit `forWidth`.
    qreal nameFontSize(int forWidth) const;
    LottieAnimation* animation() const { return _animation; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    qreal boxWidth(int forWidth) const;
    // Width and height of the name at its natural font size.
    QSizeF naturalText() const;

    qreal _size;
    LottieAnimation* _animation;
    mutable QSizeF _naturalText;
};
