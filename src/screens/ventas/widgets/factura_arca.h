#pragma once

#include "core/state/provider.h"
#include "models/venta_model.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class AccionOcupada;
class QVBoxLayout;

// Prints an authorised invoice (A4, or the 80 mm ticket) through the print dialog, once the shop's
// issuer data is known. Refused with a message when that data lacks the legal name or the CUIT.
QCoro::Task<void> imprimirFactura(ProviderContainer& container, QWidget* padre, VentaModel venta, bool ticket = false);
// Saves the A4 invoice as a PDF file and offers to open it.
QCoro::Task<void> compartirFactura(ProviderContainer& container, QWidget* padre, VentaModel venta);

// The electronic invoice of one sale and what can be done with it: invoice a sale without one,
// retry a pending or rejected voucher, print, save, or send an authorised one's public link.
class FacturaArcaSeccion : public QWidget {
    Q_OBJECT
public:
    // `alCambiar` runs after an invoicing answer, so the owner reads the sale again and calls setVenta.
    FacturaArcaSeccion(ProviderContainer& container, VentaModel venta, std::function<void()> alCambiar,
                       QWidget* parent = nullptr);

    void setVenta(VentaModel venta);
    const VentaModel& venta() const { return _venta; }

private:
    void _mostrar();
    QWidget* _tarjeta(const ComprobanteArcaModel& c);
    QCoro::Task<void> _facturar();
    QCoro::Task<void> _enviarWhatsApp(bool soloCopiar);

    ProviderContainer& _container;
    VentaModel _venta;
    std::function<void()> _alCambiar;
    AccionOcupada* _ocupado;
    QVBoxLayout* _columna;
    QWidget* _contenido = nullptr;
    ProviderSubscription _estado;
};
