/*
 * Shows one supplier in three blocks, each fed by its own provider keyed with the supplier's id,
 * so the account or the purchases can fail while the rest stays readable. Each subscription only
 * signals a change; the matching method then reads the current state and picks what to show. The
 * session decides whether the edit and payment buttons are visible. A payment runs as a coroutine
 * that can outlast the screen, so after each wait it works with copies and a guarded pointer, and
 * it invalidates the account provider to have the balance read again.
 */
#include "screens/proveedores/proveedor_detail_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "controllers/proveedores_controller.h"
#include "core/formato/formato.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/navigation/pagina_propia.h"
#include "core/navigation/sesion_actual.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/circular_progress.h"
#include "core/widgets/lista_de_filas.h"
#include "core/widgets/mostrar_dialogo.h"
#include "core/widgets/tono.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/proveedores_providers.h"
#include "screens/clientes/widgets/cuenta_corriente_vista.h"
#include "screens/clientes/widgets/pago_cta_cte_dialog.h"
#include "screens/compras/compra_detail_screen.h"
#include "screens/compras/widgets/compra_list_item.h"
#include "screens/proveedores/proveedor_form_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// One permission governs both the edit button and the payment button.
const QString kModificar = QStringLiteral("modificar_proveedores");

// The text can be selected with the mouse, so that a phone number or an address can be copied.
QLabel* texto(QWidget* parent, const QString& nombre, double tamano = 15)
{
    auto* label = new QLabel(parent);
    label->setObjectName(nombre);
    label->setFont(AppTheme::font(tamano));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* encabezado(const QString& titulo, QWidget* parent)
{
    auto* label = new QLabel(titulo, parent);
    label->setFont(AppTheme::font(18, QFont::Bold));
    return label;
}

QWidget* cargando(QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* centro = new QVBoxLayout(w);
    centro->addWidget(new CircularProgress(28, 3, QColor::fromRgba(AppColors::indigo), w), 0, Qt::AlignCenter);
    return w;
}

QLabel* aviso(QWidget* parent, const QString& nombre, Tono tono, const QString& t = {})
{
    auto* l = texto(parent, nombre);
    l->setText(t);
    aplicarTono(l, tono);
    return l;
}
} // namespace

// Zero and negative balances are both green: -500 and 0 give green, 1 gives amber.
QRgb ProveedorDetailScreen::colorDeSaldo(qint64 saldo)
{
    return saldo <= 0 ? AppColors::green : AppColors::amber;
}

ProveedorDetailScreen::ProveedorDetailScreen(ProviderContainer& container, QString proveedorId, QWidget* parent)
    : QWidget(parent), _container(container), _proveedorId(std::move(proveedorId)), _pagando(new AccionOcupada(this))
{
    setObjectName(QStringLiteral("proveedorDetailScreen"));
    _editarBoton = crearBotonDeBarra(QStringLiteral("edit"), QStringLiteral("Editar"), QStringLiteral("proveedorEditar"));
    connect(_editarBoton, &QToolButton::clicked, this, &ProveedorDetailScreen::_editar);

    auto* contenido = new QWidget;
    auto* columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(24, 24, 24, 24);
    columna->setSpacing(12);

    // Identity.
    auto* filaNombre = new QHBoxLayout;
    _nombre = texto(contenido, QStringLiteral("proveedorNombre"), 24);
    // Replaces the regular font that texto() has just set, so the size is repeated here.
    _nombre->setFont(AppTheme::font(24, QFont::Bold));
    _inactivo = new QLabel(QStringLiteral("Inactivo"), contenido);
    _inactivo->setObjectName(QStringLiteral("proveedorInactivo"));
    _inactivo->setFont(AppTheme::font(13, QFont::Bold));
    // The fill needs HexArgb, since the plain name() used for the text colour leaves the alpha out
    // and the background would be opaque.
    _inactivo->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 3px 10px;")
                                 .arg(QColor::fromRgba(AppColors::red).name(),
                                      AppColors::withOpacity(AppColors::red, 0.15).name(QColor::HexArgb)));
    filaNombre->addWidget(_nombre);
    filaNombre->addWidget(_inactivo);
    filaNombre->addStretch();
    columna->addLayout(filaNombre);
    _datos = texto(contenido, QStringLiteral("proveedorDatos"));
    columna->addWidget(_datos);

    // The current account.
    columna->addWidget(crearDivisor(contenido));
    auto* filaCuenta = new QHBoxLayout;
    filaCuenta->addWidget(encabezado(QStringLiteral("Cuenta corriente"), contenido));
    filaCuenta->addStretch();
    _pagoBoton = new QPushButton(materialIcon(QStringLiteral("add"), 18, QColor::fromRgba(AppColors::indigo)),
                                 QStringLiteral("Registrar pago"), contenido);
    _pagoBoton->setObjectName(QStringLiteral("proveedorRegistrarPago"));
    _pagoBoton->setProperty("variant", QStringLiteral("text"));
    _pagoBoton->setCursor(Qt::PointingHandCursor);
    // One payment at a time: a second click while one is sent does nothing.
    _pagando->vincular(_pagoBoton);
    // The click handler cannot await, so the coroutine is handed to sinEsperar together with this
    // screen.
    connect(_pagoBoton, &QPushButton::clicked, this, [this] { sinEsperar(_registrarPago(), this); });
    filaCuenta->addWidget(_pagoBoton);
    columna->addLayout(filaCuenta);
    _cuenta = new CuentaCorrienteVista(QStringLiteral("proveedor"), 18, contenido);
    columna->addWidget(_cuenta);

    // His purchases.
    columna->addWidget(crearDivisor(contenido));
    columna->addWidget(encabezado(QStringLiteral("Historial de compras"), contenido));
    // The order of the pages is what _mostrarCompras relies on: 0 loading, 1 error, 2 no
    // purchases, 3 the list. A page added in between shifts those numbers.
    _compras = new QStackedWidget(contenido);
    _compras->addWidget(cargando(_compras));
    _comprasError = aviso(_compras, QStringLiteral("proveedorComprasError"), Tono::rojo);
    _compras->addWidget(_comprasError);
    _compras->addWidget(aviso(_compras, QStringLiteral("proveedorSinCompras"), Tono::pizarra, QStringLiteral("Todavía no tiene compras.")));
    _comprasModelo = new ModeloDeFilas<CompraModel>([](const CompraModel& c) { return CompraListItem::titulo(c); }, this);
    _comprasLista = new ListaDeFilas;
    _comprasLista->setObjectName(QStringLiteral("proveedorCompras"));
    _comprasLista->setModel(_comprasModelo);
    _comprasLista->setItemDelegate(new CompraListItem(_comprasLista));
    _comprasLista->setAltoAlContenido();
    _compras->addWidget(_comprasLista);
    connect(_comprasLista, &ListaDeFilas::filaElegida, this, [this](int fila) {
        // The row number is checked against the model as it is now, because at() is then called
        // with it directly.
        if (fila < 0 || fila >= _comprasModelo->rowCount())
            return;
        if (Navigator* nav = Navigator::of(this))
            nav->push(new CompraDetailScreen(_container, _comprasModelo->at(fila).id));
    });
    columna->addWidget(_compras);
    columna->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("proveedorDetalleScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(contenido);
    _vista = new VistaDeDatos(scroll);
    _vista->setObjectName(QStringLiteral("proveedorDetalleVista"));

    _pagina = new PaginaPropia(container, {.title = QStringLiteral("Detalle del proveedor"), .body = _vista, .actions = {_editarBoton}});
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(_pagina);
    // The session belongs to the page, so this has to come after _pagina is created;
    // _mostrarPermisos reads it through the same pointer. The direct call sets the buttons for the
    // session as it already is.
    connect(_pagina->sesion(), &SesionActual::changed, this, &ProveedorDetailScreen::_mostrarPermisos);
    _mostrarPermisos();

    // Three requests side by side; each block follows its own.
    _subDetalle = container.listen(proveedorDetailProvider(_proveedorId), this, [this] { _mostrarProveedor(); });
    _subCuenta = container.listen(proveedorCuentaCorrienteProvider(_proveedorId), this, [this] { _mostrarCuenta(); });
    _subCompras = container.listen(proveedorComprasProvider(_proveedorId), this, [this] { _mostrarCompras(); });
    _mostrarProveedor();
    _mostrarCuenta();
    _mostrarCompras();
}

void ProveedorDetailScreen::_mostrarPermisos()
{
    const UserModel* user = _pagina->sesion()->user();
    // Without a user nothing is permitted and both buttons are hidden.
    const bool puede = user && user->hasPermission(kModificar);
    _editarBoton->setVisible(puede);
    _pagoBoton->setVisible(puede);
}

void ProveedorDetailScreen::_mostrarProveedor()
{
    const auto estado = _container.read(proveedorDetailProvider(_proveedorId))->state();
    // A false answer ends the update here, leaving the labels as they were. The value is
    // dereferenced right after, so the check has to stay first.
    if (!_vista->mostrar(estado))
        return;
    const ProveedorModel& p = *estado.value;
    _nombre->setText(p.nombre);
    _inactivo->setVisible(!p.activo);
    QStringList lineas;
    // Fields without a value leave no line and no gap: a supplier with only a CUIT and a phone
    // gets two lines, in the order listed here.
    for (const auto& [prefijo, valor] : {std::pair{QStringLiteral("CUIT: "), p.cuit}, std::pair{QStringLiteral("Contacto: "), p.contacto},
                                        std::pair{QStringLiteral("Dirección: "), p.direccion},
                                        std::pair{QStringLiteral("Teléfono: "), p.telefono}, std::pair{QStringLiteral("Email: "), p.email}})
        if (valor)
            lineas.append(prefijo + *valor);
    _datos->setText(lineas.join(QLatin1Char('\n')));
    // Hidden when there are no lines, so the layout does not reserve a row and its spacing for an
    // empty label.
    _datos->setVisible(!lineas.isEmpty());
}

void ProveedorDetailScreen::_mostrarCuenta()
{
    const auto estado = _container.read(proveedorCuentaCorrienteProvider(_proveedorId))->state();
    // The error is tested first, so it wins even over a state that also holds a value. Loading is
    // shown only when there is neither.
    if (estado.hasError())
        _cuenta->mostrarError(estado.errorMessage());
    else if (!estado.hasValue())
        _cuenta->mostrarCargando();
    else
        _cuenta->mostrar(estado.value->saldo, colorDeSaldo(estado.value->saldo), estado.value->movimientos.data);
}

void ProveedorDetailScreen::_mostrarCompras()
{
    const auto estado = _container.read(proveedorComprasProvider(_proveedorId))->state();
    // Same order as in _mostrarCuenta: error, then no value yet, then data.
    if (estado.hasError()) {
        _comprasError->setText(QStringLiteral("Error al cargar compras: ") + estado.errorMessage());
        _compras->setCurrentIndex(1);
        return;
    }
    if (!estado.hasValue()) {
        _compras->setCurrentIndex(0);
        return;
    }
    // The model is filled before the page is switched, so the list does not appear with its
    // previous rows.
    _comprasModelo->poner(estado.value->data);
    _compras->setCurrentIndex(estado.value->data.isEmpty() ? 2 : 3);
}

void ProveedorDetailScreen::_editar()
{
    const auto estado = _container.read(proveedorDetailProvider(_proveedorId))->state();
    // The button can be visible before the supplier has loaded, or after loading failed; a click
    // then does nothing. The form takes its own copy of the supplier, so later changes in the
    // provider do not alter what is being edited.
    if (!estado.hasValue())
        return;
    if (Navigator* nav = Navigator::of(this))
        nav->push(new ProveedorFormScreen(_container, *estado.value));
}

QCoro::Task<void> ProveedorDetailScreen::_registrarPago()
{
    if (_pagando->ocupado())
        co_return;
    // The screen can be destroyed while the dialog is open or the payment is being sent. The
    // container and the id are taken out now, because members cannot be reached through a dead
    // this after a wait; self tells whether the screen still exists.
    QPointer<ProveedorDetailScreen> self(this);
    ProviderContainer& container = _container;
    const QString id = _proveedorId;
    // Not loaded yet, or failed: nothing is owed as far as this screen knows.
    const auto cuenta = container.read(proveedorCuentaCorrienteProvider(id))->state();
    const qint64 saldo = cuenta.hasValue() ? cuenta.value->saldo : 0;
    // The dialog's parent is the window, not this screen, so it can also be destroyed from outside
    // during the wait. The QPointer turns null in that case.
    QPointer<PagoCtaCteDialog> dialogo = new PagoCtaCteDialog(saldo, window());
    co_await mostrarDialogoDescartable(dialogo);
    // The result is copied out before the dialog is deleted. A dialog that has vanished counts as
    // no payment, and deleting a null pointer is harmless.
    const std::optional<PagoCtaCte> pago = dialogo ? dialogo->resultado() : std::nullopt;
    delete dialogo.data();
    // Without the screen _pagando is gone too, so nothing is sent even if a payment was confirmed.
    if (!self || !pago)
        co_return;
    // A coroutine lambda keeps its captures in the closure object, not in its own frame. Holding
    // it in a named local keeps that object alive until the await below ends.
    auto accion = [&container, id, pago, self]() -> QCoro::Task<void> {
        auto repo = container.read(proveedoresRepositoryProvider);
        auto pedido = repo->registrarPago(id, pago->formaPago, pago->monto, pago->nota);
        co_await std::move(pedido);
        // The balance and movements are read again whatever the answer said.
        container.invalidate(proveedorCuentaCorrienteProvider(id));
        // Tested again, since the screen may have been closed while the request was on its way.
        if (self)
            SnackBar::show(self, QStringLiteral("Pago registrado"));
    };
    auto ejecucion = _pagando->ejecutar(accion, QStringLiteral("No se pudo registrar: "));
    co_await std::move(ejecucion);
}
