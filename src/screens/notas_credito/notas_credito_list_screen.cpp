/*
 * Shows the credit notes as a list, or a message when there are none. The provider's subscription
 * calls _mostrar, which passes the state to _vista and goes on only if that returns true; it then
 * fills the model and picks the page of the stack. The refresh button and its shortcut only ask
 * the provider to read again, and the result comes back the same way.
 */
#include "screens/notas_credito/notas_credito_list_screen.h"

#include "core/navigation/app_scaffold.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/theme/app_theme.h"
#include "core/widgets/lista_de_filas.h"
#include "core/widgets/tono.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/notas_credito_providers.h"
#include "screens/notas_credito/nota_credito_list_item.h"

#include <QLabel>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

NotasCreditoListScreen::NotasCreditoListScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("notasCreditoListScreen"));
    _caras = new QStackedWidget;
    auto* vacia = new QLabel(QStringLiteral("Todavía no hay notas de crédito"), _caras);
    vacia->setObjectName(QStringLiteral("notasCreditoVacia"));
    vacia->setAlignment(Qt::AlignCenter);
    vacia->setFont(AppTheme::font(15));
    aplicarTono(vacia, Tono::pizarra);

    auto* conFilas = new QWidget(_caras);
    auto* columna = new QVBoxLayout(conFilas);
    columna->setContentsMargins(16, 16, 16, 24);
    _modelo = new ModeloDeFilas<NotaCreditoModel>([](const NotaCreditoModel& n) { return NotaCreditoListItem::titulo(n); }, this);
    _lista = new ListaDeFilas(conFilas);
    _lista->setObjectName(QStringLiteral("notasCreditoLista"));
    _lista->setModel(_modelo);
    _lista->setItemDelegate(new NotaCreditoListItem(_lista));
    _lista->setAltoAlContenido();
    _lista->setSelectionMode(QAbstractItemView::NoSelection);
    columna->addWidget(_lista, 1);
    columna->addStretch();
    // The order fixes the indexes that _mostrar uses: 0 for the message, 1 for the list.
    _caras->addWidget(vacia);
    _caras->addWidget(conFilas);
    _vista = new VistaDeDatos(_caras);

    auto* actualizar = crearBotonDeBarra(QStringLiteral("refresh"), QStringLiteral("Actualizar"), QStringLiteral("actualizarButton"));
    connect(actualizar, &QToolButton::clicked, this, [this] { _container.refresh(notasCreditoListProvider); });
    // The shortcut clicks the button instead of refreshing by itself, so both take one path and a
    // disabled button would stop both.
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, actualizar, &QToolButton::click);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new AppScaffold(container, {.title = QStringLiteral("Notas de crédito"),
                                                .body = _vista,
                                                .section = AppSection::notasCredito,
                                                .actions = {actualizar}}));
    // Focus given to the screen goes to the list, so the keyboard can scroll it at once.
    setFocusProxy(_lista);
    // The view, the model and the stack must exist by now, as _mostrar uses all three. The direct
    // call shows the present state without waiting for a change.
    _notas = container.listen(notasCreditoListProvider, this, [this] { _mostrar(); });
    _mostrar();
}

void NotasCreditoListScreen::_mostrar()
{
    const auto estado = _container.read(notasCreditoListProvider)->state();
    // The lines below read the value without checking it, so they rely on mostrar returning true
    // only when there is one.
    if (!_vista->mostrar(estado))
        return;
    _modelo->poner(estado.value->data);
    _caras->setCurrentIndex(estado.value->data.isEmpty() ? 0 : 1);
}
