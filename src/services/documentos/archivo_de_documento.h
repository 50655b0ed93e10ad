#pragma once

#include "core/state/provider.h"
#include "services/documentos/documento_pdf.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// A file name made from text the server sends (a voucher's name, a request's file name): no folder
// separators, no control characters, no leading dots; "documento" when nothing is left.
QString nombreDeArchivoSeguro(const QString& nombre);

// The platform's print dialog, behind an interface so that tests print without one.
class ImpresionDeDocumentos {
public:
    virtual ~ImpresionDeDocumentos() = default;
    // Shows the print dialog for the job `trabajo`; false when the user cancels it. When it is
    // accepted `pintar` draws on the chosen printer (a failure of `pintar` reaches the caller).
    virtual bool imprimir(QWidget* padre, const QString& trabajo, const std::function<void(QPrinter&)>& pintar) = 0;
};

// QPrintDialog and QPrinter.
class QtImpresionDeDocumentos : public ImpresionDeDocumentos {
public:
    bool imprimir(QWidget* padre, const QString& trabajo, const std::function<void(QPrinter&)>& pintar) override;
};

extern const Provider<ImpresionDeDocumentos> impresionDeDocumentosProvider;

// Prints the document that `armar` builds once the dialog is accepted, on the document's own paper.
// False when the user cancelled.
bool imprimirDocumento(ImpresionDeDocumentos& impresion, QWidget* padre, const QString& trabajo,
                       const std::function<documento::Documento()>& armar);

// "Sharing" a document on the desktop: the save dialog offering `nombre`, the bytes written there,
// then a dialog that offers to open the file in the default viewer. Nothing happens when the user
// cancels the save dialog; a failed write throws std::runtime_error.
QCoro::Task<void> compartirArchivo(ProviderContainer& container, QWidget* padre, QString titulo, QString nombre,
                                   QByteArray bytes);
