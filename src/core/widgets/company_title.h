#pragma once

#include <QPixmap>
#include <QWidget>

// The maker's mark: its logo, and optionally its name beside it, scaled down to fit.
class CompanyTitle : public QWidget {
    Q_OBJECT
public:
    CompanyTitle(qreal size, qreal fontSize, bool withText, QWidget* parent = nullptr);

    bool withText() const { return _withText; }
    // The scale the row is drawn at in the current width (1 when it fits).
    qreal scale() const;
    QSize naturalSize() const;

    QSize sizeHint() const override { return naturalSize(); }
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont textFont() const;

    qreal _size;
    qreal _fontSize;
    bool _withText;
    QPixmap _logo;
    mutable QSize _natural;
};
