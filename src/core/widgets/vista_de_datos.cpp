/*
 * Stacks a spinner, an error label and the caller's content, and shows one of them at a time. The
 * mostrar template in the header turns a provider's state into one of the three switches, testing
 * the error first, so a state with both an error and a value shows the error.
 */
#include "core/widgets/vista_de_datos.h"

#include "core/theme/app_colors.h"
#include "core/widgets/circular_progress.h"

#include <QLabel>
#include <QVBoxLayout>

VistaDeDatos::VistaDeDatos(QWidget* contenido, QWidget* parent) : QStackedWidget(parent), _contenido(contenido)
{
    _cargando = new QWidget(this);
    _cargando->setObjectName(QStringLiteral("vistaCargando"));
    auto* centro = new QVBoxLayout(_cargando);
    centro->addWidget(new CircularProgress(36, 3.5, QColor::fromRgba(AppColors::indigo), _cargando), 0, Qt::AlignCenter);

    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("vistaError"));
    _error->setProperty("errorDeCarga", true);
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    _error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _error->setContentsMargins(24, 24, 24, 24);

    addWidget(_cargando);
    addWidget(_error);
    // The stack becomes the parent of the content and deletes it with itself.
    addWidget(_contenido);
    setCurrentWidget(_cargando);
}

void VistaDeDatos::mostrarCargando()
{
    setCurrentWidget(_cargando);
}

void VistaDeDatos::mostrarError(const QString& texto)
{
    _error->setText(QStringLiteral("Error: ") + texto);
    setCurrentWidget(_error);
}

void VistaDeDatos::mostrarContenido()
{
    setCurrentWidget(_contenido);
}

QString VistaDeDatos::textoDeError() const
{
    // The label keeps its text after another face is shown, so it counts only while current. The
    // result includes the "Error: " prefix.
    return currentWidget() == _error ? _error->text() : QString();
}

QFrame* crearDivisor(QWidget* parent)
{
    auto* linea = new QFrame(parent);
    linea->setFrameShape(QFrame::HLine);
    return linea;
}
