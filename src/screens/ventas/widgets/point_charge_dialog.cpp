/*
 * Runs a card charge as a small state machine: _irA is the one place that changes the stage, and
 * it rebuilds content and buttons from the members. Loading the terminals leads to a charge, a
 * choice of terminal, the activation of the integrated mode or an error; a created charge is
 * polled until it is approved, fails, or is cancelled and checked. The network steps are
 * coroutines that may outlive the dialog, so after waiting they test a QPointer, and _cerrado
 * before moving to another stage. The result is set in _cerrar, once.
 */
#include "screens/ventas/widgets/point_charge_dialog.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/circular_progress.h"
#include "providers/mercado_pago_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Shares the optional result with real payment-intent ids: being a value, it closes the dialog as
// Accepted, just as an id does.
const QString kManual = QStringLiteral("manual");

// Empties a layout whose widgets may include the button being clicked right now.
void vaciar(QLayout* capa)
{
    while (QLayoutItem* item = capa->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop because the widget's own clicked signal may still
            // be running. Until then the widget is hidden, and it gives up its name so that
            // findChild("pointCerrar") reaches the new button and not the dying one.
            w->hide();
            w->setObjectName(QString());
            w->deleteLater();
        } else if (QLayout* hija = item->layout()) {
            // For a nested layout the item is the layout itself: deleting hija already frees it,
            // and the continue skips the delete below, which would free it twice.
            vaciar(hija);
            delete hija;
            continue;
        }
        delete item;
    }
}

QLabel* texto(const QString& t, QWidget* parent, Qt::Alignment alineacion = Qt::AlignLeft)
{
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    l->setAlignment(alineacion);
    l->setFont(AppTheme::font(15));
    return l;
}

QLabel* icono(const QString& nombre, QRgb color, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setPixmap(materialPixmap(nombre, 64, QColor::fromRgba(color), parent->devicePixelRatioF()));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

CircularProgress* progreso(QWidget* parent)
{
    return new CircularProgress(40, 3.5, QColor::fromRgba(AppColors::indigo), parent);
}

// The intent's state, or nothing when the query fails.
QCoro::Task<std::optional<PointPaymentEstado>> estadoDelCobro(std::shared_ptr<MercadoPagoRepository> repo, QString id)
{
    // The call is inside the try together with the await, so an exception from either becomes
    // nullopt. The parameters are taken by value because a coroutine keeps its own copies while
    // suspended, when a reference might already dangle.
    try {
        auto consulta = repo->consultarEstado(id);
        co_return co_await std::move(consulta);
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace

PointChargeDialog::PointChargeDialog(ProviderContainer& container, qint64 monto, QWidget* parent)
    : QDialog(parent), _container(container), _temporizador(container.read(temporizadorProvider)), _monto(monto)
{
    setObjectName(QStringLiteral("pointChargeDialog"));
    setWindowTitle(QStringLiteral("Cobrar con Point"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(18);
    // Ties the dialog to its size hint, so it grows and shrinks as each stage swaps the content,
    // and the user cannot resize it.
    columna->setSizeConstraint(QLayout::SetFixedSize);

    auto* titulo = new QLabel(QStringLiteral("Cobrar con Point"), this);
    titulo->setFont(AppTheme::font(20, QFont::DemiBold));
    columna->addWidget(titulo);

    _contenido = new QWidget(this);
    _contenido->setFixedWidth(320);
    _capaContenido = new QVBoxLayout(_contenido);
    _capaContenido->setContentsMargins(0, 0, 0, 0);
    _capaContenido->setSpacing(12);
    columna->addWidget(_contenido);

    _capaBotones = new QHBoxLayout;
    _capaBotones->setSpacing(8);
    columna->addLayout(_capaBotones);

    // The layouts must exist before this point. The coroutine below starts running at the call,
    // and any stage change it makes empties and refills them.
    _construir();
    _cargarDispositivos();
}

PointChargeDialog::~PointChargeDialog()
{
    // The polling callback captures this, so it has to stop before the members go.
    _detenerPolling();
}

void PointChargeDialog::reject()
{
    // QDialog::reject() is deliberately not called: _cancelar may refuse to close or may first
    // have to cancel the charge, and the dialog stays open meanwhile.
    _cancelar();
}

void PointChargeDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The error may have come before the dialog showed; once more after the window is up, as the
    // platform may hand the focus elsewhere while showing it.
    _enfocarCerrar();
    QTimer::singleShot(0, this, [this] { _enfocarCerrar(); });
}

void PointChargeDialog::_enfocarCerrar()
{
    if (_etapa != Etapa::error)
        return;
    auto* cerrar = findChild<QPushButton*>(QStringLiteral("pointCerrar"));
    if (!cerrar || !cerrar->isEnabled() || cerrar->hasFocus())
        return;
    cerrar->show(); // a widget takes the focus only once shown
    cerrar->setFocus();
}

void PointChargeDialog::_irA(Etapa etapa, std::optional<QString> error)
{
    _etapa = etapa;
    // Other stages leave the last message in place; an error without a text shows the generic one
    // from _construir.
    if (etapa == Etapa::error)
        _error = std::move(error);
    _construir();
}

void PointChargeDialog::_construir()
{
    vaciar(_capaContenido);
    switch (_etapa) {
    case Etapa::cargandoDispositivos:
        _capaContenido->addSpacing(12);
        _capaContenido->addWidget(progreso(_contenido), 0, Qt::AlignHCenter);
        _capaContenido->addSpacing(12);
        break;
    case Etapa::eligiendoDispositivo: {
        _capaContenido->addWidget(texto(QStringLiteral("Elegí la terminal:"), _contenido));
        for (const PointDeviceModel& terminal : std::as_const(_integradas)) {
            auto* fila = new QPushButton(materialIcon(QStringLiteral("point_of_sale"), 22, QColor::fromRgba(AppColors::indigo)),
                                         terminal.id, _contenido);
            fila->setObjectName(QStringLiteral("pointTerminal"));
            fila->setIconSize(QSize(22, 22));
            // Enter charges the focused terminal; the other buttons never react to Enter, so it
            // cannot land on "Registrar sin Point" by accident.
            fila->setAutoDefault(true);
            fila->setStyleSheet(QStringLiteral("text-align: left; padding-left: 14px;"));
            connect(fila, &QPushButton::clicked, this, [this, terminal] { _iniciarCobro(terminal); });
            _capaContenido->addWidget(fila);
            // The label is item 1, so the count is 2 only just after the first terminal is added:
            // with three terminals it reads 2, 3, 4 and only the first row takes the focus.
            if (_capaContenido->count() == 2) {
                fila->show(); // a widget takes the focus only once shown
                fila->setFocus();
            }
        }
        break;
    }
    case Etapa::activandoModo:
        _capaContenido->addWidget(texto(QStringLiteral("Tu Point todavía no puede recibir cobros desde la app. Hay que "
                                                       "activarle el modo integrado y después reiniciarlo."),
                                        _contenido));
        break;
    case Etapa::esperandoPago:
        _capaContenido->addSpacing(8);
        _capaContenido->addWidget(progreso(_contenido), 0, Qt::AlignHCenter);
        _capaContenido->addWidget(
            texto(QStringLiteral("Esperando que el cliente pase la tarjeta en el Point..."), _contenido, Qt::AlignCenter));
        break;
    case Etapa::aprobado: {
        _capaContenido->addWidget(icono(QStringLiteral("check_circle"), AppColors::green, _contenido));
        auto* aprobado = texto(QStringLiteral("¡Pago aprobado!"), _contenido, Qt::AlignCenter);
        aprobado->setFont(AppTheme::font(18, QFont::DemiBold));
        _capaContenido->addWidget(aprobado);
        break;
    }
    case Etapa::error: {
        _capaContenido->addWidget(icono(QStringLiteral("error"), AppColors::red, _contenido));
        auto* mensaje = texto(_error.value_or(QStringLiteral("Ocurrió un error.")), _contenido, Qt::AlignCenter);
        mensaje->setObjectName(QStringLiteral("pointMensaje"));
        _capaContenido->addWidget(mensaje);
        break;
    }
    }
    _construirBotones();
}

void PointChargeDialog::_construirBotones()
{
    // Buttons are rebuilt from the flags, so whoever changes _activando, _cancelando, _verificando
    // or _paymentIntentId calls this again to make it visible.
    vaciar(_capaBotones);
    _capaBotones->addStretch();
    QList<QPushButton*> botones;
    auto boton = [&](const QString& texto, const char* nombre, const char* variante, auto accion) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setProperty("variant", QString::fromLatin1(variante));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press one of them.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, accion);
        _capaBotones->addWidget(b);
        botones.append(b);
        return b;
    };
    switch (_etapa) {
    case Etapa::cargandoDispositivos:
    case Etapa::eligiendoDispositivo:
        boton(QStringLiteral("Cerrar"), "pointCerrar", "text", [this] { _cancelar(); });
        break;
    case Etapa::activandoModo: {
        auto* activar = boton(_activando ? QStringLiteral("Activando...") : QStringLiteral("Activar modo integrado"),
                              "pointActivar", "filled", [this] { _activarModoIntegrado(); });
        activar->setEnabled(!_activando);
        boton(QStringLiteral("Cerrar"), "pointCerrar", "text", [this] { _cancelar(); });
        break;
    }
    case Etapa::esperandoPago:
        // Disabled until the charge has an id, since there is nothing to cancel by yet.
        // _iniciarCobro rebuilds the buttons once the id arrives.
        boton(QStringLiteral("Cancelar"), "pointCancelar", "text", [this] { _cancelar(); })
            ->setEnabled(_paymentIntentId.has_value());
        break;
    case Etapa::aprobado:
        break;
    case Etapa::error:
        boton(QStringLiteral("Registrar sin Point"), "pointManual", "text", [this] { _registrarSinPoint(); });
        // Enter with nothing focused, or a scanner's Enter, leaves things as they are.
        boton(QStringLiteral("Cerrar"), "pointCerrar", "filled", [this] { _cancelar(); })->setDefault(true);
        break;
    }
    // While waiting for the card, the last button is the only one, "Cancelar"; it turns into a
    // disabled progress text.
    if (_cancelando && !botones.isEmpty()) {
        botones.last()->setText(QStringLiteral("Cancelando..."));
        botones.last()->setEnabled(false);
    }
    // Only ever disables: a button already disabled above, such as "Cancelar" without an id, stays
    // so when no verification runs.
    for (QPushButton* b : std::as_const(botones))
        b->setEnabled(b->isEnabled() && !_verificando);
    // The rebuild dropped the focused button, so in the error stage the focus is given to the new
    // "Cerrar".
    _enfocarCerrar();
}

QCoro::Task<void> PointChargeDialog::_cargarDispositivos()
{
    QPointer<PointChargeDialog> self(this);
    auto repo = _container.read(mercadoPagoRepositoryProvider);
    QList<PointDeviceModel> integradas, otras;
    bool fallo = false;
    try {
        auto pedido = repo->listarDispositivos();
        integradas = co_await std::move(pedido);
        // Checked before the second request too, so that a closed dialog does not go on to ask for
        // the other terminals.
        if (!self || _cerrado)
            co_return;
        // Terminals outside the integrated mode matter only when no integrated one exists; with
        // one of each, the integrated one is charged and the other is never asked for.
        if (integradas.isEmpty()) {
            auto otro = repo->listarDispositivosNoIntegrados();
            otras = co_await std::move(otro);
        }
    } catch (...) {
        fallo = true;
    }
    if (!self || _cerrado)
        co_return;
    if (fallo) {
        _irA(Etapa::error, QStringLiteral("No pudimos consultar tus terminales Point."));
    } else if (integradas.isEmpty()) {
        if (otras.isEmpty()) {
            _irA(Etapa::error, QStringLiteral("No encontramos ninguna terminal Point en tu cuenta de Mercado Pago."));
        } else {
            _noIntegradas = otras;
            _irA(Etapa::activandoModo);
        }
    } else if (integradas.size() == 1) {
        // A single terminal leaves nothing to choose, so the charge starts without showing the
        // list.
        _iniciarCobro(integradas.first());
    } else {
        _integradas = integradas;
        _irA(Etapa::eligiendoDispositivo);
    }
}

QCoro::Task<void> PointChargeDialog::_activarModoIntegrado()
{
    if (_activando)
        co_return;
    QPointer<PointChargeDialog> self(this);
    _activando = true;
    _construirBotones();
    auto repo = _container.read(mercadoPagoRepositoryProvider);
    // A local copy, because the loop suspends between terminals and the dialog with its
    // _noIntegradas may be destroyed meanwhile.
    const QList<PointDeviceModel> terminales = _noIntegradas;
    bool fallo = false;
    try {
        // One terminal after another; the first failure ends the loop, so the ones before it stay
        // activated and the rest are not tried.
        for (const PointDeviceModel& t : terminales) {
            auto pedido = repo->activarModoIntegrado(t.id);
            co_await std::move(pedido);
            if (!self || _cerrado)
                co_return;
        }
    } catch (...) {
        fallo = true;
    }
    if (!self || _cerrado)
        co_return;
    // A terminal takes charges only after a restart, so the dialog ends here either way.
    _irA(Etapa::error, fallo ? QStringLiteral("No pudimos activar el modo integrado. Lo puede hacer el administrador del negocio.")
                             : QStringLiteral("Listo. Reiniciá el Point y volvé a tocar Cobrar."));
}

QCoro::Task<void> PointChargeDialog::_iniciarCobro(PointDeviceModel terminal)
{
    if (_etapa == Etapa::esperandoPago)
        co_return; // a second tap on a row
    QPointer<PointChargeDialog> self(this);
    auto repo = _container.read(mercadoPagoRepositoryProvider);
    const QString terminalId = terminal.id;
    _terminalId = terminalId;
    // The stage changes before the request goes out, which is what makes the guard above stop a
    // second click during the wait.
    _irA(Etapa::esperandoPago);
    std::optional<QString> id;
    try {
        auto pedido = repo->crearCobro(terminalId, _monto);
        // A failure leaves id empty and is told apart below: an open dialog shows the error, a
        // closed one has nothing to take back.
        id = co_await std::move(pedido);
    } catch (...) {
    }
    if (!self || _cerrado) {
        // Nobody waits for this charge any more: take it off the terminal rather than leave it
        // asking for a card.
        if (id) {
            try {
                auto cancelar = repo->cancelarCobro(terminalId, *id);
                co_await std::move(cancelar);
            } catch (...) {
            }
        }
        co_return;
    }
    if (!id) {
        _irA(Etapa::error, QStringLiteral("No pudimos iniciar el cobro en el Point."));
        co_return;
    }
    // From here on _cancelar has to cancel the charge instead of just closing. The id is kept
    // after an error as well, so _registrarSinPoint can ask about it again.
    _paymentIntentId = id;
    _repoDelCobro = repo;
    _ticks = 0;
    _polling = _temporizador->cadaTanto(kPeriodo, this, [this] { _tick(); });
    _construirBotones();
}

void PointChargeDialog::_tick()
{
    if (!_polling)
        return;
    ++_ticks;
    // 45 ticks of 2,000 ms make about 90 seconds: ticks 1 to 44 may send a query, tick 45 cancels
    // instead.
    if (_ticks >= kTicksMaximos) {
        // A query still in flight is not waited for: the cancelling flag makes it ignored.
        _detenerPolling();
        if (!_cancelando)
            _cancelarYVerificar();
        return;
    }
    if (_consultando)
        return; // skipped, not queued
    _consultar();
}

QCoro::Task<void> PointChargeDialog::_consultar()
{
    QPointer<PointChargeDialog> self(this);
    _consultando = true;
    // Polling starts only after the id is stored, so it is present here. The copy remains valid if
    // the dialog goes away during the query.
    const QString id = *_paymentIntentId;
    // A failed query is tried again on the next tick.
    const std::optional<PointPaymentEstado> estado = co_await estadoDelCobro(_repoDelCobro, id);
    if (!self)
        co_return;
    _consultando = false;
    // The answer may arrive after a cancellation or a stage change; acting on it then would
    // compete with the check in _cancelarYVerificar. A pending state falls through and the next
    // tick asks again.
    if (!estado || _cerrado || _cancelando || _etapa != Etapa::esperandoPago)
        co_return;
    if (*estado == PointPaymentEstado::aprobado) {
        _detenerPolling();
        _cerrarAprobado(id);
    } else if (*estado == PointPaymentEstado::fallido) {
        _detenerPolling();
        _irA(Etapa::error, QStringLiteral("El pago no se pudo completar en el Point."));
    }
}

void PointChargeDialog::_cerrarAprobado(QString paymentIntentId)
{
    _irA(Etapa::aprobado);
    // Shows the approval for 600 ms before closing with the id. During that pause _cancelar does
    // nothing, so Escape cannot discard a paid charge.
    _temporizador->unaVez(kPausaAprobado, this, [this, paymentIntentId] {
        if (!_cerrado)
            _cerrar(paymentIntentId);
    });
}

void PointChargeDialog::_cancelar()
{
    // While a cancellation or a last check runs, or the approval shows, nothing may close the
    // dialog empty-handed.
    if (_cancelando || _verificando || _etapa == Etapa::aprobado || _cerrado)
        return;
    // With the charge request still out there is no id, so Escape closes at once and _iniciarCobro
    // cancels the charge when its answer comes.
    if (_etapa == Etapa::esperandoPago && _paymentIntentId) {
        _cancelarYVerificar();
        return;
    }
    _cerrar(std::nullopt);
}

QCoro::Task<void> PointChargeDialog::_cancelarYVerificar()
{
    QPointer<PointChargeDialog> self(this);
    // Set before the first await, so another press or Escape returns early in _cancelar and a late
    // polling answer is dropped.
    _cancelando = true;
    _detenerPolling();
    _construirBotones();
    auto repo = _container.read(mercadoPagoRepositoryProvider);
    const QString terminalId = _terminalId.value_or(QString());
    const QString id = *_paymentIntentId;
    try {
        auto cancelar = repo->cancelarCobro(terminalId, id);
        co_await std::move(cancelar);
    } catch (...) {
        // only the verification below tells what happened
    }
    // Runs even if the cancellation threw. Nothing between the two awaits touches a member, so the
    // check on self can wait until after this one.
    const std::optional<PointPaymentEstado> estado = co_await estadoDelCobro(repo, id);
    if (!self || _cerrado)
        co_return;
    // An empty optional equals neither state, so a query without an answer ends in the last
    // branch, together with a charge still pending.
    if (estado == PointPaymentEstado::aprobado) {
        _cancelando = false;
        _cerrarAprobado(id);
    } else if (estado == PointPaymentEstado::fallido) {
        _cerrar(std::nullopt);
    } else {
        _cancelando = false;
        _irA(Etapa::error, QStringLiteral("El cobro puede seguir abierto: cancelalo en el Point antes de cerrar. Si la "
                                          "tarjeta ya se cobró, no vuelvas a cobrar y tocá \"Registrar sin Point\"."));
    }
}

QCoro::Task<void> PointChargeDialog::_registrarSinPoint()
{
    if (_verificando || _cerrado)
        co_return;
    // Without an id no charge was created as far as the dialog knows, so there is nothing to ask
    // the terminal.
    if (!_paymentIntentId) {
        _cerrar(kManual);
        co_return;
    }
    // The terminal may have approved the held charge since the last answer: that card sale is
    // recorded with its charge, or it would show as charged with no sale.
    QPointer<PointChargeDialog> self(this);
    // Disables all buttons and makes _cancelar return, so the dialog stays open until the answer
    // decides between the id and "manual".
    _verificando = true;
    _construirBotones();
    const QString id = *_paymentIntentId;
    // Without an answer the sale goes as the cashier asked.
    const std::optional<PointPaymentEstado> estado = co_await estadoDelCobro(_repoDelCobro, id);
    if (!self || _cerrado)
        co_return;
    _verificando = false;
    if (estado == PointPaymentEstado::aprobado)
        _cerrarAprobado(id);
    else
        _cerrar(kManual);
}

void PointChargeDialog::_cerrar(std::optional<QString> valor)
{
    if (_cerrado)
        return;
    // Set first: it turns later calls into no-ops and tells the coroutines still waiting to stop.
    // The result is stored before done(), whose signals may lead a listener to read it.
    _cerrado = true;
    _detenerPolling();
    _resultado = std::move(valor);
    QDialog::done(_resultado ? QDialog::Accepted : QDialog::Rejected);
}

void PointChargeDialog::_detenerPolling()
{
    if (_polling)
        _polling->detener();
    _polling.reset();
}
