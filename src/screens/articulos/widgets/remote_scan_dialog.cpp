/*
 * Supplies the texts, the layout and the ending of a pairing dialog whose pairing work is
 * inherited. The constructor builds the panel and hands it to empezar(); from then on the dialog
 * waits until codigoRecibido() brings a code or the user cancels. Only a received code sets
 * _codigo, so an empty codigo() means that nothing was scanned.
 */
#include "screens/articulos/widgets/remote_scan_dialog.h"

#include "app/snack_bar.h"
#include "core/state/async_value.h"
#include "core/theme/app_theme.h"
#include "core/widgets/panel_de_emparejamiento.h"
#include "providers/core_providers.h"
#include "providers/sesiones_pos_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

RemoteScanDialog::RemoteScanDialog(ProviderContainer& container, QWidget* parent)
    : DialogoDeEmparejamiento(container, QStringLiteral("No pudimos iniciar el escaneo: "),
                              QStringLiteral("Exception: Sesión no válida."), parent)
{
    setObjectName(QStringLiteral("remoteScanDialog"));
    setWindowTitle(QStringLiteral("Escanear con el celular"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(14);
    setFixedWidth(368);

    auto* titulo = new QLabel(QStringLiteral("Escanear con el celular"), this);
    titulo->setFont(AppTheme::font(20, QFont::DemiBold));
    columna->addWidget(titulo);

    auto* panel = new PanelDeEmparejamiento(
        {.yaEmparejado = QStringLiteral("Celular ya emparejado — escaneá el código de barras."),
         .pieDelQr = QStringLiteral("Después escaneá el código de barras del producto — se completa solo. Queda "
                                    "emparejado para todo el día."),
         .esperaAlEstarEmparejado = true},
        this);
    columna->addWidget(panel);

    auto* acciones = new QHBoxLayout;
    acciones->addStretch();
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cancelarButton"));
    cancelar->setProperty("variant", QStringLiteral("text"));
    // Keeps Enter from pressing the only button of the dialog by default.
    cancelar->setAutoDefault(false);
    acciones->addWidget(cancelar);
    columna->addLayout(acciones);

    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Left for last, so that the panel is in place and "Cancelar" works before pairing begins.
    empezar(panel);
}

void RemoteScanDialog::codigoRecibido(const QString& codigo)
{
    // Of two codes in quick succession, "A" then "B", the first is kept: once _cerrado is set, "B"
    // is dropped and cannot replace the result.
    if (_cerrado || !abierto())
        return;
    // Set before accept(), whose signals run other code that could lead back here.
    _cerrado = true;
    _codigo = codigo;
    accept();
}
