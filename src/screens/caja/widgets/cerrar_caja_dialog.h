#pragma once

#include "models/caja_resumen_model.h"
#include "screens/caja/widgets/dialogo_de_caja.h"

#include <optional>

// "Cerrar caja": the cash the drawer should hold (when the totals are known) and the amount
// counted. "Cerrar caja" closes with that amount in cents, 0 included; a negative or unreadable
// amount leaves it open. Also used to close another device's register.
class CerrarCajaDialog : public DialogoDeCaja {
    Q_OBJECT
public:
    explicit CerrarCajaDialog(const std::optional<CajaResumenModel>& resumen, QWidget* parent = nullptr);

    const std::optional<qint64>& resultado() const { return _resultado; }

protected:
    void confirmar() override;

private:
    AppTextField* _monto;
    std::optional<qint64> _resultado;
};
