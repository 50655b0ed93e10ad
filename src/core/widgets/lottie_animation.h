#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QTimer>
#include <memory>

namespace rlottie {
class Animation;
}

// Plays a Lottie animation from the application's resources, looping, and hands out the
// current frame rendered at a requested size. Ticks only while started.
class LottieAnimation : public QObject {
    Q_OBJECT
public:
    explicit LottieAnimation(const QString& resourcePath, QObject* parent = nullptr);
    ~LottieAnimation() override;

    bool isValid() const { return animacion() != nullptr; }
    int totalFrames() const;
    void start();
    void stop();
    bool isRunning() const { return _timer.isActive(); }

    // The current frame, `pixelSize` × `pixelSize` device pixels, premultiplied ARGB.
    QImage frameImage(int pixelSize);

signals:
    void frameChanged();

private:
    void tick();
    rlottie::Animation* animacion() const;

    QString _ruta;
    mutable bool _cargada = false;
    mutable std::unique_ptr<rlottie::Animation> _animation;
    mutable QTimer _timer;
    QElapsedTimer _clock;
    int _frame = 0;
    int _renderedFrame = -1;
    QImage _image;
};
