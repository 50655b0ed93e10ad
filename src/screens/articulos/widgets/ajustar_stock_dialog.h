#pragma once

#include <QDialog>
#include <optional>

class AppTextField;
class QPushButton;

// What an adjustment records: units in (positive) or out (negative), and why.
struct AjusteStock {
    qint64 cantidad = 0;
    QString nota;
};

// "Ajustar stock": an entry or an exit of a whole, positive quantity with a mandatory reason.
// "Confirmar" does nothing until both are valid; the dialog then closes with the adjustment.
class AjustarStockDialog : public QDialog {
    Q_OBJECT
public:
    explicit AjustarStockDialog(QWidget* parent = nullptr);

    const std::optional<AjusteStock>& resultado() const { return _resultado; }

private:
    void _confirmar();

    QPushButton* _entrada;
    QPushButton* _salida;
    AppTextField* _cantidad;
    AppTextField* _motivo;
    std::optional<AjusteStock> _resultado;
};
