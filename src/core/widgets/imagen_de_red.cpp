/*
 * Downloads a picture and paints it with rounded corners, shrunk to fit but not enlarged. setUrl
 * drops any request under way and starts the new one; the reply goes through mostrar, which shows
 * or hides the widget and makes the layout ask for its size again. The signal terminada then
 * reports the outcome.
 */
#include "core/widgets/imagen_de_red.h"

#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <algorithm>

namespace {
constexpr int kRadio = 8;
}

ImagenDeRed::ImagenDeRed(int altoMaximo, QWidget* parent) : QWidget(parent), _altoMaximo(altoMaximo)
{
    _red.setTransferTimeout(15000);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    hide();
}

void ImagenDeRed::setUrl(const QString& direccion)
{
    // The same address again starts no request and emits nothing.
    if (direccion == _direccion)
        return;
    _direccion = direccion;
    // abort() emits finished at once. With _pedido already cleared, the handler below only deletes
    // the old reply and leaves the picture and the signal alone.
    if (QNetworkReply* anterior = _pedido.data()) {
        _pedido = nullptr; // its answer no longer counts
        anterior->abort();
    }
    mostrar({});
    const QUrl url(direccion);
    // A server-given address must not make the application read local files or other schemes.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        // This signal goes out before setUrl returns, so listeners must be connected beforehand.
        emit terminada(false);
        return;
    }
    QNetworkReply* pedido = _red.get(QNetworkRequest(url));
    _pedido = pedido;
    connect(pedido, &QNetworkReply::finished, this, [this, pedido] {
        pedido->deleteLater();
        if (pedido != _pedido)
            return;
        QPixmap imagen;
        if (pedido->error() == QNetworkReply::NoError)
            imagen.loadFromData(pedido->readAll());
        mostrar(imagen);
        emit terminada(!imagen.isNull());
    });
}

void ImagenDeRed::setAltoMaximo(int alto)
{
    _altoMaximo = alto;
    updateGeometry();
    update();
}

void ImagenDeRed::mostrar(QPixmap imagen)
{
    _imagen = std::move(imagen);
    setVisible(!_imagen.isNull());
    updateGeometry();
    update();
}

QSize ImagenDeRed::sizeHint() const
{
    if (_imagen.isNull())
        return {0, 0};
    const QSize s = _imagen.size().scaled(QSize(QWIDGETSIZE_MAX, _altoMaximo), Qt::KeepAspectRatio);
    // With a limit of 200, an 800x400 picture asks for 400x200, while a 300x100 one keeps its own
    // size.
    return _imagen.height() > _altoMaximo ? s : _imagen.size();
}

int ImagenDeRed::heightForWidth(int width) const
{
    if (_imagen.isNull() || _imagen.width() == 0)
        return 0;
    // An 800x400 picture given a width of 400 needs 400 * 400 / 800 = 200, unless the limit is
    // lower.
    return std::min({_altoMaximo, _imagen.height(), _imagen.height() * width / _imagen.width()});
}

void ImagenDeRed::paintEvent(QPaintEvent*)
{
    if (_imagen.isNull())
        return;
    const QSize s = _imagen.size().scaled(size().boundedTo(_imagen.size()), Qt::KeepAspectRatio);
    const QRectF destino(0, (height() - s.height()) / 2.0, s.width(), s.height());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath borde;
    borde.addRoundedRect(destino, kRadio, kRadio);
    p.setClipPath(borde);
    p.drawPixmap(destino.toRect(), _imagen);
}
