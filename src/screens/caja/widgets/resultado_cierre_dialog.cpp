/*
 * Builds the summary shown after a cash register is closed, from the CajaModel alone and entirely
 * in the constructor. The offline flag chooses between two contents: one text with the declared
 * amount, or the full comparison with the calculated amount, the totals by payment method and the
 * difference. Nothing is kept from the model, so the dialog doesn't follow later changes. The
 * button and the usual ways to close a dialog only end it.
 */
#include "screens/caja/widgets/resultado_cierre_dialog.h"

#include "core/formato/formato.h"
#include "core/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Lines wrap because the dialog has a fixed width, so a long text has to grow downwards.
QLabel* linea(const QString& texto, const char* nombre, QWidget* parent)
{
    auto* label = new QLabel(texto, parent);
    label->setObjectName(QString::fromLatin1(nombre));
    label->setFont(AppTheme::font(15));
    label->setWordWrap(true);
    return label;
}
} // namespace

// The word carries the sign, so a shortage is negated before it is formatted: -1250 cents gives
// "Faltan $12.50" in red and 300 gives "Sobran $3.00" in amber.
std::pair<QString, Tono> ResultadoCierreDialog::lineaDeDiferencia(qint64 diferencia)
{
    if (diferencia == 0)
        return {QStringLiteral("La caja cerró sin diferencia."), Tono::verde};
    if (diferencia > 0)
        return {QStringLiteral("Sobran ") + montoSimple(diferencia), Tono::ambar};
    return {QStringLiteral("Faltan ") + montoSimple(-diferencia), Tono::rojo};
}

ResultadoCierreDialog::ResultadoCierreDialog(const CajaModel& cerrada, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("resultadoCierreDialog"));
    const QString titulo = cerrada.offline ? QStringLiteral("Caja cerrada sin conexión") : QStringLiteral("Caja cerrada");
    setWindowTitle(titulo);
    setFixedWidth(420);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(6);
    auto* encabezado = new QLabel(titulo, this);
    encabezado->setObjectName(QStringLiteral("dialogoTitulo"));
    encabezado->setFont(AppTheme::font(20, QFont::DemiBold));
    columna->addWidget(encabezado);
    columna->addSpacing(8);

    const QString declarado = QStringLiteral("Declarado: ") + montoSimple(cerrada.montoFinalDeclarado.value_or(0));
    if (cerrada.offline) {
        columna->addWidget(linea(declarado + QStringLiteral("\nEl total calculado y la diferencia se van a ver una vez que sincronice."),
                                 "cierreTexto", this));
    } else {
        columna->addWidget(linea(QStringLiteral("Calculado: ") + montoSimple(cerrada.montoFinalCalculado.value_or(0)),
                                 "cierreCalculado", this));
        columna->addWidget(linea(declarado, "cierreDeclarado", this));
        // The breakdown is optional: without it the dialog goes from the declared amount straight
        // to the difference.
        if (const auto& r = cerrada.resumen) {
            columna->addSpacing(8);
            columna->addWidget(linea(QStringLiteral("Tarjeta: ") + montoSimple(r->totalTarjeta), "cierreTarjeta", this));
            // Transfers and Mercado Pago get a line only when their total is not zero, while card
            // and current account are listed even at zero.
            if (r->totalTransferencia != 0)
                columna->addWidget(linea(QStringLiteral("Transferencia: ") + montoSimple(r->totalTransferencia),
                                         "cierreTransferencia", this));
            if (r->totalMercadoPago != 0)
                columna->addWidget(linea(QStringLiteral("Mercado Pago: ") + montoSimple(r->totalMercadoPago),
                                         "cierreMercadoPago", this));
            columna->addWidget(linea(QStringLiteral("Cuenta corriente: ") + montoSimple(r->totalCuentaCorriente),
                                     "cierreCuentaCorriente", this));
        }
        columna->addSpacing(8);
        const auto [texto, tono] = lineaDeDiferencia(cerrada.diferencia.value_or(0));
        auto* diferencia = linea(texto, "cierreDiferencia", this);
        // Replaces the font that linea() has just set, so it must come after that call.
        diferencia->setFont(AppTheme::font(16, QFont::Bold));
        aplicarTono(diferencia, tono);
        columna->addWidget(diferencia);
    }

    columna->addSpacing(12);
    auto* acciones = new QHBoxLayout;
    acciones->addStretch();
    auto* aceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    aceptar->setObjectName(QStringLiteral("aceptarButton"));
    aceptar->setProperty("variant", QStringLiteral("filled"));
    aceptar->setMinimumWidth(120);
    // Enter closes the dialog through this button.
    aceptar->setDefault(true);
    acciones->addWidget(aceptar);
    columna->addLayout(acciones);
    connect(aceptar, &QPushButton::clicked, this, &QDialog::accept);
}
