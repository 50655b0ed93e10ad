#pragma once

#include "models/presupuesto_model.h"

#include <QLabel>
#include <QRgb>

// The state pill of a quote: its label in its colour on a light fill of the same colour.
// Compact in the list, larger in the detail.
class EstadoPresupuestoChip : public QLabel {
    Q_OBJECT
public:
    EstadoPresupuestoChip(const PresupuestoModel& presupuesto, bool compacto, QWidget* parent = nullptr);

    // Converted or accepted green, cancelled or rejected red, expired amber, otherwise blue.
    static QRgb colorDe(const PresupuestoModel& presupuesto);
};
