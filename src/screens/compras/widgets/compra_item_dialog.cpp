/*
 * Asks for the quantity and unit cost of one article and turns the typed text into a draft line.
 * Enter and the accept button both lead to `_confirmar`, which parses the two fields and either
 * shows their complaints or stores the result and closes. The opener reads `resultado()` after the
 * dialog ends; it stays empty on cancel.
 */
#include "screens/compras/widgets/compra_item_dialog.h"

#include "core/formato/formato.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// 250 cents as "2.50".
QString decimal(qint64 centavos)
{
    // Drops the leading currency sign, as the cost field shows its own "$ " prefix. It relies on
    // that sign being exactly one character.
    return montoSimple(centavos).mid(1);
}
} // namespace

std::optional<qint64> CompraItemDialog::leerCantidad(const QString& texto)
{
    // Nine digits at most, so the largest value is 999999999 and the conversion below cannot
    // overflow. Signs, decimals and empty text do not match.
    static const QRegularExpression entero(QStringLiteral("^[0-9]{1,9}$"));
    const QString t = texto.trimmed();
    if (!entero.match(t).hasMatch())
        return std::nullopt;
    const qint64 n = t.toLongLong();
    // The pattern lets "0" and "000" through, so zero is refused here; "007" is read as 7.
    return n >= 1 ? std::optional(n) : std::nullopt;
}

std::optional<qint64> CompraItemDialog::leerPrecio(const QString& texto)
{
    // Judged once rounded: "0,004" is no cost at all.
    const std::optional<qint64> centavos = centavosDeTexto(texto.trimmed());
    return centavos && *centavos > 0 ? centavos : std::nullopt;
}

// With `linea` the fields start from that line's values; without it, from quantity 1 and the
// article's own cost.
CompraItemDialog::CompraItemDialog(ArticuloModel articulo, std::optional<CompraItemDraft> linea, QWidget* parent)
    : QDialog(parent), _articulo(std::move(articulo))
{
    setObjectName(QStringLiteral("compraItemDialog"));
    setWindowTitle(_articulo.descripcion);
    setMinimumWidth(400);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(14);

    auto* titulo = new QLabel(_articulo.descripcion, this);
    titulo->setObjectName(QStringLiteral("compraItemTitulo"));
    titulo->setFont(AppTheme::font(19, QFont::Bold));
    titulo->setWordWrap(true);
    columna->addWidget(titulo);

    // Enter in either field confirms, as in the other line dialogs.
    const auto confirmar = [this](const QString&) { _confirmar(); };
    _cantidadController = new AppTextField(
        {.label = QStringLiteral("Cantidad"), .teclado = TecladoTipo::numero, .onSubmitted = confirmar}, this);
    _cantidadController->setObjectName(QStringLiteral("cantidadField"));
    _cantidadController->setText(linea ? QString::number(linea->cantidad) : QStringLiteral("1"));
    columna->addWidget(_cantidadController);
    _precioController = new AppTextField({.label = QStringLiteral("Precio unitario"),
                                          .teclado = TecladoTipo::numero,
                                          .onSubmitted = confirmar,
                                          .prefijo = QStringLiteral("$ ")},
                                         this);
    _precioController->setObjectName(QStringLiteral("precioField"));
    _precioController->setText(decimal(linea ? linea->precioUnitario : _articulo.precioCosto));
    columna->addWidget(_precioController);
    // `textEdited` fires for typing but not for `setText`, so a complaint goes away once the user
    // corrects that field, and the other field keeps its own.
    for (AppTextField* campo : {_cantidadController, _precioController})
        connect(campo->lineEdit(), &QLineEdit::textEdited, this, [campo] { campo->setErrorText({}); });

    auto* acciones = new QHBoxLayout;
    acciones->addStretch();
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cancelarButton"));
    cancelar->setProperty("variant", QStringLiteral("text"));
    auto* agregar = new QPushButton(QStringLiteral("Agregar"), this);
    agregar->setObjectName(QStringLiteral("agregarButton"));
    agregar->setProperty("variant", QStringLiteral("filled"));
    agregar->setMinimumWidth(120);
    for (QPushButton* b : {cancelar, agregar}) {
        // In a QDialog, Enter would otherwise click an auto-default button as well, possibly the
        // cancel one; here it acts only through `onSubmitted`.
        b->setAutoDefault(false);
        acciones->addWidget(b);
    }
    columna->addLayout(acciones);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(agregar, &QPushButton::clicked, this, &CompraItemDialog::_confirmar);
}

void CompraItemDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Once more after the window is up: the platform may hand the focus elsewhere while showing it.
    QTimer::singleShot(0, _cantidadController, [campo = _cantidadController] {
        campo->lineEdit()->setFocus();
        // Selecting the text lets the first digit typed replace the suggested quantity.
        campo->lineEdit()->selectAll();
    });
}

void CompraItemDialog::_confirmar()
{
    // Both fields are parsed before either is judged, so two mistakes are reported together. A
    // valid field gets an empty text, which clears an earlier complaint.
    const auto cantidad = leerCantidad(_cantidadController->text());
    const auto precio = leerPrecio(_precioController->text());
    _cantidadController->setErrorText(cantidad ? QString() : kCantidadInvalida);
    _precioController->setErrorText(precio ? QString() : avisoDeMonto(_precioController->text(), kPrecioInvalido));
    if (!cantidad || !precio)
        return;
    // Stored before `accept()`, because closing the dialog is what lets the waiting opener read
    // it.
    _resultado = CompraItemDraft{_articulo, *cantidad, *precio};
    accept();
}
