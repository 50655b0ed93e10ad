/*
 * Builds the supplier list page: a search box, a stack with an empty notice and the rows, and a
 * floating button, all inside an AppScaffold. Typing only writes the text into
 * proveedorFiltrosProvider; rows arrive through the listener on proveedoresListProvider, which
 * runs _mostrar. The session listener runs _seguirSesion, which decides whether the new-supplier
 * button shows. Both methods are also called once at the end of the constructor, so the page has
 * its first content without waiting for a change.
 */
#include "screens/proveedores/proveedores_list_screen.h"

#include "app/navigator.h"
#include "controllers/auth_controller.h"
#include "controllers/proveedores_controller.h"
#include "core/navigation/app_scaffold.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/lista_de_filas.h"
#include "core/widgets/tono.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/auth_providers.h"
#include "screens/proveedores/proveedor_detail_screen.h"
#include "screens/proveedores/proveedor_form_screen.h"
#include "screens/proveedores/widgets/proveedor_list_item.h"
#include "screens/ventas/widgets/busqueda_diferida.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

ProveedoresListScreen::ProveedoresListScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("proveedoresListScreen"));

    auto* cuerpo = new QWidget;
    auto* columna = new QVBoxLayout(cuerpo);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(12);
    // The search lives for the run; the box starts empty all the same.
    _buscar = new CampoBusqueda(QStringLiteral("Buscar por nombre..."), 16, cuerpo);
    _buscar->setObjectName(QStringLiteral("proveedoresBuscar"));
    columna->addWidget(_buscar);

    _caras = new QStackedWidget;
    auto* vacio = new QLabel(QStringLiteral("No se encontraron proveedores"), _caras);
    vacio->setObjectName(QStringLiteral("proveedoresVacio"));
    vacio->setAlignment(Qt::AlignCenter);
    vacio->setFont(AppTheme::font(15));
    aplicarTono(vacio, Tono::pizarra);
    _modelo = new ModeloDeFilas<ProveedorModel>([](const ProveedorModel& p) { return p.nombre; }, this);
    _filas = new ListaDeFilas;
    _filas->setObjectName(QStringLiteral("proveedoresLista"));
    _filas->setModel(_modelo);
    _filas->setItemDelegate(new ProveedorListItem(_filas));
    _filas->setAltoAlContenido();
    auto* conFilas = new QWidget(_caras);
    auto* columnaFilas = new QVBoxLayout(conFilas);
    columnaFilas->setContentsMargins(0, 0, 0, 72); // room for the floating button
    columnaFilas->addWidget(_filas, 1);
    columnaFilas->addStretch();
    // The order of these two pages is fixed: the notice must be page 0 and the rows page 1, since
    // _mostrar picks them by number.
    _caras->addWidget(vacio);
    _caras->addWidget(conFilas);
    _vista = new VistaDeDatos(_caras, cuerpo);
    columna->addWidget(_vista, 1);

    // No delay: every change asks the server again.
    connect(_buscar, &QLineEdit::textChanged, this, [this](const QString& texto) {
        auto filtros = _container.read(proveedorFiltrosProvider);
        filtros->setState(filtros->state().copyWith(texto));
    });
    connect(_filas, &ListaDeFilas::filaElegida, this, [this](int fila) {
        // The row number is checked before it indexes the model: with 3 rows, only 0 to 2 go on.
        if (fila < 0 || fila >= _modelo->rowCount())
            return;
        if (Navigator* nav = Navigator::of(this))
            nav->push(new ProveedorDetailScreen(_container, _modelo->at(fila).id));
    });

    auto* actualizar = crearBotonDeBarra(QStringLiteral("refresh"), QStringLiteral("Actualizar"), QStringLiteral("actualizarButton"));
    connect(actualizar, &QToolButton::clicked, this, [this] { _container.refresh(proveedoresListProvider); });
    // The shortcut clicks the button instead of refreshing by itself, so both ways share one
    // handler.
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, actualizar, &QToolButton::click);

    _nuevo = crearBotonFlotante(QStringLiteral("Nuevo proveedor"), QStringLiteral("nuevoProveedorButton"));
    connect(_nuevo, &QPushButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->push(new ProveedorFormScreen(_container));
    });

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new AppScaffold(container, {.title = QStringLiteral("Proveedores"),
                                                .body = cuerpo,
                                                .section = AppSection::proveedores,
                                                .actions = {actualizar},
                                                .floatingActionButton = _nuevo}));
    setFocusProxy(_buscar);

    // Subscribe only now: the callbacks use _nuevo, _vista, _modelo and _caras without a null
    // check, so these must already exist.
    _sesion = container.listen(authControllerProvider, this, [this] { _seguirSesion(); });
    _lista = container.listen(proveedoresListProvider, this, [this] { _mostrar(); });
    _seguirSesion();
    _mostrar();
}

// With no user the button is hidden, just as for a user without the permission. It runs again when
// the session state changes, so the button follows it.
void ProveedoresListScreen::_seguirSesion()
{
    const UserModel* user = usuarioDe(_container.read(authControllerProvider)->state());
    _nuevo->setVisible(user && user->hasPermission(QStringLiteral("modificar_proveedores")));
}

void ProveedoresListScreen::_mostrar()
{
    const auto estado = _container.read(proveedoresListProvider)->state();
    // When the view returns false, the model and the chosen page stay as they were.
    if (!_vista->mostrar(estado))
        return;
    // estado.value is read without a check of its own; this relies on mostrar returning true only
    // for a state that holds a value.
    _modelo->poner(estado.value->data);
    // No suppliers gives page 0, one or more gives page 1.
    _caras->setCurrentIndex(estado.value->data.isEmpty() ? 0 : 1);
}
