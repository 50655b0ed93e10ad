/*
 * Asks for the quantity of one article and turns the answer into a draft line. Enter in the field
 * and the "Agregar" button both end in _confirmar, which parses the text. Text that does not parse
 * puts an error on the field and keeps the dialog open; a valid quantity is stored in _resultado
 * before the dialog is accepted.
 */
#include "screens/ventas/widgets/item_cantidad_dialog.h"

#include "core/formato/formato.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

ItemCantidadDialog::ItemCantidadDialog(ArticuloModel articulo, std::optional<ItemCantidadDraft> linea, QWidget* parent)
    : QDialog(parent), _articulo(std::move(articulo))
{
    setObjectName(QStringLiteral("itemCantidadDialog"));
    // Read from the member, because the parameter was moved from in the initialiser list.
    setWindowTitle(_articulo.descripcion);
    setMinimumWidth(380);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(14);

    auto* titulo = new QLabel(_articulo.descripcion, this);
    titulo->setObjectName(QStringLiteral("itemCantidadTitulo"));
    titulo->setFont(AppTheme::font(19, QFont::Bold));
    titulo->setWordWrap(true);
    columna->addWidget(titulo);
    auto* precio = new QLabel(QStringLiteral("Precio: ") + montoSimple(_articulo.precioVigente), this);
    precio->setObjectName(QStringLiteral("itemCantidadPrecio"));
    precio->setFont(AppTheme::font(15));
    columna->addWidget(precio);

    _cantidad = new AppTextField({.label = QStringLiteral("Cantidad"),
                                  .teclado = TecladoTipo::numero,
                                  .onSubmitted = [this](const QString&) { _confirmar(); }},
                                 this);
    _cantidad->setObjectName(QStringLiteral("cantidadField"));
    // The existing line gives only its starting number: changing 3 to 5 yields a line of 5, not 8.
    _cantidad->lineEdit()->setText(linea ? QString::number(linea->cantidad()) : QStringLiteral("1"));
    // With the text selected, typing 5 over the initial 1 gives 5 instead of 15.
    _cantidad->lineEdit()->selectAll();
    columna->addWidget(_cantidad);
    // textEdited fires for the user's typing and not for setText, so an error stays until the text
    // is edited by hand.
    connect(_cantidad->lineEdit(), &QLineEdit::textEdited, this, [this] { _cantidad->setErrorText({}); });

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
        // Enter in the field confirms through its own handler.
        b->setAutoDefault(false);
        acciones->addWidget(b);
    }
    columna->addLayout(acciones);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(agregar, &QPushButton::clicked, this, &ItemCantidadDialog::_confirmar);
}

void ItemCantidadDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Once more after the window is up: the platform may hand the focus elsewhere while showing it.
    QTimer::singleShot(0, _cantidad, [campo = _cantidad] {
        // The field is the timer's context object, so this does not run if the dialog is destroyed
        // first.
        campo->lineEdit()->setFocus();
        campo->lineEdit()->selectAll();
    });
}

void ItemCantidadDialog::_confirmar()
{
    const auto cantidad = ItemCantidadDraft::leerCantidad(_cantidad->text());
    if (!cantidad) {
        _cantidad->setErrorText(kCantidadInvalida);
        return;
    }
    // Set before accept(), so whoever reacts to the accepted signal already finds the line in
    // resultado().
    _resultado = ItemCantidadDraft(_articulo, *cantidad);
    accept();
}
