#include "core/sonido/pitido.h"

#include <QLibrary>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcPitido, "ordavio.pitido")

std::function<void()> crearPitido(QObject* dueno, const QString& carpeta)
{
    // A fixed name in the executable's own folder: no search path decides what is loaded.
    QLibrary modulo(carpeta + QStringLiteral("/ordavio_pitido"));
    using Crear = QObject* (*)(QObject*);
    const auto crear = reinterpret_cast<Crear>(modulo.resolve("ordavio_crear_pitido"));
    if (!crear) {
        static bool avisado = false;
        if (!std::exchange(avisado, true))
            qCWarning(lcPitido).noquote() << "El carrito no va a sonar:" << modulo.errorString();
        return [] {};
    }
    // The module stays loaded for the rest of the run (QLibrary does not unload on destruction).
    QPointer<QObject> efecto = crear(dueno);
    return [efecto] {
        if (efecto)
            QMetaObject::invokeMethod(efecto, "play");
    };
}
