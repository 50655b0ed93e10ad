/*
 * Edits the quantity and price of one line and hands them back only when both can be read. The
 * fields start from the line received, which is not modified; Enter in either field and the
 * confirm button lead to the same check, which stores the result and accepts the dialog. After a
 * cancel the result stays empty, so the caller has to test it before use.
 */
#include "screens/presupuestos/widgets/linea_presupuesto_dialog.h"

#include "core/formato/formato.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

LineaPresupuestoDialog::LineaPresupuestoDialog(const presupuesto_form::Linea& linea, bool nueva, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("lineaPresupuestoDialog"));
    setWindowTitle(linea.descripcion);
    setMinimumWidth(420);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(14);
    auto* titulo = new QLabel(linea.descripcion, this);
    titulo->setObjectName(QStringLiteral("lineaTitulo"));
    titulo->setWordWrap(true);
    titulo->setFont(AppTheme::font(19, QFont::Bold));
    titulo->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::navy).name()));
    columna->addWidget(titulo);

    _cantidad = new AppTextField({.label = QStringLiteral("Cantidad"),
                                  .teclado = TecladoTipo::numero,
                                  .onSubmitted = [this](const QString&) { _confirmar(); }},
                                 this);
    _cantidad->setObjectName(QStringLiteral("cantidadField"));
    // Digits only, so no sign can be typed. An empty field still passes the validator and is
    // caught in _confirmar, as is a 0.
    _cantidad->lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this));
    _cantidad->setText(QString::number(linea.cantidad));
    columna->addWidget(_cantidad);

    // The list price is in cents and shown in pesos: 150050 becomes 1500.5 before formatting.
    _precio = new AppTextField({.label = QStringLiteral("Precio unitario"),
                                .teclado = TecladoTipo::numero,
                                .onSubmitted = [this](const QString&) { _confirmar(); },
                                .ayuda = QStringLiteral("De lista: ") + pesos(double(linea.precioLista) / 100.0),
                                .prefijo = QStringLiteral("$ ")},
                               this);
    _precio->setObjectName(QStringLiteral("precioField"));
    // This limits the characters, not their arrangement: "1,,5" can be typed, and centavos() has
    // the last word.
    _precio->lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), this));
    _precio->setText(presupuesto_form::numero(linea.precioUnitario));
    columna->addWidget(_precio);

    auto* acciones = new QHBoxLayout;
    acciones->addStretch();
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cancelarButton"));
    cancelar->setProperty("variant", QStringLiteral("text"));
    auto* confirmar = new QPushButton(nueva ? QStringLiteral("Agregar") : QStringLiteral("Listo"), this);
    confirmar->setObjectName(QStringLiteral("confirmarLineaButton"));
    confirmar->setProperty("variant", QStringLiteral("filled"));
    confirmar->setMinimumWidth(120);
    // Buttons in a QDialog are auto-default, so Enter in a field could also press one of them.
    // With that off, Enter only submits the field.
    for (QPushButton* b : {cancelar, confirmar}) {
        b->setAutoDefault(false);
        acciones->addWidget(b);
    }
    columna->addSpacing(4);
    columna->addLayout(acciones);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirmar, &QPushButton::clicked, this, [this] { _confirmar(); });
}

void LineaPresupuestoDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs on the next turn of the event loop, after the show event has been handled, so that
    // typing replaces the whole quantity. With the field as context, the call is dropped if the
    // field is destroyed first.
    QTimer::singleShot(0, _cantidad, [campo = _cantidad] {
        campo->lineEdit()->setFocus();
        campo->lineEdit()->selectAll();
    });
}

void LineaPresupuestoDialog::_confirmar()
{
    // toLongLong reports failure for empty text and for a number too large for 64 bits. The
    // quantity is tested first, so when both values are wrong its message is the one shown.
    bool leida = false;
    const qint64 cantidad = _cantidad->text().trimmed().toLongLong(&leida);
    const std::optional<qint64> precio = presupuesto_form::centavos(_precio->text());
    if (!leida || cantidad < 1) {
        _precio->setErrorText(kCantidadInvalida);
        return;
    }
    if (!precio) {
        _precio->setErrorText(kPrecioInvalido);
        return;
    }
    _precio->setErrorText({});
    // Stored before accept(), because whoever is told that the dialog finished reads it then. "3"
    // and "1.500,50" give 3 and 150050.
    _resultado = Resultado{cantidad, *precio};
    accept();
}
