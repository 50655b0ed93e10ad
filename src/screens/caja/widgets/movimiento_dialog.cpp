/*
 * Builds the form for one cash movement and turns what was typed into a MovimientoDeCaja. The base
 * dialog calls confirmar(), which either returns with the dialog still open or stores the result
 * and then accepts. resultado() is meant to be read after closing, and a rejection leaves it
 * empty.
 */
#include "screens/caja/widgets/movimiento_dialog.h"

#include "core/formato/formato.h"
#include "core/theme/app_colors.h"
#include "core/theme/material_icon.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

MovimientoDialog::MovimientoDialog(QWidget* parent)
    : DialogoDeCaja(QStringLiteral("Registrar movimiento"), QStringLiteral("Confirmar"), parent)
{
    setObjectName(QStringLiteral("movimientoDialog"));
    // Two segments, exactly one chosen.
    auto* segmentos = new QHBoxLayout;
    segmentos->setSpacing(8);
    auto* grupo = new QButtonGroup(this);
    grupo->setExclusive(true);
    _ingreso = new QPushButton(QStringLiteral("Ingreso"), this);
    _ingreso->setObjectName(QStringLiteral("movimientoIngreso"));
    _ingreso->setIcon(materialIcon(QStringLiteral("arrow_downward"), 18, QColor::fromRgba(AppColors::green)));
    _retiro = new QPushButton(QStringLiteral("Retiro"), this);
    _retiro->setObjectName(QStringLiteral("movimientoRetiro"));
    _retiro->setIcon(materialIcon(QStringLiteral("arrow_upward"), 18, QColor::fromRgba(AppColors::red)));
    for (QPushButton* b : {_ingreso, _retiro}) {
        b->setCheckable(true);
        b->setProperty("chip", true);
        // Push buttons in a QDialog are auto-default, so a focused segment would otherwise take
        // Enter for itself.
        b->setAutoDefault(false);
        grupo->addButton(b);
        segmentos->addWidget(b, 1);
    }
    _ingreso->setChecked(true);
    contenido()->addLayout(segmentos);

    _monto = campoDeMonto(QStringLiteral("Monto"), "movimientoMonto");
    _motivo = campoDeTexto(QStringLiteral("Motivo (obligatorio)"), "movimientoMotivo");
    setTabOrder(_ingreso, _retiro);
    setTabOrder(_retiro, _monto);
    setTabOrder(_monto, _motivo);
    enfocarAlAbrir(_monto);
    connect(this, &QDialog::rejected, this, [this] { _resultado.reset(); });
}

void MovimientoDialog::confirmar()
{
    // Judged in cents: "0,001" would be a movement of nothing.
    const auto monto = leerMonto(_monto, false);
    const QString nota = _motivo->text().trimmed();
    if (!monto || nota.isEmpty())
        return;
    // Stored before accept(), because whatever reacts to the closing may read resultado() at once.
    // The amount stays positive and tipo carries the direction: 1250 cents with "Retiro" chosen
    // gives {1250, nota, "retiro"}.
    _resultado = MovimientoDeCaja{*monto, nota, _retiro->isChecked() ? QStringLiteral("retiro") : QStringLiteral("ingreso")};
    accept();
}
