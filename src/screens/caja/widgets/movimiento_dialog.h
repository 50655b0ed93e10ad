#pragma once

#include "screens/caja/widgets/dialogo_de_caja.h"

#include <optional>

class QPushButton;

struct MovimientoDeCaja {
    qint64 monto = 0; // positive cents
    QString nota;
    QString tipo; // "ingreso" or "retiro"

    bool operator==(const MovimientoDeCaja&) const = default;
};

// "Registrar movimiento": income or withdrawal, its amount and a reason. "Confirmar" closes with
// them when the amount is above zero in cents and the reason is not blank; otherwise it stays open.
class MovimientoDialog : public DialogoDeCaja {
    Q_OBJECT
public:
    explicit MovimientoDialog(QWidget* parent = nullptr);

    const std::optional<MovimientoDeCaja>& resultado() const { return _resultado; }

protected:
    void confirmar() override;

private:
    QPushButton* _ingreso;
    QPushButton* _retiro;
    AppTextField* _monto;
    AppTextField* _motivo;
    std::optional<MovimientoDeCaja> _resultado;
};
