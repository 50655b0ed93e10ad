/*
 * Common frame of the register dialogs: a title, a content column that starts empty, and the row
 * with cancel and confirm. Derived constructors fill the column from top to bottom, in the order
 * they call nota, campoDeTexto and campoDeMonto. Enter in a field and the confirm button both end
 * in confirmar(), where the derived class decides whether to accept.
 */
#include "screens/caja/widgets/dialogo_de_caja.h"

#include "core/formato/formato.h"
#include "core/theme/app_theme.h"
#include "core/widgets/tono.h"
#include "screens/ventas/widgets/busqueda_diferida.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

DialogoDeCaja::DialogoDeCaja(const QString& titulo, const QString& confirmar, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(titulo);
    setFixedWidth(420);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(14);

    auto* encabezado = new QLabel(titulo, this);
    encabezado->setObjectName(QStringLiteral("dialogoTitulo"));
    encabezado->setFont(AppTheme::font(20, QFont::DemiBold));
    columna->addWidget(encabezado);

    // Placed in the column before the buttons, so whatever is added to it later stays above them.
    _contenido = new QVBoxLayout;
    _contenido->setSpacing(12);
    columna->addLayout(_contenido);

    auto* acciones = new QHBoxLayout;
    acciones->addStretch();
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cancelarButton"));
    cancelar->setProperty("variant", QStringLiteral("text"));
    auto* confirmarBoton = new QPushButton(confirmar, this);
    confirmarBoton->setObjectName(QStringLiteral("confirmarButton"));
    confirmarBoton->setProperty("variant", QStringLiteral("filled"));
    confirmarBoton->setMinimumWidth(120);
    // Buttons inside a QDialog are auto-default unless told otherwise, and Enter in a field would
    // then press one of them as well.
    for (QPushButton* b : {cancelar, confirmarBoton}) {
        // Enter in the fields confirms through their own handler.
        b->setAutoDefault(false);
        acciones->addWidget(b);
    }
    columna->addSpacing(4);
    columna->addLayout(acciones);

    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // `this->` is needed because the constructor's text parameter has the same name and hides the
    // method. The virtual call happens at the click, when the derived object is complete.
    connect(confirmarBoton, &QPushButton::clicked, this, [this] { this->confirmar(); });
}

AppTextField* DialogoDeCaja::campoDeMonto(const QString& etiqueta, const char* nombre)
{
    auto* campo = new AppTextField({.label = etiqueta,
                                    .teclado = TecladoTipo::numero,
                                    .onSubmitted = [this](const QString&) { confirmar(); },
                                    .prefijo = QStringLiteral("$ ")},
                                   this);
    campo->setObjectName(QString::fromLatin1(nombre));
    // Only a hint for on-screen keyboards: other characters can still be typed or pasted, and
    // leerMonto is what judges the text.
    campo->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _contenido->addWidget(campo);
    return campo;
}

AppTextField* DialogoDeCaja::campoDeTexto(const QString& etiqueta, const char* nombre, const QString& ayuda)
{
    auto* campo = new AppTextField({.label = etiqueta, .onSubmitted = [this](const QString&) { confirmar(); }, .ayuda = ayuda}, this);
    campo->setObjectName(QString::fromLatin1(nombre));
    _contenido->addWidget(campo);
    return campo;
}

std::optional<qint64> DialogoDeCaja::leerMonto(AppTextField* campo, bool admiteCero)
{
    const auto monto = montoDeCaja(campo->text(), admiteCero);
    // Set on success too, so that a corrected amount removes the message left by the previous
    // attempt.
    campo->setErrorText(monto ? QString() : avisoDeMonto(campo->text(), {}));
    return monto;
}

void DialogoDeCaja::nota(const QString& texto, const char* nombre)
{
    auto* label = new QLabel(texto, this);
    label->setObjectName(QString::fromLatin1(nombre));
    label->setWordWrap(true);
    label->setFont(AppTheme::font(14));
    aplicarTono(label, Tono::pizarra);
    _contenido->addWidget(label);
}

void DialogoDeCaja::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Once more after the window is up: the platform may hand the focus elsewhere while showing it.
    if (QWidget* campo = _primero) {
        // Without a first field chosen, the focus stays where Qt puts it.
        campo->setFocus();
        // The field is also the timer's context object, so the call is dropped if the field is
        // destroyed before the event loop gets to it.
        QTimer::singleShot(0, campo, [campo] { campo->setFocus(); });
    }
}
