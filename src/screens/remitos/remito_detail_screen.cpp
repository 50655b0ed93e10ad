/*
 * Builds the page of one delivery note and redraws it when the note's provider or the session's
 * provider notifies. The constructor creates the frame and the two action buttons once; _mostrar()
 * then replaces only the detail block above them and decides which buttons show. Converting and
 * cancelling are coroutines that share one AccionOcupada and hand the repository call to a dialog
 * helper as a lambda. On success they invalidate the providers whose data has become stale. The
 * page may be destroyed while they wait, so what they need afterwards is copied to locals first.
 */
#include "screens/remitos/remito_detail_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "controllers/auth_controller.h"
#include "controllers/remitos_controller.h"
#include "core/formato/formato.h"
#include "core/navigation/pagina_propia.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/anular_con_motivo.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/auth_providers.h"
#include "providers/cifras_del_dia.h"
#include "providers/remitos_providers.h"
#include "providers/ventas_providers.h"
#include "screens/remitos/remito_list_item.h"
#include "screens/ventas/venta_detail_screen.h"
#include "screens/ventas/widgets/convertir_en_venta_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// _mostrar() checks these permissions: the first gates the conversion button, the second the
// cancel button.
const QString kVender = QStringLiteral("ingresar_ventas");
const QString kDevolver = QStringLiteral("ingresar_devoluciones");
constexpr QRgb kRojo = 0xFFE0505F;
constexpr int kAncho = 760;

// Wraps by default, so a long description takes more lines instead of widening the page; callers
// turn wrapping off for the title and the amounts. QColor::name() writes only red, green and blue,
// so the alpha is dropped: 0xFFE0505F becomes #e0505f.
QLabel* texto(const QString& t, QWidget* parent, double tamano = 15, QFont::Weight peso = QFont::Normal,
              QRgb color = AppColors::navy)
{
    auto* l = new QLabel(t, parent);
    l->setFont(AppTheme::font(tamano, peso));
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(color).name()));
    return l;
}

// Title and optional subtitle at the left, an amount at the right.
QWidget* fila(const QString& titulo, const QString& subtitulo, const QString& monto, QWidget* parent, bool total = false)
{
    auto* w = new QWidget(parent);
    w->setAccessibleName(titulo);
    auto* capa = new QHBoxLayout(w);
    capa->setContentsMargins(0, 6, 0, 6);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    textos->addWidget(texto(titulo, w, total ? 19 : 15, total ? QFont::Bold : QFont::DemiBold));
    // Without a subtitle no label is created, which keeps the total row to a single line of text.
    if (!subtitulo.isEmpty()) {
        auto* sub = texto(subtitulo, w, 13.5, QFont::Normal, AppColors::slate);
        sub->setObjectName(QStringLiteral("subtitulo"));
        textos->addWidget(sub);
    }
    capa->addLayout(textos, 1);
    auto* m = texto(monto, w, total ? 19 : 15, total ? QFont::Bold : QFont::DemiBold);
    m->setObjectName(QStringLiteral("monto"));
    // The amount stays on one line at its own width; the text column, which has the stretch, gives
    // way and wraps.
    m->setWordWrap(false);
    capa->addWidget(m);
    return w;
}

} // namespace

RemitoDetailScreen::RemitoDetailScreen(ProviderContainer& container, QString remitoId, QWidget* parent)
    : QWidget(parent), _container(container), _remitoId(std::move(remitoId))
{
    setObjectName(QStringLiteral("remitoDetailScreen"));
    // Created before the buttons, because vincular() ties both of them to it further down.
    _ocupada = new AccionOcupada(this);

    // Has no parent yet: it passes to marco through the layout, and marco to the scroll area in
    // setWidget().
    _contenido = new QWidget;
    _contenido->setMaximumWidth(kAncho);
    _columna = new QVBoxLayout(_contenido);
    _columna->setContentsMargins(16, 16, 16, 24);
    _columna->setSpacing(8);
    _convertir = new QPushButton(QStringLiteral("Convertir en venta"), _contenido);
    _convertir->setObjectName(QStringLiteral("convertirButton"));
    _convertir->setProperty("variant", QStringLiteral("filled"));
    _convertir->setMinimumHeight(48);
    _convertir->setCursor(Qt::PointingHandCursor);
    _anularBoton = new QPushButton(QStringLiteral("Anular"), _contenido);
    _anularBoton->setObjectName(QStringLiteral("anularRemitoButton"));
    _anularBoton->setProperty("variant", QStringLiteral("outlined"));
    _anularBoton->setMinimumHeight(48);
    _anularBoton->setCursor(Qt::PointingHandCursor);
    _anularBoton->setStyleSheet(QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(QColor::fromRgba(kRojo).name()));
    _ocupada->vincular(_convertir);
    _ocupada->vincular(_anularBoton);
    _columna->addSpacing(8);
    _columna->addWidget(_convertir);
    _columna->addWidget(_anularBoton);
    _columna->addStretch();
    connect(_convertir, &QPushButton::clicked, this, [this] { sinEsperar(_convertirAVenta(), this); });
    connect(_anularBoton, &QPushButton::clicked, this, [this] { sinEsperar(_anular(), this); });

    auto* marco = new QWidget;
    auto* filaMarco = new QHBoxLayout(marco);
    filaMarco->setContentsMargins(0, 0, 0, 0);
    filaMarco->addStretch(1);
    // With 1000 parts against 1 and 1 the content takes nearly all the width until it reaches its
    // maximum of 760. Beyond that the side stretches share the rest and centre it: in a width of
    // 1200 each side gets 220.
    filaMarco->addWidget(_contenido, 1000);
    filaMarco->addStretch(1);
    auto* desplazable = new QScrollArea;
    desplazable->setObjectName(QStringLiteral("remitoDetalle"));
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setWidget(marco);
    _vista = new VistaDeDatos(desplazable);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new PaginaPropia(container, {.title = QStringLiteral("Detalle de remito"), .body = _vista}, this));

    // Subscribed only now, since _mostrar() uses the view, the column and both buttons. The direct
    // call draws the state that is already there, without waiting for a change.
    _remitoSub = container.listen(remitoDetailProvider(_remitoId), this, [this] { _mostrar(); });
    _sesionSub = container.listen(authControllerProvider, this, [this] { _mostrar(); });
    _mostrar();
}

// Reads the session on each call, so the answer follows the current user; without a user it is
// false.
bool RemitoDetailScreen::_permite(const QString& permiso) const
{
    const UserModel* user = usuarioDe(_container.read(authControllerProvider)->state());
    return user && user->hasPermission(permiso);
}

// Redraws from the provider's current state. The buttons are kept and only shown or hidden, so
// their connections and their tie to _ocupada survive every redraw.
void RemitoDetailScreen::_mostrar()
{
    const auto estado = _container.read(remitoDetailProvider(_remitoId))->state();
    const bool conRemito = _vista->mostrar(estado);
    // The value is read only after the view has reported that there is a note; the && keeps an
    // empty state from being dereferenced. A note no longer in force hides both buttons whatever
    // the user's permissions.
    const bool vigente = conRemito && estado.value->estaVigente();
    _convertir->setVisible(vigente && _permite(kVender));
    _anularBoton->setVisible(vigente && _permite(kDevolver));
    // With no note to draw, the buttons are already hidden and the previous detail block and
    // _remito stay as they were.
    if (!conRemito)
        return;
    const RemitoModel& r = *estado.value;
    // The copy outlives this call: the two actions refuse to start without it, and the conversion
    // reads the customer from it.
    _remito = r;

    // Null on the first run, where delete does nothing. Later, destroying the widget also takes it
    // out of _columna, so blocks don't pile up.
    delete _detalle;
    _detalle = new QWidget(_contenido);
    auto* columna = new QVBoxLayout(_detalle);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(6);
    auto* filaTitulo = new QHBoxLayout;
    filaTitulo->setSpacing(12);
    auto* titulo = texto(RemitoListItem::titulo(r), _detalle, 24, QFont::Bold);
    titulo->setObjectName(QStringLiteral("remitoTitulo"));
    titulo->setWordWrap(false);
    filaTitulo->addWidget(titulo);
    filaTitulo->addStretch();
    auto* chip = new QLabel(RemitoModel::etiquetaEstado(r.estado), _detalle);
    chip->setObjectName(QStringLiteral("estadoChip"));
    chip->setFont(AppTheme::font(13, QFont::DemiBold));
    chip->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 12px; padding: 3px 12px;")
                            .arg(QColor::fromRgba(RemitoModel::colorDeChip(r.estado)).name()));
    filaTitulo->addWidget(chip);
    columna->addLayout(filaTitulo);
    // The date helper is called only when there is a creation date; without one the label is still
    // created, but empty.
    const QString fecha = r.createdAt ? RemitoListItem::fecha(r) : QString();
    auto* cuando = texto(fecha, _detalle, 14, QFont::Normal, AppColors::grey600);
    cuando->setObjectName(QStringLiteral("remitoFecha"));
    columna->addWidget(cuando);
    if (r.clienteNombre) {
        auto* cliente = texto(QStringLiteral("Cliente: ") + *r.clienteNombre, _detalle);
        cliente->setObjectName(QStringLiteral("remitoCliente"));
        columna->addWidget(cliente);
    }
    if (r.vendedorNombre)
        columna->addWidget(texto(QStringLiteral("Cargado por: ") + *r.vendedorNombre, _detalle));
    // The reason needs both conditions: the state must be cancelled, and the optional must hold a
    // text before it is dereferenced.
    if (r.estaAnulado() && r.motivoAnulacion) {
        auto* motivo = texto(QStringLiteral("Motivo de anulación: ") + *r.motivoAnulacion, _detalle, 15, QFont::Normal, kRojo);
        motivo->setObjectName(QStringLiteral("motivoAnulacion"));
        columna->addWidget(motivo);
    }
    columna->addWidget(crearDivisor(_detalle));
    auto* encabezado = texto(QStringLiteral("Artículos"), _detalle, 17, QFont::Bold);
    encabezado->setContentsMargins(0, 8, 0, 4);
    columna->addWidget(encabezado);
    // A note may come without its item list; an empty list stands in, so the heading and the total
    // are still drawn with no rows between them.
    for (const RemitoItemModel& l : r.items.value_or(QList<RemitoItemModel>())) {
        // The subtotal, like the total below, is shown as the note carries it. Nothing is
        // multiplied or added up here.
        auto* linea = fila(l.articuloDescripcion, QString::number(l.cantidad) + QStringLiteral(" x ") + montoSimple(l.precioUnitario),
                           montoSimple(l.subtotal), _detalle);
        linea->setObjectName(QStringLiteral("lineaDeRemito"));
        columna->addWidget(linea);
    }
    columna->addWidget(crearDivisor(_detalle));
    auto* total = fila(QStringLiteral("Total"), {}, montoSimple(r.total), _detalle, true);
    total->setObjectName(QStringLiteral("remitoTotal"));
    columna->addWidget(total);
    // Index 0 puts the new block back above the spacing, the buttons and the final stretch.
    _columna->insertWidget(0, _detalle);
}

// Waits for the dialog's outcome and, if there is a sale, swaps this page for the sale's. After
// the co_await no member may be touched until self has been checked.
QCoro::Task<void> RemitoDetailScreen::_convertirAVenta()
{
    if (!_remito)
        co_return;
    QPointer<RemitoDetailScreen> self(this);
    auto repo = _container.read(remitosRepositoryProvider);
    ProviderContainer* container = &_container;
    const QString id = _remitoId;
    // The dialog is told whether the note has a customer name and gets the text about selling on
    // account without one. The lambda holds its own copies of the repository and the id, so it
    // doesn't depend on this page.
    auto conversion = convertirEnVenta(this, _ocupada, QStringLiteral("convertirRemitoDialog"),
                                       _remito->clienteNombre.has_value(), kSinClienteParaCuenta,
                                       [repo, id](QString forma) { return repo->convertirAVenta(id, forma); });
    const std::optional<VentaModel> venta = co_await std::move(conversion);
    // No sale came back: nothing is invalidated and the page stays.
    if (!venta)
        co_return;
    // Done before the check of self: the sale exists even if this page is gone, and other pages
    // read the same providers.
    container->invalidate(remitoDetailProvider(id));
    container->invalidate(remitosListProvider);
    elDiaCambio(*container);
    if (!self)
        co_return;
    // The note is now a sale: its page takes this one's place, so going back lands on the list.
    if (Navigator* nav = Navigator::of(this); nav && nav->isOnTop(this))
        nav->replace(new VentaDetailScreen(*container, venta->id));
}

// Unlike the conversion it needs no QPointer, because after the wait it uses only locals. The page
// stays open, and its subscription redraws it when the note's state changes.
QCoro::Task<void> RemitoDetailScreen::_anular()
{
    if (!_remito)
        co_return;
    auto repo = _container.read(remitosRepositoryProvider);
    ProviderContainer* container = &_container;
    const QString id = _remitoId;
    // The inner coroutine awaits the repository call and drops its result, since the helper is
    // given a Task<void> and answers only whether the cancellation went through.
    auto anulacion = anularConMotivo(this, _ocupada, QStringLiteral("Anular remito"), QStringLiteral("anularRemitoDialog"),
                                     [repo, id](QString motivo) -> QCoro::Task<void> {
                                         auto pedido = repo->anular(id, motivo);
                                         co_await std::move(pedido);
                                     });
    if (!co_await std::move(anulacion))
        co_return;
    container->invalidate(remitoDetailProvider(id));
    container->invalidate(remitosListProvider);
}
