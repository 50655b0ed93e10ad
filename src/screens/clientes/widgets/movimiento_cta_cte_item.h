#pragma once

#include "models/cliente_cuenta_corriente_model.h"

#include <QRgb>
#include <QWidget>

// The row of one current-account movement: what it was, its date, who and the note, and the signed
// amount (red when it adds to the debt, green otherwise).
class MovimientoCtaCteItem : public QWidget {
    Q_OBJECT
public:
    explicit MovimientoCtaCteItem(const CuentaCorrienteMovimientoModel& movimiento, QWidget* parent = nullptr);

    static QString titulo(const CuentaCorrienteMovimientoModel& m);
    static QString subtitulo(const CuentaCorrienteMovimientoModel& m);
    static QString monto(const CuentaCorrienteMovimientoModel& m);
    static QRgb color(const CuentaCorrienteMovimientoModel& m);
};
