#pragma once

#include "core/archivos/dialogo_de_archivos.h"

#include <QList>
#include <QString>

// The file dialogs as the tests see them: they answer the path set beforehand (none: the user
// cancels) and record what they were asked. Writing and reading the file stay the real ones.
class DialogoDeArchivosDePrueba : public DialogoDeArchivos {
public:
    struct Pedido {
        QString titulo;
        QString nombreOExtension; // the proposed name when saving, the extension when opening
    };

    std::optional<QString> elegirDestino(QWidget*, const QString& titulo, const QString& nombrePropuesto) override
    {
        guardados.append({titulo, nombrePropuesto});
        return destino;
    }
    std::optional<QString> elegirArchivo(QWidget*, const QString& titulo, const QString& extension) override
    {
        abiertos.append({titulo, extension});
        return archivo;
    }

    std::optional<QString> destino;
    std::optional<QString> archivo;
    QList<Pedido> guardados;
    QList<Pedido> abiertos;
};
