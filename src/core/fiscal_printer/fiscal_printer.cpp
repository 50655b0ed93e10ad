#include "core/fiscal_printer/fiscal_printer.h"

const QList<ModeloImpresoraFiscal> modelosImpresoraFiscal = {
    {QStringLiteral("crams_gx_9000"), QStringLiteral("Crams GX-9000 (impresora)")},
    {QStringLiteral("epson_tm_t900fa"), QStringLiteral("Epson TM-T900FA (impresora)")},
    {QStringLiteral("hasar_p_has_5100_far"), QStringLiteral("Hasar P-HAS-5100-FAR (impresora)")},
    {QStringLiteral("hasar_smh_pt_1000f"), QStringLiteral("Hasar SMH/PT-1000F (impresora)")},
    {QStringLiteral("hasar_smh_pt_250f"), QStringLiteral("Hasar SMH/PT-250F (impresora)")},
    {QStringLiteral("moretti_genesis"), QStringLiteral("Moretti Génesis (impresora)")},
    {QStringLiteral("sam4s_ellix_40f"), QStringLiteral("Sam4s Ellix 40F (impresora)")},
    {QStringLiteral("hasar_p_has_6100_far"), QStringLiteral("Hasar P-HAS-6100-FAR (caja registradora)")},
    {QStringLiteral("kretz_lega_100_tea"), QStringLiteral("Kretz Lega 100 TEA (caja registradora)")},
    {QStringLiteral("kretz_num_100_tea"), QStringLiteral("Kretz Num 100 TEA (caja registradora)")},
    {QStringLiteral("moretti_cr_kinder"), QStringLiteral("Moretti CR Kinder (caja registradora)")},
    {QStringLiteral("sam4s_nr_330f"), QStringLiteral("Sam4s NR-330F (caja registradora)")},
    {QStringLiteral("hasar"), QStringLiteral("Hasar (otro modelo)")},
    {QStringLiteral("epson"), QStringLiteral("Epson (otro modelo)")},
    {QStringLiteral("custom"), QStringLiteral("Custom")},
    {QStringLiteral("otra"), QStringLiteral("Otra marca o modelo")},
};

FiscalPrinterNoImplementadoException::FiscalPrinterNoImplementadoException(const QString& modelo)
    : modelo_(modelo)
    , mensaje_((QStringLiteral("Todavía no hay soporte para imprimir en ") + modelo
                + QStringLiteral(". La venta se registró igual, pero el ticket fiscal hay que emitirlo por fuera de la app por ahora."))
                   .toStdString())
{
}

namespace {

// Stands in for every model until a real driver exists.
class SinImplementar final : public FiscalPrinterDriver {
public:
    explicit SinImplementar(QString nombre) : nombre_(std::move(nombre)) {}

    QCoro::Task<void> imprimirTicket(const FiscalPrinterConfig&) override
    {
        // Thrown inside the coroutine, so the caller sees it when awaiting.
        throw FiscalPrinterNoImplementadoException(nombre_);
        co_return;
    }

private:
    QString nombre_;
};

} // namespace

std::unique_ptr<FiscalPrinterDriver> driverParaMarca(const QString& clave)
{
    for (const auto& modelo : modelosImpresoraFiscal) {
        if (modelo.clave == clave)
            return std::make_unique<SinImplementar>(modelo.nombre);
    }
    return std::make_unique<SinImplementar>(clave);
}
