/*
 * Collects a payment and closes either accepted, with _resultado filled, or rejected, with it
 * empty. Enter in a text field and the "Registrar" button both lead to _confirmar, the one place
 * that checks the amount and stores the result. A failed check shows its message and leaves the
 * dialog open for another try.
 */
#include "screens/clientes/widgets/pago_cta_cte_dialog.h"

#include "core/formato/formato.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/tono.h"
#include "screens/ventas/widgets/forma_pago_selector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// The balance is in cents and is the upper limit for the payment. With a balance of 0 or less no
// amount can pass _confirmar.
PagoCtaCteDialog::PagoCtaCteDialog(qint64 saldo, QWidget* parent) : QDialog(parent), _saldo(saldo)
{
    setObjectName(QStringLiteral("pagoCtaCteDialog"));
    setWindowTitle(QStringLiteral("Registrar pago"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(14);

    auto* titulo = new QLabel(QStringLiteral("Registrar pago"), this);
    titulo->setFont(AppTheme::font(20, QFont::DemiBold));
    columna->addWidget(titulo);

    auto* contenido = new QWidget(this);
    // With the width fixed, a long error message wraps and adds height instead of widening the
    // dialog.
    contenido->setFixedWidth(380);
    auto* cuerpo = new QVBoxLayout(contenido);
    cuerpo->setContentsMargins(0, 0, 0, 0);
    cuerpo->setSpacing(14);
    _monto = new AppTextField({.label = QStringLiteral("Monto"),
                               .teclado = TecladoTipo::numero,
                               .onSubmitted = [this](const QString&) { _confirmar(); },
                               .prefijo = QStringLiteral("$ ")},
                              contenido);
    _monto->setObjectName(QStringLiteral("pagoMonto"));
    cuerpo->addWidget(_monto);
    // The selector reports a choice and is then told to show it, so _formaPago and the display
    // stay equal. The callback reaches _selector through this, so it must not run before the
    // assignment is done.
    _selector = new FormaPagoSelector(
        _formaPago,
        [this](const QString& clave) {
            _formaPago = clave;
            _selector->setValue(clave);
        },
        {QStringLiteral("efectivo"), QStringLiteral("tarjeta"), QStringLiteral("transferencia"), QStringLiteral("mercado_pago")},
        true, contenido);
    _selector->setObjectName(QStringLiteral("pagoFormaPago"));
    cuerpo->addWidget(_selector);
    _nota = new AppTextField({.label = QStringLiteral("Nota (opcional)"), .onSubmitted = [this](const QString&) { _confirmar(); }},
                             contenido);
    _nota->setObjectName(QStringLiteral("pagoNota"));
    cuerpo->addWidget(_nota);
    _error = new QLabel(contenido);
    _error->setObjectName(QStringLiteral("pagoError"));
    _error->setWordWrap(true);
    aplicarTono(_error, Tono::rojo);
    _error->hide();
    cuerpo->addWidget(_error);
    columna->addWidget(contenido);

    auto* acciones = new QHBoxLayout;
    acciones->addStretch();
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cancelarButton"));
    cancelar->setProperty("variant", QStringLiteral("text"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a field would then
    // also click one of them. With this off on both buttons, Enter acts only through onSubmitted.
    cancelar->setAutoDefault(false);
    auto* registrar = new QPushButton(QStringLiteral("Registrar"), this);
    registrar->setObjectName(QStringLiteral("registrarButton"));
    registrar->setProperty("variant", QStringLiteral("filled"));
    registrar->setAutoDefault(false);
    registrar->setMinimumWidth(120);
    acciones->addWidget(cancelar);
    acciones->addWidget(registrar);
    columna->addLayout(acciones);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(registrar, &QPushButton::clicked, this, &PagoCtaCteDialog::_confirmar);

    // Runs on the next turn of the event loop, after construction. With _monto as context the call
    // is dropped if the field is destroyed first.
    QTimer::singleShot(0, _monto, [this] { _monto->lineEdit()->setFocus(); });
}

QString PagoCtaCteDialog::error() const
{
    // isVisibleTo asks whether the label would show along with the dialog, so the answer is right
    // even while the dialog itself is hidden.
    return _error->isVisibleTo(this) ? _error->text() : QString();
}

void PagoCtaCteDialog::_confirmar()
{
    // Judged once rounded to cents: "0,001" is no payment.
    const std::optional<qint64> centavos = centavosDeTexto(_monto->text().trimmed());
    QString error;
    // An empty optional is tested first, since the comparisons read its value. With a balance of
    // 15000 cents, "150" gives 15000 and passes, while "150,01" gives 15001 and is refused: paying
    // the exact balance is allowed.
    if (!centavos || *centavos <= 0)
        error = avisoDeMonto(_monto->text(), QStringLiteral("Ingresá un monto válido."));
    else if (*centavos > _saldo)
        error = QStringLiteral("El monto no puede superar el saldo adeudado.");
    _error->setText(error);
    // Set on every attempt, so a message from an earlier one disappears once the amount is valid.
    _error->setVisible(!error.isEmpty());
    if (!error.isEmpty()) {
        // The dialog grows to the message instead of squeezing the fields above it.
        adjustSize();
        return;
    }
    const QString nota = _nota->text().trimmed();
    // Stored before accept, which emits its signals at once; a slot connected to them can already
    // read the result.
    _resultado = PagoCtaCte{_formaPago, *centavos, nota.isEmpty() ? std::nullopt : std::optional(nota)};
    accept();
}
