#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

// Screenshots for a person to look at: written only when ORDAVIO_SHOTS_DIR names a folder.
// True when nothing was asked or the picture was written.
inline bool guardarCaptura(const QImage& imagen, const QString& nombre)
{
    const QString dir = qEnvironmentVariable("ORDAVIO_SHOTS_DIR");
    if (dir.isEmpty())
        return true;
    QDir().mkpath(dir);
    return imagen.save(dir + QLatin1Char('/') + nombre + QStringLiteral(".png"));
}

inline bool guardarCaptura(QWidget* w, const QString& nombre)
{
    if (!w || qEnvironmentVariableIsEmpty("ORDAVIO_SHOTS_DIR"))
        return true;
    QCoreApplication::processEvents(); // let the layouts settle, as they would before the user sees them
    return guardarCaptura(w->grab().toImage(), nombre);
}
