/*
 * Takes the cash handed over, works out the change and accepts the dialog once the cash covers the
 * total. Amounts are whole cents. An edit passes through the filter and then alCambiar, which
 * parses the text into _montoPagado and derives the warning, the change row and the state of the
 * confirm button from it. The button and Enter both lead to confirmar, which tests the amount
 * again.
 */
#include "screens/ventas/widgets/efectivo_pago_dialog.h"

#include "core/formato/formato.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/tono.h"
#include "screens/ventas/widgets/busqueda_diferida.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// Keeps the leading part of the text that reads as cash: digits, one separator, two decimals. A
// point keeps a third digit, so that "15.505" stays as typed and is refused as a thousands point
// instead of becoming $ 15,50.
class FiltroDeEfectivo : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the text instead of rejecting it: "12,345" becomes "12,34", "12a3" becomes "12" and
    // "15.5055" becomes "15.505". The answer is Acceptable in every case, which QLineEdit requires
    // before it reports Enter.
    State validate(QString& texto, int& cursor) const override
    {
        // Each part of the pattern is optional, so it matches at least an empty string: "abc"
        // leaves an empty field. The anchor keeps the match at the start of the text.
        static const QRegularExpression forma(QStringLiteral("^\\d*(?:,\\d{0,2}|\\.\\d{0,3})?"));
        texto = forma.match(texto).captured(0);
        // Cutting can leave the cursor past the end. For "12,345" with the cursor at 6, the text
        // shrinks to 5 characters and the cursor moves to 5.
        cursor = qMin(cursor, int(texto.size()));
        return Acceptable;
    }
};

// The layout is returned without a parent; the caller has to install it in a layout or a widget,
// which then owns it and adopts the two widgets.
QHBoxLayout* filaDeDosExtremos(QWidget* izquierda, QWidget* derecha)
{
    auto* fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addWidget(izquierda);
    fila->addStretch();
    fila->addWidget(derecha);
    return fila;
}

} // namespace

EfectivoPagoDialog::EfectivoPagoDialog(qint64 total, QWidget* parent) : QDialog(parent), _total(total)
{
    setObjectName(QStringLiteral("efectivoPagoDialog"));
    setWindowTitle(QStringLiteral("Pago en efectivo"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(14);

    auto* titulo = new QLabel(QStringLiteral("Pago en efectivo"), this);
    titulo->setFont(AppTheme::font(20, QFont::DemiBold));
    columna->addWidget(titulo);

    // The content keeps one width whatever the change or the warning say.
    auto* contenido = new QWidget(this);
    contenido->setFixedWidth(320);
    auto* cuerpo = new QVBoxLayout(contenido);
    cuerpo->setContentsMargins(0, 0, 0, 0);
    cuerpo->setSpacing(14);

    auto* totalEtiqueta = new QLabel(QStringLiteral("Total"), contenido);
    auto* totalMonto = new QLabel(montoSimple(total), contenido);
    totalMonto->setObjectName(QStringLiteral("efectivoTotal"));
    for (QLabel* l : {totalEtiqueta, totalMonto})
        l->setFont(AppTheme::font(16, QFont::DemiBold));
    cuerpo->addLayout(filaDeDosExtremos(totalEtiqueta, totalMonto));

    _campo = new AppTextField({.label = QStringLiteral("¿Con cuánto paga?"),
                               .teclado = TecladoTipo::numero,
                               .onSubmitted = [this](const QString&) { confirmar(); },
                               .prefijo = QStringLiteral("$ ")},
                              contenido);
    _campo->setObjectName(QStringLiteral("efectivoMonto"));
    _campo->lineEdit()->setValidator(new FiltroDeEfectivo(_campo));
    cuerpo->addWidget(_campo);

    // The change and the shortage take turns in one place of one height: the dialog does not jump.
    auto* aviso = new QWidget(contenido);
    auto* avisoCapa = new QVBoxLayout(aviso);
    avisoCapa->setContentsMargins(0, 0, 0, 0);
    _filaVuelto = new QWidget(aviso);
    auto* vueltoEtiqueta = new QLabel(QStringLiteral("Vuelto"), _filaVuelto);
    vueltoEtiqueta->setFont(AppTheme::font(15, QFont::DemiBold));
    _vuelto = new QLabel(_filaVuelto);
    _vuelto->setObjectName(QStringLiteral("efectivoVuelto"));
    _vuelto->setFont(AppTheme::font(24, QFont::Bold));
    aplicarTono(_vuelto, Tono::verde);
    _filaVuelto->setLayout(filaDeDosExtremos(vueltoEtiqueta, _vuelto));
    avisoCapa->addWidget(_filaVuelto);

    _faltante = new QLabel(QStringLiteral("El monto no alcanza a cubrir el total."), aviso);
    _faltante->setObjectName(QStringLiteral("efectivoFaltante"));
    _faltante->setWordWrap(true);
    aplicarTono(_faltante, Tono::rojo);
    avisoCapa->addWidget(_faltante);
    // The height is that of the change row, so it is measured after the row has its labels and
    // fonts.
    aviso->setFixedHeight(_filaVuelto->sizeHint().height());
    cuerpo->addWidget(aviso);
    columna->addWidget(contenido);

    auto* acciones = new QHBoxLayout;
    acciones->addStretch();
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cancelarButton"));
    cancelar->setProperty("variant", QStringLiteral("text"));
    _confirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    _confirmar->setObjectName(QStringLiteral("confirmarButton"));
    _confirmar->setProperty("variant", QStringLiteral("filled"));
    _confirmar->setMinimumWidth(120);
    for (QPushButton* b : {cancelar, _confirmar}) {
        // Enter in the field confirms through its own handler, and only when the cash covers the total.
        b->setAutoDefault(false);
        acciones->addWidget(b);
    }
    columna->addLayout(acciones);

    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(_confirmar, &QPushButton::clicked, this, &EfectivoPagoDialog::confirmar);
    connect(_campo->lineEdit(), &QLineEdit::textChanged, this, &EfectivoPagoDialog::alCambiar);
    // The signal does not fire for the initial text, so the first state is set by hand: with an
    // empty field the change is zero, the shortage is hidden and the confirm button is disabled.
    alCambiar(_campo->text());
    _campo->setFocus();
}

// Negative while the cash is short: for a total of 10000 cents, 12000 gives 2000 and 9500 gives
// -500. Empty while the text is no amount, which differs from a change of zero.
std::optional<qint64> EfectivoPagoDialog::vuelto() const
{
    if (!_montoPagado)
        return std::nullopt;
    return *_montoPagado - _total;
}

// Exact cash counts as enough, and a missing amount does not.
bool EfectivoPagoDialog::suficiente() const
{
    const auto v = vuelto();
    return v && *v >= 0;
}

void EfectivoPagoDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Once more after the window is up: the platform may hand the focus elsewhere while showing it.
    QTimer::singleShot(0, _campo, [campo = _campo] { campo->setFocus(); });
}

// Stores the parsed amount first, because vuelto() and suficiente() read _montoPagado and would
// otherwise answer for the previous text.
void EfectivoPagoDialog::alCambiar(const QString& texto)
{
    _montoPagado = centavosDeTexto(texto);
    _campo->setErrorText(avisoDeMonto(texto, {}));
    // With no amount typed yet there is no shortage. For a total of 15500 cents, a paid amount of
    // 10000 is short and shows the warning, while 15500 shows a change of zero and enables the
    // button.
    const bool corto = _montoPagado && !suficiente();
    // A negative change is written here too, but the next line hides its row.
    _vuelto->setText(montoSimple(vuelto().value_or(0)));
    _filaVuelto->setVisible(!corto);
    _faltante->setVisible(corto);
    _confirmar->setEnabled(suficiente());
}

void EfectivoPagoDialog::confirmar()
{
    // Repeated here because Enter in the field arrives without passing through the button, even
    // while that is disabled.
    if (suficiente())
        accept();
}
