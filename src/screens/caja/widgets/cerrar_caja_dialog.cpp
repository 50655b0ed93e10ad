/*
 * Shows the cash expected, or why it is not known yet, and takes the amount counted. The result is
 * set only by a valid confirmation and cleared on rejection, so an empty one tells the caller that
 * nothing is to be closed.
 */
#include "screens/caja/widgets/cerrar_caja_dialog.h"

#include "core/formato/formato.h"

CerrarCajaDialog::CerrarCajaDialog(const std::optional<CajaResumenModel>& resumen, QWidget* parent)
    : DialogoDeCaja(QStringLiteral("Cerrar caja"), QStringLiteral("Cerrar caja"), parent)
{
    setObjectName(QStringLiteral("cerrarCajaDialog"));
    if (!resumen)
        nota(QStringLiteral("Sin conexión: el total esperado se calcula al sincronizar."), "cierreEsperado");
    else
        nota(QStringLiteral("Efectivo esperado: ") + montoSimple(resumen->totalEfectivo), "cierreEsperado");
    if (resumen && resumen->totalCuentaCorriente > 0)
        nota(QStringLiteral("A cuenta corriente: ") + montoSimple(resumen->totalCuentaCorriente) +
                 QStringLiteral(" (no está en el cajón)"),
             "cierreCuentaCorriente");
    _monto = campoDeMonto(QStringLiteral("Monto final contado"), "cierreMonto");
    enfocarAlAbrir(_monto);
    connect(this, &QDialog::rejected, this, [this] { _resultado.reset(); });
}

void CerrarCajaDialog::confirmar()
{
    // The amount declared is the one judged: rounded to cents first.
    const auto monto = leerMonto(_monto, true);
    if (!monto)
        return;
    _resultado = *monto;
    accept();
}
