/*
 * Shows the card charges as a filtered list that grows page by page, and paints its rows by hand.
 * Chips, refresh, retry and next page all end in _cargar, which updates the load flags and the
 * collected rows and then calls _mostrar. _mostrar picks which of three stacked faces is seen. The
 * rows reach the view through ModeloDeFilas, and PointCobroItem reads them back from that model to
 * draw them. Code that changes _cobros, _filtro or the flags must call _mostrar afterwards, or the
 * widgets keep the old state.
 */
#include "screens/ventas/point_cobros_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/formato/formato.h"
#include "core/navigation/app_scaffold.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/circular_progress.h"
#include "core/widgets/fila_fluida.h"
#include "core/widgets/lista_de_filas.h"
#include "core/widgets/tono.h"
#include "providers/mercado_pago_providers.h"
#include "screens/ventas/venta_detail_screen.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kMargen = 16;
constexpr int kIcono = 26;
constexpr int kAncho = 820;
} // namespace

// The position in this list is also the button id and the index in _chips, so the three must keep
// one order. "sin_venta" is not a state like the others: _cargar turns it into a separate argument
// of the request.
const QList<QPair<std::optional<QString>, QString>>& PointCobrosScreen::filtros()
{
    static const QList<QPair<std::optional<QString>, QString>> lista{
        {std::nullopt, QStringLiteral("Todos")},
        {QStringLiteral("aprobado"), QStringLiteral("Aprobados")},
        {QStringLiteral("rechazado"), QStringLiteral("Rechazados")},
        {QStringLiteral("cancelado"), QStringLiteral("Cancelados")},
        {QStringLiteral("esperando"), QStringLiteral("Pendientes")},
        {QStringLiteral("devuelto"), QStringLiteral("Devueltos")},
        {QStringLiteral("sin_venta"), QStringLiteral("Sin venta")}};
    return lista;
}

PointCobrosScreen::PointCobrosScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("pointCobrosScreen"));
    auto* cuerpo = new QWidget;
    cuerpo->setMaximumWidth(kAncho);
    auto* columna = new QVBoxLayout(cuerpo);
    columna->setContentsMargins(16, 16, 16, 16);
    columna->setSpacing(12);

    auto* filaChips = new QWidget(cuerpo);
    auto* fluida = new FilaFluida(8, 8, filaChips);
    fluida->setContentsMargins(0, 0, 0, 0);
    auto* grupo = new QButtonGroup(this);
    for (int i = 0; i < filtros().size(); ++i) {
        auto* chip = new QPushButton(filtros().at(i).second, filaChips);
        chip->setObjectName(QStringLiteral("filtro_") + filtros().at(i).first.value_or(QStringLiteral("todos")));
        chip->setProperty("chip", true);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        // The group is exclusive by default, so one chip is checked at a time; the id i leads back
        // to the entry of filtros().
        grupo->addButton(chip, i);
        fluida->addWidget(chip);
        _chips.append(chip);
    }
    // The chip already chosen reloads too.
    connect(grupo, &QButtonGroup::idClicked, this, [this](int i) { _elegirFiltro(filtros().at(i).first); });
    columna->addWidget(filaChips);

    // _mostrar selects the faces by number, so the order of the addWidget calls counts: 0 is the
    // spinner, 1 the notice, 2 the rows.
    _caras = new QStackedWidget(cuerpo);
    auto* cargando = new QWidget(_caras);
    auto* capaCargando = new QVBoxLayout(cargando);
    capaCargando->addWidget(new CircularProgress(36, 3, QColor::fromRgba(AppColors::indigo), cargando), 0, Qt::AlignCenter);
    _caras->addWidget(cargando);

    // Nothing loaded: the failure with "Reintentar", or the empty answer; 80 below the top.
    _vacia = new QWidget(_caras);
    auto* capaVacia = new QVBoxLayout(_vacia);
    capaVacia->setContentsMargins(16, 80, 16, 16);
    capaVacia->setSpacing(12);
    auto* textoVacia = new QLabel(_vacia);
    textoVacia->setObjectName(QStringLiteral("cobrosAviso"));
    textoVacia->setAlignment(Qt::AlignCenter);
    textoVacia->setFont(AppTheme::font(15));
    aplicarTono(textoVacia, Tono::pizarra);
    capaVacia->addWidget(textoVacia);
    _reintentarVacia = new QPushButton(QStringLiteral("Reintentar"), _vacia);
    _reintentarVacia->setObjectName(QStringLiteral("reintentarButton"));
    capaVacia->addWidget(_reintentarVacia, 0, Qt::AlignHCenter);
    capaVacia->addStretch();
    connect(_reintentarVacia, &QPushButton::clicked, this, [this] { sinEsperar(_cargar(true), this); });
    _caras->addWidget(_vacia);

    auto* conFilas = new QWidget(_caras);
    auto* capaFilas = new QVBoxLayout(conFilas);
    capaFilas->setContentsMargins(0, 0, 0, 0);
    capaFilas->setSpacing(0);
    _modelo = new ModeloDeFilas<PointCobroModel>([](const PointCobroModel& c) { return PointCobroItem::titulo(c); }, this);
    _lista = new ListaDeFilas(conFilas);
    _lista->setObjectName(QStringLiteral("cobrosLista"));
    _lista->setModel(_modelo);
    _lista->setItemDelegate(new PointCobroItem(_lista));
    capaFilas->addWidget(_lista, 1);
    // A charge without a sale has nothing to open, so a click on its row does nothing.
    connect(_lista, &ListaDeFilas::filaElegida, this, [this](int fila) {
        const PointCobroModel& c = _modelo->at(fila);
        if (!c.ventaId)
            return;
        if (Navigator* nav = Navigator::of(this))
            nav->push(new VentaDetailScreen(_container, *c.ventaId));
    });
    // The last row: loading the next page, or the way to it.
    _pie = new QWidget(conFilas);
    auto* capaPie = new QVBoxLayout(_pie);
    capaPie->setContentsMargins(0, 8, 0, 8);
    _pieProgreso = new CircularProgress(24, 2.5, QColor::fromRgba(AppColors::indigo), _pie);
    _pieBoton = new QPushButton(_pie);
    _pieBoton->setObjectName(QStringLiteral("masButton"));
    _pieBoton->setProperty("variant", QStringLiteral("text"));
    capaPie->addWidget(_pieProgreso, 0, Qt::AlignCenter);
    capaPie->addWidget(_pieBoton, 0, Qt::AlignCenter);
    capaFilas->addWidget(_pie);
    connect(_pieBoton, &QPushButton::clicked, this, [this] { sinEsperar(_cargar(false), this); });
    _caras->addWidget(conFilas);
    columna->addWidget(_caras, 1);

    auto* marco = new QWidget;
    auto* filaMarco = new QHBoxLayout(marco);
    // The huge middle stretch gives the body nearly all the width until it reaches kAncho; what is
    // left goes to both sides equally. With 1200 available, the body takes 820 and each side 190.
    filaMarco->setContentsMargins(0, 0, 0, 0);
    filaMarco->addStretch(1);
    filaMarco->addWidget(cuerpo, 1000);
    filaMarco->addStretch(1);

    auto* actualizar = crearBotonDeBarra(QStringLiteral("refresh"), QStringLiteral("Actualizar"), QStringLiteral("actualizarButton"));
    connect(actualizar, &QToolButton::clicked, this, [this] { sinEsperar(_cargar(true), this); });
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, actualizar, &QToolButton::click);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new AppScaffold(container, {.title = QStringLiteral("Cobros con Point"),
                                                .body = marco,
                                                .section = AppSection::ventas,
                                                .actions = {actualizar}}));
    _mostrar();
    sinEsperar(_cargar(true), this);
}

// Emptying the rows first makes _mostrar show the spinner instead of charges of the previous
// filter. A plain refresh does not empty them, so its rows stay in view while it loads.
void PointCobrosScreen::_elegirFiltro(std::optional<QString> clave)
{
    _filtro = std::move(clave);
    _cobros.clear();
    sinEsperar(_cargar(true), this);
}

QCoro::Task<void> PointCobrosScreen::_cargar(bool reiniciar)
{
    // Two quick chip taps may start loads 2 and 3; when the answer to 2 arrives, _pedido is
    // already 3 and the answer is dropped, flags included.
    const int numero = ++_pedido;
    _cargando = true;
    _fallo = false;
    _mostrar();
    // _paginaActual moves only when an answer arrives, so a next page that failed is asked for
    // again under the same number: after page 2, both the first try and the retry ask for page 3.
    const int pagina = reiniciar ? 1 : _paginaActual + 1;
    const bool sinVenta = _filtro == QStringLiteral("sin_venta");
    auto repo = _container.read(mercadoPagoRepositoryProvider);
    // The screen can be destroyed while the request is pending; after the co_await no member may
    // be touched before this pointer has been tested.
    QPointer<PointCobrosScreen> self(this);
    // Stays empty when the request throws, and that emptiness is what marks the failure below.
    std::optional<PaginatedResponse<PointCobroModel>> respuesta;
    try {
        auto pedido = repo->listarCobros(sinVenta ? std::nullopt : _filtro, pagina, sinVenta);
        respuesta = co_await std::move(pedido);
    } catch (...) {
    }
    // Closed meanwhile, or a newer load took over: this answer no longer counts.
    if (!self || numero != _pedido)
        co_return;
    _cargando = false;
    if (!respuesta) {
        _fallo = true;
    } else {
        // The old rows go only now that new ones are here, so a failed refresh leaves the list as
        // it was.
        if (reiniciar)
            _cobros.clear();
        _cobros.append(respuesta->data);
        _paginaActual = respuesta->currentPage;
        // On page 2 of 3 there is more to load; on page 3 of 3 there is not, and the footer goes
        // away.
        _hayMas = respuesta->currentPage < respuesta->lastPage;
    }
    _mostrar();
}

void PointCobrosScreen::_mostrar()
{
    // setChecked does not emit idClicked, so bringing the chips in line here does not start
    // another load. With no filter, the empty optional matches the key of the first chip.
    for (int i = 0; i < _chips.size(); ++i)
        _chips.at(i)->setChecked(filtros().at(i).first == _filtro);
    // The spinner and the notice take the whole face only while there are no rows; with rows,
    // loading and failure show in the footer instead.
    if (_cobros.isEmpty()) {
        if (_cargando) {
            _caras->setCurrentIndex(0);
            return;
        }
        _vacia->findChild<QLabel*>(QStringLiteral("cobrosAviso"))
            ->setText(_fallo ? QStringLiteral("No pudimos cargar los cobros.") : QStringLiteral("No hay cobros para mostrar."));
        // An empty answer is a valid result, so retrying is offered only after a failure.
        _reintentarVacia->setVisible(_fallo);
        _caras->setCurrentIndex(1);
        return;
    }
    _modelo->poner(_cobros);
    // While a next page loads, _hayMas is still true and the footer shows the spinner. Refreshing
    // a list already on its last page shows no footer, as _cargar has cleared _fallo.
    _pie->setVisible(_hayMas || _fallo);
    _pieProgreso->setVisible(_cargando);
    _pieBoton->setVisible(!_cargando);
    _pieBoton->setText(_fallo ? QStringLiteral("Reintentar") : QStringLiteral("Cargar más"));
    _caras->setCurrentIndex(2);
}

// ---- PointCobroItem ------------------------------------------------------------------------

PointCobroItem::Estado PointCobroItem::estado(const QString& clave)
{
    if (clave == QLatin1String("aprobado"))
        return {QStringLiteral("check_circle"), 0xFF1E9E6F, QStringLiteral("Aprobado")};
    if (clave == QLatin1String("rechazado"))
        return {QStringLiteral("cancel"), 0xFFE0505F, QStringLiteral("Rechazado")};
    if (clave == QLatin1String("cancelado"))
        return {QStringLiteral("block"), 0xFF6C7A94, QStringLiteral("Cancelado")};
    if (clave == QLatin1String("devuelto"))
        return {QStringLiteral("undo"), 0xFFCC5B5B, QStringLiteral("Devuelto")};
    // "esperando" has no branch of its own and lands here, as does any key not listed above.
    return {QStringLiteral("schedule"), 0xFFE8A23C, QStringLiteral("Pendiente")};
}

QString PointCobroItem::titulo(const PointCobroModel& c)
{
    return montoSimple(c.monto) + QStringLiteral(" · ") + estado(c.estado).etiqueta;
}

// Gives two or three lines. The sale must stay at index 1, because paint() highlights that line by
// its position.
QStringList PointCobroItem::lineas(const PointCobroModel& c)
{
    QString primera = c.createdAt ? c.createdAt->toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
    if (c.usuarioNombre)
        primera += QStringLiteral(" · ") + *c.usuarioNombre;
    QString segunda;
    // Tested before the plain missing sale, so that such a charge gets the stronger wording.
    // Otherwise, sale 12 when voided reads "Venta #12 (anulada)", and a sale with no number reads
    // "Venta #-".
    if (c.cobradoSinVenta())
        segunda = QStringLiteral("Cobrado sin venta registrada");
    else if (!c.ventaId)
        segunda = QStringLiteral("Sin venta");
    else
        segunda = QStringLiteral("Venta #") + (c.ventaNumero ? QString::number(*c.ventaNumero) : QStringLiteral("-")) +
                  (c.ventaAnulada ? QStringLiteral(" (anulada)") : QString());
    QStringList r{primera, segunda};
    if (c.mpPaymentId)
        r.append(QStringLiteral("Pago en Mercado Pago: ") + *c.mpPaymentId);
    return r;
}

// The height is 104: 10 above, 24 for the title, three lines of 20, and 10 below. paint() advances
// by the same steps, so a change in one needs the other.
QSize PointCobroItem::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Room for the three subtitle lines on every row: the list lays out rows of one height.
    return {0, 20 + 24 + 20 * 3};
}

void PointCobroItem::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked: this delegate may only be set on a view whose model is a
    // ModeloDeFilas of PointCobroModel, with no proxy in between.
    const auto* modelo = static_cast<const ModeloDeFilas<PointCobroModel>*>(index.model());
    const PointCobroModel& c = modelo->at(index.row());
    pintarFondoDeFila(*p, option, index);
    // The view paints its rows with one shared painter, so the font and pen set here are put back
    // at the end.
    p->save();
    const QRect r = option.rect;
    const Estado e = estado(c.estado);
    p->drawPixmap(r.left() + kMargen, r.top() + 12, materialPixmap(e.icono, kIcono, QColor::fromRgba(e.color), p->device()->devicePixelRatioF()));
    const int x = r.left() + 2 * kMargen + kIcono;
    // What remains to the right of the text start, less the right margin. For a row at 0 that is
    // 820 wide, x is 16 + 26 + 16 = 58 and the text gets 820 - 58 - 16 = 746.
    const int ancho = r.width() - x + r.left() - kMargen;
    int y = r.top() + 10;
    p->setFont(AppTheme::font(15, QFont::DemiBold));
    p->setPen(QColor::fromRgba(AppColors::navy));
    p->drawText(QRect(x, y, ancho, 24), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(titulo(c), Qt::ElideRight, ancho));
    y += 24;
    const QStringList textos = lineas(c);
    for (int i = 0; i < textos.size(); ++i) {
        // The sale line of a charge that no sale records is set in bold amber so that it stands
        // out.
        const bool destacada = i == 1 && c.cobradoSinVenta();
        p->setFont(AppTheme::font(13, destacada ? QFont::DemiBold : QFont::Normal));
        p->setPen(QColor::fromRgba(destacada ? 0xFFE8A23C : AppColors::slate));
        p->drawText(QRect(x, y, ancho, 20), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p->font()).elidedText(textos.at(i), Qt::ElideRight, ancho));
        y += 20;
    }
    p->restore();
}
