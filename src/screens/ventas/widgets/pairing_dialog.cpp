/*
 * Pairs a phone and turns the codes it scans into cart items. Each code received goes to a
 * coroutine that looks it up in the articles repository, adds an article of the shop's own to the
 * cart and notes the outcome. _anotar writes these outcomes newest first in a log below the
 * pairing panel, which stays hidden until its first line. A change of phone empties and hides that
 * log again.
 */
#include "screens/ventas/widgets/pairing_dialog.h"

#include "app/snack_bar.h"
#include "core/state/async_value.h"
#include "core/theme/app_theme.h"
#include "core/widgets/panel_de_emparejamiento.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/articulos_providers.h"
#include "providers/cart_providers.h"
#include "providers/core_providers.h"
#include "providers/sesiones_pos_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

PairingDialog::PairingDialog(ProviderContainer& container, QWidget* parent)
    : DialogoDeEmparejamiento(container, QStringLiteral("No pudimos iniciar el emparejamiento: "),
                              QStringLiteral("Sesión no válida."), parent)
{
    setObjectName(QStringLiteral("pairingDialog"));
    setWindowTitle(QStringLiteral("Emparejar celular"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(14);
    setFixedWidth(368);

    auto* titulo = new QLabel(QStringLiteral("Emparejar celular"), this);
    titulo->setFont(AppTheme::font(20, QFont::DemiBold));
    columna->addWidget(titulo);

    auto* panel = new PanelDeEmparejamiento(
        {.yaEmparejado = QStringLiteral("Celular ya emparejado — escaneá y se agrega solo al carrito."),
         .pieDelQr = QStringLiteral("Queda emparejado para todo el día — no hace falta volver a escanear.")},
        this);
    columna->addWidget(panel);

    // The log of scanned codes, shown once it has lines.
    _registro = new QWidget(this);
    auto* registroL = new QVBoxLayout(_registro);
    registroL->setContentsMargins(0, 0, 0, 0);
    registroL->setSpacing(8);
    registroL->addWidget(crearDivisor(_registro));
    _lista = new QListWidget(_registro);
    _lista->setObjectName(QStringLiteral("pairingLog"));
    _lista->setFixedHeight(120);
    _lista->setFocusPolicy(Qt::NoFocus);
    _lista->setSelectionMode(QAbstractItemView::NoSelection);
    _lista->setStyleSheet(QStringLiteral("QListWidget { border: none; background: transparent; }"));
    registroL->addWidget(_lista);
    _registro->hide();
    panel->agregarDebajo(_registro);

    auto* acciones = new QHBoxLayout;
    acciones->addStretch();
    auto* listo = new QPushButton(QStringLiteral("Listo"), this);
    listo->setObjectName(QStringLiteral("listoButton"));
    listo->setProperty("variant", QStringLiteral("text"));
    listo->setAutoDefault(false);
    acciones->addWidget(listo);
    columna->addLayout(acciones);

    connect(listo, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last, because _anotar needs _registro and _lista to exist before a code can be logged.
    empezar(panel);
}

void PairingDialog::codigoRecibido(const QString& codigo)
{
    sinEsperar(_onCodigoEscaneado(codigo), this);
}

// The code is taken by value: after the first suspension, the reference given to codigoRecibido
// may no longer be valid.
QCoro::Task<void> PairingDialog::_onCodigoEscaneado(QString codigo)
{
    QPointer<PairingDialog> self(this);
    ProviderContainer& container = _container;
    std::optional<ProductoLookupResult> resultado;
    bool fallo = false;
    try {
        auto repo = container.read(articulosRepositoryProvider);
        auto pedido = repo->buscarPorCodigo(codigo);
        resultado = co_await std::move(pedido);
    } catch (...) {
        fallo = true;
    }
    // The dialog may be destroyed or closed during the lookup; a late answer then neither changes
    // the cart nor writes to the log.
    if (!self || !abierto())
        co_return;
    if (fallo) {
        _anotar(QStringLiteral("✗ ") + codigo + QStringLiteral(" — error al buscar"));
        co_return;
    }
    // A result that is not an article of the shop's own is treated like no result and falls
    // through to the "no encontrado" line.
    if (resultado && resultado->esArticuloPropio()) {
        // The cart can refuse the article; the log then gives the out-of-range total as the
        // reason, and the dialog stays open for more codes.
        if (container.read(cartProvider)->agregar(*resultado->articulo))
            _anotar(QStringLiteral("✓ ") + resultado->articulo->descripcion);
        else
            _anotar(QStringLiteral("✗ ") + codigo + QStringLiteral(" — ") + CartNotifier::kTotalFueraDeRango);
        co_return;
    }
    _anotar(QStringLiteral("✗ ") + codigo + QStringLiteral(" — no encontrado, cargalo primero"));
}

void PairingDialog::_anotar(const QString& linea)
{
    // _log and _lista both grow at the front, so the same index means the same line in each.
    _log.prepend(linea);
    _lista->insertItem(0, linea);
    // isHidden() tells whether the log itself was hidden, whatever the state of the dialog around
    // it. Only the line that reveals the log needs reajustar(), as the list's height is fixed at
    // 120 and later lines scroll inside it.
    if (_registro->isHidden()) {
        _registro->show();
        panel()->reajustar();
    }
}

void PairingDialog::alCambiarDeCelular()
{
    _log.clear();
    _lista->clear();
    // Hidden again, so the next line noted takes the first-line path in _anotar and readjusts the
    // panel.
    _registro->hide();
}
