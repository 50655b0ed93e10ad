/*
 * Shows one customer in blocks that load independently: identity, purchase totals, current account
 * and sales. The constructor builds the widgets first and then takes one of two paths: a local
 * copy is drawn at once with no provider listened to, while any other customer gets a listener and
 * a first drawing for each block. The methods behind those listeners read the current state from
 * the container instead of receiving it, so they can run again at any moment. Stacked widgets are
 * switched by page number, which ties those methods to the order in which the constructor adds the
 * pages. Taking a payment is a coroutine that invalidates the account when the request succeeds.
 */
#include "screens/clientes/cliente_detail_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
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
#include "providers/cifras_del_dia.h"
#include "providers/clientes_providers.h"
#include "screens/clientes/cliente_form_screen.h"
#include "screens/clientes/widgets/cuenta_corriente_vista.h"
#include "screens/clientes/widgets/pago_cta_cte_dialog.h"
#include "screens/ventas/venta_detail_screen.h"
#include "screens/ventas/widgets/venta_historial_item.h"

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
// The text can be selected with the mouse, so that a phone number or an amount can be copied from
// the screen.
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

// The waiting page of the statistics and sales stacks, where it is added first and so has index 0.
QWidget* cargando(QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* centro = new QVBoxLayout(w);
    centro->addWidget(new CircularProgress(28, 3, QColor::fromRgba(AppColors::indigo), w), 0, Qt::AlignCenter);
    return w;
}

// Only 1 takes the singular: "1 venta", but "0 ventas" and "2 ventas".
QString ventas(qint64 cantidad)
{
    return QString::number(cantidad) + (cantidad == 1 ? QStringLiteral(" venta") : QStringLiteral(" ventas"));
}
} // namespace

// Zero or a negative balance is green whatever the limit. Reaching the limit is still amber and
// only passing it is red: with a limit of 10000 cents, 10000 is amber and 10001 red. With no limit
// a debt stays amber, while a limit of 0 makes any debt red.
QRgb ClienteDetailScreen::colorDeSaldo(qint64 saldo, std::optional<qint64> limite)
{
    if (saldo <= 0)
        return AppColors::green;
    return limite && saldo > *limite ? AppColors::red : AppColors::amber;
}

ClienteDetailScreen::ClienteDetailScreen(ProviderContainer& container, QString clienteId, QWidget* parent)
    : ClienteDetailScreen(container, std::move(clienteId), std::nullopt, parent)
{
}

// For a customer already on the server only the id is taken from the row, so the values shown come
// from the provider and not from the list.
ClienteDetailScreen::ClienteDetailScreen(ProviderContainer& container, const ClienteModel& cliente, QWidget* parent)
    : ClienteDetailScreen(container, cliente.id, cliente.pendienteSync ? std::optional(cliente) : std::nullopt, parent)
{
}

// The other two constructors end here. _clienteId and _local are const, so a screen opened with a
// local copy stays in that mode for its whole life, even if the customer is sent to the server
// meanwhile.
ClienteDetailScreen::ClienteDetailScreen(ProviderContainer& container, QString clienteId, std::optional<ClienteModel> local,
                                         QWidget* parent)
    : QWidget(parent), _container(container), _clienteId(std::move(clienteId)), _local(std::move(local)),
      _pagando(new AccionOcupada(this))
{
    setObjectName(QStringLiteral("clienteDetailScreen"));
    _editarBoton = crearBotonDeBarra(QStringLiteral("edit"), QStringLiteral("Editar"), QStringLiteral("clienteEditar"));
    connect(_editarBoton, &QToolButton::clicked, this, &ClienteDetailScreen::_editar);

    // Created without a parent because the scroll area takes ownership of it in setWidget() below.
    auto* contenido = new QWidget;
    auto* columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(24, 24, 24, 24);
    columna->setSpacing(12);

    // Identity.
    auto* filaNombre = new QHBoxLayout;
    _nombre = texto(contenido, QStringLiteral("clienteNombre"), 24);
    _nombre->setFont(AppTheme::font(24, QFont::Bold));
    _inactivo = new QLabel(QStringLiteral("Inactivo"), contenido);
    _inactivo->setObjectName(QStringLiteral("clienteInactivo"));
    _inactivo->setFont(AppTheme::font(13, QFont::Bold));
    _inactivo->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 3px 10px;")
                                 .arg(QColor::fromRgba(AppColors::red).name(),
                                      AppColors::withOpacity(AppColors::red, 0.15).name(QColor::HexArgb)));
    filaNombre->addWidget(_nombre);
    filaNombre->addWidget(_inactivo);
    filaNombre->addStretch();
    columna->addLayout(filaNombre);
    _datos = texto(contenido, QStringLiteral("clienteDatos"));
    columna->addWidget(_datos);
    // A customer created here and not yet sent: the server knows nothing of him so far.
    _sinSincronizar = texto(contenido, QStringLiteral("clienteSinSincronizar"));
    _sinSincronizar->setText(QStringLiteral("Sin sincronizar: sus compras y su cuenta corriente se verán cuando se sincronice."));
    aplicarTono(_sinSincronizar, Tono::pizarra);
    _sinSincronizar->setVisible(_local.has_value());
    columna->addWidget(_sinSincronizar);
    // Everything that depends on the server hangs from this one widget, so hiding it removes the
    // totals, the account and the sales together. Its children are built for a local customer too,
    // since _mostrarPermisos() uses the payment button in both modes.
    auto* delServidor = new QWidget(contenido);
    delServidor->setVisible(!_local);
    auto* servidor = new QVBoxLayout(delServidor);
    servidor->setContentsMargins(0, 0, 0, 0);
    servidor->setSpacing(12);
    columna->addWidget(delServidor);

    // What he bought.
    servidor->addWidget(crearDivisor(delServidor));
    servidor->addWidget(encabezado(QStringLiteral("Total comprado"), delServidor));
    // The page order is fixed by _mostrarEstadisticas(): 0 waiting, 1 error, 2 the cards.
    _estadisticas = new QStackedWidget(delServidor);
    _estadisticas->addWidget(cargando(_estadisticas));
    _estadisticasError = texto(_estadisticas, QStringLiteral("clienteEstadisticasError"));
    aplicarTono(_estadisticasError, Tono::rojo);
    _estadisticas->addWidget(_estadisticasError);
    auto* tarjetas = new QWidget(_estadisticas);
    auto* filaTarjetas = new QHBoxLayout(tarjetas);
    filaTarjetas->setContentsMargins(0, 0, 0, 0);
    filaTarjetas->setSpacing(12);
    // The order of these titles must match the today, month, year order in which
    // _mostrarEstadisticas() walks the figures, because nothing else links a card to its period.
    for (const QString& titulo : {QStringLiteral("Hoy"), QStringLiteral("Este mes"), QStringLiteral("Este año")}) {
        auto* card = new QFrame(tarjetas);
        card->setProperty("card", true);
        auto* capa = new QVBoxLayout(card);
        capa->setContentsMargins(16, 14, 16, 14);
        auto* t = new QLabel(titulo, card);
        t->setFont(AppTheme::font(13));
        aplicarTono(t, Tono::pizarra);
        auto* total = texto(card, QStringLiteral("periodoTotal"), 22);
        total->setFont(AppTheme::font(22, QFont::Bold));
        auto* cantidad = texto(card, QStringLiteral("periodoCantidad"), 13);
        capa->addWidget(t);
        capa->addWidget(total);
        capa->addWidget(cantidad);
        // Total and count alternate, so the list ends as 0 and 1 for today, 2 and 3 for the month,
        // 4 and 5 for the year.
        _periodos << total << cantidad;
        filaTarjetas->addWidget(card, 1);
    }
    _estadisticas->addWidget(tarjetas);
    servidor->addWidget(_estadisticas);

    // The current account.
    servidor->addWidget(crearDivisor(delServidor));
    auto* filaCuenta = new QHBoxLayout;
    filaCuenta->addWidget(encabezado(QStringLiteral("Cuenta corriente"), delServidor));
    filaCuenta->addStretch();
    _pagoBoton = new QPushButton(materialIcon(QStringLiteral("add"), 18, QColor::fromRgba(AppColors::indigo)),
                                 QStringLiteral("Registrar pago"), delServidor);
    _pagoBoton->setObjectName(QStringLiteral("clienteRegistrarPago"));
    _pagoBoton->setProperty("variant", QStringLiteral("text"));
    _pagoBoton->setCursor(Qt::PointingHandCursor);
    // One payment at a time: a second click while one is sent does nothing.
    _pagando->vincular(_pagoBoton);
    connect(_pagoBoton, &QPushButton::clicked, this, [this] { sinEsperar(_registrarPago(), this); });
    filaCuenta->addWidget(_pagoBoton);
    servidor->addLayout(filaCuenta);
    _cuenta = new CuentaCorrienteVista(QStringLiteral("cliente"), 20, delServidor);
    _limite = texto(_cuenta, QStringLiteral("clienteLimite"), 13);
    // Undoes the wrapping set by texto(): the limit sits beside the balance and should stay on one
    // line.
    _limite->setWordWrap(false);
    aplicarTono(_limite, Tono::pizarra);
    _cuenta->agregarJuntoAlSaldo(_limite);
    servidor->addWidget(_cuenta);

    // His sales.
    servidor->addWidget(crearDivisor(delServidor));
    servidor->addWidget(encabezado(QStringLiteral("Historial de ventas"), delServidor));
    // The page order is fixed by _mostrarVentas(): 0 waiting, 1 error, 2 no sales, 3 the list.
    _ventas = new QStackedWidget(delServidor);
    _ventas->addWidget(cargando(_ventas));
    _ventasError = texto(_ventas, QStringLiteral("clienteVentasError"));
    aplicarTono(_ventasError, Tono::rojo);
    _ventas->addWidget(_ventasError);
    _sinVentas = texto(_ventas, QStringLiteral("clienteSinVentas"));
    _sinVentas->setText(QStringLiteral("Todavía no tiene ventas."));
    aplicarTono(_sinVentas, Tono::pizarra);
    _ventas->addWidget(_sinVentas);
    _ventasModelo = new ModeloDeFilas<VentaModel>([](const VentaModel& v) { return VentaHistorialItem::titulo(v); }, this);
    _ventasLista = new ListaDeFilas;
    _ventasLista->setObjectName(QStringLiteral("clienteVentas"));
    _ventasLista->setModel(_ventasModelo);
    _ventasLista->setItemDelegate(new VentaHistorialItem(_ventasLista));
    _ventasLista->setAltoAlContenido();
    _ventas->addWidget(_ventasLista);
    connect(_ventasLista, &ListaDeFilas::filaElegida, this, [this](int fila) {
        // The row number is checked against the rows the model holds now, since _mostrarVentas()
        // can replace them, and at() is reached only with an index in range.
        if (fila < 0 || fila >= _ventasModelo->rowCount())
            return;
        // Outside a Navigator there is nowhere to push the sale, and the click does nothing.
        if (Navigator* nav = Navigator::of(this))
            nav->push(new VentaDetailScreen(_container, _ventasModelo->at(fila).id));
    });
    servidor->addWidget(_ventas);
    columna->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("clienteDetalleScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(contenido);
    _vista = new VistaDeDatos(scroll);
    _vista->setObjectName(QStringLiteral("clienteDetalleVista"));

    _pagina = new PaginaPropia(container, {.title = QStringLiteral("Detalle del cliente"), .body = _vista, .actions = {_editarBoton}});
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(_pagina);
    connect(_pagina->sesion(), &SesionActual::changed, this, &ClienteDetailScreen::_mostrarPermisos);
    // The signal reports later changes of the session, so the first state is applied by hand. It
    // has to come after _pagina is created, because the user is read through it.
    _mostrarPermisos();

    // Returning before the listeners are made is what keeps a local customer from asking the
    // server for an id it doesn't know. No state will arrive to uncover the content, so it is
    // uncovered here.
    if (_local) {
        _mostrarDatos(*_local);
        _vista->mostrarContenido();
        return;
    }
    // Four requests side by side; each block follows its own.
    _subDetalle = container.listen(clienteDetailProvider(_clienteId), this, [this] { _mostrarCliente(); });
    _subVentas = container.listen(clienteVentasProvider(_clienteId), this, [this] { _mostrarVentas(); });
    _subEstadisticas = container.listen(clienteEstadisticasProvider(_clienteId), this, [this] { _mostrarEstadisticas(); });
    _subCuenta = container.listen(clienteCuentaCorrienteProvider(_clienteId), this, [this] { _mostrarCuenta(); });
    // First drawing, from whatever each provider holds now, be it a value, an error or still
    // loading. The listeners above take care of what comes later.
    _mostrarCliente();
    _mostrarVentas();
    _mostrarEstadisticas();
    _mostrarCuenta();
}

// Runs at the start and on each change of the session. With no user both buttons are hidden, and
// the two permissions are judged separately, so a user may see one button without the other.
void ClienteDetailScreen::_mostrarPermisos()
{
    const UserModel* user = _pagina->sesion()->user();
    _editarBoton->setVisible(user && user->hasPermission(QStringLiteral("modificar_clientes")));
    _pagoBoton->setVisible(user && user->hasPermission(QStringLiteral("actualizar_caja")));
    // Editing needs the customer on the server.
    _editarBoton->setEnabled(!_local);
}

void ClienteDetailScreen::_mostrarCliente()
{
    const auto estado = _container.read(clienteDetailProvider(_clienteId))->state();
    // The value is dereferenced only when mostrar() returns true; otherwise the labels keep what
    // they had.
    if (_vista->mostrar(estado))
        _mostrarDatos(*estado.value);
}

// Shared by the local copy and the server's answer, so it must use nothing but the model it is
// given.
void ClienteDetailScreen::_mostrarDatos(const ClienteModel& c)
{
    _nombre->setText(c.nombre);
    _inactivo->setVisible(!c.activo);
    QStringList lineas{QStringLiteral("Condición IVA: ") + etiquetaCondicionIva(c.condicionIva)};
    // An absent value gets no line at all, so the block has no empty labels. The test is for
    // presence and not for content: a value present but empty would still show its prefix.
    for (const auto& [prefijo, valor] : {std::pair{QStringLiteral("DNI/CUIT: "), c.dniCuit}, std::pair{QStringLiteral("Dirección: "), c.direccion},
                                        std::pair{QStringLiteral("Teléfono: "), c.telefono}, std::pair{QStringLiteral("Email: "), c.email},
                                        std::pair{QStringLiteral("Zona: "), c.zona}})
        if (valor)
            lineas.append(prefijo + *valor);
    // A discount of 10 adds "Descuento: 10%"; zero adds nothing.
    if (c.porcentajeDescuento > 0)
        lineas.append(QStringLiteral("Descuento: %1%").arg(c.porcentajeDescuento));
    _datos->setText(lineas.join(QLatin1Char('\n')));
}

void ClienteDetailScreen::_mostrarEstadisticas()
{
    const auto estado = _container.read(clienteEstadisticasProvider(_clienteId))->state();
    // The error is tested before the value, so it is what shows if a state has both. The account
    // and sales blocks follow the same order.
    if (estado.hasError()) {
        _estadisticasError->setText(QStringLiteral("Error al cargar estadísticas: ") + estado.errorMessage());
        _estadisticas->setCurrentIndex(1);
        return;
    }
    if (!estado.hasValue()) {
        _estadisticas->setCurrentIndex(0);
        return;
    }
    const auto& e = *estado.value;
    int i = 0;
    // Takes two labels per period, so i runs from 0 to 5 and must follow the order in which the
    // constructor filled _periodos.
    for (const auto* p : {&e.hoy, &e.mes, &e.anio}) {
        _periodos[i++]->setText(montoSimple(p->total));
        _periodos[i++]->setText(ventas(p->cantidad));
    }
    _estadisticas->setCurrentIndex(2);
}

void ClienteDetailScreen::_mostrarCuenta()
{
    const auto estado = _container.read(clienteCuentaCorrienteProvider(_clienteId))->state();
    if (estado.hasError()) {
        _cuenta->mostrarError(estado.errorMessage());
        return;
    }
    if (!estado.hasValue()) {
        _cuenta->mostrarCargando();
        return;
    }
    const auto& cuenta = *estado.value;
    _cuenta->mostrar(cuenta.saldo, colorDeSaldo(cuenta.saldo, cuenta.limite), cuenta.movimientos.data);
    // The label is hidden when there is no limit, so a text left from an earlier state can't show.
    // A limit of 95000 cents reads "(límite $950.00)".
    _limite->setVisible(cuenta.limite.has_value());
    if (cuenta.limite)
        _limite->setText(QStringLiteral("(límite ") + montoSimple(*cuenta.limite) + QStringLiteral(")"));
}

void ClienteDetailScreen::_mostrarVentas()
{
    const auto estado = _container.read(clienteVentasProvider(_clienteId))->state();
    if (estado.hasError()) {
        _ventasError->setText(QStringLiteral("Error al cargar ventas: ") + estado.errorMessage());
        _ventas->setCurrentIndex(1);
        return;
    }
    if (!estado.hasValue()) {
        _ventas->setCurrentIndex(0);
        return;
    }
    // The rows are replaced before the page is chosen, so the list never appears with the previous
    // sales.
    _ventasModelo->poner(estado.value->data);
    _ventas->setCurrentIndex(estado.value->data.isEmpty() ? 2 : 3);
}

void ClienteDetailScreen::_editar()
{
    // The form gets the customer as the provider holds him at the click, not the text on the
    // labels. Until he has loaded there is nothing to edit and the click is ignored.
    const auto estado = _container.read(clienteDetailProvider(_clienteId))->state();
    if (!estado.hasValue())
        return;
    if (Navigator* nav = Navigator::of(this))
        nav->push(new ClienteFormScreen(_container, *estado.value));
}

// Asks for a payment in a dialog, sends it and refreshes what depends on it. The screen can be
// destroyed during any co_await, so what is needed afterwards is copied into locals first and the
// screen itself is reached through a QPointer.
QCoro::Task<void> ClienteDetailScreen::_registrarPago()
{
    if (_pagando->ocupado())
        co_return;
    QPointer<ClienteDetailScreen> self(this);
    ProviderContainer& container = _container;
    const QString id = _clienteId;
    const auto cuenta = container.read(clienteCuentaCorrienteProvider(id))->state();
    // If the account has not loaded or has failed, the dialog starts from a balance of 0; a
    // payment can still be taken.
    const qint64 saldo = cuenta.hasValue() ? cuenta.value->saldo : 0;
    // The dialog belongs to the window and not to this screen, and the QPointer becomes null if
    // the window deletes it while it is open.
    QPointer<PagoCtaCteDialog> dialogo = new PagoCtaCteDialog(saldo, window());
    co_await mostrarDialogoDescartable(dialogo);
    // The result has to be copied out before the dialog is deleted on the next line. A dialog
    // already gone counts as cancelled, and deleting its null pointer is harmless.
    const std::optional<PagoCtaCte> pago = dialogo ? dialogo->resultado() : std::nullopt;
    delete dialogo.data();
    // Nothing has been sent yet, so leaving here when the screen has gone or the dialog was
    // cancelled records no payment.
    if (!self || !pago)
        co_return;
    // A coroutine lambda reads its captures from the closure object, so accion is a named local
    // that lives until the co_await at the end. It touches no member of the screen: the container
    // comes by reference and the rest by copy.
    auto accion = [&container, id, pago, self]() -> QCoro::Task<void> {
        auto repo = container.read(clientesRepositoryProvider);
        auto pedido = repo->registrarPago(id, pago->formaPago, pago->monto, pago->nota);
        co_await std::move(pedido);
        // Reached only if the request did not throw, so a failed payment refreshes nothing and
        // shows no confirmation. Invalidating the account lets the listener of this screen draw
        // the new balance.
        container.invalidate(clienteCuentaCorrienteProvider(id));
        // A payment in cash goes into the register.
        elDiaCambio(container);
        // The refreshes above don't need the screen; the message does, hence the check.
        if (self)
            SnackBar::show(self, QStringLiteral("Pago registrado"));
    };
    auto ejecucion = _pagando->ejecutar(accion, QStringLiteral("No se pudo registrar: "));
    co_await std::move(ejecucion);
}
