#pragma once

#include "services/documentos/archivo_de_documento.h"

#include <QPrinter>
#include <QStringList>
#include <QTemporaryDir>

// The print dialog as the tests see it: accepted or cancelled as told, and each accepted job
// printed by the real QPrinter into a PDF file the test can read back.
class ImpresionDePrueba : public ImpresionDeDocumentos {
public:
    bool imprimir(QWidget*, const QString& trabajo, const std::function<void(QPrinter&)>& pintar) override
    {
        trabajos.append(trabajo);
        if (!aceptar)
            return false;
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        // The dialog's own proposal, which the document must not take.
        impresora.setPageSize(QPageSize(QPageSize::Letter));
        const QString ruta = _dir.filePath(QStringLiteral("trabajo-%1.pdf").arg(trabajos.size()));
        impresora.setOutputFileName(ruta);
        pintar(impresora);
        archivos.append(ruta);
        return true;
    }

    bool aceptar = true;
    QStringList trabajos; // job names asked for
    QStringList archivos; // what was printed, as PDF files

private:
    QTemporaryDir _dir;
};
