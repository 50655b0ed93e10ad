/*
 * Draws the notices held by notificacionesProvider as a scrolling column of clickable cards above
 * a button to the missing-stock report. The constructor builds the fixed frame once and listens to
 * the provider; on a change _mostrar empties the column and fills it with cards, an error block or
 * an all-clear block. A click on a card goes through _abrir, where pantallaDe makes the screen for
 * that kind of notice, and _ir hands it to the Navigator. The refresh action, its shortcut and the
 * retry button refresh the same provider, so their answer comes back through the subscription.
 */
#include "screens/notificaciones/notificaciones_screen.h"

#include "app/navigator.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/navigation/pagina_propia.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/tono.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/notificaciones_providers.h"
#include "screens/articulos/stock_faltante_screen.h"
#include "screens/presupuestos/presupuestos_list_screen.h"
#include "screens/ventas/point_cobros_screen.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Upper limit of the page's width in pixels; in a narrower window the cards shrink with it.
constexpr int kAncho = 820;

// One colour per notice: the card's tint, its border and its disc all derive from it.
QRgb colorDe(const NotificacionModel& aviso)
{
    return aviso.esAlerta() ? AppColors::red : AppColors::amber;
}

// One notice: a tinted card with its icon in a round badge of its colour, the title, the detail
// and a chevron. Enter or a click opens what it is about.
class AvisoCard : public QAbstractButton {
public:
    AvisoCard(const NotificacionModel& aviso, QWidget* parent) : QAbstractButton(parent), _aviso(aviso)
    {
        setObjectName(QStringLiteral("avisoCard"));
        // paintEvent draws from _aviso, not from this text; it is set for what reads the button's
        // properties.
        setText(aviso.titulo);
        setAccessibleName(aviso.titulo);
        // The painted detail is cut with an ellipsis when it is too long; the description and the
        // tooltip carry it whole.
        setAccessibleDescription(aviso.detalle);
        setToolTip(aviso.detalle);
        // The taller size makes room for the two text lines that paintEvent places around the
        // centre.
        setFixedHeight(aviso.detalle.isEmpty() ? 64 : 76);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the card when the pointer enters or leaves; without it the underMouse()
        // tint could stay stale.
        setAttribute(Qt::WA_Hover);
    }

    const NotificacionModel& aviso() const { return _aviso; }

protected:
    // Enter and Return go through click(), so they emit the same signal as the mouse; other keys,
    // Space among them, keep the base class's handling.
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            click();
        else
            QAbstractButton::keyPressEvent(e);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRgb color = colorDe(_aviso);
        // The pen is centred on the path, so half a pixel inwards keeps a 1 px border on whole
        // pixels and inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath tarjeta;
        tarjeta.addRoundedRect(r, 16, 16);
        // The card paints itself completely, so this stronger tint and border are also what shows
        // the keyboard focus.
        const bool activa = underMouse() || hasFocus();
        p.fillPath(tarjeta, AppColors::withOpacity(color, activa ? 0.12 : 0.06));
        p.strokePath(tarjeta, QPen(AppColors::withOpacity(color, activa ? 0.8 : 0.35), activa ? 1.5 : 1));

        const QRectF circulo(16, r.center().y() - 20, 40, 40);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(color));
        p.drawEllipse(circulo);
        paintMaterialIcon(p, circulo.adjusted(9, 9, -9, -9), NotificacionesScreen::iconoDe(_aviso), Qt::white);

        const QRectF chevron(r.right() - 36, r.center().y() - 12, 24, 24);
        paintMaterialIcon(p, chevron, QStringLiteral("chevron_right"), QColor::fromRgba(AppColors::slate));

        const qreal x = circulo.right() + 14;
        // The text runs from 14 px after the disc to 8 px before the chevron. On a card 820 wide x
        // is 70 and the chevron starts at 783.5, which leaves 705.5 for the text.
        const qreal ancho = chevron.left() - 8 - x;
        const QFont titulo = AppTheme::font(15, QFont::Bold);
        const QFont detalle = AppTheme::font(13.5);
        p.setPen(QColor::fromRgba(AppColors::navy));
        p.setFont(titulo);
        const bool conDetalle = !_aviso.detalle.isEmpty();
        // In a 76 px card the centre is 38: the title sits at the bottom of a box from 16 to 38
        // and the detail starts at 40. Without a detail the title is centred in the full height.
        const QRectF lineaTitulo(x, conDetalle ? r.center().y() - 22 : r.top(), ancho, conDetalle ? 22 : r.height());
        p.drawText(lineaTitulo, Qt::AlignLeft | (conDetalle ? Qt::AlignBottom : Qt::AlignVCenter),
                   QFontMetricsF(titulo).elidedText(_aviso.titulo, Qt::ElideRight, ancho));
        if (conDetalle) {
            p.setFont(detalle);
            p.setPen(QColor::fromRgba(AppColors::slate));
            p.drawText(QRectF(x, r.center().y() + 2, ancho, 22), Qt::AlignLeft | Qt::AlignTop,
                       QFontMetricsF(detalle).elidedText(_aviso.detalle, Qt::ElideRight, ancho));
        }
    }

private:
    // Own copy, so the card does not depend on the list it was made from, which a later reading
    // replaces.
    NotificacionModel _aviso;
};

QLabel* centrado(const QString& texto, const QFont& fuente, QWidget* parent)
{
    auto* label = new QLabel(texto, parent);
    label->setFont(fuente);
    label->setAlignment(Qt::AlignCenter);
    // Server error messages pass through here: wrapping keeps a long one inside the page, whose
    // horizontal scroll bar is off.
    label->setWordWrap(true);
    return label;
}

QLabel* icono(const QString& nombre, QRgb color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(materialPixmap(nombre, 56, QColor::fromRgba(color)));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Chooses by the notice's kind, and for stock also by severity: an alert gets the cart, a lesser
// notice the inventory icon. An unknown kind falls through to the general icon, so it still gets a
// complete card.
QString NotificacionesScreen::iconoDe(const NotificacionModel& aviso)
{
    if (aviso.tipo == QLatin1String("stock"))
        return aviso.esAlerta() ? QStringLiteral("remove_shopping_cart") : QStringLiteral("inventory");
    if (aviso.tipo == QLatin1String("point"))
        return QStringLiteral("point_of_sale");
    if (aviso.tipo == QLatin1String("presupuesto"))
        return QStringLiteral("request_quote");
    return QStringLiteral("notifications");
}

// The new screen has no parent, so the caller owns it until it is pushed or deleted. A kind added
// here usually needs its icon in iconoDe too.
QWidget* NotificacionesScreen::pantallaDe(const NotificacionModel& aviso, ProviderContainer& container)
{
    if (aviso.tipo == QLatin1String("stock"))
        return new StockFaltanteScreen(container);
    if (aviso.tipo == QLatin1String("point"))
        return new PointCobrosScreen(container);
    if (aviso.tipo == QLatin1String("presupuesto"))
        return new PresupuestosListScreen(container);
    return nullptr;
}

NotificacionesScreen::NotificacionesScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("notificacionesScreen"));

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* afuera = new QWidget;
    auto* fila = new QHBoxLayout(afuera);
    fila->setContentsMargins(16, 16, 16, 24);
    auto* pagina = new QWidget(afuera);
    pagina->setMaximumWidth(kAncho);
    // The row has this one item and no alignment, so Qt centres the page once it reaches its
    // maximum. In a 1200 px viewport the margins leave 1168, and 174 stay free on each side.
    fila->addWidget(pagina);
    scroll->setWidget(afuera);

    auto* columna = new QVBoxLayout(pagina);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    // The blocks get a container of their own, so _mostrar can empty its layout without touching
    // the report button below.
    _avisos = new QWidget(pagina);
    _columnaDeAvisos = new QVBoxLayout(_avisos);
    _columnaDeAvisos->setContentsMargins(0, 0, 0, 0);
    _columnaDeAvisos->setSpacing(10);
    columna->addWidget(_avisos);
    columna->addSpacing(16);
    _informe = new QPushButton(materialIcon(QStringLiteral("inventory"), 18, QColor::fromRgba(AppColors::indigo)),
                               QStringLiteral("Ver informe de stock faltante"), pagina);
    _informe->setObjectName(QStringLiteral("verInformeButton"));
    connect(_informe, &QPushButton::clicked, this, [this] { _ir(new StockFaltanteScreen(_container)); });
    columna->addWidget(_informe, 0, Qt::AlignHCenter);
    columna->addStretch(1);

    _vista = new VistaDeDatos(scroll);
    auto* actualizar = crearBotonDeBarra(QStringLiteral("refresh"), QStringLiteral("Actualizar"), QStringLiteral("actualizarButton"));
    connect(actualizar, &QToolButton::clicked, this, [this] { _container.refresh(notificacionesProvider); });
    // The shortcut clicks the button instead of refreshing directly, so it does nothing while the
    // button is disabled.
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, actualizar, &QToolButton::click);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new PaginaPropia(container, {.title = QStringLiteral("Notificaciones"), .body = _vista, .actions = {actualizar}}, this));

    // Comes last because _mostrar uses _vista, _columnaDeAvisos and _informe. The direct call
    // draws the state the provider has now, without waiting for a change.
    _suscripcion = container.listen(notificacionesProvider, this, [this] { _mostrar(); });
    _mostrar();
}

void NotificacionesScreen::_mostrar()
{
    const auto estado = _container.read(notificacionesProvider)->state();
    // Returns before the column is emptied, so the old blocks stay in place behind the loading
    // view until a result arrives.
    if (!estado.hasError() && !estado.hasValue()) {
        _vista->mostrarCargando();
        return;
    }
    _vista->mostrarContenido();
    // takeAt hands over the layout item but not its widget, so both need deleting. The widget goes
    // with deleteLater because this may run inside the click of the retry button that it holds.
    while (QLayoutItem* item = _columnaDeAvisos->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }

    // Tested before the value: a state holding both an error and an older value shows the error.
    if (estado.hasError()) {
        auto* fallo = new QWidget(_avisos);
        fallo->setObjectName(QStringLiteral("notificacionesFallo"));
        auto* c = new QVBoxLayout(fallo);
        c->setContentsMargins(24, 24, 24, 8);
        c->setSpacing(0);
        c->addWidget(icono(QStringLiteral("error_outline"), AppColors::red, fallo));
        c->addSpacing(12);
        c->addWidget(centrado(QStringLiteral("No pudimos cargar las notificaciones"), AppTheme::font(18, QFont::Bold), fallo));
        c->addSpacing(4);
        auto* motivo = centrado(estado.errorMessage(), AppTheme::font(14), fallo);
        motivo->setObjectName(QStringLiteral("notificacionesMotivo"));
        aplicarTono(motivo, Tono::pizarra);
        c->addWidget(motivo);
        c->addSpacing(12);
        auto* reintentar = new QPushButton(QStringLiteral("Reintentar"), fallo);
        reintentar->setObjectName(QStringLiteral("reintentarButton"));
        reintentar->setProperty("variant", QStringLiteral("filled"));
        connect(reintentar, &QPushButton::clicked, this, [this] { _container.refresh(notificacionesProvider); });
        c->addWidget(reintentar, 0, Qt::AlignHCenter);
        _columnaDeAvisos->addWidget(fallo);
        _informeDespuesDe(reintentar);
        return;
    }

    // Refers into estado, the local copy that lives until the end of this method.
    const NotificacionesModel& modelo = *estado.value;
    if (modelo.data.isEmpty()) {
        auto* enOrden = new QWidget(_avisos);
        enOrden->setObjectName(QStringLiteral("todoEnOrden"));
        auto* c = new QVBoxLayout(enOrden);
        c->setContentsMargins(24, 24, 24, 8);
        c->setSpacing(0);
        c->addWidget(icono(QStringLiteral("check_circle"), AppColors::green, enOrden));
        c->addSpacing(12);
        c->addWidget(centrado(QStringLiteral("Todo en orden"), AppTheme::font(18, QFont::Bold), enOrden));
        c->addSpacing(4);
        auto* frase = centrado(QStringLiteral("No hay productos en el stock mínimo ni cobros pendientes."), AppTheme::font(14), enOrden);
        aplicarTono(frase, Tono::pizarra);
        c->addWidget(frase);
        _columnaDeAvisos->addWidget(enOrden);
        // No tab order to set: this block holds just labels, which do not take the focus.
        return;
    }
    QWidget* ultima = nullptr;
    for (const NotificacionModel& aviso : modelo.data) {
        auto* card = new AvisoCard(aviso, _avisos);
        // The notice is read from the card at click time; the connection ends with the card.
        connect(card, &QAbstractButton::clicked, this, [this, card] { _abrir(card->aviso()); });
        _columnaDeAvisos->addWidget(card);
        ultima = card;
    }
    _informeDespuesDe(ultima);
}

// Blocks made on each reading would follow the report button in the Tab chain; it reads after them.
void NotificacionesScreen::_informeDespuesDe(QWidget* ultimo)
{
    // setTabOrder puts the button right after the given widget, so callers pass the last focusable
    // one: the last card or the retry button.
    if (ultimo)
        QWidget::setTabOrder(ultimo, _informe);
}

// For a kind without a screen pantallaDe gives null and the click has no effect.
void NotificacionesScreen::_abrir(const NotificacionModel& aviso)
{
    if (QWidget* pantalla = pantallaDe(aviso, _container))
        _ir(pantalla);
}

// Takes over the screen: it goes to the Navigator, or is deleted here when there is none, since
// without a parent nothing else would free it.
void NotificacionesScreen::_ir(QWidget* pantalla)
{
    if (Navigator* nav = Navigator::of(this))
        nav->push(pantalla);
    else
        delete pantalla;
}
