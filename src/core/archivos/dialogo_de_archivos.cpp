/*
 * Lets the user choose a path, then writes or reads the whole file there. guardar and abrir do the
 * file work and ask the virtual elegirDestino and elegirArchivo for the path, so a subclass
 * replaces just the dialogs. A cancelled dialog travels up as an empty optional, while a failed
 * write or read leaves as an exception, so a caller has to handle both.
 */
#include "core/archivos/dialogo_de_archivos.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace {
// toStdString encodes as UTF-8, so whoever shows what() has to decode it as UTF-8 to keep the
// accents.
[[noreturn]] void fallar(const QString& texto)
{
    throw std::runtime_error(texto.toStdString());
}

// "Archivos CSV (*.csv)", "Archivos PNG, JPG (*.png *.jpg)"; any file without an extension.
QString filtro(const QString& extension)
{
    // Skipping empty parts makes a blank text, or one of spaces alone, count as no extension.
    const QStringList extensiones = extension.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (extensiones.isEmpty())
        return QStringLiteral("Todos los archivos (*)");
    QStringList patrones;
    for (const QString& e : extensiones)
        patrones.append(QStringLiteral("*.") + e);
    return QStringLiteral("Archivos %1 (%2)").arg(extensiones.join(QStringLiteral(", ")).toUpper(), patrones.join(QLatin1Char(' ')));
}
// The user's Documents folder, or home where there is none: never the working directory, which
// is where Qt's dialog falls back to for a folder that does not exist.
QString carpetaInicial()
{
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documentos.isEmpty() && QFileInfo(documentos).isDir() ? documentos : QDir::homePath();
}
} // namespace

std::optional<QString> DialogoDeArchivos::guardar(QWidget* padre, const QString& titulo, const QString& nombrePropuesto,
                                                  const QByteArray& bytes)
{
    const auto ruta = elegirDestino(padre, titulo, nombrePropuesto);
    if (!ruta)
        return std::nullopt;
    // Until commit succeeds, a file already at that path stays as it was; when fallar throws, the
    // destructor discards the temporary one.
    QSaveFile archivo(*ruta);
    // A file that cannot be written whole is not written at all.
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(bytes) != bytes.size() || !archivo.commit())
        fallar(QStringLiteral("no se pudo escribir %1 (%2).").arg(QDir::toNativeSeparators(*ruta), archivo.errorString()));
    return ruta;
}

std::optional<ArchivoElegido> DialogoDeArchivos::abrir(QWidget* padre, const QString& titulo, const QString& extension)
{
    const auto ruta = elegirArchivo(padre, titulo, extension);
    if (!ruta)
        return std::nullopt;
    QFile archivo(*ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        fallar(QStringLiteral("no se pudo leer %1 (%2).").arg(QDir::toNativeSeparators(*ruta), archivo.errorString()));
    ArchivoElegido elegido{QFileInfo(*ruta).fileName(), archivo.readAll()};
    // readAll cannot report a failure: a read that breaks halfway returns the bytes got so far.
    // error() is what tells a cut file from a whole one.
    if (archivo.error() != QFileDevice::NoError)
        fallar(QStringLiteral("no se pudo leer %1 (%2).").arg(QDir::toNativeSeparators(*ruta), archivo.errorString()));
    return elegido;
}

std::optional<QString> QtDialogoDeArchivos::elegirDestino(QWidget* padre, const QString& titulo, const QString& nombrePropuesto)
{
    // The filter follows the proposed name: "ventas.csv" offers *.csv, and a name without a suffix
    // offers any file.
    const QString ruta = QFileDialog::getSaveFileName(padre, titulo, QDir(carpetaInicial()).filePath(nombrePropuesto),
                                                      filtro(QFileInfo(nombrePropuesto).suffix()));
    if (ruta.isEmpty())
        return std::nullopt;
    return ruta;
}

std::optional<QString> QtDialogoDeArchivos::elegirArchivo(QWidget* padre, const QString& titulo, const QString& extension)
{
    const QString ruta = QFileDialog::getOpenFileName(padre, titulo, carpetaInicial(), filtro(extension));
    if (ruta.isEmpty())
        return std::nullopt;
    return ruta;
}
