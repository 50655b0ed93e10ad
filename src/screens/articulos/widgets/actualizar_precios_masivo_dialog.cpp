/*
 * Builds the form by hand and turns its inputs into one optional update. The constructor creates
 * each input, places it under its caption and wires the two buttons; nothing is checked while the
 * user types. _confirmar() then reads all the inputs at once, and only a valid value fills
 * _resultado and closes the dialog as accepted. Every way of rejecting the dialog empties
 * _resultado again, so a caller can tell the outcomes apart by whether it holds anything.
 */
#include "screens/articulos/widgets/actualizar_precios_masivo_dialog.h"

#include "core/theme/app_theme.h"
#include "core/widgets/desplegable.h"
#include "core/widgets/tono.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <limits>

namespace {
// A caption above its input.
void agregarCampo(QVBoxLayout* columna, const QString& etiqueta, QWidget* entrada)
{
    // The caption takes the input's own parent, so the input must be created with one before it is
    // passed here.
    auto* label = new QLabel(etiqueta, entrada->parentWidget());
    label->setFont(AppTheme::font(13, QFont::Bold));
    label->setBuddy(entrada);
    aplicarTono(label, Tono::pizarra);
    columna->addWidget(label);
    columna->addSpacing(2);
    columna->addWidget(entrada);
    columna->addSpacing(12);
}

QLineEdit* entrada(const char* nombre, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nombre));
    e->setFont(AppTheme::font(15));
    return e;
}

// Blank or space-only text becomes "no filter" rather than an empty string, so typing "  " as the
// brand means the same as leaving it out.
std::optional<QString> textoOpcional(const QLineEdit* e)
{
    const QString t = e->text().trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}
} // namespace

ActualizarPreciosMasivoDialog::ActualizarPreciosMasivoDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("actualizarPreciosMasivoDialog"));
    setWindowTitle(QStringLiteral("Actualizar precios masivo"));
    setMinimumWidth(420);

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(24, 20, 24, 16);
    raiz->setSpacing(12);
    auto* titulo = new QLabel(QStringLiteral("Actualizar precios masivo"), this);
    titulo->setFont(AppTheme::font(20, QFont::DemiBold));
    raiz->addWidget(titulo);

    auto* columna = new QVBoxLayout;
    columna->setSpacing(4);
    auto* nota = new QLabel(QStringLiteral("Sin marca ni rubro se aplica a todo el catálogo."), this);
    nota->setObjectName(QStringLiteral("masivoNota"));
    nota->setFont(AppTheme::font(13));
    nota->setWordWrap(true);
    aplicarTono(nota, Tono::pizarra);
    columna->addWidget(nota);
    columna->addSpacing(16);

    _marca = entrada("masivoMarca", this);
    agregarCampo(columna, QStringLiteral("Marca (opcional)"), _marca);
    _rubro = entrada("masivoRubro", this);
    agregarCampo(columna, QStringLiteral("Rubro (opcional)"), _rubro);

    _campo = new Desplegable(this);
    _campo->setObjectName(QStringLiteral("masivoCampo"));
    _campo->setFont(AppTheme::font(15));
    // The second argument is what goes into the update; the first is only what the user reads and
    // can be reworded freely.
    _campo->addItem(QStringLiteral("Precio de venta"), QStringLiteral("precio_venta"));
    _campo->addItem(QStringLiteral("Precio de costo"), QStringLiteral("precio_costo"));
    agregarCampo(columna, QStringLiteral("Campo"), _campo);

    _tipo = new Desplegable(this);
    _tipo->setObjectName(QStringLiteral("masivoTipo"));
    _tipo->setFont(AppTheme::font(15));
    // _confirmar() compares this data with "monto" to decide on the conversion to cents. If the
    // string changes here alone, a fixed amount goes out a hundred times too small.
    _tipo->addItem(QStringLiteral("Porcentaje (%)"), QStringLiteral("porcentaje"));
    _tipo->addItem(QStringLiteral("Monto fijo ($)"), QStringLiteral("monto"));
    agregarCampo(columna, QStringLiteral("Tipo"), _tipo);

    _valor = entrada("masivoValor", this);
    _valor->setPlaceholderText(QStringLiteral("Ej: 10 para +10%, -10 para -10%"));
    // Only a hint for on-screen keyboards: letters can still arrive, so _confirmar() checks the
    // text itself.
    _valor->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    agregarCampo(columna, QStringLiteral("Valor"), _valor);
    raiz->addLayout(columna);
    raiz->addStretch();

    auto* acciones = new QHBoxLayout;
    acciones->addStretch();
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cancelarButton"));
    cancelar->setProperty("variant", QStringLiteral("text"));
    // A focused auto-default button takes over as the dialog's default, and Enter would then
    // cancel instead of applying.
    cancelar->setAutoDefault(false);
    auto* aplicar = new QPushButton(QStringLiteral("Aplicar"), this);
    aplicar->setObjectName(QStringLiteral("aplicarButton"));
    aplicar->setProperty("variant", QStringLiteral("filled"));
    aplicar->setMinimumWidth(110);
    // Enter in any input applies.
    aplicar->setDefault(true);
    acciones->addWidget(cancelar);
    acciones->addWidget(aplicar);
    raiz->addLayout(acciones);

    QWidget* orden[] = {_marca, _rubro, _campo, _tipo, _valor, cancelar, aplicar};
    // Links each widget to the next one, stopping one short of the end: seven widgets make six
    // pairs.
    for (size_t i = 0; i + 1 < std::size(orden); ++i)
        setTabOrder(orden[i], orden[i + 1]);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(aplicar, &QPushButton::clicked, this, &ActualizarPreciosMasivoDialog::_confirmar);
    // Escape and closing the window also end in rejected(), so this covers them as well as the
    // button. It matters if the dialog is shown again after an earlier acceptance.
    connect(this, &QDialog::rejected, this, [this] { _resultado.reset(); });
    _valor->setFocus();
}

void ActualizarPreciosMasivoDialog::_confirmar()
{
    static const QRegularExpression entero(QStringLiteral("^[+-]?\\d+$"));
    const QString texto = _valor->text().trimmed();
    bool ok = false;
    // `ok` stays false when the pattern does not match ("12,5", "10%", empty text) and
    // toLongLong() clears it when the digits do not fit in 64 bits, so the one flag covers both
    // failures.
    const qint64 numero = entero.match(texto).hasMatch() ? texto.toLongLong(&ok) : 0;
    const bool monto = _tipo->currentData().toString() == QLatin1String("monto");
    // Not a whole number, zero, or too large to hold in cents: nothing happens.
    if (!ok || numero == 0 || (monto && qAbs(numero) > std::numeric_limits<qint64>::max() / 100))
        return;
    // Amounts are typed in whole units and stored in cents: 15 as "monto" becomes 1500, while -10
    // as "porcentaje" stays -10. The limit above keeps this product in range: the largest amount
    // accepted is 92233720368547758.
    _resultado = ActualizacionMasiva{
        .campo = _campo->currentData().toString(),
        .marca = textoOpcional(_marca),
        .rubro = textoOpcional(_rubro),
        .tipo = _tipo->currentData().toString(),
        .valor = monto ? numero * 100 : numero,
    };
    // Comes after the result is stored, so whoever reacts to the acceptance already finds it.
    accept();
}
