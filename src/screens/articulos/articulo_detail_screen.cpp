/*
 * Shows one article beside its stock history and keeps both current through two provider
 * subscriptions keyed by the article id. The constructor builds the widgets once; after that a
 * provider change makes a _mostrar… method re-read the state and refill them, a session change
 * decides which buttons are visible, and a resize only moves the same widgets to other grid cells.
 * A stock adjustment never edits the labels itself: it sends the request and then invalidates the
 * providers, so the new figures arrive by the same path as the first ones.
 */
#include "screens/articulos/articulo_detail_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/formato/formato.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/navigation/pagina_propia.h"
#include "core/navigation/sesion_actual.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/circular_progress.h"
#include "core/widgets/imagen_de_red.h"
#include "core/widgets/mostrar_dialogo.h"
#include "core/widgets/tono.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/articulos_providers.h"
#include "screens/articulos/articulo_form_screen.h"
#include "screens/articulos/widgets/ajustar_stock_dialog.h"
#include "screens/articulos/widgets/movimiento_stock_item.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

namespace {
// The promotion line takes its own colours from the application sheet.
void marcarPromocion(QLabel* linea, const QString& cual)
{
    // Qt matches property selectors when a widget is polished, so a changed property alone leaves
    // the old colours on screen. The unpolish and polish pair makes the sheet apply again.
    linea->setProperty("promocion", cual);
    linea->style()->unpolish(linea);
    linea->style()->polish(linea);
}

// One permission governs both the edit button and the stock button.
const QString kPermiso = QStringLiteral("modificar_articulos");
// Below this width the article and its history stack instead of standing side by side.
constexpr int kAnchoDosColumnas = 900;
// The floating "Ajustar stock" keeps this much free under the cards.
constexpr int kLugarDelBoton = 88;

// The parent may be null, as for the two history messages, which belong to nobody until the
// stacked widget adopts them.
QLabel* linea(QWidget* parent, const QString& nombre)
{
    auto* label = new QLabel(parent);
    label->setObjectName(nombre);
    label->setFont(AppTheme::font(15));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QFrame* tarjeta()
{
    auto* card = new QFrame;
    card->setProperty("card", true);
    return card;
}

// "05/03/2026": the promotion's date as the model holds it, without a time-zone conversion.
QString _formatFecha(const QDateTime& fecha)
{
    return fecha.date().toString(QStringLiteral("dd/MM/yyyy"));
}

// Shows `texto` in the label, or hides it when there is nothing to show.
void mostrarSi(QLabel* label, const std::optional<QString>& texto, const QString& prefijo)
{
    // A hidden label keeps its former text, which does no harm because showing it again always
    // rewrites the text in the same call.
    label->setVisible(texto.has_value());
    if (texto)
        label->setText(prefijo + *texto);
}
} // namespace

// The order matters at the end: the widgets exist first, then permissions and arrangement are
// applied, and only then are the providers listened to, since their callbacks write into those
// widgets.
ArticuloDetailScreen::ArticuloDetailScreen(ProviderContainer& container, QString articuloId, QWidget* parent)
    : QWidget(parent), _container(container), _articuloId(std::move(articuloId)), _ajustando(new AccionOcupada(this))
{
    setObjectName(QStringLiteral("articuloDetailScreen"));

    _editarBoton = crearBotonDeBarra(QStringLiteral("edit"), QStringLiteral("Editar"), QStringLiteral("articuloEditar"));
    connect(_editarBoton, &QToolButton::clicked, this, &ArticuloDetailScreen::_editar);

    _ajustarBoton = new QPushButton(QStringLiteral("Ajustar stock"));
    _ajustarBoton->setObjectName(QStringLiteral("articuloAjustarStock"));
    _ajustarBoton->setProperty("variant", QStringLiteral("filled"));
    _ajustarBoton->setIcon(materialIcon(QStringLiteral("tune"), 20, Qt::white));
    _ajustarBoton->setIconSize(QSize(20, 20));
    _ajustarBoton->setMinimumHeight(52);
    _ajustarBoton->setCursor(Qt::PointingHandCursor);
    _ajustando->vincular(_ajustarBoton);
    // A slot cannot co_await, so the task is handed to sinEsperar together with this screen.
    connect(_ajustarBoton, &QPushButton::clicked, this, [this] { sinEsperar(_ajustarStock(), this); });

    // The article.
    _info = tarjeta();
    _info->setObjectName(QStringLiteral("articuloInfo"));
    // The labels below become children of the card but get no cell here; _acomodar() places them.
    _datos = new QGridLayout(_info);
    _datos->setContentsMargins(24, 24, 24, 24);
    _datos->setHorizontalSpacing(24);
    // Columns 0 and 1 share the width equally. Column 2, used only by the picture in the stacked
    // arrangement, has no stretch and takes just what it needs.
    _datos->setColumnStretch(0, 1);
    _datos->setColumnStretch(1, 1);
    _datos->setVerticalSpacing(8);
    _imagen = new ImagenDeRed(200, _info);
    _imagen->setObjectName(QStringLiteral("articuloImagen"));
    _descripcion = linea(_info, QStringLiteral("articuloDescripcion"));
    _descripcion->setFont(AppTheme::font(24, QFont::Bold));
    _stock = linea(_info, QStringLiteral("articuloStock"));
    _stock->setFont(AppTheme::font(17, QFont::DemiBold));
    _costo = linea(_info, QStringLiteral("articuloCosto"));
    _venta = linea(_info, QStringLiteral("articuloVenta"));
    _promocion = linea(_info, QStringLiteral("articuloPromocion"));
    _marca = linea(_info, QStringLiteral("articuloMarca"));
    _rubro = linea(_info, QStringLiteral("articuloRubro"));
    _codigo = linea(_info, QStringLiteral("articuloCodigo"));

    // Its movements.
    auto* historialCard = tarjeta();
    historialCard->setObjectName(QStringLiteral("articuloHistorial"));
    auto* historial = new QVBoxLayout(historialCard);
    historial->setContentsMargins(0, 20, 0, 8);
    historial->setSpacing(10);
    auto* titulo = new QLabel(QStringLiteral("Historial de movimientos"), historialCard);
    titulo->setFont(AppTheme::font(18, QFont::Bold));
    titulo->setContentsMargins(24, 0, 24, 0);
    historial->addWidget(titulo);
    historial->addWidget(crearDivisor(historialCard));
    _historial = new QStackedWidget(historialCard);
    auto* cargando = new QWidget;
    auto* centro = new QVBoxLayout(cargando);
    centro->addWidget(new CircularProgress(28, 3, QColor::fromRgba(AppColors::indigo), cargando), 0, Qt::AlignCenter);
    _historialError = linea(nullptr, QStringLiteral("articuloHistorialError"));
    aplicarTono(_historialError, Tono::rojo);
    _historialVacio = linea(nullptr, QStringLiteral("articuloHistorialVacio"));
    _historialVacio->setText(QStringLiteral("Todavía no hay movimientos."));
    aplicarTono(_historialVacio, Tono::pizarra);
    for (QLabel* l : {_historialError, _historialVacio}) {
        l->setAlignment(Qt::AlignCenter);
        l->setContentsMargins(24, 24, 24, 24);
    }
    _modelo = new MovimientosStockModel(this);
    _lista = new QListView;
    _lista->setObjectName(QStringLiteral("articuloMovimientos"));
    _lista->setModel(_modelo);
    _lista->setItemDelegate(new MovimientoStockDelegate(_lista));
    _lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _lista->setSelectionMode(QAbstractItemView::NoSelection);
    _lista->setFocusPolicy(Qt::NoFocus);
    _lista->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _lista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view may measure one row and reuse that size, so the delegate has to give every movement
    // the same height.
    _lista->setUniformItemSizes(true);
    _lista->setFrameShape(QFrame::NoFrame);
    _lista->setStyleSheet(QStringLiteral("QListView#articuloMovimientos { border: none; background: transparent; }"));
    // The spinner has to be added first: _mostrarMovimientos() selects it by index 0, while the
    // other pages are selected by pointer. Adding a page also gives the parentless widgets their
    // owner.
    for (QWidget* w : {cargando, static_cast<QWidget*>(_historialError), static_cast<QWidget*>(_historialVacio),
                       static_cast<QWidget*>(_lista)})
        _historial->addWidget(w);
    historial->addWidget(_historial, 1);

    auto* contenido = new QWidget;
    _columnas = new QBoxLayout(QBoxLayout::LeftToRight, contenido);
    _columnas->setContentsMargins(24, 24, 24, kLugarDelBoton);
    _columnas->setSpacing(20);
    _columnas->addWidget(_info);
    // Only the history has a stretch factor, so it receives the space the article card leaves.
    _columnas->addWidget(historialCard, 1);
    _vista = new VistaDeDatos(contenido);
    _vista->setObjectName(QStringLiteral("articuloDetalleVista"));

    _pagina = new PaginaPropia(container, {.title = QStringLiteral("Detalle del artículo"),
                                           .body = _vista,
                                           .actions = {_editarBoton},
                                           .floatingActionButton = _ajustarBoton});
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(_pagina);
    // The session is reached through the page, so the page must exist before this connection and
    // before the first _mostrarPermisos().
    connect(_pagina->sesion(), &SesionActual::changed, this, &ArticuloDetailScreen::_mostrarPermisos);
    _mostrarPermisos();
    // Gives the grid a first arrangement before any resize event; resizeEvent() corrects it if the
    // screen turns out to be narrow.
    _acomodar(true);

    _detalle = container.listen(articuloDetailProvider(_articuloId), this, [this] { _mostrarArticulo(); });
    _movimientos = container.listen(articuloMovimientosProvider(_articuloId), this, [this] { _mostrarMovimientos(); });
    // These direct calls paint whatever state the providers hold now, without relying on a first
    // notification.
    _mostrarArticulo();
    _mostrarMovimientos();
}

void ArticuloDetailScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // This is the screen's own width, not the window's: 900 gives two columns, 899 stacks them.
    _acomodar(width() >= kAnchoDosColumnas);
}

// Nothing is created or destroyed here, so texts, visibility and the list's contents survive a
// change of arrangement.
void ArticuloDetailScreen::_acomodar(bool dosColumnas)
{
    // Returns at once while a resize stays on the same side of the limit. On the first call the
    // optional is still empty, which equals neither true nor false, so the layout is always built
    // once.
    if (_dosColumnas == dosColumnas)
        return;
    _dosColumnas = dosColumnas;
    // In reading order, as one column shows them.
    const QList<QWidget*> lineas{_imagen, _descripcion, _stock, _costo, _venta, _promocion, _marca, _rubro, _codigo};
    // removeWidget() only takes the item out of the layout; the widget keeps its parent and can be
    // added again below.
    for (QWidget* w : lineas)
        _datos->removeWidget(w);
    // A grid never forgets its rows. The side-by-side arrangement leaves a stretch on row 9, which
    // would go on absorbing height in the stacked one if it were not cleared.
    for (int fila = 0; fila < _datos->rowCount(); ++fila)
        _datos->setRowStretch(fila, 0);
    _columnas->setDirection(dosColumnas ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Beside the history the card is capped at 440 pixels; stacked, QWIDGETSIZE_MAX lifts the cap
    // so that it spans the page.
    _info->setMaximumWidth(dosColumnas ? 440 : QWIDGETSIZE_MAX);
    // Stacked, the Maximum policy keeps the card from growing taller than its contents, which
    // leaves the height to the history.
    _info->setSizePolicy(QSizePolicy::Preferred, dosColumnas ? QSizePolicy::Preferred : QSizePolicy::Maximum);
    if (dosColumnas) {
        _imagen->setAltoMaximo(200);
        int fila = 0;
        // The nine widgets take rows 0 to 8 across both columns, so fila ends at 9. That empty row
        // gets the stretch and keeps the lines packed at the top.
        for (QWidget* w : lineas)
            _datos->addWidget(w, fila++, 0, 1, 2);
        _datos->setRowStretch(fila, 1);
        return;
    }
    // The picture is lower here because it stands beside rows 0 to 3 instead of having a row of
    // its own.
    _imagen->setAltoMaximo(110);
    _datos->addWidget(_descripcion, 0, 0, 1, 2);
    _datos->addWidget(_imagen, 0, 2, 4, 1, Qt::AlignTop | Qt::AlignRight);
    _datos->addWidget(_stock, 1, 0);
    _datos->addWidget(_costo, 2, 0);
    _datos->addWidget(_venta, 3, 0);
    _datos->addWidget(_marca, 1, 1);
    _datos->addWidget(_rubro, 2, 1);
    _datos->addWidget(_codigo, 3, 1);
    // The promotion can be a long sentence, so it runs under everything, the picture's column
    // included.
    _datos->addWidget(_promocion, 4, 0, 1, 3);
}

void ArticuloDetailScreen::_mostrarPermisos()
{
    const UserModel* user = _pagina->sesion()->user();
    // With nobody signed in the pointer is null, the check stops there and both buttons stay
    // hidden.
    const bool puede = user && user->hasPermission(kPermiso);
    _editarBoton->setVisible(puede);
    _ajustarBoton->setVisible(puede);
}

void ArticuloDetailScreen::_mostrarArticulo()
{
    const auto& estado = _container.read(articuloDetailProvider(_articuloId))->state();
    // The value is dereferenced below, so nothing may be filled in unless mostrar() has accepted
    // the state.
    if (!_vista->mostrar(estado))
        return;
    const ArticuloModel& a = *estado.value;
    _imagen->setUrl(a.imagenUrl.value_or(QString()));
    _descripcion->setText(a.descripcion);
    // An unknown stock reads "-", which keeps it distinct from a real stock of 0.
    _stock->setText(QStringLiteral("Stock actual: ") + (a.stockActual ? QString::number(*a.stockActual) : QStringLiteral("-")));
    _costo->setText(QStringLiteral("Precio de costo: ") + montoSimple(a.precioCosto));
    _venta->setText(QStringLiteral("Precio de venta: ") + montoSimple(a.precioVenta));
    // A promotion in force wins over a scheduled one. If it carries no promotional price, the sale
    // price is shown in its place.
    if (a.promocionVigente) {
        _promocion->setText(QStringLiteral("Precio promocional vigente: ") + montoSimple(a.precioPromocional.value_or(a.precioVenta)));
        _promocion->setFont(AppTheme::font(15, QFont::Bold));
        marcarPromocion(_promocion, QStringLiteral("vigente"));
    } else if (a.precioPromocional) {
        // Each date is optional and adds its own part: with both, the price is followed by " desde
        // 05/03/2026 hasta 20/03/2026"; with only an end, by " hasta 20/03/2026".
        QString texto = QStringLiteral("Promoción programada: ") + montoSimple(*a.precioPromocional);
        if (a.promocionDesde)
            texto += QStringLiteral(" desde ") + _formatFecha(*a.promocionDesde);
        if (a.promocionHasta)
            texto += QStringLiteral(" hasta ") + _formatFecha(*a.promocionHasta);
        _promocion->setText(texto);
        _promocion->setFont(AppTheme::font(15));
        marcarPromocion(_promocion, QStringLiteral("programada"));
    }
    // With neither case the label still holds its previous text, so hiding it is what removes the
    // promotion.
    _promocion->setVisible(a.promocionVigente || a.precioPromocional);
    mostrarSi(_marca, a.marca, QStringLiteral("Marca: "));
    mostrarSi(_rubro, a.rubro, QStringLiteral("Rubro: "));
    mostrarSi(_codigo, a.codigoBarras, QStringLiteral("Código de barras: "));
}

void ArticuloDetailScreen::_mostrarMovimientos()
{
    const auto& estado = _container.read(articuloMovimientosProvider(_articuloId))->state();
    // The error is tested first, so it is shown even if the state also holds a value. Only the
    // page of the stack changes; the article's lines are not touched.
    if (estado.hasError()) {
        _historialError->setText(QStringLiteral("Error al cargar movimientos: ") + estado.errorMessage());
        _historial->setCurrentWidget(_historialError);
    } else if (!estado.hasValue()) {
        _historial->setCurrentIndex(0);
    } else if (estado.value->isEmpty()) {
        _historial->setCurrentWidget(_historialVacio);
    } else {
        _modelo->setMovimientos(*estado.value);
        _historial->setCurrentWidget(_lista);
    }
}

void ArticuloDetailScreen::_editar()
{
    // Before the article has been read there is nothing to edit.
    const auto& estado = _container.read(articuloDetailProvider(_articuloId))->state();
    if (!estado.hasValue())
        return;
    // The form takes the article by value, so a later refresh of this screen does not alter what
    // is being edited there.
    if (Navigator* nav = Navigator::of(this))
        nav->push(new ArticuloFormScreen(_container, *estado.value));
}

// Asks for the adjustment in a dialog, sends it, and then makes the providers read again. The
// screen can be closed during either wait, so after each co_await it is reached only through self.
QCoro::Task<void> ArticuloDetailScreen::_ajustarStock()
{
    if (_ajustando->ocupado())
        co_return;
    QPointer<ArticuloDetailScreen> self(this);
    // The dialog belongs to the window and can be destroyed with it during the wait, hence the
    // guarded pointer.
    QPointer<AjustarStockDialog> dialogo = new AjustarStockDialog(window());
    co_await mostrarDialogo(dialogo);
    // The result has to be copied before the dialog is deleted. A dialog that is already gone
    // counts as cancelled.
    const std::optional<AjusteStock> ajuste = dialogo ? dialogo->resultado() : std::nullopt;
    delete dialogo.data();
    if (!self || !ajuste)
        co_return;

    // Taken as locals because the members go away with the screen, while the request and the
    // invalidation must still finish. The container itself has to outlive the screen.
    ProviderContainer& container = _container;
    const QString id = _articuloId;
    bool ajustado = false;
    // The captures of a coroutine lambda live in the lambda object, not in the coroutine's frame,
    // so it is kept in a named local until the awaited work has ended.
    auto accion = [&container, id, ajuste, &ajustado]() -> QCoro::Task<void> {
        auto repo = container.read(articulosRepositoryProvider);
        auto pedido = repo->ajustarStock(id, ajuste->cantidad, ajuste->nota);
        co_await std::move(pedido);
        // Reached only if the request did not throw, so the flag tells success from failure.
        ajustado = true;
    };
    // One adjustment at a time: a second click while it runs sends nothing.
    auto ejecucion = _ajustando->ejecutar(accion, QStringLiteral("Error al ajustar stock: "));
    co_await std::move(ejecucion);
    if (!ajustado)
        co_return;
    // The first two are the ones this screen listens to; the list holds the same article. This
    // comes before the check of self because the stock has changed even if the screen was closed
    // meanwhile.
    container.invalidate(articuloDetailProvider(id));
    container.invalidate(articuloMovimientosProvider(id));
    container.invalidate(articulosListProvider);
    if (self)
        SnackBar::show(self, QStringLiteral("Stock ajustado"));
}
