#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QWidget;

// A file the user chose to open: its name (without the folder) and its content.
struct ArchivoElegido {
    QString nombre;
    QByteArray contenido;
};

// The platform's open and save dialogs, behind a small interface so that tests choose the file.
class DialogoDeArchivos {
public:
    virtual ~DialogoDeArchivos() = default;

    // Where to save, proposing `nombrePropuesto`; none when the user cancels.
    virtual std::optional<QString> elegirDestino(QWidget* padre, const QString& titulo, const QString& nombrePropuesto) = 0;
    // One existing file with the extension `extension` ("csv"; several apart by spaces: "png jpg"),
    // or of any kind when it is empty;
    // none when the user cancels.
    virtual std::optional<QString> elegirArchivo(QWidget* padre, const QString& titulo, const QString& extension) = 0;

    // The save dialog, then `bytes` written to the chosen path: through a temporary file moved into
    // place, so a failed write leaves nothing half written under that name. The path, or none when
    // cancelled; a failed write throws std::runtime_error with its reason.
    std::optional<QString> guardar(QWidget* padre, const QString& titulo, const QString& nombrePropuesto, const QByteArray& bytes);
    // The open dialog, then the chosen file read whole. None when cancelled; a failed read throws.
    std::optional<ArchivoElegido> abrir(QWidget* padre, const QString& titulo, const QString& extension);
};

// The dialogs of the desktop, through QFileDialog; they open in the user's Documents folder, or
// in home where there is none.
class QtDialogoDeArchivos : public DialogoDeArchivos {
public:
    std::optional<QString> elegirDestino(QWidget* padre, const QString& titulo, const QString& nombrePropuesto) override;
    std::optional<QString> elegirArchivo(QWidget* padre, const QString& titulo, const QString& extension) override;
};
