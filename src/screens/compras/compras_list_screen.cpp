/*
 * Shows the purchases held by `comprasListProvider` and opens the detail or the entry form from
 * them. Two subscriptions drive it: a session change decides whether the new purchase button is
 * visible, and a list change refills the model and picks between the empty notice and the rows.
 * The screen keeps no purchases apart from the model, so refreshing the provider is enough to
 * update it.
 */
#include "screens/compras/compras_list_screen.h"

#include "app/navigator.h"
#include "controllers/auth_controller.h"
#include "controllers/compras_controller.h"
#include "core/navigation/app_scaffold.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/lista_de_filas.h"
#include "core/widgets/tono.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/auth_providers.h"
#include "screens/compras/compra_detail_screen.h"
#include "screens/compras/compra_form_screen.h"
#include "screens/compras/widgets/compra_list_item.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

ComprasListScreen::ComprasListScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("comprasListScreen"));
    _caras = new QStackedWidget;
    auto* vacia = new QLabel(QStringLiteral("Todavía no hay compras registradas"), _caras);
    vacia->setObjectName(QStringLiteral("comprasVacia"));
    vacia->setAlignment(Qt::AlignCenter);
    vacia->setFont(AppTheme::font(15));
    aplicarTono(vacia, Tono::pizarra);

    auto* conFilas = new QWidget(_caras);
    auto* columna = new QVBoxLayout(conFilas);
    columna->setContentsMargins(16, 16, 16, 88); // room for the floating button
    _modelo = new ModeloDeFilas<CompraModel>([](const CompraModel& c) { return CompraListItem::titulo(c); }, this);
    _lista = new ListaDeFilas(conFilas);
    _lista->setObjectName(QStringLiteral("comprasLista"));
    _lista->setModel(_modelo);
    _lista->setItemDelegate(new CompraListItem(_lista));
    _lista->setAltoAlContenido();
    _lista->setSelectionMode(QAbstractItemView::NoSelection);
    columna->addWidget(_lista, 1);
    columna->addStretch();
    // Page 0 is the empty notice and page 1 the list; `_mostrar` relies on this order.
    _caras->addWidget(vacia);
    _caras->addWidget(conFilas);
    _vista = new VistaDeDatos(_caras);
    connect(_lista, &ListaDeFilas::filaElegida, this, [this](int fila) {
        // The row number is checked against the model as it is now, before `at` is used to fetch
        // the id.
        if (fila < 0 || fila >= _modelo->rowCount())
            return;
        // Only the id is handed on; the detail screen reads the purchase by itself.
        if (Navigator* nav = Navigator::of(this))
            nav->push(new CompraDetailScreen(_container, _modelo->at(fila).id));
    });

    _nueva = crearBotonFlotante(QStringLiteral("Nueva compra"), QStringLiteral("nuevaCompraButton"));
    connect(_nueva, &QPushButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->push(new CompraFormScreen(_container));
    });

    auto* actualizar = crearBotonDeBarra(QStringLiteral("refresh"), QStringLiteral("Actualizar"), QStringLiteral("actualizarButton"));
    connect(actualizar, &QToolButton::clicked, this, [this] { _container.refresh(comprasListProvider); });
    // The shortcut clicks the button, so the keyboard and the mouse share one refresh path.
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, actualizar, &QToolButton::click);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new AppScaffold(container, {.title = QStringLiteral("Compras"),
                                                .body = _vista,
                                                .section = AppSection::compras,
                                                .actions = {actualizar},
                                                .floatingActionButton = _nueva}));
    setFocusProxy(_lista);
    // Subscribed once all the widgets exist, since both callbacks use them. The two direct calls
    // below draw the state already present instead of waiting for its next change.
    _sesion = container.listen(authControllerProvider, this, [this] { _seguirSesion(); });
    _compras = container.listen(comprasListProvider, this, [this] { _mostrar(); });
    _seguirSesion();
    _mostrar();
}

void ComprasListScreen::_seguirSesion()
{
    // The pointer may be null, which the next line treats as a user without permission: the button
    // is hidden.
    const UserModel* user = usuarioDe(_container.read(authControllerProvider)->state());
    _nueva->setVisible(user && user->hasPermission(QStringLiteral("ingresar_compras")));
}

void ComprasListScreen::_mostrar()
{
    const auto estado = _container.read(comprasListProvider)->state();
    // When the view reports false there are no rows to draw, and the model keeps what it had.
    // `estado.value` is dereferenced only past this point.
    if (!_vista->mostrar(estado))
        return;
    _modelo->poner(estado.value->data);
    // A successful but empty answer shows the notice rather than a blank list.
    _caras->setCurrentIndex(estado.value->data.isEmpty() ? 0 : 1);
}
