/*
 * Takes a document out of the application, to a printer or to a file. Printing shows the dialog
 * first and builds and paints the document only once it is accepted. Sharing cleans the proposed
 * name, saves the bytes through the file dialog, and then asks whether to open the result. The
 * sharing coroutine outlives its first call, so it watches the parent window through a guarded
 * pointer.
 */
#include "services/documentos/archivo_de_documento.h"

#include "app/snack_bar.h"
#include "core/theme/app_theme.h"
#include "core/widgets/mostrar_dialogo.h"
#include "providers/auth_providers.h"
#include "providers/core_providers.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>


QString nombreDeArchivoSeguro(const QString& nombre)
{
    // Separators become dashes before the leading dots are removed, so "../Factura 1" turns into
    // "..-Factura 1" and then "-Factura 1". The format category covers invisible characters such
    // as direction marks, which could make a name look different from what it is.
    QString limpio;
    for (const QChar c : nombre) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            limpio.append(QLatin1Char('-'));
        else if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            limpio.append(c);
    }
    // A leading dot would hide the file, and ".." must never name a folder.
    while (limpio.startsWith(QLatin1Char('.')) || limpio.startsWith(QLatin1Char(' ')))
        limpio.remove(0, 1);
    return limpio.isEmpty() ? QStringLiteral("documento") : limpio;
}

bool QtImpresionDeDocumentos::imprimir(QWidget* padre, const QString& trabajo, const std::function<void(QPrinter&)>& pintar)
{
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setDocName(trabajo);
    QPrintDialog dialogo(&impresora, padre);
    dialogo.setWindowTitle(QStringLiteral("Imprimir"));
    // exec blocks until the dialog closes. Painting has to wait for it, because the dialog is what
    // sets up this printer object.
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    pintar(impresora);
    return true;
}

const Provider<ImpresionDeDocumentos> impresionDeDocumentosProvider(
    "impresionDeDocumentosProvider",
    [](Ref&) -> std::shared_ptr<ImpresionDeDocumentos> { return std::make_shared<QtImpresionDeDocumentos>(); },
    {.lifetime = Lifetime::app});

bool imprimirDocumento(ImpresionDeDocumentos& impresion, QWidget* padre, const QString& trabajo,
                       const std::function<documento::Documento()>& armar)
{
    // armar is captured by reference, which holds because the printing ends before imprimir
    // returns. An implementation that kept the function for later would have to change this.
    return impresion.imprimir(padre, trabajo, [&armar](QPrinter& impresora) { documento::pintar(impresora, armar()); });
}

namespace {
// "Listo" or "Abrir" after a document was saved.
QDialog* dialogoDeGuardado(QWidget* padre, const QString& ruta)
{
    auto* d = new QDialog(padre);
    d->setObjectName(QStringLiteral("documentoGuardadoDialog"));
    d->setWindowTitle(QStringLiteral("Documento guardado"));
    auto* columna = new QVBoxLayout(d);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(14);
    auto* titulo = new QLabel(QStringLiteral("Documento guardado"), d);
    titulo->setFont(AppTheme::font(20, QFont::DemiBold));
    auto* texto = new QLabel(QStringLiteral("Lo guardamos en %1. ¿Querés abrirlo?").arg(QDir::toNativeSeparators(ruta)), d);
    texto->setObjectName(QStringLiteral("documentoGuardadoTexto"));
    texto->setWordWrap(true);
    texto->setMinimumWidth(360);
    columna->addWidget(titulo);
    columna->addWidget(texto);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    auto* listo = new QPushButton(QStringLiteral("Listo"), d);
    listo->setObjectName(QStringLiteral("documentoListo"));
    listo->setProperty("variant", QStringLiteral("text"));
    auto* abrir = new QPushButton(QStringLiteral("Abrir"), d);
    abrir->setObjectName(QStringLiteral("documentoAbrir"));
    abrir->setProperty("variant", QStringLiteral("filled"));
    // Enter therefore opens the file.
    abrir->setDefault(true);
    botones->addWidget(listo);
    botones->addWidget(abrir);
    columna->addLayout(botones);
    // "Listo" gives the same answer as closing the dialog with Escape, so Accepted can only mean
    // "Abrir".
    QObject::connect(listo, &QPushButton::clicked, d, &QDialog::reject);
    QObject::connect(abrir, &QPushButton::clicked, d, &QDialog::accept);
    return d;
}
} // namespace

QCoro::Task<void> compartirArchivo(ProviderContainer& container, QWidget* padre, QString titulo, QString nombre,
                                   QByteArray bytes)
{
    // The window may be destroyed while a dialog is open, so later steps ask this pointer and not
    // padre.
    QPointer<QWidget> dueno(padre);
    auto dialogos = container.read(dialogoDeArchivosProvider);
    const std::optional<QString> ruta = dialogos->guardar(padre, titulo, nombreDeArchivoSeguro(nombre), bytes);
    // If the window is gone the question is left out, but a file already written stays where it
    // is.
    if (!ruta || !dueno)
        co_return;
    // The dialog dies with its window if that closes meanwhile; otherwise it is ours to delete.
    QPointer<QDialog> pregunta(dialogoDeGuardado(dueno, *ruta));
    auto espera = mostrarDialogo(pregunta.data());
    const int respuesta = co_await std::move(espera);
    // If the window already took the dialog with it, the pointer is null and deleting it does
    // nothing.
    delete pregunta.data();
    if (respuesta != QDialog::Accepted)
        co_return;
    // The container is a reference used again after the wait, so the caller must keep it alive
    // until the task ends. When opening fails the file is still saved, hence the path in the
    // message.
    if (!container.read(urlOpenerProvider)->abrirArchivo(*ruta) && dueno)
        SnackBar::show(dueno, QStringLiteral("No se pudo abrir el archivo. Está guardado en ") + QDir::toNativeSeparators(*ruta) +
                                  QStringLiteral("."));
}
