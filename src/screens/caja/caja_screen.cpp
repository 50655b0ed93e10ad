/*
 * Builds the register page once, as a stack of three faces (reading failed, no open register, open
 * register), and afterwards only switches faces and refills the summary. The session and register
 * subscriptions both lead to _mostrar, which reads the current states afresh and picks the face.
 * The three operations follow one path: leave if busy, await a dialog, then run the controller
 * call through the shared _ocupada. None of them redraws the page; that is left to the register
 * subscription. The page can be destroyed while a coroutine is suspended, so each one checks a
 * QPointer to it after the dialog and gives its action copies instead of `this`.
 */
#include "screens/caja/caja_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "controllers/auth_controller.h"
#include "core/formato/formato.h"
#include "core/navigation/app_scaffold.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/mostrar_dialogo.h"
#include "core/widgets/tono.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/auth_providers.h"
#include "providers/caja_providers.h"
#include "providers/core_providers.h"
#include "providers/dispositivos_providers.h"
#include "screens/caja/caja_historial_screen.h"
#include "screens/caja/widgets/abrir_caja_dialog.h"
#include "screens/caja/widgets/cerrar_caja_dialog.h"
#include "screens/caja/widgets/movimiento_dialog.h"
#include "screens/caja/widgets/resultado_cierre_dialog.h"
#include "screens/dispositivos/dispositivos_list_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Permission names passed to hasPermission: the first shows the open button, the second the whole
// block of actions of an open register.
const QString kAbrir = QStringLiteral("abrir_caja");
const QString kActualizar = QStringLiteral("actualizar_caja");
constexpr int kAncho = 640;

QLabel* textoCentrado(const QString& texto, int tamano, const char* nombre, QWidget* parent)
{
    auto* label = new QLabel(texto, parent);
    label->setObjectName(QString::fromLatin1(nombre));
    label->setFont(AppTheme::font(tamano));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QPushButton* boton(const QString& texto, const char* icono, bool relleno, const char* nombre, QWidget* parent)
{
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(QString::fromLatin1(nombre));
    if (relleno)
        b->setProperty("variant", QStringLiteral("filled"));
    // The icon is painted in one fixed colour, so it has to be chosen together with the variant:
    // white on a filled button, indigo otherwise.
    b->setIcon(materialIcon(QString::fromLatin1(icono), 20, relleno ? QColor(Qt::white) : QColor::fromRgba(AppColors::indigo)));
    b->setIconSize(QSize(20, 20));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A column at most `kAncho` wide, centred, with the empty space around it.
QWidget* angosto(QWidget* contenido)
{
    // Created without a parent: the scroll area that receives it becomes its owner, and adding the
    // content to the layout reparents it here.
    auto* marco = new QWidget;
    auto* fila = new QHBoxLayout(marco);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addStretch(1);
    contenido->setMaximumWidth(kAncho);
    // The factor of 1000 against 1 on each side gives the content nearly all the width until it
    // reaches its maximum; the rest is then split between the two stretches. In 1000 pixels the
    // column takes 640 and each side about 180. With equal factors it would be squeezed on narrow
    // windows.
    fila->addWidget(contenido, 1000);
    fila->addStretch(1);
    return marco;
}

// The server opened or closed this device's register: the history and the devices list, when
// already read, would show it missing or still open. Offline the server knows nothing yet, so what
// was read stays.
void registrosCambiaron(ProviderContainer& container)
{
    container.invalidate(cajaHistorialProvider);
    container.invalidate(dispositivosListProvider);
}

// One line of the summary: its label at the left, its amount at the right.
QWidget* filaDeResumen(const QString& etiqueta, qint64 centavos, bool total, QWidget* parent)
{
    auto* fila = new QWidget(parent);
    auto* capa = new QHBoxLayout(fila);
    capa->setContentsMargins(0, 0, 0, 0);
    const QFont fuente = total ? AppTheme::font(16, QFont::Bold) : AppTheme::font(14);
    auto* nombre = new QLabel(etiqueta, fila);
    auto* monto = new QLabel(montoSimple(centavos), fila);
    // The amount label has the same object name in each row; the accessible name given to the row
    // below is what tells one row from another.
    monto->setObjectName(QStringLiteral("monto"));
    for (QLabel* l : {nombre, monto})
        l->setFont(fuente);
    fila->setAccessibleName(etiqueta);
    capa->addWidget(nombre);
    capa->addStretch();
    capa->addWidget(monto);
    return fila;
}
} // namespace

CajaScreen::CajaScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("cajaScreen"));
    _ocupada = new AccionOcupada(this);
    _caras = new QStackedWidget;

    // The reading failed: say so and offer to read again. Never the empty register, which would
    // invite opening a second one.
    _fallo = new QWidget(_caras);
    auto* columnaFallo = new QVBoxLayout(_fallo);
    columnaFallo->setContentsMargins(24, 80, 24, 24);
    columnaFallo->setSpacing(16);
    auto* fallo = textoCentrado(QStringLiteral("No pudimos cargar el estado de la caja."), 16, "cajaFallo", _fallo);
    columnaFallo->addWidget(fallo);
    auto* reintentar = boton(QStringLiteral("Reintentar"), "refresh", false, "reintentarButton", _fallo);
    columnaFallo->addWidget(reintentar, 0, Qt::AlignHCenter);
    columnaFallo->addStretch();
    // A slot cannot co_await, so the task goes to sinEsperar together with the page. The
    // controller is read from the container at each click, not captured once.
    connect(reintentar, &QPushButton::clicked, this, [this] { sinEsperar(_container.read(cajaControllerProvider)->refresh(), this); });

    // No open register.
    _cerrada = new QWidget(_caras);
    auto* columnaCerrada = new QVBoxLayout(_cerrada);
    columnaCerrada->setContentsMargins(24, 72, 24, 24);
    columnaCerrada->setSpacing(0);
    auto* icono = new QLabel(_cerrada);
    icono->setPixmap(materialPixmap(QStringLiteral("point_of_sale"), 64, QColor::fromRgba(AppColors::grey)));
    icono->setAlignment(Qt::AlignCenter);
    columnaCerrada->addWidget(icono);
    columnaCerrada->addSpacing(16);
    columnaCerrada->addWidget(textoCentrado(QStringLiteral("No hay una caja abierta."), 16, "cajaVacia", _cerrada));
    columnaCerrada->addSpacing(24);
    _abrir = boton(QStringLiteral("Abrir caja"), "lock_open", true, "abrirCajaButton", _cerrada);
    _abrir->setMinimumWidth(200);
    columnaCerrada->addWidget(_abrir, 0, Qt::AlignHCenter);
    columnaCerrada->addStretch();

    // An open register: the pending mark, the summary and the actions, scrolled on short windows.
    _abierta = new QWidget;
    auto* columna = new QVBoxLayout(_abierta);
    columna->setContentsMargins(24, 20, 24, 24);
    columna->setSpacing(0);
    _aviso = new QFrame(_abierta);
    _aviso->setObjectName(QStringLiteral("cajaSinConexion"));
    _aviso->setProperty("aviso", QStringLiteral("ambar"));
    auto* filaAviso = new QHBoxLayout(_aviso);
    filaAviso->setContentsMargins(16, 12, 16, 12);
    filaAviso->setSpacing(12);
    auto* iconoAviso = new QLabel(_aviso);
    iconoAviso->setPixmap(materialPixmap(QStringLiteral("sync_problem"), 24, QColor::fromRgba(AppColors::amber)));
    auto* textoAviso = new QLabel(QStringLiteral("Caja abierta sin conexión — se sincroniza sola."), _aviso);
    textoAviso->setObjectName(QStringLiteral("cajaSinConexionTexto"));
    textoAviso->setFont(AppTheme::font(14, QFont::DemiBold));
    textoAviso->setWordWrap(true);
    filaAviso->addWidget(iconoAviso);
    filaAviso->addWidget(textoAviso, 1);
    columna->addWidget(_aviso);
    // This gap is an item of its own and stays when the notice is hidden: the card then starts 32
    // pixels down, 20 of margin plus these 12.
    columna->addSpacing(12);

    auto* tarjeta = new QFrame(_abierta);
    tarjeta->setObjectName(QStringLiteral("cajaResumen"));
    tarjeta->setProperty("card", true);
    auto* capaTarjeta = new QVBoxLayout(tarjeta);
    capaTarjeta->setContentsMargins(20, 16, 20, 16);
    capaTarjeta->setSpacing(10);
    _tituloResumen = new QLabel(tarjeta);
    _tituloResumen->setObjectName(QStringLiteral("cajaResumenTitulo"));
    _tituloResumen->setFont(AppTheme::font(18, QFont::Bold));
    capaTarjeta->addWidget(_tituloResumen);
    capaTarjeta->addWidget(crearDivisor(tarjeta));
    // Holds nothing but the rows that are rebuilt. The title and the divider stay outside, so
    // emptying this layout does not touch them.
    _resumen = new QWidget(tarjeta);
    _filasResumen = new QVBoxLayout(_resumen);
    _filasResumen->setContentsMargins(0, 0, 0, 0);
    _filasResumen->setSpacing(10);
    capaTarjeta->addWidget(_resumen);
    columna->addWidget(tarjeta);

    _acciones = new QWidget(_abierta);
    auto* capaAcciones = new QVBoxLayout(_acciones);
    capaAcciones->setContentsMargins(0, 16, 0, 0);
    capaAcciones->setSpacing(12);
    _movimiento = boton(QStringLiteral("Registrar movimiento"), "swap_horiz", false, "movimientoButton", _acciones);
    _cerrar = boton(QStringLiteral("Cerrar caja"), "lock", true, "cerrarCajaButton", _acciones);
    capaAcciones->addWidget(_movimiento);
    capaAcciones->addWidget(_cerrar);
    columna->addWidget(_acciones);
    columna->addStretch();

    auto* desplazable = new QScrollArea(_caras);
    // Lets the frame follow the width of the window. Without it the frame would keep its own size
    // and the side stretches in angosto would have no space to share out.
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setWidget(angosto(_abierta));

    // The order counts: _mostrarAbierta selects the open register by index 2, because the scroll
    // area is not kept in a member. A face inserted before it would change that index.
    _caras->addWidget(_fallo);
    _caras->addWidget(_cerrada);
    _caras->addWidget(desplazable);
    _vista = new VistaDeDatos(_caras);

    // The three buttons are tied to the same busy flag, and each operation checks that flag again
    // on entry.
    for (QPushButton* b : {_abrir, _movimiento, _cerrar})
        _ocupada->vincular(b);
    connect(_abrir, &QPushButton::clicked, this, [this] { sinEsperar(_abrirCaja(), this); });
    connect(_movimiento, &QPushButton::clicked, this, [this] { sinEsperar(_registrarMovimiento(), this); });
    // The totals come from the register on screen at the moment of the click. With none on screen
    // the click does nothing.
    connect(_cerrar, &QPushButton::clicked, this, [this] {
        if (_mostrada)
            sinEsperar(_cerrarCaja(_mostrada->resumen), this);
    });

    _dispositivos = crearBotonDeBarra(QStringLiteral("devices"), QStringLiteral("Dispositivos"), QStringLiteral("dispositivosButton"));
    connect(_dispositivos, &QToolButton::clicked, this, &CajaScreen::_abrirDispositivos);
    auto* historial = crearBotonDeBarra(QStringLiteral("history"), QStringLiteral("Historial"), QStringLiteral("historialButton"));
    connect(historial, &QToolButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->push(new CajaHistorialScreen(_container));
    });
    auto* actualizar = crearBotonDeBarra(QStringLiteral("refresh"), QStringLiteral("Actualizar"), QStringLiteral("actualizarButton"));
    connect(actualizar, &QToolButton::clicked, this, [this] { sinEsperar(_container.read(cajaControllerProvider)->refresh(), this); });
    // The key goes through click(), which does nothing on a disabled button, so the key and the
    // button obey the same condition.
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, actualizar, &QToolButton::click);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new AppScaffold(container, {.title = QStringLiteral("Caja"),
                                                .body = _vista,
                                                .section = AppSection::caja,
                                                .actions = {_dispositivos, historial, actualizar}}));

    // Subscribed only now that the widgets exist, since _mostrar uses the devices button, the view
    // and the faces. The session matters as much as the register because role and permissions
    // decide which buttons are visible. The direct call at the end draws the state already there
    // without waiting for a change.
    _sesion = container.listen(authControllerProvider, this, [this] { _mostrar(); });
    _caja = container.listen(cajaControllerProvider, this, [this] { _mostrar(); });
    _mostrar();
}

// The result may be null, so callers test it before asking for a role or permission. They use the
// pointer at once and do not hold it across a co_await.
const UserModel* CajaScreen::_usuario() const
{
    return usuarioDe(_container.read(authControllerProvider)->state());
}

// The order of the tests decides the face. The error comes first, so a state with both an error
// and a value shows the failure; then a missing value shows the spinner; only then is the register
// itself looked at.
void CajaScreen::_mostrar()
{
    const UserModel* user = _usuario();
    _dispositivos->setVisible(user && user->esAdministrador());
    const auto estado = _container.read(cajaControllerProvider)->state();
    if (estado.hasError()) {
        // Forgotten together with the face, so the close button has no register to act on while
        // the failure is shown.
        _mostrada.reset();
        _vista->mostrarContenido();
        _caras->setCurrentWidget(_fallo);
        return;
    }
    // A reload keeps what was shown; only the very first reading shows the spinner.
    if (!estado.hasValue()) {
        _vista->mostrarCargando();
        return;
    }
    _vista->mostrarContenido();
    // Two levels of absence: the outer value tells that a reading finished, the inner optional
    // whether it found a register. One that is found but no longer open is treated like none.
    const std::optional<CajaModel>& caja = *estado.value;
    if (!caja || !caja->estaAbierta()) {
        _mostrada.reset();
        // Without the permission the face still appears, with its message but no button.
        _abrir->setVisible(user && user->hasPermission(kAbrir));
        _caras->setCurrentWidget(_cerrada);
        return;
    }
    _mostrarAbierta(*caja, user);
}

void CajaScreen::_mostrarAbierta(const CajaModel& caja, const UserModel* user)
{
    // A copy is kept because the argument comes from the state local to _mostrar, while the close
    // button needs the register later.
    _mostrada = caja;
    _aviso->setVisible(caja.offline);
    _tituloResumen->setText(caja.nombreDispositivo ? QStringLiteral("Resumen — ") + *caja.nombreDispositivo
                                                   : QStringLiteral("Resumen"));
    // The rows are thrown away and rebuilt on each call. takeAt hands over the layout item but
    // does not delete its widget: deleting the item alone would leave the old labels as children
    // of _resumen, drawn beneath the new ones. The widget goes first because it is reached through
    // the item.
    while (QLayoutItem* item = _filasResumen->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The totals are optional even for an open register. When they are missing a sentence takes
    // their place, since rows of zeros would read as real amounts.
    if (!caja.resumen) {
        auto* sinResumen = new QLabel(QStringLiteral("Sin conexión: el resumen se actualiza al sincronizar."), _resumen);
        sinResumen->setObjectName(QStringLiteral("cajaSinResumen"));
        sinResumen->setFont(AppTheme::font(14));
        sinResumen->setWordWrap(true);
        aplicarTono(sinResumen, Tono::pizarra);
        _filasResumen->addWidget(sinResumen);
    } else {
        const CajaResumenModel& r = *caja.resumen;
        // The order of the two arrays is the order on screen: four plain rows, a divider, then
        // five bold ones. The amounts are in cents.
        const std::pair<const char*, qint64> movimientos[] = {
            {"Monto inicial", r.montoInicial}, {"Ventas", r.ventas}, {"Ingresos", r.ingresos}, {"Retiros", r.retiros}};
        const std::pair<const char*, qint64> totales[] = {{"Total efectivo", r.totalEfectivo},
                                                          {"Total tarjeta", r.totalTarjeta},
                                                          {"Total transferencia", r.totalTransferencia},
                                                          {"Total Mercado Pago", r.totalMercadoPago},
                                                          {"Total cuenta corriente", r.totalCuentaCorriente}};
        for (const auto& [etiqueta, monto] : movimientos)
            _filasResumen->addWidget(filaDeResumen(QString::fromUtf8(etiqueta), monto, false, _resumen));
        _filasResumen->addWidget(crearDivisor(_resumen));
        for (const auto& [etiqueta, monto] : totales)
            _filasResumen->addWidget(filaDeResumen(QString::fromUtf8(etiqueta), monto, true, _resumen));
    }
    // Hidden as a block: a user without the permission can read the totals but neither record a
    // movement nor close.
    _acciones->setVisible(user && user->hasPermission(kActualizar));
    _caras->setCurrentIndex(2);
}

void CajaScreen::_abrirDispositivos()
{
    // The role is asked again now: the session may have changed since the button was drawn.
    const UserModel* user = _usuario();
    if (!user || !user->esAdministrador()) {
        // Hidden here at once, so the button agrees with the refusal without depending on the next
        // _mostrar.
        _dispositivos->hide();
        SnackBar::show(this, DispositivosListScreen::kSoloAdministrador);
        return;
    }
    if (Navigator* nav = Navigator::of(this))
        nav->push(new DispositivosListScreen(_container));
}

QCoro::Task<void> CajaScreen::_abrirCaja()
{
    if (_ocupada->ocupado())
        co_return;
    // Both pointers are guarded because the dialog stays open as long as the user likes. Meanwhile
    // the page may be destroyed, and so may the dialog, whose parent is the window and not the
    // page.
    QPointer<CajaScreen> self(this);
    QPointer<AbrirCajaDialog> dialogo = new AbrirCajaDialog(_container.read(secureStorageServiceProvider), window());
    co_await mostrarDialogo(dialogo);
    // A dialog that no longer exists counts as cancelled. The result is copied out before the
    // delete, since resultado() returns a reference into the dialog. The delete also runs when the
    // page is gone, and does nothing on a null pointer.
    const std::optional<AperturaDeCaja> apertura = dialogo ? dialogo->resultado() : std::nullopt;
    delete dialogo.data();
    if (!self || !apertura)
        co_return;
    // The counter's name reaches the server through the store, where the dialog left it.
    auto controller = _container.read(cajaControllerProvider);
    // The action gets the address of the container, not the page, so it can finish after the page
    // is destroyed. The container has to outlive it.
    ProviderContainer* container = &_container;
    const qint64 monto = apertura->montoInicial;
    // A coroutine lambda finds its captures in the lambda object, not in its own frame, so that
    // object must live until the run ends. Keeping it as a named local of this coroutine holds it
    // through the await below.
    auto accion = [controller, container, monto]() -> QCoro::Task<void> {
        auto apertura = controller->abrir(monto);
        co_await std::move(apertura);
        // The outcome is read from the controller's state. The lists are invalidated only when
        // that state has a value, the value holds a register and the register is not offline; an
        // opening still waiting to synchronise fails the last test.
        const auto estado = controller->state();
        if (estado.hasValue() && *estado.value && !(*estado.value)->offline)
            registrosCambiaron(*container);
    };
    auto ejecucion = _ocupada->ejecutar(accion, QString());
    co_await std::move(ejecucion);
}


// Same path as opening, but nothing is invalidated afterwards: a movement changes neither which
// registers exist nor whether they are open.
QCoro::Task<void> CajaScreen::_registrarMovimiento()
{
    if (_ocupada->ocupado())
        co_return;
    QPointer<CajaScreen> self(this);
    QPointer<MovimientoDialog> dialogo = new MovimientoDialog(window());
    co_await mostrarDialogo(dialogo);
    const std::optional<MovimientoDeCaja> movimiento = dialogo ? dialogo->resultado() : std::nullopt;
    delete dialogo.data();
    if (!self || !movimiento)
        co_return;
    auto controller = _container.read(cajaControllerProvider);
    const MovimientoDeCaja m = *movimiento;
    auto accion = [controller, m]() -> QCoro::Task<void> {
        auto registro = controller->registrarMovimiento(m.monto, m.nota, m.tipo);
        co_await std::move(registro);
    };
    auto ejecucion = _ocupada->ejecutar(accion, QString());
    co_await std::move(ejecucion);
}

// The totals are taken by value so they live in the coroutine's frame. A reference would point
// into _mostrada, which _mostrar can reset or replace while the dialog is open.
QCoro::Task<void> CajaScreen::_cerrarCaja(std::optional<CajaResumenModel> resumen)
{
    if (_ocupada->ocupado())
        co_return;
    QPointer<CajaScreen> self(this);
    QPointer<CerrarCajaDialog> dialogo = new CerrarCajaDialog(resumen, window());
    co_await mostrarDialogo(dialogo);
    const std::optional<qint64> declarado = dialogo ? dialogo->resultado() : std::nullopt;
    delete dialogo.data();
    if (!self || !declarado)
        co_return;
    auto controller = _container.read(cajaControllerProvider);
    ProviderContainer* container = &_container;
    // Carries the closed register out of the action, with ownership shared by the action and this
    // coroutine. It stays empty when cerrar() throws, and then no result is shown.
    auto cerrada = std::make_shared<std::optional<CajaModel>>();
    const qint64 monto = *declarado;
    auto accion = [controller, container, monto, cerrada]() -> QCoro::Task<void> {
        auto cierre = controller->cerrar(monto);
        *cerrada = co_await std::move(cierre);
        if (!(*cerrada)->offline)
            registrosCambiaron(*container);
    };
    auto ejecucion = _ocupada->ejecutar(accion, QString());
    co_await std::move(ejecucion);
    // If the page went away during the closing, only the result window is skipped; the closing
    // itself and the invalidation do not depend on the page.
    if (self && *cerrada)
        _mostrarResultadoCierre(**cerrada);
}

void CajaScreen::_mostrarResultadoCierre(const CajaModel& cerrada)
{
    auto* dialogo = new ResultadoCierreDialog(cerrada, window());
    // Nobody awaits this dialog or reads a result from it: open() returns at once, so the dialog
    // has to delete itself when closed, unlike those deleted by their own coroutine.
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->open();
}
