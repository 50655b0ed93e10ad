/*
 * Runs the sales counter: it collects articles, customer and payment method, takes the payment and
 * sends the sale. The cart and the charge attempt live in the cart provider and the sale in its
 * controller, so both outlast this widget and its rebuilt layouts. Callbacks write to that state,
 * and _mostrar copies it back into the widgets. cobrar() takes cash or a terminal charge first and
 * then confirms the sale; its outcome returns through the controller's listener to _verDesenlace,
 * not through cobrar(). Work that resumes after an await must check that the screen still exists
 * before using it.
 */
#include "screens/ventas/pos_screen.h"

#include "app/snack_bar.h"
#include "controllers/auth_controller.h"
#include "core/breakpoints/breakpoints.h"
#include "core/fiscal_printer/fiscal_printer.h"
#include "core/formato/formato.h"
#include "core/navigation/app_scaffold.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/circular_progress.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/arca_providers.h"
#include "providers/auth_providers.h"
#include "providers/cart_providers.h"
#include "providers/mercado_pago_providers.h"
#include "screens/ventas/widgets/articulo_search_field.h"
#include "screens/ventas/widgets/cart_list.h"
#include "screens/ventas/widgets/cliente_selector_field.h"
#include "screens/ventas/widgets/efectivo_pago_dialog.h"
#include "screens/ventas/widgets/forma_pago_selector.h"
#include "screens/ventas/widgets/pairing_dialog.h"
#include "screens/ventas/widgets/point_charge_dialog.h"
#include "screens/ventas/widgets/salida_con_cobro.h"
#include "screens/ventas/widgets/venta_resultado_dialog.h"
#include "core/widgets/mostrar_dialogo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Works out the discount as an amount first and then takes it off. Amounts are whole hundredths of
// a peso, as _mostrar divides by 100 to display them.
qint64 totalConDescuento(qint64 total, qint64 porcentaje)
{
    return netoConDescuento(total, descuentoDe(total, porcentaje));
}

namespace {
// The shop's fiscal printer, when it has both a model and a port: without either there is nothing
// to print on, so the ticket is not offered at all.
std::optional<FiscalPrinterConfig> impresoraFiscal(const UserModel* user)
{
    // An absent setting and an empty one count the same. Past this test both optionals hold a
    // value, which the dereferences below rely on.
    if (!user || user->impresoraFiscalMarca.value_or(QString()).isEmpty() || user->impresoraFiscalPuerto.value_or(QString()).isEmpty())
        return std::nullopt;
    return FiscalPrinterConfig{.marca = *user->impresoraFiscalMarca,
                               .puerto = *user->impresoraFiscalPuerto,
                               .baudRate = user->impresoraFiscalBaudRate};
}
} // namespace

// The charge button: orange with white text, grey when it cannot charge, a turning circle while
// the sale is in flight.
class BotonCobrar : public QAbstractButton {
public:
    BotonCobrar(const QString& texto, int alto, QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("cobrarButton"));
        setText(texto);
        // The two heights in use are 64 in the wide layout, which gets the size 20 font, and 56 in
        // the narrow one, which gets 18.
        setFont(AppTheme::font(alto > 60 ? 20 : 18, QFont::Bold));
        setFixedHeight(alto);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // About 60 repaints a second, and only while the circle turns: setCargando starts and
        // stops the timer.
        _ticker.setInterval(16);
        connect(&_ticker, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    }
    // _mostrar calls this on every state change; returning early on an equal value keeps the clock
    // from restarting and the circle from jumping back.
    void setCargando(bool cargando)
    {
        if (_cargando == cargando)
            return;
        _cargando = cargando;
        if (cargando) {
            _reloj.start();
            _ticker.start();
        } else {
            _ticker.stop();
        }
        update();
    }
    bool cargando() const { return _cargando; }
    QSize sizeHint() const override { return {200, height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QPainterPath forma;
        forma.addRoundedRect(r, 12, 12);
        QColor fondo = QColor::fromRgba(isEnabled() ? AppColors::orange : AppColors::border);
        if (isEnabled() && isDown())
            fondo = fondo.darker(112);
        p.fillPath(forma, fondo);
        // The circle replaces both the focus ring and the text. _mostrar disables the button
        // during a sale, so the white arc turns on the grey background.
        if (_cargando) {
            const QRectF giro(r.center().x() - 12, r.center().y() - 12, 24, 24);
            CircularProgress::paintArc(p, giro, 3, Qt::white, _reloj.elapsed());
            return;
        }
        if (hasFocus()) {
            p.setPen(QPen(AppColors::withOpacity(AppColors::white, 0.7), 2));
            p.drawRoundedRect(r.adjusted(3, 3, -3, -3), 10, 10);
        }
        p.setFont(font());
        p.setPen(isEnabled() ? QColor(Qt::white) : QColor::fromRgba(AppColors::slate));
        p.drawText(r, Qt::AlignCenter, text());
    }

private:
    bool _cargando = false;
    QTimer _ticker;
    // The arc follows the elapsed time rather than a count of frames, so late repaints do not slow
    // the turn.
    QElapsedTimer _reloj;
};

// The total to charge: large, bold, right-aligned, shrunk to fit the width it gets.
class TotalAjustado : public QWidget {
public:
    // The height is fixed from the full-size font, so shrinking a long total does not move the
    // layout around it.
    TotalAjustado(int puntos, QWidget* parent) : QWidget(parent), _fuente(AppTheme::font(puntos, QFont::Bold))
    {
        setObjectName(QStringLiteral("posTotal"));
        setFixedHeight(QFontMetrics(_fuente).height());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMinimumWidth(40);
    }
    // The text is painted by hand, so screen readers can only learn it from the accessible name.
    void setTexto(const QString& texto)
    {
        if (texto == _texto)
            return;
        _texto = texto;
        setAccessibleName(texto);
        update();
    }
    const QString& texto() const { return _texto; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont f = _fuente;
        const int ancho = QFontMetrics(f).horizontalAdvance(_texto);
        // Scales the font by the ratio of available to needed width: at 44 pixels, a text 500 wide
        // in a width of 400 gets int(35.2) = 35. It stops at 8. The font must be sized in pixels,
        // since pixelSize() gives -1 for one sized in points.
        if (ancho > width() && ancho > 0)
            f.setPixelSize(qMax(8, int(f.pixelSize() * qreal(width()) / ancho)));
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, _texto);
    }

private:
    QFont _fuente;
    QString _texto;
};

namespace {

const QString kTarjeta = QStringLiteral("tarjeta");
const QString kCuentaCorriente = QStringLiteral("cuenta_corriente");
// These are the keys stored in the sale as its payment method; cobrar() compares against them, so
// a renamed key must change in both places.
const QStringList kFormas = {QStringLiteral("efectivo"), kTarjeta, QStringLiteral("transferencia"),
                             QStringLiteral("mercado_pago"), kCuentaCorriente};

// A dialog that a click outside closes, left open on its own; it deletes itself on closing.
QCoro::Task<void> abrirDescartable(QDialog* dialogo)
{
    co_await mostrarDialogoDescartable(dialogo);
}

// A key hint of the wide layout: the key in a cap, then what it does.
QWidget* atajo(const QString& tecla, const QString& descripcion, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* fila = new QHBoxLayout(w);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(6);
    auto* cap = new QLabel(tecla, w);
    cap->setFont(AppTheme::font(12, QFont::Bold));
    cap->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #DDE0EC; border-bottom-width: 2px; border-radius: 4px;"
                                      " padding: 1px 6px; background: white; color: #232C63; }"));
    auto* texto = new QLabel(descripcion, w);
    texto->setFont(AppTheme::font(12));
    texto->setStyleSheet(QStringLiteral("color: #5B6386;"));
    fila->addWidget(cap);
    fila->addWidget(texto);
    return w;
}

QFrame* recuadro(const char* nombre, QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(nombre));
    f->setProperty("card", true);
    return f;
}

} // namespace

PosScreen::PosScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("posScreen"));
    _holder = new QWidget;
    _holder->setObjectName(QStringLiteral("posCuerpo"));
    // Not a Tab stop (nothing shows it has the keys); it takes them when the screen opens, so that
    // F2 and F12 work at once.
    _holder->setFocusPolicy(Qt::ClickFocus);
    // The body takes the focus the navigator gives the screen.
    setFocusProxy(_holder);
    auto* capaHolder = new QVBoxLayout(_holder);
    capaHolder->setContentsMargins(0, 0, 0, 0);

    // Made before _construir, which ends in _mostrar and there shows or hides this button.
    _emparejar = crearBotonDeBarra(QStringLiteral("smartphone"), QStringLiteral("Emparejar celular"),
                                   QStringLiteral("emparejarButton"));
    connect(_emparejar, &QToolButton::clicked, this, &PosScreen::_emparejarCelular);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new AppScaffold(container, {.title = QStringLiteral("Nueva Venta"),
                                                .body = _holder,
                                                .section = AppSection::nuevaVenta,
                                                .actions = {_emparejar},
                                                .hideTopBarOnKeyboard = true}));

    // With this context the key works only while the focus is on the screen or inside it, which is
    // why _tomarElTeclado brings the focus in.
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    f2->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f2, &QShortcut::activated, this, [this] { _enfocarBusqueda(Qt::ShortcutFocusReason); });
    auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    f12->setContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut does not go through the button, so it needs its own check: F12 on an empty cart
    // or during a sale does nothing.
    connect(f12, &QShortcut::activated, this, [this] {
        if (_puedeCobrar())
            sinEsperar(cobrar(), this);
    });

    // The starting count, so that a cart that already has lines is not taken for one that has just
    // grown.
    _lineasAntes = _container.read(cartProvider)->state().size();
    // A counter opens with cash and no customer, unless its cart is being charged: then the sale
    // shows as it was sent.
    if (IntentoDeVenta& cobro = _intento(); !cobro.enCurso()) {
        cobro.formaPago = QStringLiteral("efectivo");
        cobro.cliente.reset();
    }
    // Must come before the listeners below, whose handlers write to the parts made here.
    _construir(!esVentanaAncha(this));
    _carrito = container.listen(cartProvider, this, [this] { _alCambiarCarrito(); });
    _venta = container.listen(ventaControllerProvider, this, [this] { _alCambiarVenta(); });
    _sesion = container.listen(authControllerProvider, this, [this] { _mostrar(); });
    _arca = vigilarArcaEstado(container, this, [this] { _mostrar(); });
    _mostrar();
    sinEsperar(_consultarMercadoPago(), this);
}

void PosScreen::changeEvent(QEvent* event)
{
    // When the window becomes active again, for example after switching from another program, the
    // focus may be outside the counter.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        _tomarElTeclado();
}

void PosScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _tomarElTeclado();
    // A sale that ended while the counter was away is finished here.
    QTimer::singleShot(0, this, &PosScreen::_verDesenlace);
}

// The counter takes the keys when it shows up (the sidebar's button or a closed login field may
// hold them, or nothing): F2 and F12 work at once.
void PosScreen::_tomarElTeclado()
{
    // A focus already inside the counter is left alone, so a field being typed in does not lose
    // it.
    QWidget* foco = QApplication::focusWidget();
    if (isVisible() && (!foco || !isAncestorOf(foco)))
        _holder->setFocus(Qt::OtherFocusReason);
}

void PosScreen::_enfocarBusqueda(Qt::FocusReason motivo)
{
    // The search is disabled while a terminal charge is held or a sale is in flight; F2 then does
    // nothing.
    if (_buscador && _buscador->isEnabled())
        _buscador->input()->setFocus(motivo);
}

const IntentoDeVenta& PosScreen::intento() const
{
    return _container.read(cartProvider)->intento();
}

IntentoDeVenta& PosScreen::_intento()
{
    // The attempt belongs to the cart's notifier, not to the screen, so leaving the counter and
    // coming back finds the same customer, method and held charge while a charge is under way.
    return _container.read(cartProvider)->intento();
}

bool PosScreen::_enVuelo() const
{
    // Asks the controller rather than keeping a flag here, so a sale sent before this screen was
    // opened also counts.
    return _container.read(ventaControllerProvider)->state().isLoading;
}

void PosScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool compacto = !esVentanaAncha(this);
    // Rebuilding happens only when the width crosses the limit, not at every step of a resize.
    if (compacto != _compacto)
        _construir(compacto);
    // In the narrow layout the search, with whatever it unfolds, may take at most three quarters
    // of the body: 450 of 600.
    if (_compacto && _buscador && _holder->height() > 0)
        _buscador->setMaximumHeight(_holder->height() * 3 / 4);
}

qint64 PosScreen::totalACobrar() const
{
    // Computed anew from the cart and the customer at each call, so there is no stored total to
    // keep up to date. Without a customer the discount is 0.
    const qint64 total = totalDelCarrito(_container.read(cartProvider)->state());
    return totalConDescuento(total, cliente() ? cliente()->porcentajeDescuento : 0);
}

bool PosScreen::_arcaActivo() const
{
    // While no state is known the answer is no, so no electronic invoice is requested.
    const std::optional<ArcaEstado> estado = arcaEstadoActual(_container);
    return estado && estado->activo;
}

bool PosScreen::_puedeCobrar() const
{
    return !_container.read(cartProvider)->state().isEmpty() && !_enVuelo();
}

bool PosScreen::_emparejamientoPermitido() const
{
    const UserModel* user = usuarioDe(_container.read(authControllerProvider)->state());
    return user && user->hasPermission(QStringLiteral("ingresar_ventas")) &&
           user->hasPermission(QStringLiteral("modificar_articulos"));
}

// Both layouts are made of the same parts; crossing the width builds them again around the
// state the screen holds (the cart lives in its provider).
void PosScreen::_construir(bool compacto)
{
    _compacto = compacto;
    // Read before the old parts are taken down, as the focus goes with them; it is handed to the
    // new search field at the end.
    const bool teniaFoco = _buscador && _buscador->input()->hasFocus();
    if (_contenido) {
        // Out of the tree at once (nothing finds the old parts), deleted once control returns.
        _contenido->hide();
        _contenido->setParent(nullptr);
        _contenido->deleteLater();
    }
    _contenido = new QWidget(_holder);
    _holder->layout()->addWidget(_contenido);
    // Only the narrow layout makes these two. Null in the wide one, _desplazable also tells
    // _alCambiarCarrito that there is nothing to scroll.
    _desplazable = nullptr;
    _barraInferior = nullptr;

    auto carrito = _container.read(cartProvider);
    _buscador = new ArticuloSearchField(
        _container,
        {.onSelected =
             [this](const ArticuloModel& a) {
                 // agregar() returns false when the article would take the total out of range; the
                 // cashier is told so.
                 if (!_container.read(cartProvider)->agregar(a))
                     SnackBar::show(this, CartNotifier::kTotalFueraDeRango);
             },
         .compacto = compacto,
         .retenerFoco = !compacto},
        _contenido);
    _buscador->setObjectName(QStringLiteral("posBuscador"));
    // The list's callbacks may run after the notifier is gone, so they hold it weakly and check it
    // on each call.
    QPointer<CartNotifier> notifier(carrito.get());
    _lista = new CartList(
        carrito->state(),
        [this, notifier](const QString& id, qint64 cantidad) {
            if (notifier && !notifier->actualizarCantidad(id, cantidad))
                SnackBar::show(this, CartNotifier::kTotalFueraDeRango);
        },
        [notifier](const QString& id) {
            if (notifier)
                notifier->quitar(id);
        },
        compacto, _contenido);
    _lista->setObjectName(QStringLiteral("posCarrito"));

    auto* filaTotal = new QWidget(_contenido);
    auto* capaTotal = new QHBoxLayout(filaTotal);
    capaTotal->setContentsMargins(0, 0, 0, 0);
    auto* etiquetaTotal = new QLabel(QStringLiteral("Total"), filaTotal);
    etiquetaTotal->setFont(AppTheme::font(compacto ? 18 : 20, QFont::DemiBold));
    _total = new TotalAjustado(compacto ? 30 : 44, filaTotal);
    capaTotal->addWidget(etiquetaTotal);
    capaTotal->addWidget(_total, 1);

    // Made after the payment panel, so that Tab reaches it last, as it reads.
    auto crearCobrar = [this, compacto] {
        _cobrar = new BotonCobrar(compacto ? QStringLiteral("Cobrar") : QStringLiteral("Cobrar  (F12)"), compacto ? 56 : 64,
                                  _contenido);
        connect(_cobrar, &QAbstractButton::clicked, this, [this] {
            if (_puedeCobrar())
                sinEsperar(cobrar(), this);
        });
        return _cobrar;
    };

    _bloqueo = new QLabel(QStringLiteral("La tarjeta ya se cobró: el carrito y el cliente quedan fijos hasta registrar "
                                         "la venta, para que se registre lo que se cobró."),
                          _contenido);
    _bloqueo->setObjectName(QStringLiteral("posBloqueo"));
    _bloqueo->setWordWrap(true);
    _bloqueo->setFont(AppTheme::font(13, QFont::DemiBold));
    _bloqueo->setProperty("aviso", QStringLiteral("ambar"));
    _bloqueo->setContentsMargins(12, 8, 12, 8);

    // Wide: search, key hints and cart take the space that grows, beside a payment panel fixed at
    // 400.
    if (!compacto) {
        auto* fila = new QHBoxLayout(_contenido);
        fila->setContentsMargins(20, 20, 20, 20);
        fila->setSpacing(20);
        auto* izquierda = new QVBoxLayout;
        izquierda->setSpacing(10);
        izquierda->addWidget(_buscador);
        auto* atajos = new QHBoxLayout;
        atajos->setSpacing(20);
        atajos->addWidget(atajo(QStringLiteral("F2"), QStringLiteral("buscar"), _contenido));
        atajos->addWidget(atajo(QStringLiteral("Enter"), QStringLiteral("agrega el primero de la lista"), _contenido));
        atajos->addWidget(atajo(QStringLiteral("F12"), QStringLiteral("cobrar"), _contenido));
        atajos->addStretch();
        izquierda->addLayout(atajos);
        izquierda->addWidget(_bloqueo);
        auto* caja = recuadro("posCarritoCaja", _contenido);
        auto* capaCaja = new QVBoxLayout(caja);
        capaCaja->setContentsMargins(1, 1, 1, 1);
        capaCaja->addWidget(_lista);
        izquierda->addWidget(caja, 1);
        fila->addLayout(izquierda, 1);

        auto* panel = recuadro("posPanel", _contenido);
        panel->setFixedWidth(400);
        auto* capaPanel = new QVBoxLayout(panel);
        capaPanel->setContentsMargins(20, 16, 20, 20);
        capaPanel->setSpacing(12);
        capaPanel->addWidget(filaTotal);
        capaPanel->addWidget(crearDivisor(panel));
        // Only the payment choices scroll, so in a low window the total above and the charge
        // button below stay in view.
        auto* desplazablePago = new QScrollArea(panel);
        desplazablePago->setWidgetResizable(true);
        desplazablePago->setFrameShape(QFrame::NoFrame);
        desplazablePago->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        desplazablePago->viewport()->setObjectName(QStringLiteral("posPagoVista"));
        desplazablePago->setStyleSheet(QStringLiteral("#posPagoVista, #posPanelDePago { background: transparent; }"));
        QWidget* pago = _panelDePago(desplazablePago);
        // Relies on _panelDePago using a QVBoxLayout. The scroll area stretches the panel to its
        // own height, and this stretch takes the surplus so that the fields stay together at the
        // top.
        qobject_cast<QVBoxLayout*>(pago->layout())->addStretch();
        desplazablePago->setWidget(pago);
        desplazablePago->setFocusPolicy(Qt::NoFocus);
        capaPanel->addWidget(desplazablePago, 1);
        capaPanel->addWidget(crearCobrar());
        fila->addWidget(panel);
    } else {
        auto* columna = new QVBoxLayout(_contenido);
        columna->setContentsMargins(0, 0, 0, 0);
        columna->setSpacing(0);
        auto* arriba = new QVBoxLayout;
        arriba->setContentsMargins(12, 12, 12, 8);
        // Keeps the layout from squeezing the search below the height of its input; resizeEvent
        // sets the upper limit.
        _buscador->setMinimumHeight(qMax(_buscador->input()->minimumHeight(), _buscador->input()->sizeHint().height()));
        arriba->addWidget(_buscador);
        columna->addLayout(arriba);
        // Narrow: notice, cart and payment share one scroll area, between the search on top and
        // the bar with the total below.
        _desplazable = new QScrollArea(_contenido);
        _desplazable->setObjectName(QStringLiteral("posDesplazable"));
        _desplazable->setWidgetResizable(true);
        _desplazable->setFrameShape(QFrame::NoFrame);
        _desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* interior = new QWidget(_desplazable);
        auto* capaInterior = new QVBoxLayout(interior);
        capaInterior->setContentsMargins(12, 0, 12, 12);
        capaInterior->setSpacing(12);
        capaInterior->addWidget(_bloqueo);
        capaInterior->addWidget(_lista);
        capaInterior->addWidget(_panelDePago(interior));
        capaInterior->addStretch();
        _desplazable->setWidget(interior);
        _desplazable->setFocusPolicy(Qt::NoFocus);
        columna->addWidget(_desplazable, 1);

        _barraInferior = recuadro("posBarraInferior", _contenido);
        auto* capaBarra = new QVBoxLayout(_barraInferior);
        capaBarra->setContentsMargins(16, 10, 16, 12);
        capaBarra->setSpacing(8);
        capaBarra->addWidget(filaTotal);
        capaBarra->addWidget(crearCobrar());
        columna->addWidget(_barraInferior);
    }
    // A child added to a parent that is already visible stays hidden until it is shown, as happens
    // on a rebuild.
    _contenido->show();
    if (teniaFoco)
        _buscador->input()->setFocus(Qt::OtherFocusReason);
    // The new parts start without total, locks or invoice text; this fills them from the state.
    _mostrar();
}

QWidget* PosScreen::_panelDePago(QWidget* parent)
{
    // Sets the members that _mostrar writes to without testing them, so it must run in both
    // layouts before _mostrar is called.
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("posPanelDePago"));
    auto* columna = new QVBoxLayout(panel);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(14);

    _selectorCliente = new ClienteSelectorField(
        _container, cliente(),
        [this](const std::optional<ClienteModel>& cliente) { elegirCliente(cliente); },
        panel);
    _selectorCliente->setObjectName(QStringLiteral("posCliente"));
    columna->addWidget(_selectorCliente);

    _filaFactura = new QWidget(panel);
    _filaFactura->setObjectName(QStringLiteral("posFilaFactura"));
    auto* fila = new QHBoxLayout(_filaFactura);
    fila->setContentsMargins(0, 0, 0, 0);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto* titulo = new QLabel(QStringLiteral("Factura electrónica"), _filaFactura);
    titulo->setFont(AppTheme::font(14, QFont::DemiBold));
    _subtituloFactura = new QLabel(_filaFactura);
    _subtituloFactura->setObjectName(QStringLiteral("posFacturaSubtitulo"));
    _subtituloFactura->setFont(AppTheme::font(12));
    _subtituloFactura->setWordWrap(true);
    _subtituloFactura->setStyleSheet(QStringLiteral("color: #5B6386;"));
    textos->addWidget(titulo);
    textos->addWidget(_subtituloFactura);
    fila->addLayout(textos, 1);
    _interruptor = new QCheckBox(_filaFactura);
    _interruptor->setObjectName(QStringLiteral("posFactura"));
    _interruptor->setAccessibleName(QStringLiteral("Factura electrónica"));
    // _factura outlives the checkbox: a rebuild makes a new one, which gets the cashier's choice
    // back here.
    _interruptor->setChecked(_factura);
    connect(_interruptor, &QCheckBox::toggled, this, [this](bool on) { _factura = on; });
    fila->addWidget(_interruptor, 0, Qt::AlignVCenter);
    columna->addWidget(_filaFactura);

    _formas = new FormaPagoSelector(
        formaPago(), [this](const QString& clave) { _alCambiarDeFormaPago(clave); }, kFormas, true, panel);
    _formas->setObjectName(QStringLiteral("posFormaPago"));
    columna->addWidget(_formas);
    return panel;
}

void PosScreen::elegirCliente(std::optional<ClienteModel> cliente)
{
    // A held Point charge was made for this customer's total; a sale in flight went with it.
    if (intento().referenciaPoint() || _enVuelo())
        return;
    // The customer carries the discount, so _mostrar must follow to bring the total up to date.
    _intento().cliente = std::move(cliente);
    _mostrar();
}

void PosScreen::_alCambiarDeFormaPago(const QString& clave)
{
    // Unlike the customer, the method can still be changed while a terminal charge is held; only a
    // sale in flight fixes it.
    if (_enVuelo())
        return;
    _intento().formaPago = clave;
    _mostrar();
}

// Brings every part in line with the state: the choices, totals, the invoice row, and what a held
// Point charge or a sale in flight locks.
void PosScreen::_mostrar()
{
    if (!_contenido)
        return;
    const auto& lineas = _container.read(cartProvider)->state();
    const IntentoDeVenta& cobro = intento();
    const bool cargando = _enVuelo();
    if (_selectorCliente->cliente() != cobro.cliente)
        _selectorCliente->setCliente(cobro.cliente);
    _formas->setValue(cobro.formaPago);
    // From whole hundredths to pesos: 123450 is shown as 1234.50 in the format that pesos() gives.
    _total->setTexto(pesos(double(totalACobrar()) / 100.0));
    _cobrar->setCargando(cargando);
    _cobrar->setEnabled(!lineas.isEmpty() && !cargando);

    const std::optional<ArcaEstado> arca = arcaEstadoActual(_container);
    // Hiding the row does not reset _factura, so code that uses the choice must also ask
    // _arcaActivo(), as cobrar() does.
    _filaFactura->setVisible(arca && arca->activo);
    if (arca)
        _subtituloFactura->setText(arca->esPrueba() ? QStringLiteral("En modo prueba: no tiene validez fiscal")
                                                    : QStringLiteral("Se pide el CAE a ARCA al cobrar"));

    // The card was charged for this cart and this customer: the sale registered on retry must be
    // the one that was charged. A sale in flight holds them too: the registered sale empties the cart.
    const bool fijo = cobro.referenciaPoint().has_value();
    _bloqueo->setVisible(fijo);
    _buscador->setEnabled(!fijo && !cargando);
    _lista->setEnabled(!fijo && !cargando);
    _selectorCliente->setEnabled(!fijo && !cargando);
    _formas->setEnabled(!cargando);
    // Worked out again on each pass because the session listener also ends here: a change of user
    // shows or hides the button.
    _emparejar->setVisible(_emparejamientoPermitido());
    _emparejar->setEnabled(!fijo && !cargando);
}

void PosScreen::_alCambiarCarrito()
{
    const auto& lineas = _container.read(cartProvider)->state();
    _lista->setLineas(lineas);
    // Only a new line scrolls the list: going from 3 lines to 4 does, while raising the quantity
    // of one or removing another does not. The count is stored before the early return so that the
    // next comparison is right.
    const bool crecio = lineas.size() > _lineasAntes;
    _lineasAntes = lineas.size();
    _mostrar();
    if (!crecio || !_desplazable)
        return;
    // After the next frame the new line has its height; then the end is where it shows.
    QPointer<QScrollArea> area(_desplazable);
    QTimer::singleShot(0, this, [area] {
        if (!area || !area->isVisible())
            return;
        QScrollBar* barra = area->verticalScrollBar();
        auto* animacion = new QPropertyAnimation(barra, "value", barra);
        animacion->setDuration(200);
        animacion->setEasingCurve(QEasingCurve::OutCubic);
        // With no start value set, the animation begins wherever the bar is at that moment.
        animacion->setEndValue(barra->maximum());
        animacion->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

void PosScreen::_alCambiarVenta()
{
    // First the locks and the circle are brought up to date, then the outcome is shown over a
    // counter that is already right.
    _mostrar();
    _verDesenlace();
}

// The outcome of a charge shows once, on the counter in view: at once, or when the cashier comes
// back. The registered sale has already emptied the cart and ended its charge.
void PosScreen::_verDesenlace()
{
    auto controller = _container.read(ventaControllerProvider);
    const auto& estado = controller->state();
    // The order of the tests matters: tomarDesenlace() takes the outcome, so it is asked last. A
    // hidden counter leaves it untaken, and showEvent tries again later.
    if (!isVisible() || estado.isLoading || !controller->tomarDesenlace())
        return;
    if (estado.hasError()) {
        SnackBar::show(this, QStringLiteral("No pudimos registrar la venta. Probá de nuevo."));
        return;
    }
    // Two levels of optional: the outer one says that the state holds a value, the inner one that
    // this value is a sale. Without a sale there is nothing to show.
    if (estado.hasValue() && estado.value->has_value())
        _mostrarResultado(**estado.value, controller->facturaPedida());
}

void PosScreen::_mostrarResultado(const VentaModel& venta, bool facturaPedida)
{
    VentaResultadoDialog::Opciones opciones;
    // All three must hold: the sale was sent with an invoice request, the switch is still on, and
    // ARCA is still active.
    opciones.facturaAlSincronizar = facturaPedida && _factura && _arcaActivo();
    if (impresoraFiscal(usuarioDe(_container.read(authControllerProvider)->state()))) {
        // The dialog belongs to the window, not to this screen, and may outlive it; its print
        // action then does nothing.
        QPointer<PosScreen> self(this);
        opciones.imprimirTicket = [self] {
            if (self)
                sinEsperar(self->_imprimirTicket(), self.data());
        };
    }
    auto* dialogo = new VentaResultadoDialog(_container, venta, std::move(opciones), window());
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    // Closed, the keys come back to the search: the next scan lands at once.
    connect(dialogo, &QDialog::finished, this,
            [this] { QTimer::singleShot(0, this, [this] { _enfocarBusqueda(Qt::OtherFocusReason); }); });
    // A click anywhere else on the counter closes it, as Escape does.
    sinEsperar(abrirDescartable(dialogo), this);
}

QCoro::Task<void> PosScreen::cobrar()
{
    QPointer<PosScreen> self(this);
    // A copy taken in the same step as the total below. The payment dialogs suspend this
    // coroutine, and the sale must carry the lines that this total was made from.
    const QList<CartItem> lineas = _container.read(cartProvider)->state();
    if (lineas.isEmpty() || _enVuelo())
        co_return;
    // A sale on account is owed by someone, so it cannot go on without a customer.
    if (formaPago() == kCuentaCorriente && !cliente()) {
        SnackBar::show(this, QStringLiteral("Elegí un cliente para vender a cuenta corriente"));
        co_return;
    }
    const qint64 total = totalACobrar();
    if (formaPago() == QStringLiteral("efectivo")) {
        // The window owns the dialog and may destroy it during the wait. The weak pointer is then
        // null and deleting it does nothing; otherwise it is deleted here even if the screen has
        // gone.
        QPointer<EfectivoPagoDialog> dialogo = new EfectivoPagoDialog(total, window());
        const int respuesta = co_await mostrarDialogo(dialogo);
        delete dialogo.data();
        if (!self || respuesta != QDialog::Accepted)
            co_return;
    } else if (intento().pideCobroPoint(formaPago(), _mercadoPagoConectado)) {
        // No reference means no sale is sent: the cart stays as it is and the cashier can choose
        // again.
        const std::optional<QString> referencia = co_await _cobrarConPoint(total);
        if (!self || !referencia)
            co_return;
        // Stored before the sale is sent, so if registering fails the cart still knows about its
        // charge; _mostrar locks the cart and the customer at once.
        _intento().guardarReferenciaPoint(*referencia);
        _mostrar();
    }

    // Fetched again here rather than kept across the waits above, since the attempt is shared
    // state that may have changed meanwhile.
    IntentoDeVenta& cobro = _intento();
    NuevaVenta venta;
    if (cobro.cliente)
        venta.clienteId = cobro.cliente->id;
    venta.cliente = cobro.cliente;
    venta.facturaElectronica = _factura && _arcaActivo();
    venta.formaPago = cobro.formaPago;
    venta.items = lineas;
    venta.mpOrderId = cobro.mpOrderId();
    venta.referenciaPoint = cobro.referenciaPoint();
    // Filled in last because idPara() is given the sale: the fields set above are what it sees
    // when it chooses the id.
    venta.ventaId = cobro.idPara(venta);
    auto controller = _container.read(ventaControllerProvider);
    // The result is not read here; the listener on the controller picks it up. Nothing after the
    // wait touches the screen, so no check of self is needed.
    auto confirmacion = controller->confirmar(std::move(venta));
    co_await std::move(confirmacion);
}

QCoro::Task<std::optional<QString>> PosScreen::_cobrarConPoint(qint64 total)
{
    QPointer<PointChargeDialog> dialogo = new PointChargeDialog(_container, total, window());
    co_await mostrarDialogo(dialogo);
    // The result has to be read before the dialog is deleted; a dialog destroyed during the wait
    // counts as having none.
    std::optional<QString> referencia = dialogo ? dialogo->resultado() : std::nullopt;
    delete dialogo.data();
    co_return referencia;
}

QCoro::Task<void> PosScreen::_consultarMercadoPago()
{
    QPointer<PosScreen> self(this);
    bool conectado = false;
    try {
        // Runs in the background after opening. Its answer only sets the flag that cobrar() passes
        // to pideCobroPoint().
        auto repo = _container.read(mercadoPagoRepositoryProvider);
        auto consulta = repo->estaConectado();
        conectado = co_await std::move(consulta);
    } catch (...) {
        // Without an answer card sales are recorded without the terminal.
        co_return;
    }
    if (self)
        _mercadoPagoConectado = conectado;
}

QCoro::Task<void> PosScreen::_imprimirTicket()
{
    QPointer<PosScreen> self(this);
    // Read again at the moment of printing, since the dialog may stay open while the session or
    // its printer settings change.
    const std::optional<FiscalPrinterConfig> impresora = impresoraFiscal(usuarioDe(_container.read(authControllerProvider)->state()));
    if (!impresora)
        co_return;
    const FiscalPrinterConfig config = *impresora;
    QString fallo;
    try {
        // The coroutine owns the driver, which therefore lives until the print job it started has
        // finished.
        std::unique_ptr<FiscalPrinterDriver> driver = driverParaMarca(config.marca);
        auto impresion = driver->imprimirTicket(config);
        co_await std::move(impresion);
    } catch (const FiscalPrinterNoImplementadoException& e) {
        fallo = e.mensaje();
    } catch (const std::exception& e) {
        fallo = QString::fromUtf8(e.what());
    }
    // Success is silent. A failure only gives a message; the sale was registered before the ticket
    // could be asked for.
    if (self && !fallo.isEmpty())
        SnackBar::show(self, fallo);
}

bool PosScreen::confirmarSalida(std::function<void()> salir)
{
    return confirmarSalidaConCobro(_container, window(), std::move(salir));
}

void PosScreen::_emparejarCelular()
{
    // Repeats the conditions that _mostrar applies to the button, so the action holds to them by
    // itself, whatever calls it.
    if (!_emparejamientoPermitido() || intento().referenciaPoint() || _enVuelo())
        return;
    auto* dialogo = new PairingDialog(_container, window());
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once instead of waiting, so the dialog has to delete itself on closing.
    dialogo->open();
}
