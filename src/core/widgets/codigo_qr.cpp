/*
 * Encodes text into a square matrix of modules with libqrencode and paints it as vector
 * rectangles. CodigoQr::setTexto() encodes once and stores the matrix; paintEvent() then picks a
 * whole-pixel module size and hands the drawing to pintarQr(), which works with any painter.
 */
#include "core/widgets/codigo_qr.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <memory>
#include <qrencode.h>
#include <stdexcept>

MatrizQr MatrizQr::codificar(const QByteArray& texto)
{
    // Data mode: the text is taken as bytes, so no character is reinterpreted by the encoder.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> codigo(
        QRcode_encodeData(static_cast<int>(texto.size()), reinterpret_cast<const unsigned char*>(texto.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    // The encoder returns null on failure, for instance when the text is too long even for the
    // largest code.
    if (!codigo)
        throw std::runtime_error("El texto no entra en un código QR.");
    MatrizQr m;
    m._lado = codigo->width;
    m._modulos.resize(static_cast<size_t>(m._lado) * static_cast<size_t>(m._lado));
    // libqrencode uses one byte per module: the lowest bit is the colour, and the others describe
    // its role in the symbol.
    for (size_t i = 0; i < m._modulos.size(); ++i)
        m._modulos[i] = (codigo->data[i] & 1) != 0;
    return m;
}

void pintarQr(QPainter& painter, const QRectF& destino, const MatrizQr& matriz, int margen, const QColor& color)
{
    const int total = matriz.lado() + 2 * margen;
    // An empty matrix draws nothing, and a total of zero or less, possible with a negative margin,
    // must not reach the division below.
    if (matriz.lado() == 0 || total <= 0)
        return;
    const qreal modulo = std::min(destino.width(), destino.height()) / total;
    // For a 100 x 100 target at 0,0 with 21 modules and a margin of 2, the total is 25, a module
    // is 4 and the first one starts at 50 - 50 + 8 = 8.
    const QPointF origen(destino.center().x() - modulo * total / 2 + modulo * margen,
                         destino.center().y() - modulo * total / 2 + modulo * margen);
    // One rectangle per horizontal run of dark modules keeps the path small.
    QPainterPath camino;
    for (int y = 0; y < matriz.lado(); ++y) {
        for (int x = 0; x < matriz.lado();) {
            if (!matriz.oscuro(x, y)) {
                ++x;
                continue;
            }
            const int inicio = x;
            while (x < matriz.lado() && matriz.oscuro(x, y))
                ++x;
            camino.addRect(QRectF(origen.x() + inicio * modulo, origen.y() + y * modulo, (x - inicio) * modulo, modulo));
        }
    }
    camino.setFillRule(Qt::WindingFill);
    painter.save();
    // Antialiasing would leave faint seams where neighbouring rectangles meet.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(camino, color);
    painter.restore();
}

CodigoQr::CodigoQr(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(120, 120);
}

void CodigoQr::setTexto(const QString& texto)
{
    // Encoding comes first because it may throw: the previous matrix and text then stay in place
    // and still match.
    _matriz = texto.isEmpty() ? MatrizQr() : MatrizQr::codificar(texto.toUtf8());
    _texto = texto;
    update();
}

void CodigoQr::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int lado = std::min(width(), height());
    const QRect cuadro((width() - lado) / 2, (height() - lado) / 2, lado, lado);
    painter.fillRect(cuadro, Qt::white);
    if (_matriz.lado() == 0)
        return;
    constexpr int margen = 2;
    const int total = _matriz.lado() + 2 * margen;
    // Whole pixels per module: a fractional size smears the edges on screen.
    const int modulo = std::max(1, lado / total);
    // A side of 220 with 25 modules in total gives 8 pixels each and 200 used, so the code sits 10
    // pixels in. pintarQr() divides 200 by 25 and gets exactly 8 again.
    const int usado = modulo * total;
    pintarQr(painter, QRectF(cuadro.x() + (lado - usado) / 2, cuadro.y() + (lado - usado) / 2, usado, usado), _matriz, margen);
}
