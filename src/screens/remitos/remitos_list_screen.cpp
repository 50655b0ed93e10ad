/*
 * Lists the delivery notes and leads to the detail page and to the form for a new one. The notes'
 * provider drives _mostrar(), which fills the model and picks between the empty message and the
 * list. The session's provider drives _seguirSesion(), which shows or hides the button for new
 * notes. Both methods also run once at the end of the constructor, when the widgets they touch
 * exist, to draw the state already there.
 */
#include "screens/remitos/remitos_list_screen.h"

#include "app/navigator.h"
#include "controllers/auth_controller.h"
#include "controllers/remitos_controller.h"
#include "core/navigation/app_scaffold.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/lista_de_filas.h"
#include "core/widgets/tono.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/auth_providers.h"
#include "screens/remitos/remito_detail_screen.h"
#include "screens/remitos/remito_form_screen.h"
#include "screens/remitos/remito_list_item.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

RemitosListScreen::RemitosListScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("remitosListScreen"));
    _caras = new QStackedWidget;
    auto* vacia = new QLabel(QStringLiteral("Todavía no hay remitos"), _caras);
    vacia->setObjectName(QStringLiteral("remitosVacia"));
    vacia->setAlignment(Qt::AlignCenter);
    vacia->setFont(AppTheme::font(15));
    aplicarTono(vacia, Tono::pizarra);

    auto* conFilas = new QWidget(_caras);
    auto* columna = new QVBoxLayout(conFilas);
    columna->setContentsMargins(16, 16, 16, 88); // room for the floating button
    _modelo = new ModeloDeFilas<RemitoModel>([](const RemitoModel& r) { return RemitoListItem::titulo(r); }, this);
    _lista = new ListaDeFilas(conFilas);
    _lista->setObjectName(QStringLiteral("remitosLista"));
    _lista->setModel(_modelo);
    _lista->setItemDelegate(new RemitoListItem(_lista));
    _lista->setAltoAlContenido();
    // A click opens a note at once, so no row is left marked as selected.
    _lista->setSelectionMode(QAbstractItemView::NoSelection);
    columna->addWidget(_lista, 1);
    columna->addStretch();
    _caras->addWidget(vacia);
    _caras->addWidget(conFilas);
    _vista = new VistaDeDatos(_caras);
    // The row is looked up in the model at the moment of the click, and only the note's id is
    // passed on; the detail page reads the note itself. Without a Navigator nothing opens.
    connect(_lista, &ListaDeFilas::filaElegida, this, [this](int fila) {
        if (Navigator* nav = Navigator::of(this))
            nav->push(new RemitoDetailScreen(_container, _modelo->at(fila).id));
    });

    _nuevo = crearBotonFlotante(QStringLiteral("Nuevo remito"), QStringLiteral("nuevoRemitoButton"));
    connect(_nuevo, &QPushButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->push(new RemitoFormScreen(_container));
    });

    auto* actualizar = crearBotonDeBarra(QStringLiteral("refresh"), QStringLiteral("Actualizar"), QStringLiteral("actualizarButton"));
    connect(actualizar, &QToolButton::clicked, this, [this] { _container.refresh(remitosListProvider); });
    // The platform's refresh key clicks the button, so both ways share one path.
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, actualizar, &QToolButton::click);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new AppScaffold(container, {.title = QStringLiteral("Remitos"),
                                                .body = _vista,
                                                .section = AppSection::remitos,
                                                .actions = {actualizar},
                                                .floatingActionButton = _nuevo}));
    // Focus given to the screen goes on to the list, so the keyboard reaches the rows directly.
    setFocusProxy(_lista);
    _sesion = container.listen(authControllerProvider, this, [this] { _seguirSesion(); });
    _remitos = container.listen(remitosListProvider, this, [this] { _mostrar(); });
    _seguirSesion();
    _mostrar();
}

// Without a user, or without the permission, the button is hidden. Running again on session
// changes keeps it right when the user changes while the list is open.
void RemitosListScreen::_seguirSesion()
{
    const UserModel* user = usuarioDe(_container.read(authControllerProvider)->state());
    _nuevo->setVisible(user && user->hasPermission(QStringLiteral("ingresar_ventas")));
}

// When the view reports that there is no data, the method stops before reading the value, and the
// model keeps its former rows.
void RemitosListScreen::_mostrar()
{
    const auto estado = _container.read(remitosListProvider)->state();
    if (!_vista->mostrar(estado))
        return;
    _modelo->poner(estado.value->data);
    // Index 0 is the empty message and 1 the list, in the order the constructor added them.
    _caras->setCurrentIndex(estado.value->data.isEmpty() ? 0 : 1);
}
