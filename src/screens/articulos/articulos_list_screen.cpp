/*
 * Shows the article catalogue with a search box and, for users who may change articles, the ways
 * to create, reprice, export and import them. The constructor builds the widgets once and then
 * subscribes to two providers: the list provider drives _mostrar, and the session drives
 * _seguirSesion. Typing and refreshing act on the providers, so the rows change only through
 * _mostrar. The server jobs are coroutines started without waiting, and each keeps a QPointer to
 * the screen because the user can leave before the answer comes. A price update or an import
 * invalidates the list provider, so the catalogue is read again.
 */
#include "screens/articulos/articulos_list_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/navigation/app_scaffold.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/lista_de_filas.h"
#include "core/widgets/tono.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/articulos_providers.h"
#include "providers/auth_providers.h"
#include "providers/core_providers.h"
#include "screens/articulos/articulo_detail_screen.h"
#include "screens/articulos/articulo_form_screen.h"
#include "screens/articulos/widgets/actualizar_precios_masivo_dialog.h"
#include "screens/articulos/widgets/articulo_list_item.h"
#include "screens/ventas/widgets/busqueda_diferida.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The permission that _seguirSesion asks the user for; without it the menu and the "+" button stay
// hidden.
const QString kModificar = QStringLiteral("modificar_articulos");

// Shared by the price update and the import, so both report alike: 37 gives "37 artículos
// actualizados".
QString actualizados(qint64 n)
{
    return QString::number(n) + QStringLiteral(" artículos actualizados");
}
} // namespace

ArticulosListScreen::ArticulosListScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("articulosListScreen"));

    auto* cuerpo = new QWidget;
    auto* columna = new QVBoxLayout(cuerpo);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(12);
    _buscar = new CampoBusqueda(QStringLiteral("Buscar por descripción o código..."), 16, cuerpo);
    _buscar->setObjectName(QStringLiteral("articulosBuscar"));
    columna->addWidget(_buscar);

    _caras = new QStackedWidget;
    _vacio = new QLabel(QStringLiteral("No se encontraron artículos"), _caras);
    _vacio->setObjectName(QStringLiteral("articulosVacio"));
    _vacio->setAlignment(Qt::AlignCenter);
    _vacio->setFont(AppTheme::font(15));
    aplicarTono(_vacio, Tono::pizarra);
    _modelo = new ModeloDeFilas<ArticuloModel>([](const ArticuloModel& a) { return a.descripcion; }, this);
    _filas = new ListaDeFilas;
    _filas->setObjectName(QStringLiteral("articulosLista"));
    _filas->setModel(_modelo);
    _filas->setItemDelegate(new ArticuloListItem(_filas));
    _filas->setAltoAlContenido();
    // The card of rows ends with its last row; the rest of the height stays empty.
    auto* conFilas = new QWidget(_caras);
    auto* columnaFilas = new QVBoxLayout(conFilas);
    columnaFilas->setContentsMargins(0, 0, 0, 0);
    columnaFilas->addWidget(_filas, 1);
    // The list has stretch 1 and this spacer has none, so the spacer gets height only when the
    // list cannot grow further.
    columnaFilas->addStretch();
    // _mostrar picks the face by index, so this order matters: 0 is the empty message, 1 the rows.
    _caras->addWidget(_vacio);
    _caras->addWidget(conFilas);
    _vista = new VistaDeDatos(_caras, cuerpo);
    columna->addWidget(_vista, 1);

    // The keyboard reaches the rows from the search box without Tab.
    enlazarConLaLista(_buscar, _filas);
    // The handler only writes the new text into the filters' state; it never touches the rows
    // itself.
    connect(_buscar, &QLineEdit::textChanged, this, [this](const QString& texto) {
        auto filtros = _container.read(articuloFiltersProvider);
        filtros->setState(filtros->state().copyWith(texto));
    });
    connect(_filas, &ListaDeFilas::filaElegida, this, &ArticulosListScreen::_abrir);

    auto* actualizar = crearBotonDeBarra(QStringLiteral("refresh"), QStringLiteral("Actualizar"), QStringLiteral("actualizarButton"));
    connect(actualizar, &QToolButton::clicked, this, [this] { _container.refresh(articulosListProvider); });
    // The refresh key clicks the button instead of calling refresh itself, so key and mouse share
    // one path.
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, actualizar, &QToolButton::click);

    _menu = crearBotonDeBarra(QStringLiteral("more_vert"), QStringLiteral("Más acciones"), QStringLiteral("articulosMenuButton"));
    _menu->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(_menu);
    menu->setObjectName(QStringLiteral("articulosMenu"));
    _precios = menu->addAction(QStringLiteral("Actualizar precios masivo"), this, [this] { _actualizarPreciosMasivo(); });
    _precios->setData(QStringLiteral("precios"));
    auto* exportar = menu->addAction(QStringLiteral("Exportar a CSV"), this, [this] { sinEsperar(_exportar(), this); });
    exportar->setData(QStringLiteral("exportar"));
    auto* importar = menu->addAction(QStringLiteral("Importar desde CSV"), this, [this] { sinEsperar(_importar(), this); });
    importar->setData(QStringLiteral("importar"));
    _menu->setMenu(menu);
    _actualizando = new AccionOcupada(this);
    // Only the price entry follows the busy state; export and import stay available while an
    // update runs.
    connect(_actualizando, &AccionOcupada::cambio, _precios, [this](bool ocupado) { _precios->setEnabled(!ocupado); });

    _nuevo = crearBotonFlotante(QStringLiteral("Nuevo artículo"), QStringLiteral("nuevoArticuloButton"));
    connect(_nuevo, &QPushButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->push(new ArticuloFormScreen(_container));
    });

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new AppScaffold(container, {.title = QStringLiteral("Artículos"),
                                                .body = cuerpo,
                                                .section = AppSection::articulos,
                                                .actions = {actualizar, _menu},
                                                .floatingActionButton = _nuevo}));
    // Focus given to the screen lands in the search box, so the user can type at once.
    setFocusProxy(_buscar);

    _sesion = container.listen(authControllerProvider, this, [this] { _seguirSesion(); });
    _lista = container.listen(articulosListProvider, this, [this] { _mostrar(); });
    // Both are called once by hand so that the screen starts from the providers' present state and
    // does not wait for a change. They need the widgets built above.
    _seguirSesion();
    _mostrar();
}

// Shows or hides the editing controls for the current user. With nobody signed in, user is null
// and both are hidden. The CSV export sits in the same menu, so it goes with them.
void ArticulosListScreen::_seguirSesion()
{
    const UserModel* user = usuarioDe(_container.read(authControllerProvider)->state());
    const bool puede = user && user->hasPermission(kModificar);
    _menu->setVisible(puede);
    _nuevo->setVisible(puede);
}

// Runs at construction and on each notice from the list provider. VistaDeDatos sees the state
// first; when it answers false the rows and the face stay as they were. The lines after that
// dereference estado.value, so they rely on true meaning that a value is there.
void ArticulosListScreen::_mostrar()
{
    const auto estado = _container.read(articulosListProvider)->state();
    if (!_vista->mostrar(estado))
        return;
    _modelo->poner(estado.value->data);
    _caras->setCurrentIndex(estado.value->data.isEmpty() ? 0 : 1);
}

// Opens the detail of a row, passing on only the article's id. The bounds check keeps at(fila)
// within the model: with 3 rows, 0 to 2 pass, while -1 and 3 do nothing.
void ArticulosListScreen::_abrir(int fila)
{
    if (fila < 0 || fila >= _modelo->rowCount())
        return;
    if (Navigator* nav = Navigator::of(this))
        nav->push(new ArticuloDetailScreen(_container, _modelo->at(fila).id));
}

// Asks for the change in a dialog and hands the answer to _aplicarPrecios. open() returns at once,
// so the work continues in the finished handler. While an update is running no dialog opens.
void ArticulosListScreen::_actualizarPreciosMasivo()
{
    if (_actualizando->ocupado())
        return;
    auto* dialogo = new ActualizarPreciosMasivoDialog(this);
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    // WA_DeleteOnClose defers the deletion to the event loop, so the dialog can still be read
    // here. A dialog closed without a result sends nothing.
    connect(dialogo, &QDialog::finished, this, [this, dialogo] {
        if (const auto cambio = dialogo->resultado())
            sinEsperar(_aplicarPrecios(*cambio), this);
    });
    dialogo->open();
}

// Takes the change by value because the coroutine goes on after the dialog that produced it is
// deleted.
QCoro::Task<void> ArticulosListScreen::_aplicarPrecios(ActualizacionMasiva cambio)
{
    QPointer<ArticulosListScreen> self(this);
    // A reference to the container itself: after an await the screen may be gone, and reading the
    // member _container would then touch a destroyed object.
    ProviderContainer& container = _container;
    // A coroutine lambda's captures live in the lambda object, not in its coroutine frame. Keeping
    // it in a named local holds them until the co_await at the end of this method is over.
    auto accion = [self, &container, cambio]() -> QCoro::Task<void> {
        auto repo = container.read(articulosRepositoryProvider);
        auto pedido = repo->actualizarPreciosMasivo(cambio.campo, cambio.marca, cambio.rubro, cambio.tipo, cambio.valor);
        const qint64 n = co_await std::move(pedido);
        // Comes before the check of self: the prices have changed on the server even if this
        // screen was closed meanwhile.
        container.invalidate(articulosListProvider);
        if (self)
            SnackBar::show(self, actualizados(n));
    };
    auto ejecucion = _actualizando->ejecutar(accion, QStringLiteral("No se pudo actualizar: "));
    co_await std::move(ejecucion);
}

QCoro::Task<void> ArticulosListScreen::_exportar()
{
    QPointer<ArticulosListScreen> self(this);
    ProviderContainer& container = _container;
    try {
        auto repo = container.read(articulosRepositoryProvider);
        auto pedido = repo->exportar();
        const QByteArray bytes = co_await std::move(pedido);
        // The save dialog needs the screen as its parent, so a screen closed during the download
        // ends the export here.
        if (!self)
            co_return;
        // The server's bytes are saved as they came: the client never reads the catalogue file.
        const auto ruta = container.read(dialogoDeArchivosProvider)
                              ->guardar(self, QStringLiteral("Guardar catálogo"), QStringLiteral("articulos.csv"), bytes);
        // No path means that nothing was saved, and then no message appears.
        if (ruta && self)
            SnackBar::show(self, QStringLiteral("Guardado en ") + *ruta);
    } catch (const std::exception& e) {
        if (self)
            SnackBar::show(self, QStringLiteral("No se pudo exportar: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> ArticulosListScreen::_importar()
{
    QPointer<ArticulosListScreen> self(this);
    ProviderContainer& container = _container;
    std::exception_ptr fallo;
    try {
        // Nothing has been awaited yet, so this can still be used directly. Without a chosen file
        // the method ends silently.
        const auto archivo = container.read(dialogoDeArchivosProvider)->abrir(this, QStringLiteral("Importar desde CSV"), QStringLiteral("csv"));
        if (!archivo)
            co_return;
        // The file goes as chosen; whether it is a catalogue is the server's to say.
        auto repo = container.read(articulosRepositoryProvider);
        auto pedido = repo->importar(archivo->contenido, archivo->nombre);
        const ImportacionArticulos r = co_await std::move(pedido);
        container.invalidate(articulosListProvider);
        if (!self)
            co_return;
        // The unmatched names are inserted last, so a "%1" inside one is not taken for a
        // placeholder. With 12 updated and A1 and B2 unmatched it reads "12 actualizados · 2 no
        // encontrados: A1, B2".
        SnackBar::show(self, r.noEncontrados.isEmpty()
                                 ? actualizados(r.actualizados)
                                 : QStringLiteral("%1 actualizados · %2 no encontrados: %3")
                                       .arg(r.actualizados)
                                       .arg(r.noEncontrados.size())
                                       .arg(r.noEncontrados.join(QStringLiteral(", "))));
    } catch (...) {
        // Keeps an exception of whatever type; the message is built from it after the try block,
        // if the screen still exists.
        fallo = std::current_exception();
    }
    if (fallo && self)
        SnackBar::show(self, mensajeDeFalla(QStringLiteral("No se pudo importar: "), fallo));
}
