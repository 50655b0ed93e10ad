// The module behind crearPitido(): the only code that needs Qt Multimedia.
#include <QSoundEffect>
#include <QUrl>

extern "C" Q_DECL_EXPORT QObject* ordavio_crear_pitido(QObject* dueno)
{
    // Without an audio device QSoundEffect only reports an error status: nothing for the cart.
    auto* efecto = new QSoundEffect(dueno);
    efecto->setSource(QUrl(QStringLiteral("qrc:/audio/beep.wav")));
    return efecto;
}
