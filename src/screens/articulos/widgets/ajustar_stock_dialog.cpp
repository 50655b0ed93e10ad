/*
 * Collects a direction, a quantity and a reason, and joins the first two into one signed number.
 * The direction lives only in which of the two segments is checked, and the quantity field takes
 * just the magnitude. Enter in a field and the "Confirmar" button both lead to _confirmar(), the
 * one place where input is checked and _resultado is written. Cancelling does not touch
 * _resultado.
 */
#include "screens/articulos/widgets/ajustar_stock_dialog.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/app_text_field.h"
#include "screens/ventas/widgets/busqueda_diferida.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AjustarStockDialog::AjustarStockDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ajustarStockDialog"));
    setWindowTitle(QStringLiteral("Ajustar stock"));
    setFixedWidth(400);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(14);

    auto* titulo = new QLabel(QStringLiteral("Ajustar stock"), this);
    titulo->setFont(AppTheme::font(20, QFont::DemiBold));
    columna->addWidget(titulo);

    // Two segments, exactly one chosen.
    auto* segmentos = new QHBoxLayout;
    segmentos->setSpacing(8);
    auto* grupo = new QButtonGroup(this);
    // A click on the checked segment cannot uncheck it, which lets _confirmar() look at _salida
    // alone and take anything else as an entry.
    grupo->setExclusive(true);
    _entrada = new QPushButton(QStringLiteral("Entrada"), this);
    _entrada->setObjectName(QStringLiteral("ajusteEntrada"));
    _entrada->setIcon(materialIcon(QStringLiteral("arrow_downward"), 18, QColor::fromRgba(AppColors::green)));
    _salida = new QPushButton(QStringLiteral("Salida"), this);
    _salida->setObjectName(QStringLiteral("ajusteSalida"));
    _salida->setIcon(materialIcon(QStringLiteral("arrow_upward"), 18, QColor::fromRgba(AppColors::red)));
    for (QPushButton* b : {_entrada, _salida}) {
        b->setCheckable(true);
        b->setProperty("chip", true);
        b->setAutoDefault(false);
        grupo->addButton(b);
        segmentos->addWidget(b, 1);
    }
    // The group does not choose a segment by itself. Without this the dialog would open with
    // neither lit, yet would still record an entry.
    _entrada->setChecked(true);
    columna->addLayout(segmentos);

    // Both fields submit the whole form, so Enter here with the reason still empty is simply
    // refused. The numeric keyboard is no guarantee of a number; the text is parsed again on
    // confirming.
    _cantidad = new AppTextField({.label = QStringLiteral("Cantidad"),
                                  .teclado = TecladoTipo::numero,
                                  .onSubmitted = [this](const QString&) { _confirmar(); }},
                                 this);
    _cantidad->setObjectName(QStringLiteral("ajusteCantidad"));
    _motivo = new AppTextField({.label = QStringLiteral("Motivo (obligatorio)"), .onSubmitted = [this](const QString&) { _confirmar(); }},
                               this);
    _motivo->setObjectName(QStringLiteral("ajusteMotivo"));
    for (AppTextField* f : {_cantidad, _motivo})
        columna->addWidget(f);

    auto* acciones = new QHBoxLayout;
    acciones->addStretch();
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cancelarButton"));
    cancelar->setProperty("variant", QStringLiteral("text"));
    auto* confirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    confirmar->setObjectName(QStringLiteral("confirmarButton"));
    confirmar->setProperty("variant", QStringLiteral("filled"));
    confirmar->setMinimumWidth(120);
    // Buttons in a QDialog are auto-default unless told otherwise, and the dialog could then pass
    // an Enter typed in a field to one of them, "Cancelar" included.
    for (QPushButton* b : {cancelar, confirmar}) {
        // Enter in the inputs confirms through their own handler.
        b->setAutoDefault(false);
        acciones->addWidget(b);
    }
    columna->addLayout(acciones);

    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirmar, &QPushButton::clicked, this, &AjustarStockDialog::_confirmar);
    setTabOrder(_entrada, _salida);
    setTabOrder(_salida, _cantidad);
    _cantidad->setFocus();
}

void AjustarStockDialog::_confirmar()
{
    bool entero = false;
    // Leaves `entero` false for empty text, for "2.5" and for numbers beyond 64 bits, so all of
    // these are refused below.
    const qint64 cantidad = _cantidad->text().trimmed().toLongLong(&entero);
    // Trimmed before the check, so a reason made only of spaces counts as missing.
    const QString nota = _motivo->text().trimmed();
    // Refused silently: the dialog stays open until both make sense.
    if (!entero || cantidad <= 0 || nota.isEmpty())
        return;
    // The sign comes from the segment alone: 3 with "Salida" is stored as -3, with "Entrada" as 3.
    // A typed "-3" never gets here, so the two signs cannot cancel out.
    _resultado = AjusteStock{_salida->isChecked() ? -cantidad : cantidad, nota};
    accept();
}
