/*
 * Shows the searchable customer list and keeps it in step with three providers: the list, the
 * session and the synchroniser. Typing only changes the filter state; the rows come back through
 * the subscription to clientesListProvider, which runs _mostrar to refill the shared row model.
 * The session decides whether the button for a new customer is visible. The subscriptions are set
 * up last in the constructor, once the widgets their callbacks touch exist, and its two closing
 * calls draw the first state.
 */
#include "screens/clientes/clientes_list_screen.h"

#include "app/navigator.h"
#include "core/navigation/app_scaffold.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/lista_de_filas.h"
#include "core/widgets/tono.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/auth_providers.h"
#include "providers/clientes_providers.h"
#include "providers/sync_providers.h"
#include "screens/clientes/cliente_detail_screen.h"
#include "screens/clientes/cliente_form_screen.h"
#include "screens/clientes/widgets/cliente_list_item.h"
#include "screens/ventas/widgets/busqueda_diferida.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

ClientesListScreen::ClientesListScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("clientesListScreen"));

    auto* cuerpo = new QWidget;
    auto* columna = new QVBoxLayout(cuerpo);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(12);
    _buscar = new CampoBusqueda(QStringLiteral("Buscar por nombre o DNI/CUIT..."), 16, cuerpo);
    _buscar->setObjectName(QStringLiteral("clientesBuscar"));
    columna->addWidget(_buscar);

    _caras = new QStackedWidget;
    auto* vacio = new QLabel(QStringLiteral("No se encontraron clientes"), _caras);
    vacio->setObjectName(QStringLiteral("clientesVacio"));
    vacio->setAlignment(Qt::AlignCenter);
    vacio->setFont(AppTheme::font(15));
    aplicarTono(vacio, Tono::pizarra);
    _modelo = new ModeloDeFilas<ClienteModel>([](const ClienteModel& c) { return c.nombre; }, this);
    _filas = new ListaDeFilas;
    _filas->setObjectName(QStringLiteral("clientesLista"));
    _filas->setModel(_modelo);
    _filas->setItemDelegate(new ClienteListItem(_filas));
    _filas->setAltoAlContenido();
    auto* conFilas = new QWidget(_caras);
    auto* columnaFilas = new QVBoxLayout(conFilas);
    columnaFilas->setContentsMargins(0, 0, 0, 0);
    columnaFilas->addWidget(_filas, 1);
    columnaFilas->addStretch();
    // Page 0 is the empty message and page 1 the rows. _mostrar selects by these numbers, so the
    // order of the two calls matters.
    _caras->addWidget(vacio);
    _caras->addWidget(conFilas);
    _vista = new VistaDeDatos(_caras, cuerpo);
    columna->addWidget(_vista, 1);

    // No delay: every change asks the server again.
    connect(_buscar, &QLineEdit::textChanged, this, [this](const QString& texto) {
        auto filtros = _container.read(clienteFiltersProvider);
        filtros->setState(filtros->state().copyWith(texto));
    });
    connect(_filas, &ListaDeFilas::filaElegida, this, &ClientesListScreen::_abrir);
    // The keyboard reaches the rows from the search box without Tab.
    enlazarConLaLista(_buscar, _filas);

    auto* actualizar = crearBotonDeBarra(QStringLiteral("refresh"), QStringLiteral("Actualizar"), QStringLiteral("actualizarButton"));
    connect(actualizar, &QToolButton::clicked, this, [this] { _container.refresh(clientesListProvider); });
    // The shortcut clicks the button instead of refreshing by itself, so key and button share one
    // handler.
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, actualizar, &QToolButton::click);

    _nuevo = crearBotonFlotante(QStringLiteral("Nuevo cliente"), QStringLiteral("nuevoClienteButton"));
    connect(_nuevo, &QPushButton::clicked, this, [this] {
        // Without a Navigator above this widget the click does nothing, and no form is created
        // that would lack an owner.
        if (Navigator* nav = Navigator::of(this))
            nav->push(new ClienteFormScreen(_container));
    });

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new AppScaffold(container, {.title = QStringLiteral("Clientes"),
                                                .body = cuerpo,
                                                .section = AppSection::clientes,
                                                .actions = {actualizar},
                                                .floatingActionButton = _nuevo}));
    // Focus given to the screen lands in the search box, so the user can type at once.
    setFocusProxy(_buscar);

    _sesion = container.listen(authControllerProvider, this, [this] { _seguirSesion(); });
    _lista = container.listen(clientesListProvider, this, [this] { _mostrar(); });
    // A finished synchronisation may have sent customers shown as pending: read the list again.
    _sync = container.listen(syncControllerProvider, this, [this] {
        // Other states end here; only a completed synchronisation can have changed what the server
        // knows.
        if (_container.read(syncControllerProvider)->state().estado != SyncEstado::sincronizado)
            return;
        const auto estado = _container.read(clientesListProvider)->state();
        // The value is tested before it is read, as the list may not have loaded yet. One pending
        // customer among the rows is enough to reload; with none pending, the request is spared.
        if (estado.value && std::ranges::any_of(estado.value->data, &ClienteModel::pendienteSync))
            _container.refresh(clientesListProvider);
    });
    // Drawn by hand once, so that the button and the rows match the current state without waiting
    // for a change.
    _seguirSesion();
    _mostrar();
}

void ClientesListScreen::_seguirSesion()
{
    const UserModel* user = usuarioDe(_container.read(authControllerProvider)->state());
    // A session without a user hides the button just as a missing permission does.
    _nuevo->setVisible(user && user->hasPermission(QStringLiteral("modificar_clientes")));
}

void ClientesListScreen::_mostrar()
{
    const auto estado = _container.read(clientesListProvider)->state();
    // False means there are no rows to show, and the model keeps its old ones. The dereferences
    // below rely on this return.
    if (!_vista->mostrar(estado))
        return;
    _modelo->poner(estado.value->data);
    _caras->setCurrentIndex(estado.value->data.isEmpty() ? 0 : 1);
}

void ClientesListScreen::_abrir(int fila)
{
    // The row number comes from the view, so it is checked against the model as it is now: with 3
    // rows, 0 to 2 open a customer, while -1 and 3 are ignored.
    if (fila < 0 || fila >= _modelo->rowCount())
        return;
    if (Navigator* nav = Navigator::of(this))
        nav->push(new ClienteDetailScreen(_container, _modelo->at(fila)));
}
