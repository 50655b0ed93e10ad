/*
 * Switches between three stacked pages: progress ring, error and account. The constructor builds
 * them once, and its order of addWidget calls fixes the indexes 0, 1 and 2 that the public methods
 * select. Until one of those is called the ring is in front, as the first page added. Each call to
 * mostrar rebuilds the movement rows, while the other labels are reused.
 */
#include "screens/clientes/widgets/cuenta_corriente_vista.h"

#include "core/formato/formato.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/circular_progress.h"
#include "core/widgets/tono.h"
#include "screens/clientes/widgets/movimiento_cta_cte_item.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QLabel* texto(QWidget* parent, const QString& nombre, double tamano = 15)
{
    auto* label = new QLabel(parent);
    label->setObjectName(nombre);
    label->setFont(AppTheme::font(tamano));
    label->setWordWrap(true);
    // Lets the user select and copy the balance or an error message.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}
} // namespace

CuentaCorrienteVista::CuentaCorrienteVista(const QString& prefijo, double tamanoSaldo, QWidget* parent) : QStackedWidget(parent)
{
    auto* cargando = new QWidget(this);
    auto* centro = new QVBoxLayout(cargando);
    centro->addWidget(new CircularProgress(28, 3, QColor::fromRgba(AppColors::indigo), cargando), 0, Qt::AlignCenter);
    addWidget(cargando);

    _error = texto(this, prefijo + QStringLiteral("CuentaError"));
    aplicarTono(_error, Tono::rojo);
    addWidget(_error);

    auto* cuenta = new QWidget(this);
    auto* capa = new QVBoxLayout(cuenta);
    capa->setContentsMargins(0, 0, 0, 0);
    _filaSaldo = new QHBoxLayout;
    _saldo = texto(cuenta, prefijo + QStringLiteral("Saldo"), tamanoSaldo);
    _saldo->setFont(AppTheme::font(tamanoSaldo, QFont::Bold));
    // Undoes the wrapping set by texto, so the balance stays on one line.
    _saldo->setWordWrap(false);
    _filaSaldo->addWidget(_saldo);
    _filaSaldo->addStretch();
    capa->addLayout(_filaSaldo);
    _sinMovimientos = texto(cuenta, prefijo + QStringLiteral("SinMovimientos"));
    _sinMovimientos->setText(QStringLiteral("Todavía no tiene movimientos."));
    aplicarTono(_sinMovimientos, Tono::pizarra);
    capa->addWidget(_sinMovimientos);
    // The rows have a layout of their own, so mostrar can empty it without touching the balance or
    // the empty message.
    _movimientos = new QVBoxLayout;
    _movimientos->setSpacing(0);
    capa->addLayout(_movimientos);
    addWidget(cuenta);
}

void CuentaCorrienteVista::agregarJuntoAlSaldo(QWidget* widget)
{
    // Position 1 is right after the balance and before the stretch. A second widget would go
    // between the balance and the first one.
    _filaSaldo->insertWidget(1, widget, 0, Qt::AlignBottom);
}

void CuentaCorrienteVista::mostrarCargando()
{
    setCurrentIndex(0);
}

void CuentaCorrienteVista::mostrarError(const QString& motivo)
{
    _error->setText(QStringLiteral("Error al cargar cuenta corriente: ") + motivo);
    setCurrentIndex(1);
}

void CuentaCorrienteVista::mostrar(qint64 saldo, QRgb color, const QList<CuentaCorrienteMovimientoModel>& movimientos)
{
    _saldo->setText(QStringLiteral("Saldo: ") + montoSimple(saldo));
    _saldo->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(QColor::fromRgba(color).name()));
    // takeAt hands over the layout item but does not delete its widget, so both are deleted here.
    // Freeing only the item would leave the old row on screen as a child of the page. The loop
    // ends when takeAt returns null.
    while (QLayoutItem* item = _movimientos->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& m : movimientos)
        _movimientos->addWidget(new MovimientoCtaCteItem(m, this));
    _sinMovimientos->setVisible(movimientos.isEmpty());
    setCurrentIndex(2);
}
