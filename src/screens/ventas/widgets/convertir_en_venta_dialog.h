#pragma once

#include "models/venta_model.h"

#include <QCoroTask>
#include <QDialog>

#include <functional>
#include <optional>

class AccionOcupada;
class FormaPagoSelector;

// "Convertir en venta" of a quote or a delivery note: the payment method of the sale out of the
// five keys, "efectivo" at first, which has the focus when it opens; "Confirmar" accepts,
// "Cancelar" or Escape rejects.
class ConvertirEnVentaDialog : public QDialog {
    Q_OBJECT
public:
    ConvertirEnVentaDialog(const QString& nombre, QWidget* parent);

    QString forma() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    FormaPagoSelector* _selector;
};

// The conversion of a document into a sale: the dialog `nombreDialogo` asks the method under the
// screen's busy flag; "cuenta_corriente" for a document without a customer is refused with
// `sinCliente`; otherwise `convertir` runs under the busy flag and a failure shows "No se pudo
// convertir: " and why. The sale once it exists: the caller then invalidates what shows the
// document, even when its screen is already gone.
QCoro::Task<std::optional<VentaModel>> convertirEnVenta(QWidget* pantalla, AccionOcupada* ocupada, QString nombreDialogo,
                                                        bool tieneCliente, QString sinCliente,
                                                        std::function<QCoro::Task<VentaModel>(QString forma)> convertir);
