/*
 * Shows one sale in full and lets a permitted user void it or start a credit note from it. The
 * sale, its credit notes and the session each come from a provider; the constructor subscribes to
 * all three, and a change redraws the affected sections from the provider's current state. The
 * sections share one column and are inserted by fixed index, so the order in which they are
 * removed and put back matters. The last sale that loaded is kept in _venta, and both actions and
 * the credit note section do nothing without it. A successful void changes no widget directly: it
 * invalidates the sale's provider, and the subscription brings the new state back to the screen.
 */
#include "screens/ventas/venta_detail_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "controllers/auth_controller.h"
#include "core/formato/formato.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/navigation/pagina_propia.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/anular_con_motivo.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/auth_providers.h"
#include "providers/cifras_del_dia.h"
#include "providers/notas_credito_providers.h"
#include "providers/ventas_providers.h"
#include "screens/notas_credito/nota_credito_form_screen.h"
#include "screens/ventas/widgets/factura_arca.h"
#include "screens/ventas/widgets/forma_pago_selector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The one permission checked for both actions, the credit note and the void.
const QString kPermiso = QStringLiteral("ingresar_devoluciones");
constexpr int kAncho = 760;

// Wraps by default so long descriptions and reasons fit the column; callers turn wrapping off
// where the text must stay on one line, such as amounts. The colour goes through QColor::name(),
// which yields #rrggbb, so any alpha in the argument is dropped.
QLabel* texto(const QString& t, QWidget* parent, double tamano = 15, QFont::Weight peso = QFont::Normal,
              QRgb color = AppColors::navy)
{
    auto* l = new QLabel(t, parent);
    l->setFont(AppTheme::font(tamano, peso));
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(color).name()));
    return l;
}

// A label at the left, an amount at the right.
QWidget* filaDeMonto(const QString& etiqueta, const QString& monto, QWidget* parent, bool total = false)
{
    auto* fila = new QWidget(parent);
    fila->setAccessibleName(etiqueta);
    auto* capa = new QHBoxLayout(fila);
    capa->setContentsMargins(0, 4, 0, 4);
    const double tamano = total ? 19 : 15;
    const QFont::Weight peso = total ? QFont::Bold : QFont::Normal;
    // The label takes the stretch and the amount gets only its own width, which lines the amounts
    // up at the right edge across rows.
    capa->addWidget(texto(etiqueta, fila, tamano, peso), 1);
    auto* m = texto(monto, fila, tamano, peso);
    m->setObjectName(QStringLiteral("monto"));
    m->setWordWrap(false);
    capa->addWidget(m);
    return fila;
}

// A line of the sale or a credit note: title and optional subtitle at the left, amount at the right.
QWidget* filaDeLista(const QString& titulo, const QString& subtitulo, const QString& monto, QWidget* parent)
{
    auto* fila = new QWidget(parent);
    fila->setAccessibleName(titulo);
    auto* capa = new QHBoxLayout(fila);
    capa->setContentsMargins(0, 6, 0, 6);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    textos->addWidget(texto(titulo, fila, 15, QFont::DemiBold));
    // An empty subtitle adds no label at all, so a credit note row has no blank second line.
    if (!subtitulo.isEmpty()) {
        auto* sub = texto(subtitulo, fila, 13.5, QFont::Normal, AppColors::slate);
        sub->setObjectName(QStringLiteral("subtitulo"));
        textos->addWidget(sub);
    }
    capa->addLayout(textos, 1);
    auto* m = texto(monto, fila, 15, QFont::DemiBold);
    m->setObjectName(QStringLiteral("monto"));
    m->setWordWrap(false);
    capa->addWidget(m);
    return fila;
}

QLabel* encabezado(const QString& t, QWidget* parent)
{
    auto* l = texto(t, parent, 17, QFont::Bold);
    l->setContentsMargins(0, 8, 0, 4);
    return l;
}

} // namespace

// Converts to the local time zone before formatting, so a moment stored as 01:30 UTC reads 22:30
// of the previous day at UTC-3. A missing or invalid moment gives an empty string.
QString VentaDetailScreen::fecha(const std::optional<QDateTime>& momento)
{
    if (!momento || !momento->isValid())
        return {};
    return momento->toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

VentaDetailScreen::VentaDetailScreen(ProviderContainer& container, QString ventaId, QWidget* parent)
    : QWidget(parent), _container(container), _ventaId(std::move(ventaId))
{
    setObjectName(QStringLiteral("ventaDetailScreen"));
    _ocupada = new AccionOcupada(this);

    _contenido = new QWidget;
    _contenido->setMaximumWidth(kAncho);
    _columna = new QVBoxLayout(_contenido);
    _columna->setContentsMargins(16, 16, 16, 24);
    _columna->setSpacing(6);
    // This stretch stays last: every section is inserted before it, at indexes 0 to 3, and it
    // pushes them to the top when the sale is short.
    _columna->addStretch();
    auto* marco = new QWidget;
    auto* fila = new QHBoxLayout(marco);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addStretch(1);
    // The 1 : 1000 : 1 stretches give the content practically all the width until it reaches
    // kAncho; beyond that the side stretches share the rest. In a viewport 1000 wide, the content
    // gets 760 and each side 120, which keeps it centred.
    fila->addWidget(_contenido, 1000);
    fila->addStretch(1);
    auto* desplazable = new QScrollArea;
    desplazable->setObjectName(QStringLiteral("ventaDetalle"));
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setWidget(marco);
    _vista = new VistaDeDatos(desplazable);

    _notaCreditoBoton = crearBotonDeBarra(QStringLiteral("assignment_return"), QStringLiteral("Nota de crédito"),
                                          QStringLiteral("notaCreditoButton"));
    _anularBoton = crearBotonDeBarra(QStringLiteral("block"), QStringLiteral("Anular venta"), QStringLiteral("anularVentaButton"));
    _ocupada->vincular(_anularBoton);
    connect(_notaCreditoBoton, &QToolButton::clicked, this, &VentaDetailScreen::_abrirNotaCredito);
    connect(_anularBoton, &QToolButton::clicked, this, [this] { sinEsperar(_anular(), this); });

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new PaginaPropia(container, {.title = QStringLiteral("Detalle de venta"),
                                                 .body = _vista,
                                                 .actions = {_notaCreditoBoton, _anularBoton}},
                                     this));

    // Subscribed only once the widgets exist, because the callbacks use them. The direct
    // _mostrar() below draws whatever state the provider already holds, without waiting for a
    // change.
    _ventaSub = container.listen(ventaDetailProvider(_ventaId), this, [this] { _mostrar(); });
    _notasSub = container.listen(notasCreditoPorVentaProvider(_ventaId), this, [this] { _mostrarNotas(); });
    // A session change can grant or remove the permission, so the action buttons have to be worked
    // out again.
    _sesionSub = container.listen(authControllerProvider, this, [this] { _mostrar(); });
    _mostrar();
}

// Reads the session at the moment of the call instead of caching it; with no user signed in the
// answer is false.
bool VentaDetailScreen::_puedeActuar() const
{
    const UserModel* user = usuarioDe(_container.read(authControllerProvider)->state());
    return user && user->hasPermission(kPermiso);
}

// Rebuilds the header and the detail from scratch but keeps the invoice section. On a redraw the
// column holds header, invoice, detail, perhaps notes, then the stretch. Each rebuilt part is
// deleted first, which also takes it out of the layout, and then goes back at its own index.
void VentaDetailScreen::_mostrar()
{
    const auto estado = _container.read(ventaDetailProvider(_ventaId))->state();
    const bool conVenta = _vista->mostrar(estado);
    // The order of the tests matters: the sale is dereferenced only after conVenta has confirmed
    // there is one. A voided sale offers neither action.
    const bool acciones = conVenta && _puedeActuar() && !estado.value->estaAnulada();
    _notaCreditoBoton->setVisible(acciones);
    _anularBoton->setVisible(acciones);
    // Leaves the sections and _venta as they were on the last successful load; only the buttons
    // have been hidden by now.
    if (!conVenta)
        return;
    const VentaModel& v = *estado.value;
    _venta = v;

    delete _cabecera;
    _cabecera = new QWidget(_contenido);
    auto* cabecera = new QVBoxLayout(_cabecera);
    cabecera->setContentsMargins(0, 0, 0, 0);
    cabecera->setSpacing(6);
    auto* filaTitulo = new QHBoxLayout;
    filaTitulo->setSpacing(12);
    // A sale without a number is titled "Venta #-".
    auto* titulo = texto(QStringLiteral("Venta #") + (v.numero ? QString::number(*v.numero) : QStringLiteral("-")),
                         _cabecera, 24, QFont::Bold);
    titulo->setObjectName(QStringLiteral("ventaTitulo"));
    titulo->setWordWrap(false);
    filaTitulo->addWidget(titulo);
    if (v.estaAnulada()) {
        auto* chip = new QLabel(QStringLiteral("Anulada"), _cabecera);
        chip->setObjectName(QStringLiteral("anuladaChip"));
        chip->setFont(AppTheme::font(13, QFont::DemiBold));
        chip->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 12px; padding: 3px 12px;")
                                .arg(QColor::fromRgba(AppColors::red).name()));
        filaTitulo->addWidget(chip);
    }
    filaTitulo->addStretch();
    cabecera->addLayout(filaTitulo);
    auto* cuando = texto(fecha(v.createdAt), _cabecera, 14, QFont::Normal, AppColors::grey600);
    cuando->setObjectName(QStringLiteral("ventaFecha"));
    cabecera->addWidget(cuando);
    if (v.vendedorNombre)
        cabecera->addWidget(texto(QStringLiteral("Vendedor: ") + *v.vendedorNombre, _cabecera));
    if (v.clienteNombre)
        cabecera->addWidget(texto(QStringLiteral("Cliente: ") + *v.clienteNombre, _cabecera));
    cabecera->addWidget(texto(QStringLiteral("Forma de pago: ") + etiquetaFormaPago(v.formaPago), _cabecera));
    _columna->insertWidget(0, _cabecera);

    // The invoice section keeps its own state; it only gets the sale read again.
    if (!_factura) {
        // The callback captures the container and the id by value instead of the screen, so
        // running it doesn't touch any member of this object.
        const QString id = _ventaId;
        ProviderContainer* c = &_container;
        _factura = new FacturaArcaSeccion(_container, v, [c, id] { c->invalidate(ventaDetailProvider(id)); }, _contenido);
        _columna->insertWidget(1, _factura);
    } else {
        _factura->setVenta(v);
    }

    delete _detalle;
    _detalle = new QWidget(_contenido);
    auto* detalle = new QVBoxLayout(_detalle);
    detalle->setContentsMargins(0, 0, 0, 0);
    detalle->setSpacing(4);
    if (v.pagoPointAprobado) {
        auto* filaPoint = new QHBoxLayout;
        auto* check = new QLabel(_detalle);
        check->setPixmap(materialPixmap(QStringLiteral("check_circle"), 20, QColor::fromRgba(AppColors::green)));
        filaPoint->addWidget(check);
        auto* point = texto(QStringLiteral("Cobrada con Mercado Pago"), _detalle, 15, QFont::DemiBold, AppColors::green);
        point->setObjectName(QStringLiteral("cobradaPoint"));
        filaPoint->addWidget(point, 1);
        detalle->addLayout(filaPoint);
    }
    if (v.estaAnulada() && v.motivoAnulacion) {
        auto* motivo = texto(QStringLiteral("Motivo de anulación: ") + *v.motivoAnulacion, _detalle, 15, QFont::Normal, AppColors::red);
        motivo->setObjectName(QStringLiteral("motivoAnulacion"));
        detalle->addWidget(motivo);
    }
    detalle->addWidget(crearDivisor(_detalle));
    detalle->addWidget(encabezado(QStringLiteral("Artículos"), _detalle));
    // A sale that came without its items is treated as an empty list, leaving the heading with no
    // rows.
    for (const VentaItemModel& l : v.items.value_or(QList<VentaItemModel>())) {
        auto* fila = filaDeLista(l.articuloDescripcion,
                                 QString::number(l.cantidad) + QStringLiteral(" x ") + montoSimple(l.precioUnitario),
                                 montoSimple(l.subtotal), _detalle);
        fila->setObjectName(QStringLiteral("lineaDeVenta"));
        detalle->addWidget(fila);
    }
    detalle->addWidget(crearDivisor(_detalle));
    if (v.subtotal)
        detalle->addWidget(filaDeMonto(QStringLiteral("Subtotal"), montoSimple(*v.subtotal), _detalle));
    // The discount is held as a positive amount and negated for display: 500 is formatted as -500.
    // Null or zero adds no row.
    if (v.descuento && *v.descuento > 0)
        detalle->addWidget(filaDeMonto(QStringLiteral("Descuento"), montoSimple(-*v.descuento), _detalle));
    detalle->addWidget(filaDeMonto(QStringLiteral("Total"), montoSimple(v.total), _detalle, true));
    _columna->insertWidget(2, _detalle);
    // Comes last because the notes go in at index 3, which is right only with header, invoice and
    // detail already at 0, 1 and 2.
    _mostrarNotas();
}

void VentaDetailScreen::_mostrarNotas()
{
    delete _notas;
    // Cleared at once because the returns below can leave without building a new section; a stale
    // pointer would be deleted again on the next call.
    _notas = nullptr;
    if (!_venta)
        return;
    const auto estado = _container.read(notasCreditoPorVentaProvider(_ventaId))->state();
    // While loading, after an error or with no notes, the whole section is left out, heading
    // included.
    if (!estado.hasValue() || estado.hasError() || estado.value->isEmpty())
        return;
    _notas = new QWidget(_contenido);
    _notas->setObjectName(QStringLiteral("notasDeLaVenta"));
    auto* columna = new QVBoxLayout(_notas);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(4);
    columna->addWidget(crearDivisor(_notas));
    columna->addWidget(encabezado(QStringLiteral("Notas de crédito"), _notas));
    for (const NotaCreditoModel& n : *estado.value) {
        auto* fila = filaDeLista(QStringLiteral("NC #%1 — %2").arg(n.numero).arg(n.motivo), {},
                                 QStringLiteral("-") + montoSimple(n.total), _notas);
        fila->setObjectName(QStringLiteral("notaDeLaVenta"));
        columna->addWidget(fila);
    }
    _columna->insertWidget(3, _notas);
}

void VentaDetailScreen::_abrirNotaCredito()
{
    if (!_venta)
        return;
    // The permission is checked again on the click, as the session may differ from the one the
    // buttons were drawn for. Redrawing then brings their visibility up to date before the message
    // appears.
    if (!_puedeActuar()) {
        _mostrar();
        SnackBar::show(this, NotaCreditoFormScreen::kSinPermiso);
        return;
    }
    if (Navigator* nav = Navigator::of(this))
        nav->push(new NotaCreditoFormScreen(_container, *_venta));
}

// Asks for a reason, voids the sale and refreshes what depends on it. It returns early if an
// action is already running or no sale has loaded.
QCoro::Task<void> VentaDetailScreen::_anular()
{
    if (_ocupada->ocupado() || !_venta)
        co_return;
    if (!_puedeActuar()) {
        _mostrar();
        SnackBar::show(this, NotaCreditoFormScreen::kSinPermiso);
        co_return;
    }
    // The screen can be destroyed while the coroutine is suspended. What is needed afterwards is
    // therefore copied into locals here, and self tells whether the screen is still there.
    QPointer<VentaDetailScreen> self(this);
    auto repo = _container.read(ventasRepositoryProvider);
    ProviderContainer* container = &_container;
    const QString id = _ventaId;
    auto anulacion = anularConMotivo(this, _ocupada, QStringLiteral("Anular venta"), QStringLiteral("anularVentaDialog"),
                                     [repo, id](QString motivo) -> QCoro::Task<void> {
                                         // The captures are read before the first suspension,
                                         // while the closure is certainly alive; motivo is a
                                         // by-value parameter and lives in the coroutine's own
                                         // frame.
                                         auto pedido = repo->anular(id, motivo);
                                         co_await std::move(pedido);
                                     });
    if (!co_await std::move(anulacion))
        co_return;
    // Runs even if the screen has gone, since the sale has changed for every other reader of these
    // providers. Only the message below needs the screen.
    container->invalidate(ventaDetailProvider(id));
    elDiaCambio(*container);
    if (self)
        SnackBar::show(this, QStringLiteral("Venta anulada"));
}
