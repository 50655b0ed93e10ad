#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

class QPainter;
class QRectF;

// The modules of a QR code (error correction level M), square, true where dark.
class MatrizQr {
public:
    // Throws std::runtime_error when the text does not fit in a QR code.
    static MatrizQr codificar(const QByteArray& texto);

    int lado() const { return _lado; }
    bool oscuro(int x, int y) const { return _modulos[static_cast<size_t>(y * _lado + x)]; }

private:
    int _lado = 0;
    std::vector<bool> _modulos;
};

// Draws the code as filled squares (vectors, so a PDF stays sharp) centred in `destino`, leaving
// `margen` light modules around it; the light parts are left unpainted.
void pintarQr(QPainter& painter, const QRectF& destino, const MatrizQr& matriz, int margen = 0,
              const QColor& color = Qt::black);

// A QR code on white with a quiet zone, as large as the widget allows and snapped to whole pixels
// per module so a camera reads it at any size.
class CodigoQr : public QWidget {
    Q_OBJECT
public:
    explicit CodigoQr(QWidget* parent = nullptr);

    // An empty text shows an empty white square. Throws like MatrizQr::codificar.
    void setTexto(const QString& texto);
    QString texto() const { return _texto; }

    QSize sizeHint() const override { return {220, 220}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override { return ancho; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _texto;
    MatrizQr _matriz;
};
