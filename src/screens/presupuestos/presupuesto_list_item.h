#pragma once

#include "models/presupuesto_model.h"

#include "core/widgets/fila_tocable.h"

// One quote of the list: "Presupuesto #12", the date and the customer, and at the right the total
// over the compact state pill. A tap runs `alTocar`.
class PresupuestoListItem : public FilaTocable {
    Q_OBJECT
public:
    PresupuestoListItem(const PresupuestoModel& presupuesto, std::function<void()> alTocar, QWidget* parent = nullptr);

    static QString titulo(const PresupuestoModel& p);
    // "05/03/2026 · Ana Gómez"; "-" without a date; only the date without a customer.
    static QString subtitulo(const PresupuestoModel& p);
};
