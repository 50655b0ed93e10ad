#pragma once

#include "models/venta_model.h"

#include <QDialog>
#include <functional>

class ProviderContainer;
class QLabel;

// The outcome of a sale just charged: its number and total (or that it was stored offline), the
// state of its invoice and the print actions. Escape, a click outside it or "Nueva venta" closes
// it; "Nueva venta" also clears the registered sale.
class VentaResultadoDialog : public QDialog {
    Q_OBJECT
public:
    struct Opciones {
        // Offline, no voucher and the invoice was asked for: it is made once the sale syncs.
        bool facturaAlSincronizar = false;
        // The fiscal printer's ticket; none when the user has no fiscal printer model.
        std::function<void()> imprimirTicket;
    };

    VentaResultadoDialog(ProviderContainer& container, VentaModel venta, Opciones opciones, QWidget* parent = nullptr);

    const VentaModel& venta() const { return _venta; }

    // The first text: the sale's number and total, or the offline notice and the total.
    static QString resumen(const VentaModel& venta);

private:
    ProviderContainer& _container;
    VentaModel _venta;
};
