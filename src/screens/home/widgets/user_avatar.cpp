/*
 * Shows a user's picture in a circle, with initials in its place until a picture is there. An
 * avatar asks the shared store for its address; the store answers from memory or starts one
 * download, and announces the address through lista() when that ends. Avatars waiting for the
 * address then ask again and find the result stored. Failures are stored as null images, which
 * leave the initials in place.
 */
#include "screens/home/widgets/user_avatar.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>

namespace {

// Pictures are kept small: an avatar is at most a few dozen pixels across.
constexpr int kLadoGuardado = 256;
// A tiny file can still claim a huge picture; that one is not decoded.
constexpr int kLadoMaximoLeido = 8192;

// The pictures of the run, by address: fetched once, shared by every avatar. A failed picture
// stays failed for the run (a null image), so redraws do not fetch it again.
class ImagenesDeAvatar : public QObject {
    Q_OBJECT
public:
    static ImagenesDeAvatar& instancia()
    {
        // The pointer turns null when the object is deleted, so a later call makes a new store and
        // does not return a dangling reference.
        static QPointer<ImagenesDeAvatar> unica;
        if (!unica) {
            unica = new ImagenesDeAvatar();
            // Gone before the application object: a network manager that outlives it crashes
            // its worker thread on the way out.
            qAddPostRoutine([] { delete unica; });
        }
        return *unica;
    }

    // The picture when it has arrived; otherwise starts fetching it (once) and answers nothing.
    // A null image means it could not be had.
    std::optional<QImage> imagen(const QString& direccion)
    {
        const auto it = _listas.constFind(direccion);
        if (it != _listas.cend())
            return *it;
        if (!_enCurso.contains(direccion))
            descargar(direccion);
        // Looked up again because descargar() stores a null image at once for an address it
        // rejects, without emitting lista(). The caller gets that final answer now and does not
        // wait for a signal that never comes.
        const auto listo = _listas.constFind(direccion);
        return listo != _listas.cend() ? std::optional<QImage>(*listo) : std::nullopt;
    }

signals:
    void lista(const QString& direccion);

private:
    ImagenesDeAvatar() = default;

    void descargar(const QString& direccion)
    {
        const QUrl url(direccion, QUrl::StrictMode);
        const QString esquema = url.scheme();
        // Only absolute http and https addresses with a host are requested; a local file path, for
        // example, ends here as a failed picture.
        if (!url.isValid() || url.host().isEmpty()
            || (esquema != QLatin1String("http") && esquema != QLatin1String("https"))) {
            _listas.insert(direccion, QImage());
            return;
        }
        // Marked before the request starts, so further avatars with the same address wait for this
        // reply and do not send their own.
        _enCurso.insert(direccion);
        QNetworkRequest pedido(url);
        // In milliseconds. A stalled transfer is aborted and reaches the finished handler as an
        // error, so the address does not stay in _enCurso for good.
        pedido.setTransferTimeout(15000);
        QNetworkReply* respuesta = _red.get(pedido);
        // Shared by the readyRead and finished handlers, which outlive this function; it is freed
        // when the connections holding it go away with the reply.
        auto bytes = std::make_shared<QByteArray>();
        const auto demasiado = [respuesta] {
            // Set before abort(), because abort() emits finished() and that handler reads the
            // property.
            respuesta->setProperty("demasiado", true);
            respuesta->abort();
        };
        // A declared length over the limit ends the download before the body is collected. The
        // header may be missing or wrong, so the bytes that really arrive are counted as well.
        connect(respuesta, &QNetworkReply::metaDataChanged, this, [respuesta, demasiado] {
            const QVariant largo = respuesta->header(QNetworkRequest::ContentLengthHeader);
            if (largo.isValid() && largo.toLongLong() > kLimiteDeImagenDeAvatar)
                demasiado();
        });
        connect(respuesta, &QNetworkReply::readyRead, this, [respuesta, bytes, demasiado] {
            bytes->append(respuesta->readAll());
            if (bytes->size() > kLimiteDeImagenDeAvatar)
                demasiado();
        });
        connect(respuesta, &QNetworkReply::finished, this, [this, respuesta, bytes, direccion] {
            // The reply is still emitting its signal here, so it may only be deleted later, from
            // the event loop.
            respuesta->deleteLater();
            _enCurso.remove(direccion);
            if (respuesta->property("demasiado").toBool() || respuesta->error() != QNetworkReply::NoError) {
                terminar(direccion, QImage());
                return;
            }
            // Takes whatever is left in the reply since the last readyRead, then checks the limit
            // once more before decoding.
            bytes->append(respuesta->readAll());
            terminar(direccion, bytes->size() > kLimiteDeImagenDeAvatar ? QImage() : leer(*bytes));
        });
    }

    static QImage leer(QByteArray bytes)
    {
        QBuffer buffer(&bytes);
        QImageReader lector(&buffer);
        // The size comes from the image header, before the pixels are decoded and memory is taken
        // for them. A format that cannot tell its size is refused too.
        const QSize lado = lector.size();
        if (!lado.isValid() || lado.width() > kLadoMaximoLeido || lado.height() > kLadoMaximoLeido)
            return {};
        const QImage imagen = lector.read();
        if (imagen.isNull())
            return {};
        if (imagen.width() <= kLadoGuardado && imagen.height() <= kLadoGuardado)
            return imagen;
        // Expanding makes the shorter side 256 and lets the longer one exceed it, so the picture
        // still covers the whole circle: 4000 x 3000 becomes 341 x 256.
        return imagen.scaled(kLadoGuardado, kLadoGuardado, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    }

    void terminar(const QString& direccion, const QImage& imagen)
    {
        // Stored before the signal goes out, since the avatars answer it by calling imagen() at
        // once; the other order would start a second download.
        _listas.insert(direccion, imagen);
        emit lista(direccion);
    }

    QNetworkAccessManager _red;
    // Entries are only added, so a picture stays in memory as long as the store does.
    QHash<QString, QImage> _listas;
    QSet<QString> _enCurso;
};

} // namespace

UserAvatar::UserAvatar(const QString& nombre, const std::optional<QString>& imagen, int radio, QWidget* parent)
    : QWidget(parent), _radio(radio)
{
    setObjectName(QStringLiteral("userAvatar"));
    setFixedSize(2 * radio, 2 * radio);
    // The signal reaches every avatar, whatever the address, so each one compares it with its own.
    // An avatar that has since moved to another user ignores the old download.
    connect(&ImagenesDeAvatar::instancia(), &ImagenesDeAvatar::lista, this, [this](const QString& direccion) {
        if (_direccion && *_direccion == direccion)
            tomarImagen();
    });
    mostrar(nombre, imagen);
}

void UserAvatar::mostrar(const QString& nombre, const std::optional<QString>& imagen)
{
    _nombre = nombre;
    // A blank address counts as no picture. Otherwise it is kept untrimmed, as the exact key that
    // lista() will carry back.
    _direccion = imagen && !imagen->trimmed().isEmpty() ? imagen : std::nullopt;
    setAccessibleName(nombre);
    // Dropped first, so the previous user's picture is not shown under the new name while the new
    // one loads.
    _imagen = QImage();
    tomarImagen();
    update();
}

void UserAvatar::tomarImagen()
{
    _esperando = false;
    if (!_direccion)
        return;
    const std::optional<QImage> imagen = ImagenesDeAvatar::instancia().imagen(*_direccion);
    // Waiting means no answer yet; a null image is an answer, so a failed picture ends the wait
    // and the initials remain.
    _esperando = !imagen;
    if (imagen && !imagen->isNull()) {
        _imagen = *imagen;
        update();
    }
}

QString UserAvatar::iniciales(const QString& nombre)
{
    static const QRegularExpression espacios(QStringLiteral("\\s+"));
    const QStringList partes = nombre.trimmed().split(espacios, Qt::SkipEmptyParts);
    if (partes.isEmpty())
        return QStringLiteral("?");
    // "Ana" gives "A", while "Ana María López" gives "AL": first and last word, with those between
    // skipped. A blank name gives "?".
    if (partes.size() == 1)
        return partes.first().left(1).toUpper();
    return (partes.first().left(1) + partes.last().left(1)).toUpper();
}

void UserAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circulo(0, 0, 2 * _radio, 2 * _radio);
    p.setPen(Qt::NoPen);
    if (!_imagen.isNull()) {
        // A backing disc under the picture, visible through its transparent parts.
        p.setBrush(QColor::fromRgba(AppColors::lavender));
        p.drawEllipse(circulo);
        QPainterPath recorte;
        recorte.addEllipse(circulo);
        p.setClipPath(recorte);
        // Fills the circle, cut to its centre.
        const QSizeF lado = QSizeF(_imagen.size()).scaled(circulo.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF destino(circulo.center().x() - lado.width() / 2, circulo.center().y() - lado.height() / 2,
                             lado.width(), lado.height());
        p.drawImage(destino, _imagen);
        return;
    }
    p.setBrush(QColor::fromRgba(AppColors::indigo));
    p.drawEllipse(circulo);
    p.setPen(Qt::white);
    // The letters follow the radius: 20 gives size 16.
    p.setFont(AppTheme::font(0.8 * _radio, QFont::Bold));
    p.drawText(circulo, Qt::AlignCenter, inicialesMostradas());
}

#include "user_avatar.moc"
