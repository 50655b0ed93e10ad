#pragma once

#include "screens/presupuestos/presupuesto_form_calculo.h"

#include <QDialog>
#include <optional>

class AppTextField;

// The quantity and unit price of one quote line, titled with its description. The price reads
// the Argentine format ("1.500,50"); under it, the list price the line started from. It closes
// only with a quantity of 1 or more and a readable price; otherwise the error stays under the price.
class LineaPresupuestoDialog : public QDialog {
    Q_OBJECT
public:
    struct Resultado {
        qint64 cantidad = 0;
        qint64 precioUnitario = 0; // cents
    };

    // `nueva`: the line is not in the quote yet ("Agregar"); otherwise "Listo".
    LineaPresupuestoDialog(const presupuesto_form::Linea& linea, bool nueva, QWidget* parent = nullptr);

    const std::optional<Resultado>& resultado() const { return _resultado; }
    AppTextField* cantidad() const { return _cantidad; }
    AppTextField* precio() const { return _precio; }

    static inline const QString kCantidadInvalida = QStringLiteral("La cantidad tiene que ser 1 o más.");
    static inline const QString kPrecioInvalido = QStringLiteral("Revisá el precio.");

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _confirmar();

    AppTextField* _cantidad;
    AppTextField* _precio;
    std::optional<Resultado> _resultado;
};
