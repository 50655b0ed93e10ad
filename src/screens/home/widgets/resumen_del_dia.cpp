/*
 * Draws the day's summary: a greeting, today's sales, the button for a new sale, the cash register
 * and the notices. The constructor builds every widget once and subscribes to the register and the
 * notices; mostrar applies the user and the width, and opens or closes the sales subscription
 * according to permission. Each subscription calls its own _mostrar method, which reads the
 * provider's whole state again and rewrites its card. Clicks on the cards lead to _ir, which hands
 * a new screen to the navigator.
 */
#include "screens/home/widgets/resumen_del_dia.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "controllers/caja_controller.h"
#include "core/formato/formato.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/fila_fluida.h"
#include "models/user_model.h"
#include "providers/caja_providers.h"
#include "providers/notificaciones_providers.h"
#include "providers/ventas_providers.h"
#include "screens/articulos/stock_faltante_screen.h"
#include "screens/caja/caja_screen.h"
#include "screens/notificaciones/notificaciones_screen.h"
#include "screens/ventas/pos_screen.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

// Leaves out the new-sale section, which has its own large button in the summary, and keeps the
// order of the rest.
QList<AppSectionEntry> seccionesDeAcceso(const QList<AppSectionEntry>& entradas)
{
    QList<AppSectionEntry> accesos;
    for (const AppSectionEntry& e : entradas)
        if (e.section != AppSection::nuevaVenta)
            accesos.append(e);
    return accesos;
}

namespace {

// The colour is set as a style sheet rule on the label itself, so later changes must go through
// colorear and not through the palette.
QLabel* etiqueta(const QString& texto, QFont fuente, QRgb color, QWidget* parent, const char* nombre = nullptr)
{
    auto* l = new QLabel(texto, parent);
    l->setFont(fuente);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(color).name(QColor::HexArgb)));
    if (nombre)
        l->setObjectName(QString::fromLatin1(nombre));
    return l;
}

void colorear(QLabel* l, QRgb color)
{
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(color).name(QColor::HexArgb)));
}

void ponerIcono(QLabel* l, const QString& icono, QRgb color, int lado)
{
    l->setPixmap(materialPixmap(icono, lado, QColor::fromRgba(color)));
    // A pixmap cannot be asked which icon or colour it was drawn from, so both are kept as
    // properties; colorStock and colorOtros read the colour back.
    l->setProperty("icono", icono);
    l->setProperty("color", QColor::fromRgba(color));
}

// A card that reacts to clicks and to Enter/Space; its children are laid out on it.
class Pulsable : public QAbstractButton {
public:
    explicit Pulsable(QWidget* parent) : QAbstractButton(parent)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }
    // The card is as large as its contents ask. Before a layout is set the size is invalid, which
    // parent layouts take as no preference.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Return and the keypad's Enter go through click(), which emits clicked as a mouse press
        // and release would; other keys, Space among them, are left to the base class.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            click();
        else
            QAbstractButton::keyPressEvent(e);
    }
    // Hover and keyboard focus count alike, so the subclasses highlight the same way for both.
    bool activo() const { return underMouse() || hasFocus(); }
    // QAbstractButton leaves paintEvent pure virtual; this empty body makes the class complete,
    // and each subclass draws its own background.
    void paintEvent(QPaintEvent*) override {}
};

// The white card of the cash register and the notices: radius 16, a thin border in the accent
// (45 %) or the neutral border colour.
class Tarjeta : public Pulsable {
public:
    using Pulsable::Pulsable;
    // Without a value the border goes back to the neutral colour.
    void setAcento(std::optional<QRgb> acento)
    {
        _acento = acento;
        update();
    }
    std::optional<QRgb> acento() const { return _acento; }
    // When false, the card stops taking focus, mouse presses and the highlighted border, but its
    // children still work. The notices card uses this, as its two halves are the buttons.
    void setPulsable(bool pulsable)
    {
        _pulsable = pulsable;
        setFocusPolicy(pulsable ? Qt::StrongFocus : Qt::NoFocus);
        setCursor(pulsable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath forma;
        // The half-pixel inset puts the centre of the 1-wide pen inside the widget, so the border
        // falls on whole pixels and is not clipped at the edges.
        forma.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        p.fillPath(forma, Qt::white);
        QColor borde = _acento ? AppColors::withOpacity(*_acento, 0.45) : QColor::fromRgba(AppColors::border);
        // Hover or focus overrides the accent, but only on a card that can be pressed.
        if (_pulsable && activo())
            borde = QColor::fromRgba(AppColors::indigo);
        p.strokePath(forma, QPen(borde, 1));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // Ignoring the press passes it on to the parent, and as the button never goes down, the
        // release emits no clicked.
        if (_pulsable)
            Pulsable::mousePressEvent(e);
        else
            e->ignore();
    }

private:
    std::optional<QRgb> _acento;
    bool _pulsable = true;
};

// A flat rounded card in one colour (the dark sales panel, the orange button).
class Lamina : public Pulsable {
public:
    Lamina(QRgb color, bool pulsable, QWidget* parent) : Pulsable(parent), _color(color)
    {
        if (!pulsable) {
            setFocusPolicy(Qt::NoFocus);
            setCursor(Qt::ArrowCursor);
            // Mouse events pass through the panel and its children to what lies beneath, so a
            // plain panel neither lights up nor clicks.
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        _pulsable = pulsable;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = QColor::fromRgba(_color);
        // A factor of 108 makes the colour 8 % brighter while the card is hovered or focused.
        if (_pulsable && activo())
            c = c.lighter(108);
        QPainterPath forma;
        forma.addRoundedRect(QRectF(rect()), 20, 20);
        p.fillPath(forma, c);
        // Focus also gets a translucent white outline, which sets it apart from plain hover.
        if (_pulsable && hasFocus())
            p.strokePath(forma, QPen(QColor(255, 255, 255, 160), 2));
    }

private:
    QRgb _color;
    bool _pulsable;
};

} // namespace

// One half of the notices card: an icon, a title above a detail; it opens its own screen.
class ResumenDelDia::Mitad : public Pulsable {
public:
    Mitad(const QString& nombre, QWidget* parent) : Pulsable(parent)
    {
        setObjectName(nombre);
        auto* fila = new QHBoxLayout(this);
        fila->setContentsMargins(8, 8, 8, 8);
        fila->setSpacing(12);
        icono = new QLabel(this);
        fila->addWidget(icono, 0, Qt::AlignVCenter);
        auto* textos = new QVBoxLayout;
        textos->setSpacing(2);
        titulo = etiqueta(QString(), AppTheme::font(16, QFont::Bold), AppColors::navy, this);
        detalle = etiqueta(QString(), AppTheme::font(14), AppColors::slate, this);
        titulo->setWordWrap(true);
        detalle->setWordWrap(true);
        textos->addWidget(titulo);
        textos->addWidget(detalle);
        fila->addLayout(textos, 1);
    }
    // The button has no text of its own, so the title and the detail are also given to assistive
    // technology as its name and description.
    void poner(const QString& iconoNombre, QRgb color, const QString& t, const QString& d)
    {
        ponerIcono(icono, iconoNombre, color, 30);
        titulo->setText(t);
        detalle->setText(d);
        setAccessibleName(t);
        setAccessibleDescription(d);
    }
    QLabel* icono;
    QLabel* titulo;
    QLabel* detalle;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Nothing is painted at rest, so the white of the surrounding card shows through.
        if (!activo())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath forma;
        forma.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(forma, AppColors::withOpacity(AppColors::indigo, 0.06));
    }
};

// An empty clock falls back to the computer's local time; the greeting and the date both come from
// it.
ResumenDelDia::ResumenDelDia(ProviderContainer& container, QWidget* parent, Reloj reloj)
    : QWidget(parent), _container(container), _reloj(reloj ? std::move(reloj) : Reloj([] { return QDateTime::currentDateTime(); }))
{
    setObjectName(QStringLiteral("resumenDelDia"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);

    // Greeting and date.
    _saludo = etiqueta(QString(), AppTheme::font(30, QFont::Bold), AppColors::navy, this, "resumenSaludo");
    _fecha = etiqueta(QString(), AppTheme::font(15), AppColors::slate, this, "resumenFecha");
    // Starts empty: _ubicarEncabezado puts the greeting and the date in when mostrar first runs.
    _encabezado = new QBoxLayout(QBoxLayout::LeftToRight);
    _encabezado->setSpacing(16);
    _actualizar = new QToolButton(this);
    _actualizar->setObjectName(QStringLiteral("actualizarButton"));
    _actualizar->setIcon(materialIcon(QStringLiteral("refresh"), 22, QColor::fromRgba(AppColors::slate)));
    _actualizar->setIconSize(QSize(22, 22));
    _actualizar->setFixedSize(36, 36);
    _actualizar->setCursor(Qt::PointingHandCursor);
    // Gives the button its first tooltip and accessible name, so that both texts are written in
    // one place.
    setActualizando(false);
    auto* cabeza = new QHBoxLayout;
    cabeza->setSpacing(12);
    cabeza->addLayout(_encabezado, 1);
    cabeza->addWidget(_actualizar, 0, Qt::AlignBottom);
    columna->addLayout(cabeza);
    columna->addSpacing(20);

    // Today's sales.
    _panelVentas = new Lamina(AppColors::navy, false, this);
    _panelVentas->setObjectName(QStringLiteral("panelVentas"));
    auto* ventas = new QVBoxLayout(_panelVentas);
    ventas->setContentsMargins(24, 24, 24, 24);
    ventas->setSpacing(0);
    ventas->addStretch(1);
    ventas->addWidget(etiqueta(QStringLiteral("Vendido hoy"), AppTheme::font(15), AppColors::lavender, _panelVentas));
    ventas->addSpacing(4);
    QFont grande = AppTheme::font(40, QFont::Bold);
    _total = etiqueta(QString(), grande, AppColors::white, _panelVentas, "ventasTotal");
    ventas->addWidget(_total);
    _cantidad = etiqueta(QString(), AppTheme::font(14), AppColors::lavender, _panelVentas, "ventasCantidad");
    ventas->addWidget(_cantidad);
    _desglose = new QWidget(_panelVentas);
    _desglose->setObjectName(QStringLiteral("ventasDesglose"));
    // The layout is owned by _desglose; _mostrarVentas gets it back through layout() and casts it
    // to this type.
    new FilaFluida(28, 10, _desglose);
    ventas->addSpacing(18);
    ventas->addWidget(_desglose);
    ventas->addStretch(1);

    // "Nueva Venta".
    _nuevaVenta = new Lamina(AppColors::orange, true, this);
    _nuevaVenta->setObjectName(QStringLiteral("nuevaVentaButton"));
    _nuevaVenta->setAccessibleName(QStringLiteral("Nueva Venta"));
    auto* boton = new QHBoxLayout(_nuevaVenta);
    boton->setSpacing(0);
    auto* pos = new QLabel(_nuevaVenta);
    pos->setPixmap(materialPixmap(QStringLiteral("point_of_sale"), 34, Qt::white));
    boton->addWidget(pos, 0, Qt::AlignVCenter);
    boton->addSpacing(16);
    boton->addWidget(etiqueta(QStringLiteral("Nueva Venta"), AppTheme::font(26, QFont::Bold), AppColors::white, _nuevaVenta), 1,
                     Qt::AlignVCenter);
    auto* flecha = new QLabel(_nuevaVenta);
    flecha->setPixmap(materialPixmap(QStringLiteral("arrow_forward"), 28, QColor(255, 255, 255, qRound(0.85 * 255))));
    boton->addWidget(flecha, 0, Qt::AlignVCenter);
    connect(_nuevaVenta, &QAbstractButton::clicked, this, [this] { _ir(new PosScreen(_container)); });

    // The sales panel is item 0 and the button item 1; _ubicar sets their stretches by these
    // positions.
    _filaVentas = new QBoxLayout(QBoxLayout::LeftToRight);
    _filaVentas->addWidget(_panelVentas, 3);
    _filaVentas->addWidget(_nuevaVenta, 2);
    columna->addLayout(_filaVentas);
    columna->addSpacing(16);

    // The cash register of this device.
    auto* caja = new Tarjeta(this);
    _tarjetaCaja = caja;
    caja->setObjectName(QStringLiteral("tarjetaCaja"));
    auto* filaCaja = new QHBoxLayout(caja);
    filaCaja->setContentsMargins(18, 18, 18, 18);
    filaCaja->setSpacing(14);
    _iconoCaja = new QLabel(caja);
    filaCaja->addWidget(_iconoCaja, 0, Qt::AlignVCenter);
    auto* textosCaja = new QVBoxLayout;
    textosCaja->setSpacing(2);
    _tituloCaja = etiqueta(QString(), AppTheme::font(16, QFont::Bold), AppColors::navy, caja, "cajaTitulo");
    _detalleCaja = etiqueta(QString(), AppTheme::font(14), AppColors::slate, caja, "cajaDetalle");
    _detalleCaja->setWordWrap(true);
    textosCaja->addWidget(_tituloCaja);
    textosCaja->addWidget(_detalleCaja);
    filaCaja->addLayout(textosCaja, 1);
    connect(caja, &QAbstractButton::clicked, this, [this] { _ir(new CajaScreen(_container)); });

    // The notices: what to restock and everything else.
    auto* avisos = new Tarjeta(this);
    // The card itself is not a button; each half opens its own screen.
    avisos->setPulsable(false);
    _tarjetaAvisos = avisos;
    avisos->setObjectName(QStringLiteral("tarjetaAvisos"));
    auto* filaAvisos = new QHBoxLayout(avisos);
    filaAvisos->setContentsMargins(18, 18, 18, 18);
    filaAvisos->setSpacing(12);
    _stock = new Mitad(QStringLiteral("avisosStock"), avisos);
    _otros = new Mitad(QStringLiteral("avisosOtros"), avisos);
    filaAvisos->addWidget(_stock, 1);
    filaAvisos->addWidget(_otros, 1);
    connect(_stock, &QAbstractButton::clicked, this, [this] { _ir(new StockFaltanteScreen(_container)); });
    connect(_otros, &QAbstractButton::clicked, this, [this] { _ir(new NotificacionesScreen(_container)); });

    _filaTarjetas = new QBoxLayout(QBoxLayout::LeftToRight);
    _filaTarjetas->addWidget(caja, 1);
    _filaTarjetas->addWidget(avisos, 2);
    columna->addLayout(_filaTarjetas);

    // Both cards are drawn once below as well, so they have content even if neither provider
    // changes afterwards.
    _caja = container.listen(cajaControllerProvider, this, [this] { _mostrarCaja(); });
    _avisos = container.listen(notificacionesProvider, this, [this] { _mostrarAvisos(); });
    _mostrarCaja();
    _mostrarAvisos();
    // Starts in the signed-out, wide state: a greeting without a name, with the sales panel and
    // the button hidden until a user is given.
    mostrar(nullptr, true);
}

// May be called again whenever the user or the width changes. A null user means no name and no
// permissions.
void ResumenDelDia::mostrar(const UserModel* user, bool ancho)
{
    _ancho = ancho;
    const QDateTime ahora = _reloj();
    // Takes the text before the first space, so "Ana María" is greeted as "Ana". An empty result
    // leaves the greeting without a comma.
    const QString nombre = user ? user->name.section(QLatin1Char(' '), 0, 0) : QString();
    // The leading :: picks the free function; without it the name would resolve to the member that
    // returns the label's text.
    _saludo->setText(nombre.isEmpty() ? ::saludo(ahora) : ::saludo(ahora) + QStringLiteral(", ") + nombre);
    _saludo->setFont(AppTheme::font(ancho ? 30 : 24, QFont::Bold));
    _fecha->setText(fechaLarga(ahora));

    _conVentas = user && user->hasPermission(QStringLiteral("consultar_ventas"));
    _conBoton = user && user->hasPermission(QStringLiteral("ingresar_ventas"));
    // The statistics are read only for those who may see them.
    if (_conVentas && !_ventas.isActive())
        _ventas = _container.listen(ventasEstadisticasProvider, this, [this] { _mostrarVentas(); });
    else if (!_conVentas)
        _ventas.close();
    _panelVentas->setVisible(_conVentas);
    _nuevaVenta->setVisible(_conBoton);
    // The panel is drawn from the current state at once, without waiting for the provider to
    // change.
    if (_conVentas)
        _mostrarVentas();
    _ubicar();
}

void ResumenDelDia::_ubicar()
{
    const bool ancho = _ancho;
    _filaVentas->setDirection(ancho ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The spacing counts only when both items are shown: 16 side by side, 12 stacked, otherwise 0.
    _filaVentas->setSpacing(_conVentas && _conBoton ? (ancho ? 16 : 12) : 0);
    // Side by side the widths go 3 to 2. Stacked, the stretch would divide height instead, so it
    // is 0 and each item keeps the height it asks for.
    _filaVentas->setStretch(0, ancho ? 3 : 0);
    _filaVentas->setStretch(1, ancho ? 2 : 0);
    // The gap of 16 below the row stands only when the row holds something.
    auto* columna = static_cast<QVBoxLayout*>(layout());
    // Item 3 of the column follows from the constructor's order: the header is 0, its gap of 20 is
    // 1, the sales row is 2 and this gap is 3. Adding anything above it means changing the index.
    if (QSpacerItem* hueco = columna->itemAt(3)->spacerItem())
        hueco->changeSize(0, _conVentas || _conBoton ? 16 : 0);
    if (QLayout* boton = _nuevaVenta->layout())
        boton->setContentsMargins(24, ancho ? 24 : 18, 24, ancho ? 24 : 18);
    _filaTarjetas->setDirection(ancho ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _filaTarjetas->setSpacing(ancho ? 16 : 12);
    _filaTarjetas->setStretch(0, ancho ? 1 : 0);
    _filaTarjetas->setStretch(1, ancho ? 2 : 0);
    // A spacer's new size has no effect until the layout is invalidated.
    columna->invalidate();
    _ubicarEncabezado();
}

// Greeting at the start and date at the end on one line, bottoms aligned; the date goes below
// when both do not fit.
void ResumenDelDia::_ubicarEncabezado()
{
    // The room left for both texts: the full width less the refresh button and the 12 of spacing
    // before it. At 600 wide with the 36 button that is 552, so a greeting of 300 and a date of
    // 220 need 536 with their gap and fit, while a date of 250 needs 566 and goes below.
    const int lugar = width() - _actualizar->width() - 12;
    const bool juntos = width() <= 0 || _saludo->sizeHint().width() + 16 + _fecha->sizeHint().width() <= lugar;
    const bool estabanJuntos = _encabezado->direction() == QBoxLayout::LeftToRight;
    // Skips the work on resizes that change nothing. The count test matters on the first call: the
    // layout starts left to right but empty, and without the test the labels would not be placed.
    if (_encabezado->count() > 0 && juntos == estabanJuntos)
        return;
    // takeAt gives up ownership of the layout item, so it is deleted here; the labels are children
    // of the widget and survive to be added again.
    while (_encabezado->count() > 0)
        delete _encabezado->takeAt(0);
    _encabezado->setDirection(juntos ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _encabezado->setSpacing(juntos ? 16 : 4);
    _encabezado->addWidget(_saludo, 0, Qt::AlignBottom | Qt::AlignLeft);
    // On one line the stretch pushes the date to the far end; stacked, it would only add height.
    if (juntos)
        _encabezado->addStretch(1);
    _encabezado->addWidget(_fecha, 0, juntos ? Qt::AlignBottom | Qt::AlignRight : Qt::AlignLeft);
}

void ResumenDelDia::setActualizando(bool actualizando)
{
    // A disabled button emits no clicks, so a refresh in progress cannot be asked for again from
    // here.
    _actualizar->setEnabled(!actualizando);
    const QString texto = actualizando ? QStringLiteral("Actualizando…") : QStringLiteral("Actualizar (F5)");
    _actualizar->setToolTip(texto);
    _actualizar->setAccessibleName(texto);
}

void ResumenDelDia::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The fit of the greeting and the date depends on the width, so it is tested again at each
    // resize.
    _ubicarEncabezado();
}

void ResumenDelDia::_mostrarVentas()
{
    const auto estado = _container.read(ventasEstadisticasProvider)->state();
    auto* fila = static_cast<FilaFluida*>(_desglose->layout());
    // The entries of the previous state go first. They are deleted at once, not later, so
    // desglose() cannot find old and new ones together.
    while (QLayoutItem* item = fila->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Without a figure the panel shows a dash, not a zero that would read as a day without sales.
    // A state that still holds a value goes on to show it.
    if (!estado.hasValue()) {
        _total->setText(QStringLiteral("—"));
        _cantidad->setText(QStringLiteral("Cargando…"));
        _desglose->hide();
        return;
    }
    const VentaResumenPeriodo& hoy = estado.value->hoy;
    // Amounts are whole numbers of hundredths, so 1250050 is passed on as 12500.5.
    _total->setText(pesos(hoy.total / 100.0));
    _cantidad->setText(hoy.cantidad == 1 ? QStringLiteral("1 venta") : QString::number(hoy.cantidad) + QStringLiteral(" ventas"));
    const std::pair<const char*, qint64> medios[] = {{"Efectivo", hoy.efectivo},
                                                     {"Tarjeta", hoy.tarjeta},
                                                     {"Transferencia", hoy.transferencia},
                                                     {"Mercado Pago", hoy.mercadoPagoDirecto},
                                                     {"Cuenta corriente", hoy.cuentaCorriente}};
    for (const auto& [nombre, monto] : medios) {
        // Only payment methods with a positive amount get an entry, and none does while the day's
        // total is zero or negative.
        if (hoy.total <= 0 || monto <= 0)
            continue;
        auto* entrada = new QWidget(_desglose);
        entrada->setObjectName(QStringLiteral("desgloseEntrada"));
        auto* c = new QVBoxLayout(entrada);
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(0);
        // The name is created before the amount; desglose() relies on that order to tell the two
        // labels apart.
        c->addWidget(etiqueta(QString::fromUtf8(nombre), AppTheme::font(12), AppColors::lavender, entrada));
        c->addWidget(etiqueta(pesos(monto / 100.0), AppTheme::font(16, QFont::Bold), AppColors::white, entrada));
        fila->addWidget(entrada);
    }
    // With no entries the whole row is hidden, which also makes desglose() return an empty list.
    _desglose->setVisible(fila->count() > 0);
}

void ResumenDelDia::_mostrarCaja()
{
    const auto estado = _container.read(cajaControllerProvider)->state();
    // Only a first load stops here. A reload that still holds a value falls through and keeps the
    // known state on the card.
    if (estado.isLoading && !estado.hasValue()) {
        // Not known yet: neither open nor closed.
        ponerIcono(_iconoCaja, QStringLiteral("lock"), AppColors::slate, 32);
        _tituloCaja->setText(QStringLiteral("Caja"));
        _detalleCaja->setText(QStringLiteral("Consultando…"));
        colorear(_detalleCaja, AppColors::slate);
        return;
    }
    if (estado.hasError()) {
        // Unknown is not closed: the register may well be open.
        ponerIcono(_iconoCaja, QStringLiteral("error_outline"), AppColors::red, 32);
        _tituloCaja->setText(QStringLiteral("Caja"));
        _detalleCaja->setText(QStringLiteral("No se pudo consultar la caja: ") + estado.errorMessage());
        colorear(_detalleCaja, AppColors::red);
        return;
    }
    // Restores the normal colour, which an earlier error may have left red.
    colorear(_detalleCaja, AppColors::slate);
    // There are two levels here: the outer value says whether the provider has answered, the inner
    // one whether a register is open. An answer with an empty inner value means closed.
    const bool abierta = estado.hasValue() && estado.value->has_value();
    ponerIcono(_iconoCaja, abierta ? QStringLiteral("lock_open") : QStringLiteral("lock"), abierta ? AppColors::green : AppColors::slate, 32);
    // A reload keeps showing what it had, under the plain title.
    _tituloCaja->setText(estado.isLoading ? QStringLiteral("Caja")
                         : abierta        ? QStringLiteral("Caja abierta")
                                          : QStringLiteral("Caja cerrada"));
    // An open register without a summary says that there is no data, so that a missing figure is
    // not taken for zero cash.
    if (!abierta)
        _detalleCaja->setText(QStringLiteral("Abrila para empezar a vender"));
    else if (const auto& resumen = (*estado.value)->resumen)
        _detalleCaja->setText(QStringLiteral("En efectivo: ") + pesos(resumen->totalEfectivo / 100.0));
    else
        _detalleCaja->setText(QStringLiteral("Sin datos del efectivo"));
}

void ResumenDelDia::_mostrarAvisos()
{
    const auto estado = _container.read(notificacionesProvider)->state();
    auto* tarjeta = static_cast<Tarjeta*>(_tarjetaAvisos);
    if (estado.hasError()) {
        // Unknown is not "in order".
        _stock->poner(QStringLiteral("inventory_2"), AppColors::slate, QStringLiteral("Stock sin datos"),
                      QStringLiteral("No se pudieron leer los avisos"));
        _otros->poner(QStringLiteral("notifications"), AppColors::red, QStringLiteral("Avisos sin datos"),
                      QStringLiteral("Notificaciones"));
        // Removes an accent left from an earlier state, as nothing is known about the stock now.
        tarjeta->setAcento(std::nullopt);
        return;
    }
    qint64 stock = 0, otros = 0;
    bool alerta = false;
    if (estado.value)
        for (const NotificacionModel& n : estado.value->data) {
            // Each notice carries a quantity, and the quantities are summed, not the notices:
            // stock notices of 3 and 2 give 5 products to restock. Only stock notices can raise
            // the alert.
            if (n.tipo == QLatin1String("stock")) {
                stock += n.cantidad;
                alerta = alerta || n.esAlerta();
            } else {
                otros += n.cantidad;
            }
        }
    // Green for nothing to restock, red if at least one stock notice is an alert, amber otherwise.
    const QRgb colorStock = stock == 0 ? AppColors::green : alerta ? AppColors::red : AppColors::amber;
    _stock->poner(QStringLiteral("inventory_2"), colorStock,
                  stock == 0   ? QStringLiteral("Stock en orden")
                  : stock == 1 ? QStringLiteral("1 producto para reponer")
                               : QString::number(stock) + QStringLiteral(" productos para reponer"),
                  stock == 0 ? QStringLiteral("Nada llegó a su mínimo") : QStringLiteral("Ver el informe de faltantes"));
    _otros->poner(QStringLiteral("notifications"), otros != 0 ? AppColors::red : AppColors::slate,
                  otros == 0   ? QStringLiteral("Sin otros avisos")
                  : otros == 1 ? QStringLiteral("1 aviso")
                               : QString::number(otros) + QStringLiteral(" avisos"),
                  QStringLiteral("Notificaciones"));
    // The border follows the stock half alone: none below 1, otherwise the same red or amber as
    // its icon. Other notices do not colour it.
    tarjeta->setAcento(stock < 1 ? std::nullopt : std::optional<QRgb>(alerta ? AppColors::red : AppColors::amber));
}

// Takes over a screen created without a parent: the navigator receives it, or it is deleted when
// this widget has no navigator above it, as nothing else would free it.
void ResumenDelDia::_ir(QWidget* pantalla)
{
    if (Navigator* nav = Navigator::of(this))
        nav->push(pantalla);
    else
        delete pantalla;
}

QString ResumenDelDia::saludo() const { return _saludo->text(); }
QString ResumenDelDia::totalVendido() const { return _total->text(); }
QString ResumenDelDia::cantidadVendida() const { return _cantidad->text(); }
QStringList ResumenDelDia::desglose() const
{
    QStringList lineas;
    // isHidden reads the widget's own flag, so the answer is the same before the window has been
    // shown.
    if (_desglose->isHidden())
        return lineas;
    for (QWidget* entrada : _desglose->findChildren<QWidget*>(QStringLiteral("desgloseEntrada"), Qt::FindDirectChildrenOnly)) {
        // Label 0 is the method and label 1 the amount, in the order _mostrarVentas creates them;
        // they are joined by a space.
        const auto etiquetas = entrada->findChildren<QLabel*>();
        lineas.append(etiquetas.value(0)->text() + QStringLiteral(" ") + etiquetas.value(1)->text());
    }
    return lineas;
}
QString ResumenDelDia::tituloCaja() const { return _tituloCaja->text(); }
QString ResumenDelDia::detalleCaja() const { return _detalleCaja->text(); }
QString ResumenDelDia::tituloStock() const { return _stock->titulo->text(); }
QString ResumenDelDia::tituloOtros() const { return _otros->titulo->text(); }
// Reads the property stored by ponerIcono, so it gives the colour last asked for and not one
// sampled from the picture.
QColor ResumenDelDia::colorStock() const { return _stock->icono->property("color").value<QColor>(); }
QColor ResumenDelDia::colorOtros() const { return _otros->icono->property("color").value<QColor>(); }
QColor ResumenDelDia::acentoAvisos() const
{
    const auto acento = static_cast<const Tarjeta*>(_tarjetaAvisos)->acento();
    // An invalid QColor stands for the neutral border, so callers can tell it from a real accent
    // with isValid().
    return acento ? QColor::fromRgba(*acento) : QColor();
}
