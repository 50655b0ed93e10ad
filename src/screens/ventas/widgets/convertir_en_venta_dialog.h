#pragma once

#include <QDialog>

class FormaPagoSelector;

// "Convertir en venta" of a quote or a delivery note: the payment method of the sale out of the
// five keys, "efectivo" at first; "Confirmar" accepts, "Cancelar" or Escape rejects.
class ConvertirEnVentaDialog : public QDialog {
    Q_OBJECT
public:
    ConvertirEnVentaDialog(const QString& nombre, QWidget* parent);

    QString forma() const;

private:
    FormaPagoSelector* _selector;
};
