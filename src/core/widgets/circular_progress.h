#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QPainter;

// An indeterminate circular progress indicator (a turning arc).
class CircularProgress : public QWidget {
    Q_OBJECT
public:
    CircularProgress(int diameter, qreal strokeWidth, const QColor& color, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {_diameter, _diameter}; }
    // Paints the arc for the time `elapsedMs` since the start; shared with buttons that spin inside.
    static void paintArc(QPainter& p, const QRectF& rect, qreal strokeWidth, const QColor& color, qint64 elapsedMs);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    int _diameter;
    qreal _stroke;
    QColor _color;
    QTimer _ticker;
    QElapsedTimer _clock;
};
