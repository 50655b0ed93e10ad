#pragma once

#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// The texts of every QR code zbarimg finds in the picture (a reader no one here wrote), in the
// order it reports them. Empty when it finds none; a failure to run it fails the calling test
// through the empty list and the message it prints.
inline QStringList decodificarQr(const QImage& imagen)
{
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("qr.png"));
    if (!imagen.save(ruta))
        return {};
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), ruta});
    if (!zbar.waitForFinished(30000)) {
        qWarning("zbarimg no terminó o no está instalado");
        return {};
    }
    QStringList textos;
    // With -Sbinary zbarimg gives each payload's raw bytes, so UTF-8 text is not re-encoded.
    const QString salida = QString::fromUtf8(zbar.readAllStandardOutput());
    for (const QString& linea : salida.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        textos.append(linea);
    return textos;
}
