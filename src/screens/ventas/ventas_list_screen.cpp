/*
 * Draws the sales screen as four panels: totals per period, best-selling products, latest sales
 * and a monthly chart. Every panel follows one cycle: it subscribes to its providers, and each
 * notification runs mostrar(), which reads the state again and redraws. The chips don't touch the
 * panels; they write the chosen period or sale state into a provider, and the change comes back
 * through the subscription. The screen itself only picks the arrangement, a two by two grid or one
 * scrolling column, and builds the panels anew when the window crosses the width limit. Choices
 * kept in providers therefore survive that rebuild, while widget state such as scroll positions
 * does not.
 */
#include "screens/ventas/ventas_list_screen.h"

#include "app/navigator.h"
#include "core/breakpoints/breakpoints.h"
#include "core/formato/formato.h"
#include "core/navigation/app_scaffold.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/circular_progress.h"
#include "core/widgets/fila_fluida.h"
#include "core/widgets/lista_de_filas.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/ventas_providers.h"
#include "screens/ventas/point_cobros_screen.h"
#include "screens/ventas/venta_detail_screen.h"
#include "screens/ventas/widgets/venta_historial_item.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Accent shared by the ranking badges, the card tints and the chart bars; callers vary its weight
// through the opacity (0.08 for a card's fill, 0.25 for its border, 0.4 for a past month's bar).
constexpr QRgb kColor = 0xFF1FA6A6;

// Builds the rgba(...) text used in the style sheets below, with alpha as a fraction between 0 and
// 1.
QString color(QRgb rgb, double opacidad = 1.0)
{
    const QColor c = AppColors::withOpacity(rgb, opacidad);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

// The explicit transparent background and missing border keep the label from painting over tinted
// cards and panels. A later setStyleSheet() on the label replaces this whole string, so a caller
// that restyles it has to state the text colour again.
QLabel* etiqueta(const QString& texto, double tamano, QFont::Weight peso, QRgb tinta, QWidget* parent)
{
    auto* l = new QLabel(texto, parent);
    l->setFont(AppTheme::font(tamano, peso));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(color(tinta)));
    return l;
}

// Stands in for a panel's content while its provider has neither a value nor an error.
QWidget* progreso(QWidget* parent)
{
    auto* caja = new QWidget(parent);
    auto* capa = new QVBoxLayout(caja);
    capa->addWidget(new CircularProgress(32, 3, QColor::fromRgba(AppColors::indigo), caja), 0, Qt::AlignCenter);
    return caja;
}

// A centred sentence; `arriba` leaves that much room above it instead of centring it vertically.
QWidget* aviso(const QString& texto, const char* nombre, QWidget* parent, int arriba = -1)
{
    auto* caja = new QWidget(parent);
    auto* capa = new QVBoxLayout(caja);
    // The default of -1 is only a marker for vertical centring, so it is raised to 0 before it
    // reaches the margins. With 80 the sentence starts 80 px from the top.
    capa->setContentsMargins(16, std::max(arriba, 0), 16, 0);
    auto* l = etiqueta(texto, 14.5, QFont::Normal, AppColors::slate, caja);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    // Centring needs equal stretches above and below. With a given top margin the upper one is
    // left out, and the lower one alone pushes the sentence up.
    if (arriba < 0)
        capa->addStretch();
    capa->addWidget(l);
    capa->addStretch();
    return caja;
}

// Empties a layout so that mostrar() can fill it again. It takes item 0 until none is left, which
// also removes stretches and nested layouts.
void vaciar(QLayout* capa)
{
    while (QLayoutItem* item = capa->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // The widget may be the very chip whose click led to this rebuild, so it can't be
            // deleted on the spot. It is hidden at once, or it would stay visible beside its
            // replacement until the event loop deletes it.
            w->hide();
            w->deleteLater();
        }
        // For a nested layout the item is the layout itself. It has to be emptied first, because
        // deleting a layout doesn't delete the widgets it arranges.
        if (QLayout* l = item->layout())
            vaciar(l);
        delete item;
    }
}

// Choice chips: one checked at a time; a tap reports its index.
QWidget* chips(const QStringList& textos, const QString& prefijo, int elegido, std::function<void(int)> alElegir,
               QWidget* parent)
{
    auto* fila = new QWidget(parent);
    auto* capa = new FilaFluida(8, 8, fila);
    capa->setContentsMargins(0, 0, 0, 0);
    // A QButtonGroup is exclusive by default, which gives the single choice. Each button's id is
    // its position in textos, so the callers' value lists must keep the same order as their
    // labels.
    auto* grupo = new QButtonGroup(fila);
    for (int i = 0; i < textos.size(); ++i) {
        auto* chip = new QPushButton(textos.at(i), fila);
        chip->setObjectName(prefijo + QString::number(i));
        chip->setProperty("chip", true);
        chip->setCheckable(true);
        // An elegido of -1, which indexOf() gives for a value that isn't listed, matches no index
        // and leaves every chip unchecked.
        chip->setChecked(i == elegido);
        chip->setCursor(Qt::PointingHandCursor);
        grupo->addButton(chip, i);
        capa->addWidget(chip);
    }
    // idClicked comes from user clicks and not from setChecked(), so building the row doesn't
    // write the state back and start another rebuild. A tap on the chip already checked is still
    // reported.
    QObject::connect(grupo, &QButtonGroup::idClicked, fila, [alElegir](int i) { alElegir(i); });
    return fila;
}

// The area takes ownership of contenido, so callers may create it without a parent. Since the
// widget is resizable, it is stretched to the viewport when its own content is shorter.
QScrollArea* desplazable(QWidget* contenido, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(contenido);
    // On the panel's white, not the page's grey.
    area->viewport()->setAutoFillBackground(false);
    // setWidget() switches this property on for the widget it receives, so it has to be switched
    // off after that call; earlier it would have no effect.
    contenido->setAutoFillBackground(false);
    return area;
}

// ---- the period cards ----------------------------------------------------------------------

class EstadisticasContent : public QWidget {
public:
    // The layout must exist before the subscription, as mostrar() works on it. The direct call at
    // the end paints the current state without waiting for a change.
    EstadisticasContent(ProviderContainer& c, QWidget* parent) : QWidget(parent), _container(c)
    {
        setObjectName(QStringLiteral("estadisticasContent"));
        _capa = new QVBoxLayout(this);
        _capa->setContentsMargins(0, 0, 0, 0);
        _capa->setSpacing(10);
        _sub = c.listen(ventasEstadisticasProvider, this, [this] { mostrar(); });
        mostrar();
    }

private:
    // Rebuilds the four cards from scratch. A value that arrives together with an error isn't
    // shown, and the spinner appears only when there is neither.
    void mostrar()
    {
        vaciar(_capa);
        const auto estado = _container.read(ventasEstadisticasProvider)->state();
        if (estado.hasValue() && !estado.hasError()) {
            const VentasEstadisticasModel& e = *estado.value;
            _capa->addWidget(new EstadisticaCard(QStringLiteral("Hoy"), e.hoy, this));
            _capa->addWidget(new EstadisticaCard(QStringLiteral("Esta semana"), e.semana, this));
            _capa->addWidget(new EstadisticaCard(QStringLiteral("Este mes"), e.mes, this));
            _capa->addWidget(new EstadisticaCard(QStringLiteral("Este año"), e.anio, this));
        } else if (!estado.hasError()) {
            _capa->addWidget(progreso(this));
        }
        // A failure leaves the area empty: the other panels say enough.
    }

    ProviderContainer& _container;
    QVBoxLayout* _capa;
    ProviderSubscription _sub;
};

// ---- the product ranking -------------------------------------------------------------------

const QStringList kPeriodos{QStringLiteral("dia"), QStringLiteral("mes"), QStringLiteral("anio")};

// posicion is the rank shown to the user and starts at 1; the caller passes the list index plus
// one.
QWidget* filaDeProducto(int posicion, const ProductoMasVendidoModel& p, QWidget* parent)
{
    auto* fila = new QWidget(parent);
    fila->setObjectName(QStringLiteral("producto"));
    fila->setAccessibleName(p.descripcion);
    auto* capa = new QHBoxLayout(fila);
    capa->setContentsMargins(4, 6, 4, 6);
    capa->setSpacing(10);
    auto* insignia = etiqueta(QString::number(posicion), 12, QFont::Bold, AppColors::white, fila);
    insignia->setObjectName(QStringLiteral("posicion"));
    insignia->setAlignment(Qt::AlignCenter);
    insignia->setFixedSize(24, 24);
    // Replaces the style set by etiqueta(), hence the repeated text colour. A radius of 12 px on
    // the fixed 24 px square makes the badge a circle.
    insignia->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 12px;").arg(color(kColor)));
    capa->addWidget(insignia);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(0);
    auto* descripcion = etiqueta(p.descripcion, 14, QFont::DemiBold, AppColors::navy, fila);
    textos->addWidget(descripcion);
    auto* vendidos = etiqueta(QString::number(p.cantidadVendida) + QStringLiteral(" vendidos"), 12.5, QFont::Normal,
                              AppColors::slate, fila);
    vendidos->setObjectName(QStringLiteral("vendidos"));
    textos->addWidget(vendidos);
    // The texts take all the spare width, which pushes the total to the right edge of the row.
    capa->addLayout(textos, 1);
    auto* total = etiqueta(montoSimple(p.totalVendido), 14, QFont::Bold, AppColors::navy, fila);
    total->setObjectName(QStringLiteral("total"));
    capa->addWidget(total);
    return fila;
}

class ProductosContent : public QWidget {
public:
    // Two subscriptions lead to the same redraw: the period one moves the checked chip, and the
    // ranking one brings the products or their failure.
    ProductosContent(ProviderContainer& c, QWidget* parent) : QWidget(parent), _container(c)
    {
        setObjectName(QStringLiteral("productosContent"));
        _capa = new QVBoxLayout(this);
        _capa->setContentsMargins(0, 0, 0, 0);
        _capa->setSpacing(8);
        _periodo = c.listen(productoRankingPeriodoProvider, this, [this] { mostrar(); });
        _ranking = c.listen(productosMasVendidosProvider, this, [this] { mostrar(); });
        mostrar();
    }

private:
    void mostrar()
    {
        vaciar(_capa);
        auto notifier = _container.read(productoRankingPeriodoProvider);
        ProviderContainer* c = &_container;
        // The labels follow the order of kPeriodos: tapping "Este mes" reports 1, and
        // kPeriodos.at(1) stores "mes". The chips are added before the early returns below, so
        // another period can still be picked while the ranking is loading, empty or failed.
        _capa->addWidget(chips({QStringLiteral("Hoy"), QStringLiteral("Este mes"), QStringLiteral("Este año")},
                               QStringLiteral("periodo_"), int(kPeriodos.indexOf(notifier->state())),
                               [c](int i) { c->read(productoRankingPeriodoProvider)->setState(kPeriodos.at(i)); }, this));
        const auto estado = _container.read(productosMasVendidosProvider)->state();
        // The error is tested first, so a failed load shows the notice even if the state still
        // holds a value.
        if (estado.hasError()) {
            _capa->addWidget(aviso(QStringLiteral("No pudimos cargar el ranking."), "rankingAviso", this), 1);
            return;
        }
        if (!estado.hasValue()) {
            _capa->addWidget(progreso(this), 1);
            return;
        }
        if (estado.value->isEmpty()) {
            _capa->addWidget(aviso(QStringLiteral("Todavía no hay ventas en este período."), "rankingAviso", this), 1);
            return;
        }
        // Created without a parent because desplazable() hands it to the scroll area, which then
        // owns it.
        auto* lista = new QWidget;
        auto* filas = new QVBoxLayout(lista);
        filas->setContentsMargins(0, 0, 8, 0);
        filas->setSpacing(0);
        for (int i = 0; i < estado.value->size(); ++i) {
            // Dividers go between rows only: three products get two, and a single one gets none.
            if (i > 0)
                filas->addWidget(crearDivisor(lista));
            filas->addWidget(filaDeProducto(i + 1, estado.value->at(i), lista));
        }
        // The scroll area stretches this widget to its own height; the stretch takes up the
        // surplus so that a short ranking stays at the top with its rows close together.
        filas->addStretch();
        auto* area = desplazable(lista, this);
        area->setObjectName(QStringLiteral("ranking"));
        _capa->addWidget(area, 1);
    }

    ProviderContainer& _container;
    QVBoxLayout* _capa;
    ProviderSubscription _periodo;
    ProviderSubscription _ranking;
};

// ---- the latest sales ----------------------------------------------------------------------

const QList<std::optional<QString>> kEstados{std::nullopt, QStringLiteral("completada"), QStringLiteral("anulada")};

class OperacionesContent : public QWidget {
public:
    // Unlike the other panels, this one builds its widgets once. Later changes replace only the
    // chips, refill the model and turn the stack to another face, so the list widget itself stays
    // in place.
    OperacionesContent(ProviderContainer& c, QWidget* parent) : QWidget(parent), _container(c)
    {
        setObjectName(QStringLiteral("operacionesContent"));
        auto* capa = new QVBoxLayout(this);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->setSpacing(6);
        _chips = new QVBoxLayout;
        capa->addLayout(_chips);
        auto* point = new QPushButton(QStringLiteral("Cobros con Point"), this);
        point->setObjectName(QStringLiteral("cobrosPointButton"));
        point->setProperty("variant", QStringLiteral("text"));
        point->setIcon(materialIcon(QStringLiteral("point_of_sale"), 18, QColor::fromRgba(AppColors::indigo)));
        point->setCursor(Qt::PointingHandCursor);
        capa->addWidget(point, 0, Qt::AlignLeft);
        connect(point, &QPushButton::clicked, this, [this] {
            // The navigator is looked up at the moment of the click, from the panel's place in the
            // widget tree; if there is none, the click does nothing.
            if (Navigator* nav = Navigator::of(this))
                nav->push(new PointCobrosScreen(_container));
        });
        // mostrar() picks the faces by number, so the order of the addWidget() calls matters: 0 is
        // the spinner, 1 the empty notice, 2 the failure and 3 the list.
        _caras = new QStackedWidget(this);
        _caras->addWidget(progreso(_caras));
        _caras->addWidget(aviso(QStringLiteral("No hay ventas para mostrar."), "ventasVacias", _caras, 80));
        _caras->addWidget(aviso(QStringLiteral("No pudimos cargar las ventas."), "ventasFallo", _caras, 80));
        _modelo = new ModeloDeFilas<VentaModel>([](const VentaModel& v) { return VentaHistorialItem::titulo(v); }, this);
        _lista = new ListaDeFilas(_caras);
        _lista->setObjectName(QStringLiteral("ventasLista"));
        _lista->setModel(_modelo);
        _lista->setItemDelegate(new VentaHistorialItem(_lista));
        _caras->addWidget(_lista);
        capa->addWidget(_caras, 1);
        // fila is a position in _modelo, so the sale is looked up in the rows given by the last
        // poner(). Only its id is passed on to the detail screen.
        connect(_lista, &ListaDeFilas::filaElegida, this, [this](int fila) {
            if (Navigator* nav = Navigator::of(this))
                nav->push(new VentaDetailScreen(_container, _modelo->at(fila).id));
        });
        // Subscribed last because mostrar() uses the chips layout, the stack and the model, which
        // must all exist by then.
        _filtro = c.listen(ventaFiltroEstadoProvider, this, [this] { mostrar(); });
        _ventas = c.listen(ventasListProvider, this, [this] { mostrar(); });
        mostrar();
    }

private:
    // Redraws the chips on every change, then chooses one face. An error wins over a value, and a
    // missing value means loading.
    void mostrar()
    {
        vaciar(_chips);
        ProviderContainer* c = &_container;
        // The labels follow the order of kEstados. No filter is nullopt, found at index 0, so
        // "Todas" is checked; tapping "Anuladas" reports 2 and stores "anulada".
        _chips->addWidget(chips({QStringLiteral("Todas"), QStringLiteral("Completadas"), QStringLiteral("Anuladas")},
                                QStringLiteral("estado_"), int(kEstados.indexOf(_container.read(ventaFiltroEstadoProvider)->state())),
                                [c](int i) { c->read(ventaFiltroEstadoProvider)->setState(kEstados.at(i)); }, this));
        const auto estado = _container.read(ventasListProvider)->state();
        if (estado.hasError()) {
            _caras->setCurrentIndex(2);
        } else if (!estado.hasValue()) {
            _caras->setCurrentIndex(0);
        } else {
            // The rows are replaced before the face changes, so the list doesn't come up with the
            // previous rows. While loading or after a failure the model keeps its old rows, hidden
            // behind the other face.
            _modelo->poner(estado.value->data);
            _caras->setCurrentIndex(estado.value->data.isEmpty() ? 1 : 3);
        }
    }

    ProviderContainer& _container;
    QVBoxLayout* _chips;
    QStackedWidget* _caras;
    ModeloDeFilas<VentaModel>* _modelo;
    ListaDeFilas* _lista;
    ProviderSubscription _filtro;
    ProviderSubscription _ventas;
};

// ---- the monthly trend ---------------------------------------------------------------------

class TendenciaMensualContent : public QWidget {
public:
    TendenciaMensualContent(ProviderContainer& c, QWidget* parent) : QWidget(parent), _container(c)
    {
        setObjectName(QStringLiteral("tendenciaContent"));
        _capa = new QVBoxLayout(this);
        _capa->setContentsMargins(0, 0, 0, 0);
        _sub = c.listen(ventasEstadisticasMensualesProvider, this, [this] { mostrar(); });
        mostrar();
    }

private:
    // Shows the failure notice, the spinner or a new chart. An empty list of months leaves the
    // panel blank, without a notice. The current date is read on each redraw, so the highlighted
    // month is the one in force at that moment.
    void mostrar()
    {
        vaciar(_capa);
        const auto estado = _container.read(ventasEstadisticasMensualesProvider)->state();
        if (estado.hasError())
            _capa->addWidget(aviso(QStringLiteral("No pudimos cargar la tendencia."), "tendenciaFallo", this));
        else if (!estado.hasValue())
            _capa->addWidget(progreso(this));
        else if (!estado.value->isEmpty())
            _capa->addWidget(new TendenciaMensualGrafico(*estado.value, QDate::currentDate(), this));
    }

    ProviderContainer& _container;
    QVBoxLayout* _capa;
    ProviderSubscription _sub;
};

// ---- frames --------------------------------------------------------------------------------

QFrame* panel(const QString& titulo, QWidget* contenido, QWidget* parent)
{
    auto* caja = new QFrame(parent);
    caja->setObjectName(QStringLiteral("panelVentas"));
    caja->setAccessibleName(titulo);
    // The rule names the frame's object name, so the white background and border don't spread to
    // the labels and frames inside it.
    caja->setStyleSheet(QStringLiteral("QFrame#panelVentas { background: white; border: 1px solid %1; border-radius: 12px; }")
                            .arg(color(0xFFE0E0E0)));
    auto* capa = new QVBoxLayout(caja);
    capa->setContentsMargins(16, 12, 16, 12);
    capa->setSpacing(10);
    capa->addWidget(etiqueta(titulo, 17, QFont::DemiBold, AppColors::navy, caja));
    capa->addWidget(contenido, 1);
    return caja;
}

// The wide arrangement: statistics and ranking on top, latest sales and trend below.
QWidget* cuadrantes(ProviderContainer& c, QWidget* parent)
{
    auto* caja = new QWidget(parent);
    caja->setObjectName(QStringLiteral("ventasCuadrantes"));
    auto* grilla = new QGridLayout(caja);
    grilla->setContentsMargins(16, 16, 16, 16);
    grilla->setSpacing(16);
    // Only the statistics are wrapped in a scroll area here. The ranking and the sales scroll
    // inside their own panels, and the chart is drawn to the size it gets.
    auto* estadisticas = new QWidget;
    auto* columna = new QVBoxLayout(estadisticas);
    columna->setContentsMargins(0, 0, 8, 0);
    columna->addWidget(new EstadisticasContent(c, estadisticas));
    columna->addStretch();
    grilla->addWidget(panel(QStringLiteral("Estadísticas de ventas"), desplazable(estadisticas, caja), caja), 0, 0);
    grilla->addWidget(panel(QStringLiteral("Productos más vendidos"), new ProductosContent(c, caja), caja), 0, 1);
    grilla->addWidget(panel(QStringLiteral("Operaciones"), new OperacionesContent(c, caja), caja), 1, 0);
    grilla->addWidget(panel(QStringLiteral("Últimos 6 meses"), new TendenciaMensualContent(c, caja), caja), 1, 1);
    // Equal stretch on both rows and both columns keeps the four panels sharing the space evenly,
    // whatever they hold.
    for (int i = 0; i < 2; ++i) {
        grilla->setRowStretch(i, 1);
        grilla->setColumnStretch(i, 1);
    }
    return caja;
}

// The narrow arrangement: the same four contents under plain headings in one scrolling column.
// Height is unlimited in such a column, so the contents that scroll or paint themselves are given
// a fixed one.
class Apilado : public QScrollArea {
public:
    Apilado(ProviderContainer& c, QWidget* parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("ventasApilado"));
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        auto* columna = new QWidget;
        auto* capa = new QVBoxLayout(columna);
        capa->setContentsMargins(16, 8, 16, 24);
        capa->setSpacing(8);
        const auto encabezado = [&](const QString& t) {
            auto* l = etiqueta(t, 17, QFont::DemiBold, AppColors::navy, columna);
            l->setContentsMargins(0, 12, 0, 0);
            capa->addWidget(l);
        };
        encabezado(QStringLiteral("Estadísticas de ventas"));
        capa->addWidget(new EstadisticasContent(c, columna));
        encabezado(QStringLiteral("Productos más vendidos"));
        auto* productos = new ProductosContent(c, columna);
        // The ranking has its own scroll area; the fixed height bounds it, and longer rankings
        // scroll inside these 320 px.
        productos->setFixedHeight(320);
        capa->addWidget(productos);
        encabezado(QStringLiteral("Operaciones"));
        _operaciones = new OperacionesContent(c, columna);
        capa->addWidget(_operaciones);
        encabezado(QStringLiteral("Últimos 6 meses"));
        auto* tendencia = new TendenciaMensualContent(c, columna);
        tendencia->setFixedHeight(220);
        capa->addWidget(tendencia);
        setWidget(columna);
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        // The height comes from the whole window and not from this area, with a floor of 200 px: a
        // 900 px window gives 540, while a 300 px one would give 180 and gets 200.
        QScrollArea::resizeEvent(e);
        // The latest sales get 60 % of the window's height.
        _operaciones->setFixedHeight(std::max(200, int(window()->height() * 0.6)));
    }

private:
    QWidget* _operaciones;
};

} // namespace

// ---- EstadisticaCard -----------------------------------------------------------------------

QString EstadisticaCard::cantidadDeVentas(qint64 cantidad)
{
    // Only exactly 1 takes the singular; 0 reads "0 ventas".
    return QString::number(cantidad) + (cantidad == 1 ? QStringLiteral(" venta") : QStringLiteral(" ventas"));
}

// Efectivo, Tarjeta and Cta. cte. are listed even at zero, so every card shows at least these
// three. The others are appended in their fixed order and only when above zero: with just
// p.mercadoPago at 12000 among them, the card gets a fourth entry, "Cobrado con Point".
QList<QPair<QString, qint64>> EstadisticaCard::desglose(const VentaResumenPeriodo& p)
{
    QList<QPair<QString, qint64>> r{{QStringLiteral("Efectivo"), p.efectivo},
                                    {QStringLiteral("Tarjeta"), p.tarjeta},
                                    {QStringLiteral("Cta. cte."), p.cuentaCorriente}};
    const QList<QPair<QString, qint64>> opcionales{
        {QStringLiteral("Transferencia"), p.transferencia},
        {QStringLiteral("Mercado Pago"), p.mercadoPagoDirecto},
        {QStringLiteral("Cobrado con Point"), p.mercadoPago},
        {QStringLiteral("Point sin venta (%1)").arg(p.mercadoPagoSinRegistrarCantidad), p.mercadoPagoSinRegistrar}};
    for (const auto& o : opcionales)
        if (o.second > 0)
            r.append(o);
    return r;
}

// Lays out a fixed column with the label, total and number of sales, a thin separator, and the
// breakdown, which takes the remaining width and wraps as needed.
EstadisticaCard::EstadisticaCard(const QString& etiquetaTexto, const VentaResumenPeriodo& periodo, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("estadisticaCard"));
    setAccessibleName(etiquetaTexto);
    setStyleSheet(QStringLiteral("QFrame#estadisticaCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(color(kColor, 0.08), color(kColor, 0.25)));
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(14, 10, 14, 10);
    fila->setSpacing(12);
    auto* principal = new QWidget(this);
    principal->setFixedWidth(130);
    principal->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* columna = new QVBoxLayout(principal);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(2);
    columna->addWidget(etiqueta(etiquetaTexto, 12.5, QFont::Normal, AppColors::grey600, principal));
    auto* total = etiqueta({}, 20, QFont::Bold, AppColors::navy, principal);
    total->setObjectName(QStringLiteral("total"));
    // The label is created empty because the text can only be shortened once the label's font is
    // known. The 130 matches the column's fixed width, so a longer amount ends in an ellipsis and
    // the tooltip carries it in full.
    total->setText(QFontMetrics(total->font()).elidedText(montoSimple(periodo.total), Qt::ElideRight, 130));
    total->setToolTip(montoSimple(periodo.total));
    columna->addWidget(total);
    auto* cantidad = etiqueta(cantidadDeVentas(periodo.cantidad), 12.5, QFont::Normal, AppColors::grey600, principal);
    cantidad->setObjectName(QStringLiteral("cantidad"));
    columna->addWidget(cantidad);
    fila->addWidget(principal);
    auto* separador = new QFrame(this);
    separador->setFixedWidth(1);
    separador->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(color(kColor, 0.25)));
    fila->addWidget(separador);
    auto* formas = new QWidget(this);
    formas->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* fluida = new FilaFluida(16, 6, formas);
    fluida->setContentsMargins(0, 0, 0, 0);
    for (const auto& [nombre, monto] : desglose(periodo)) {
        auto* item = new QWidget(formas);
        item->setObjectName(QStringLiteral("desglose"));
        item->setAccessibleName(nombre);
        auto* capa = new QVBoxLayout(item);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->setSpacing(0);
        capa->addWidget(etiqueta(nombre, 11.5, QFont::Normal, AppColors::grey600, item));
        auto* importe = etiqueta(montoSimple(monto), 13.5, QFont::DemiBold, AppColors::navy, item);
        importe->setObjectName(QStringLiteral("monto"));
        capa->addWidget(importe);
        fluida->addWidget(item);
    }
    fila->addWidget(formas, 1);
}

// ---- TendenciaMensualGrafico ---------------------------------------------------------------

namespace {
// Indexed by month number minus one, so callers must check that the month is within 1 to 12 first.
const char* const kMeses[] = {"Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"};
// Room for the amount above a bar. With kAltoMes, the room for the month's name, it enters the
// total height in both minimumSizeHint() and paintEvent(), which must agree.
constexpr int kAltoMonto = 18;
constexpr int kAltoMes = 22;
} // namespace

// Turns the months into ready-to-draw columns, scaled against the highest total. Totals of 200000,
// 50000 and 0 give fractions of 1.0, 0.25 and 0.02.
QList<TendenciaMensualGrafico::Columna> TendenciaMensualGrafico::columnas(const QList<EstadisticaMensualModel>& meses,
                                                                          const QDate& hoy)
{
    // Starts at 0, so a list without a positive total leaves the scale at 0; the test below then
    // avoids the division and gives each month the minimum fraction.
    qint64 escala = 0;
    for (const auto& m : meses)
        escala = std::max(escala, m.total);
    QList<Columna> r;
    for (const auto& m : meses) {
        const double fraccion = escala > 0 ? std::clamp(double(m.total) / double(escala), 0.02, 1.0) : 0.02;
        // A month outside 1..12 keeps its column without a name.
        const QString mes = m.mes >= 1 && m.mes <= 12 ? QString::fromLatin1(kMeses[m.mes - 1]) : QString();
        // The total is divided by 100 and rounded to a whole number: 12345 becomes "$123" and
        // 12350 becomes "$124". A month at zero gets no text, only its minimal bar. The current
        // month must match in year as well, so the same month of another year isn't highlighted.
        r.append({m.total == 0 ? QString() : QStringLiteral("$") + QString::number(std::llround(double(m.total) / 100.0)),
                  fraccion, mes, m.anio == hoy.year() && m.mes == hoy.month()});
    }
    return r;
}

// The floor of 3 px keeps a bar visible when its fraction would round to less.
int TendenciaMensualGrafico::altoDeBarra(double fraccion)
{
    return std::max(3, int(std::lround(fraccion * kAltoBarras)));
}

// The columns are worked out once, here, and painting only reads them. New figures arrive as a new
// widget, built by TendenciaMensualContent.
TendenciaMensualGrafico::TendenciaMensualGrafico(QList<EstadisticaMensualModel> meses, QDate hoy, QWidget* parent)
    : QWidget(parent), _columnas(columnas(meses, hoy))
{
    setObjectName(QStringLiteral("tendenciaGrafico"));
}

QSize TendenciaMensualGrafico::minimumSizeHint() const
{
    // 40 px for each column, so six months ask for 240 px. The height is the sum that paintEvent()
    // lays out, including the 4 px gap above the month names.
    return {int(_columnas.size()) * 40, kAltoMonto + kAltoBarras + kAltoMes + 4};
}

void TendenciaMensualGrafico::paintEvent(QPaintEvent*)
{
    // Also protects the division by the number of columns below.
    if (_columnas.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double ancho = double(width()) / double(_columnas.size());
    const int alto = kAltoMonto + kAltoBarras + kAltoMes + 4;
    // Centres the drawing vertically. In a widget lower than alto it starts at 0, so the bottom is
    // cut off and not the amounts.
    const int arriba = std::max(0, (height() - alto) / 2);
    // The foot of the bars. Bars and amounts are measured upwards from it, and the month names
    // downwards.
    const int base = arriba + kAltoMonto + kAltoBarras;
    for (int i = 0; i < _columnas.size(); ++i) {
        const Columna& c = _columnas.at(i);
        const QRectF celda(i * ancho, arriba, ancho, alto);
        const int barra = altoDeBarra(c.fraccion);
        // A bar takes 55 % of its column up to 44 px: a 60 px column gives 33, and a 100 px one
        // stops at 44.
        const double anchoBarra = std::min(ancho * 0.55, 44.0);
        const QRectF rect(celda.center().x() - anchoBarra / 2, base - barra, anchoBarra, barra);
        QPainterPath forma;
        // Limited to half the bar's height so the corners fit: a 3 px bar gets a radius of 1.5.
        const double radio = std::min(6.0, barra / 2.0);
        // The shape reaches one radius below the foot, and the clip that follows cuts that part
        // off. This leaves the top corners round and the bottom ones square.
        forma.addRoundedRect(rect.adjusted(0, 0, 0, radio), radio, radio);
        p.save();
        p.setClipRect(QRectF(rect.left(), rect.top(), rect.width(), barra));
        p.fillPath(forma, AppColors::withOpacity(kColor, c.actual ? 1.0 : 0.4));
        // Lifts the clip before the texts are drawn; they lie outside the bar and would not appear
        // otherwise.
        p.restore();
        p.setPen(QColor::fromRgba(AppColors::grey600));
        p.setFont(AppTheme::font(10.5, c.actual ? QFont::Bold : QFont::Normal));
        // The amount sits right on top of its own bar, at whatever height that is. For a full bar
        // this strip begins exactly at arriba.
        p.drawText(QRectF(celda.left(), base - barra - kAltoMonto, ancho, kAltoMonto), Qt::AlignHCenter | Qt::AlignBottom, c.monto);
        p.setPen(c.actual ? QColor::fromRgba(kColor) : QColor::fromRgba(AppColors::grey600));
        p.setFont(AppTheme::font(12, c.actual ? QFont::Bold : QFont::Normal));
        p.drawText(QRectF(celda.left(), base + 4, ancho, kAltoMes), Qt::AlignCenter, c.mes);
    }
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
    // The half pixel puts the middle of the 1 px pen in the middle of a pixel row; with
    // antialiasing on, a whole coordinate would blur the line over two rows.
    p.drawLine(QPointF(0, base + 0.5), QPointF(width(), base + 0.5));
}

// ---- VentasListScreen ----------------------------------------------------------------------

VentasListScreen::VentasListScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("ventasListScreen"));
    _cuerpo = new QWidget;
    _capa = new QVBoxLayout(_cuerpo);
    _capa->setContentsMargins(0, 0, 0, 0);
    auto* actualizar = crearBotonDeBarra(QStringLiteral("refresh"), QStringLiteral("Actualizar"), QStringLiteral("actualizarButton"));
    connect(actualizar, &QToolButton::clicked, this, &VentasListScreen::refrescar);
    // The shortcut presses the button instead of calling refrescar() itself, so both ways go
    // through the same path.
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, actualizar, &QToolButton::click);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new AppScaffold(container, {.title = QStringLiteral("Ventas"),
                                                .body = _cuerpo,
                                                .section = AppSection::ventas,
                                                .actions = {actualizar}}));
    // A first arrangement, so that the body isn't empty; resizeEvent() checks the choice again
    // once the real size is known.
    _armar();
}

void VentasListScreen::refrescar()
{
    // All four panels; nothing waits for the answers.
    ventasCambiaron(_container);
}

// Runs on every change of size, which is cheap because _armar() returns early unless the width
// class has changed.
void VentasListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _armar();
}

// Swaps the arrangement when the window becomes wide or narrow. The old panels are discarded and
// new ones subscribe to the same providers, so period, filter and loaded data are read from there
// again.
void VentasListScreen::_armar()
{
    const bool ancha = esVentanaAncha(this);
    if (_ancha == ancha)
        return;
    _ancha = ancha;
    if (_disposicion) {
        // Deletion waits for the event loop, and until then the old arrangement is still in the
        // layout; hiding it keeps the two from sharing the space.
        _disposicion->hide();
        _disposicion->deleteLater();
    }
    _disposicion = ancha ? cuadrantes(_container, _cuerpo) : static_cast<QWidget*>(new Apilado(_container, _cuerpo));
    _capa->addWidget(_disposicion);
}
