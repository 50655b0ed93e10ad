/*
 * Plays an animation by the clock and renders a frame when somebody asks for it. The timer calls
 * tick, which works out the current frame and emits frameChanged if it is a new one; the listener
 * then calls frameImage. The last image is kept and reused while neither frame nor size changes.
 */
#include "core/widgets/lottie_animation.h"

#include <QFile>
#include <rlottie.h>

LottieAnimation::LottieAnimation(const QString& resourcePath, QObject* parent) : QObject(parent), _ruta(resourcePath)
{
    connect(&_timer, &QTimer::timeout, this, &LottieAnimation::tick);
}

// Read on first use: parsing it would otherwise delay the first window of the application.
rlottie::Animation* LottieAnimation::animacion() const
{
    if (_cargada)
        return _animation.get();
    // Set before reading, so a file that fails to load is not tried again.
    _cargada = true;
    QFile file(_ruta);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        _animation = rlottie::Animation::loadFromData(bytes.toStdString(), _ruta.toStdString());
    }
    if (_animation) {
        // 24 frames a second give an interval of 41 ms; 60 would give 16, which is raised to 33.
        const double rate = _animation->frameRate();
        // At most 30 frames a second: enough for a brand loop, light on the CPU.
        _timer.setInterval(qMax(33, int(1000.0 / (rate > 0 ? rate : 30.0))));
    }
    return _animation.get();
}

LottieAnimation::~LottieAnimation() = default;

int LottieAnimation::totalFrames() const
{
    return animacion() ? int(_animation->totalFrame()) : 0;
}

void LottieAnimation::start()
{
    if (!animacion() || _timer.isActive())
        return;
    // Restarting the clock makes the animation begin again from its first frame after a stop.
    _clock.start();
    _timer.start();
}

void LottieAnimation::stop()
{
    _timer.stop();
}

void LottieAnimation::tick()
{
    const double rate = _animation->frameRate() > 0 ? _animation->frameRate() : 30.0;
    const int total = qMax(1, totalFrames());
    // Time decides the frame, so late ticks skip frames instead of slowing the loop. At 30 a
    // second with 60 frames, 2500 ms gives 75 % 60 = 15.
    const int frame = int(double(_clock.elapsed()) * rate / 1000.0) % total;
    if (frame == _frame)
        return;
    _frame = frame;
    emit frameChanged();
}

QImage LottieAnimation::frameImage(int pixelSize)
{
    if (!animacion() || pixelSize <= 0)
        return {};
    if (_image.width() != pixelSize) {
        _image = QImage(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
        // The new image has undefined pixels; -1 matches no frame and forces a render.
        _renderedFrame = -1;
    }
    if (_renderedFrame != _frame) {
        _image.fill(Qt::transparent);
        rlottie::Surface surface(reinterpret_cast<uint32_t*>(_image.bits()), size_t(pixelSize), size_t(pixelSize),
                                 size_t(_image.bytesPerLine()));
        _animation->renderSync(size_t(_frame), surface);
        _renderedFrame = _frame;
    }
    return _image;
}
