#include "screens/ventas/widgets/convertir_en_venta_dialog.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "screens/ventas/widgets/forma_pago_selector.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConvertirEnVentaDialog::ConvertirEnVentaDialog(const QString& nombre, QWidget* parent) : QDialog(parent)
{
    setObjectName(nombre);
    setWindowTitle(QStringLiteral("Convertir en venta"));
    setMinimumWidth(440);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(16);
    auto* titulo = new QLabel(QStringLiteral("Convertir en venta"), this);
    titulo->setFont(AppTheme::font(19, QFont::Bold));
    titulo->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::navy).name()));
    columna->addWidget(titulo);
    _selector = new FormaPagoSelector(
        QStringLiteral("efectivo"), [this](const QString& forma) { _selector->setValue(forma); },
        {QStringLiteral("efectivo"), QStringLiteral("tarjeta"), QStringLiteral("transferencia"),
         QStringLiteral("mercado_pago"), QStringLiteral("cuenta_corriente")},
        true, this);
    _selector->setObjectName(QStringLiteral("formaPagoSelector"));
    columna->addWidget(_selector);
    auto* caja = new QDialogButtonBox(this);
    auto* no = caja->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    auto* si = caja->addButton(QStringLiteral("Confirmar"), QDialogButtonBox::AcceptRole);
    no->setObjectName(QStringLiteral("cancelarButton"));
    si->setObjectName(QStringLiteral("confirmarButton"));
    si->setProperty("variant", QStringLiteral("filled"));
    connect(caja, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(caja, &QDialogButtonBox::rejected, this, &QDialog::reject);
    columna->addWidget(caja);
}

QString ConvertirEnVentaDialog::forma() const
{
    return _selector->value();
}
