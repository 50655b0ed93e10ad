/*
 * Lets the user choose how many units of each sale line to return, asks for a reason and has the
 * repository create the note. The sale's earlier notes come through a subscription that calls
 * _mostrar, which works out what is still available, lowers choices that no longer fit and updates
 * the rows. The plus and minus buttons change the chosen quantities through _cambiar, which ends
 * in _mostrar too. _guardar reads those quantities, runs the request under the busy guard and then
 * invalidates the data the note affects.
 */
#include "screens/notas_credito/nota_credito_form_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "controllers/auth_controller.h"
#include "core/navigation/pagina_propia.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/circular_progress.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/tono.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/auth_providers.h"
#include "providers/cifras_del_dia.h"
#include "providers/notas_credito_providers.h"
#include "providers/ventas_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString kPermiso = QStringLiteral("ingresar_devoluciones");

QPushButton* botonDeCantidad(const QString& texto, const QString& nombre, QWidget* parent)
{
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(nombre);
    b->setStyleSheet(QStringLiteral("QPushButton { min-width: 40px; max-width: 40px; min-height: 40px; max-height: 40px; padding: 0; }"));
    b->setFont(AppTheme::font(18, QFont::Bold));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
} // namespace

QHash<QString, qint64> NotaCreditoFormScreen::devueltas(const QList<NotaCreditoModel>& notas)
{
    // Adds up over all the notes by sale line: two notes that return 2 and 1 units of the same
    // line give 3. A missing key starts at 0, and a note without items adds nothing.
    QHash<QString, qint64> r;
    for (const NotaCreditoModel& nota : notas)
        for (const NotaCreditoItemModel& item : nota.items.value_or(QList<NotaCreditoItemModel>()))
            r[item.ventaItemId] += item.cantidad;
    return r;
}

// _lineas is read from _venta and not from the parameter, which has been moved from by then. This
// relies on _venta being declared before _lineas in the class.
NotaCreditoFormScreen::NotaCreditoFormScreen(ProviderContainer& container, VentaModel venta, QWidget* parent)
    : QWidget(parent), _container(container), _venta(std::move(venta)), _lineas(_venta.items.value_or(QList<VentaItemModel>()))
{
    setObjectName(QStringLiteral("notaCreditoFormScreen"));
    // Each line starts at 0, so nothing is returned unless the user asks for it.
    for (const VentaItemModel& l : _lineas)
        _cantidadesADevolver.insert(l.id, 0);
    // Must exist before the first _mostrar, which asks it whether an action is running.
    _ocupada = new AccionOcupada(this);

    auto* cuerpo = new QWidget;
    auto* columna = new QVBoxLayout(cuerpo);
    columna->setContentsMargins(24, 20, 24, 24);
    columna->setSpacing(12);
    auto* intro = new QLabel(QStringLiteral("Elegí cuánto devolver de cada artículo:"), cuerpo);
    intro->setFont(AppTheme::font(15, QFont::DemiBold));
    columna->addWidget(intro);

    // Why the form is still off: the earlier notes are loading, or failed to load.
    auto* aviso = new QWidget(cuerpo);
    auto* filaAviso = new QHBoxLayout(aviso);
    filaAviso->setContentsMargins(0, 0, 0, 0);
    _estadoNotas = new QLabel(aviso);
    _estadoNotas->setObjectName(QStringLiteral("estadoNotasAnteriores"));
    _estadoNotas->setWordWrap(true);
    _estadoNotas->setFont(AppTheme::font(14));
    aplicarTono(_estadoNotas, Tono::ambar);
    _reintentar = new QPushButton(QStringLiteral("Reintentar"), aviso);
    _reintentar->setObjectName(QStringLiteral("reintentarNotasButton"));
    filaAviso->addWidget(_estadoNotas, 1);
    filaAviso->addWidget(_reintentar);
    columna->addWidget(aviso);
    // A copy for the lambdas and the subscription below, all of which must name the same provider
    // as _mostrar does.
    const QString ventaId = _venta.id;
    connect(_reintentar, &QPushButton::clicked, this,
            [this, ventaId] { _container.refresh(notasCreditoPorVentaProvider(ventaId)); });

    _contenidoFilas = new QWidget;
    _filas = new QVBoxLayout(_contenidoFilas);
    _filas->setContentsMargins(0, 0, 8, 0);
    _filas->setSpacing(0);
    auto* desplazable = new QScrollArea(cuerpo);
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    // The content already has its layout here, as QScrollArea requires; a layout set after
    // setWidget would leave the content invisible. The scroll area owns the content from now on.
    desplazable->setWidget(_contenidoFilas);
    columna->addWidget(desplazable, 1);
    for (int i = 0; i < _lineas.size(); ++i) {
        const VentaItemModel& l = _lineas.at(i);
        auto* fila = new QWidget(_contenidoFilas);
        fila->setObjectName(QStringLiteral("linea_") + l.id);
        auto* capa = new QHBoxLayout(fila);
        capa->setContentsMargins(0, 10, 0, 10);
        auto* textos = new QVBoxLayout;
        textos->setSpacing(2);
        auto* descripcion = new QLabel(l.articuloDescripcion, fila);
        descripcion->setFont(AppTheme::font(15, QFont::DemiBold));
        descripcion->setWordWrap(true);
        // Gathers the widgets of the row that _mostrar changes later. The pointers do not own
        // them: their parent is the row.
        Fila partes;
        partes.vendidos = new QLabel(fila);
        partes.vendidos->setObjectName(QStringLiteral("vendidos"));
        partes.vendidos->setFont(AppTheme::font(13.5));
        aplicarTono(partes.vendidos, Tono::pizarra);
        textos->addWidget(descripcion);
        textos->addWidget(partes.vendidos);
        capa->addLayout(textos, 1);
        partes.menos = botonDeCantidad(QStringLiteral("−"), QStringLiteral("menosButton"), fila);
        partes.cantidad = new QLabel(fila);
        partes.cantidad->setObjectName(QStringLiteral("cantidad"));
        partes.cantidad->setAlignment(Qt::AlignCenter);
        partes.cantidad->setMinimumWidth(36);
        partes.cantidad->setFont(AppTheme::font(16, QFont::Bold));
        partes.mas = botonDeCantidad(QStringLiteral("+"), QStringLiteral("masButton"), fila);
        partes.menos->setAccessibleName(QStringLiteral("Devolver una unidad menos"));
        partes.mas->setAccessibleName(QStringLiteral("Devolver una unidad más"));
        // The handlers keep a copy of the line's id, the key shared by the maps of quantities and
        // rows, instead of a reference to the loop's variable.
        const QString id = l.id;
        connect(partes.menos, &QPushButton::clicked, this, [this, id] { _cambiar(id, -1); });
        connect(partes.mas, &QPushButton::clicked, this, [this, id] { _cambiar(id, +1); });
        capa->addWidget(partes.menos, 0, Qt::AlignVCenter);
        capa->addWidget(partes.cantidad, 0, Qt::AlignVCenter);
        capa->addWidget(partes.mas, 0, Qt::AlignVCenter);
        _filas->addWidget(fila);
        // Dividers go between rows only: three lines get two.
        if (i + 1 < _lineas.size())
            _filas->addWidget(crearDivisor(_contenidoFilas));
        _filasDeLinea.insert(l.id, partes);
    }
    // Takes the spare height, so that a few rows stay together at the top.
    _filas->addStretch();

    // Enter in the reason generates the note, as in every other form.
    _motivo = new AppTextField(
        {.label = QStringLiteral("Motivo de la devolución"), .onSubmitted = [this](const QString&) { sinEsperar(_guardar(), this); }},
        cuerpo);
    _motivo->setObjectName(QStringLiteral("motivoField"));
    columna->addWidget(_motivo);
    _generar = new QPushButton(QStringLiteral("Generar nota de crédito"), cuerpo);
    _generar->setObjectName(QStringLiteral("generarButton"));
    _generar->setProperty("variant", QStringLiteral("filled"));
    _generar->setMinimumHeight(56);
    _generar->setCursor(Qt::PointingHandCursor);
    // Fixed now, while the text is there: the text is emptied during the request, and the button
    // would otherwise lose its name for screen readers.
    _generar->setAccessibleName(_generar->text());
    // While the note is made a small spinner takes the place of the text.
    _generarProgreso = new CircularProgress(20, 2, Qt::white, _generar);
    _generarProgreso->setObjectName(QStringLiteral("generarProgreso"));
    _generarProgreso->hide();
    // A layout on the button itself keeps the spinner centred whatever the button's width.
    auto* centroDelBoton = new QHBoxLayout(_generar);
    centroDelBoton->setContentsMargins(0, 0, 0, 0);
    centroDelBoton->addWidget(_generarProgreso, 0, Qt::AlignCenter);
    columna->addWidget(_generar);
    connect(_generar, &QPushButton::clicked, this, [this] { sinEsperar(_guardar(), this); });
    // Runs when the busy state changes, at the start and at the end: swaps text and spinner, then
    // lets _mostrar switch the buttons off or on again.
    connect(_ocupada, &AccionOcupada::cambio, this, [this](bool ocupado) {
        _generar->setText(ocupado ? QString() : QStringLiteral("Generar nota de crédito"));
        _generarProgreso->setVisible(ocupado);
        _mostrar();
    });

    // A readable column on wide windows.
    cuerpo->setMaximumWidth(760);
    // The stretches of 1, 1000 and 1 give the column nearly all the width until it reaches its
    // maximum; the rest is then split between the sides. A frame 1000 wide leaves 240, so 120 on
    // each side.
    auto* marco = new QWidget;
    auto* filaMarco = new QHBoxLayout(marco);
    filaMarco->setContentsMargins(0, 0, 0, 0);
    filaMarco->addStretch(1);
    filaMarco->addWidget(cuerpo, 1000);
    filaMarco->addStretch(1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    const QString titulo = QStringLiteral("Nota de crédito — venta #") +
                           (_venta.numero ? QString::number(*_venta.numero) : QStringLiteral("-"));
    root->addWidget(new PaginaPropia(container, {.title = titulo, .body = marco}, this));

    // Comes last because _mostrar touches the notice, the rows, the reason and the button. The
    // direct call shows the state as it is now, without waiting for a change.
    _notas = container.listen(notasCreditoPorVentaProvider(ventaId), this, [this] { _mostrar(); });
    _mostrar();
}

void NotaCreditoFormScreen::_mostrar()
{
    const auto estado = _container.read(notasCreditoPorVentaProvider(_venta.id))->state();
    // A value left from an earlier read does not count while a new read is running or after it has
    // failed. The limits are then emptied, but the chosen quantities stay and are checked again
    // once the notes are known.
    const bool conocidas = estado.hasValue() && !estado.hasError() && !estado.isLoading;
    _disponibles.clear();
    if (conocidas) {
        const auto devueltas = NotaCreditoFormScreen::devueltas(*estado.value);
        for (const VentaItemModel& l : _lineas) {
            // Sold 5 and returned 2 leaves 3; a line without earlier returns reads as 0 returned.
            // The lower bound of 0 keeps the limit from going negative if the notes add up to more
            // than was sold.
            const qint64 disponible = std::max<qint64>(0, l.cantidad - devueltas.value(l.id));
            _disponibles.insert(l.id, disponible);
            // Notes read again may leave less than was chosen.
            _cantidadesADevolver[l.id] = std::min(_cantidadesADevolver.value(l.id), disponible);
        }
    }
    // Hides the container, so the message and the retry button go together and leave no gap in the
    // column.
    _estadoNotas->parentWidget()->setVisible(!conocidas);
    // A retry already under way hides the button and brings back the loading text, even if the
    // state still carries the earlier error.
    _reintentar->setVisible(estado.hasError() && !estado.isLoading);
    _estadoNotas->setText(estado.hasError() && !estado.isLoading
                              ? QStringLiteral("No pudimos cargar las devoluciones anteriores de esta venta, así que no "
                                               "sabemos cuánto queda por devolver.")
                              : QStringLiteral("Cargando las devoluciones anteriores de esta venta…"));

    const bool ocupado = _ocupada->ocupado();
    for (const VentaItemModel& l : _lineas) {
        // value() gives a copy of the small struct, but its pointers still lead to the row's own
        // widgets.
        const Fila& fila = _filasDeLinea.value(l.id);
        QString detalle = QStringLiteral("Vendidos: ") + QString::number(l.cantidad);
        // The second figure appears only when something has already come back: 5 sold with 2
        // returned reads "Vendidos: 5 · Disponibles: 3", and with none returned just "Vendidos:
        // 5".
        if (conocidas && _disponibles.value(l.id) < l.cantidad)
            detalle += QStringLiteral(" · Disponibles: ") + QString::number(_disponibles.value(l.id));
        fila.vendidos->setText(detalle);
        const qint64 elegida = _cantidadesADevolver.value(l.id);
        fila.cantidad->setText(QString::number(elegida));
        // The two conditions keep the choice between 0 and the limit: with 3 available, minus is
        // off at 0 and plus is off at 3.
        fila.menos->setEnabled(conocidas && !ocupado && elegida >= 1);
        fila.mas->setEnabled(conocidas && !ocupado && elegida < _disponibles.value(l.id));
    }
    // Does not depend on the busy state: _guardar has taken its own copy of the reason before the
    // request starts, so typing meanwhile does not change the note.
    _motivo->setEnabled(conocidas);
    _generar->setEnabled(conocidas && !ocupado);
}

void NotaCreditoFormScreen::_cambiar(const QString& lineaId, qint64 delta)
{
    // A line without an entry has no known limit. Going on would read the limit as 0, and the
    // clamp would wipe the quantity already chosen.
    if (!_disponibles.contains(lineaId) || _ocupada->ocupado())
        return;
    // Refused past the units still available, even when asked another way than by the button.
    const qint64 nueva = std::clamp<qint64>(_cantidadesADevolver.value(lineaId) + delta, 0, _disponibles.value(lineaId));
    _cantidadesADevolver[lineaId] = nueva;
    _mostrar();
}

QCoro::Task<void> NotaCreditoFormScreen::_guardar()
{
    // Needed besides the disabled button, because Enter in the reason field also comes here. An
    // empty map normally means that the earlier notes are not known; a sale without lines has an
    // empty map in any case, passes this test and stops below for lack of items.
    if (_ocupada->ocupado() || (_disponibles.isEmpty() && !_lineas.isEmpty()))
        co_return;
    // The permission is asked again now: the session may have changed since the sale was shown.
    const UserModel* user = usuarioDe(_container.read(authControllerProvider)->state());
    if (!user || !user->hasPermission(kPermiso)) {
        SnackBar::show(this, kSinPermiso);
        co_return;
    }
    // Lines left at 0 are not sent: choices of 0, 2 and 1 make two items, in the order of the
    // sale.
    QList<NotaCreditoItemDraft> items;
    for (const VentaItemModel& l : _lineas)
        if (const qint64 c = _cantidadesADevolver.value(l.id); c > 0)
            items.append({l.id, c});
    if (items.isEmpty()) {
        SnackBar::show(this, QStringLiteral("Indicá al menos una cantidad a devolver"));
        co_return;
    }
    // Trimmed first, so a reason made only of spaces counts as empty.
    const QString motivo = _motivo->text().trimmed();
    if (motivo.isEmpty()) {
        SnackBar::show(this, QStringLiteral("Contá el motivo de la devolución"));
        co_return;
    }
    // The screen may be destroyed while the request runs. What is used after the await therefore
    // sits in locals of the coroutine, and no member is touched until self has been checked.
    QPointer<NotaCreditoFormScreen> self(this);
    ProviderContainer* container = &_container;
    auto repo = _container.read(notasCreditoRepositoryProvider);
    // Tells success from failure after the await: it turns true only once crear has finished
    // without throwing. It is shared, so a copy of the lambda would still set the same flag.
    auto creada = std::make_shared<bool>(false);
    const QString ventaId = _venta.id;
    // Captures values and not the screen. A lambda coroutine reads its captures from the lambda
    // object, so that object has to live until the request ends.
    auto accion = [repo, ventaId, items, motivo, creada]() -> QCoro::Task<void> {
        auto pedido = repo->crear(ventaId, items, motivo);
        co_await std::move(pedido);
        *creada = true;
    };
    auto ejecucion = _ocupada->ejecutar(accion, QStringLiteral("No se pudo generar: "));
    co_await std::move(ejecucion);
    // After a failure the form stays open with its quantities and reason, ready for another try.
    if (!*creada)
        co_return;
    // The container outlives every screen: the sale detail reloads the sale and its notes.
    container->invalidate(notasCreditoPorVentaProvider(ventaId));
    container->invalidate(ventaDetailProvider(ventaId));
    // The refund leaves the register and the day's figures.
    elDiaCambio(*container);
    // Checked only after the invalidations, so the sale and the day's figures are refreshed even
    // if the user has already left the form.
    if (!self)
        co_return;
    Navigator* nav = Navigator::of(this);
    // The message goes to the window because this screen is about to be closed.
    QWidget* ventana = window();
    SnackBar::show(ventana, QStringLiteral("Nota de crédito generada"));
    // Pops only while this screen is on top; otherwise pop would close another screen opened over
    // it.
    if (nav && nav->isOnTop(this))
        nav->pop();
}
