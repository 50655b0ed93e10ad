#pragma once

#include "core/widgets/tono.h"
#include "models/caja_model.h"

#include <QDialog>

// What a closing found: the cash expected and declared, the totals not in the drawer, and the
// difference in its colour. A closing made without connection shows only the declared amount.
class ResultadoCierreDialog : public QDialog {
    Q_OBJECT
public:
    explicit ResultadoCierreDialog(const CajaModel& cerrada, QWidget* parent = nullptr);

    // "La caja cerró sin diferencia.", "Sobran $3.00" or "Faltan $12.50", with its colour.
    static std::pair<QString, Tono> lineaDeDiferencia(qint64 diferencia);
};
