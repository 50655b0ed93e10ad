/*
 * Builds the purchase entry form and owns the drafted lines it will record. A chosen article goes
 * through a quantity and cost dialog, and its result is added to `_lineas` or replaces the line
 * for that article. Line changes end in `_cambiarLineas`, which drops outdated line errors and has
 * `_mostrarLineas` rebuild the rows and the total. The coroutines suspend while a dialog or the
 * request is open, so they check a QPointer to the screen before using its members again. Saving
 * either redraws the rows with the server's messages or invalidates the purchase list and pops the
 * screen.
 */
#include "screens/compras/compra_form_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "controllers/compras_controller.h"
#include "core/formato/formato.h"
#include "core/navigation/app_scaffold.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/errores_de_campos.h"
#include "core/widgets/fila_tocable.h"
#include "core/widgets/mostrar_dialogo.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/tono.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/compras_providers.h"
#include "screens/compras/widgets/compra_item_dialog.h"
#include "screens/compras/widgets/proveedor_selector_field.h"
#include "screens/ventas/widgets/articulo_search_field.h"
#include "screens/ventas/widgets/forma_pago_selector.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* texto(const QString& t, QWidget* parent, double tamano, QFont::Weight peso = QFont::Normal, QRgb color = AppColors::navy)
{
    auto* l = new QLabel(t, parent);
    l->setFont(AppTheme::font(tamano, peso));
    // `name()` gives "#rrggbb", so an alpha channel in `color` has no effect here.
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(color).name()));
    return l;
}

// The server's first complaint about line `i` ("items.0.cantidad", ...), if any.
QString errorDeLinea(const ValidationErrors::Errors& errores, int i)
{
    const QString prefijo = QStringLiteral("items.%1.").arg(i);
    for (const auto& [clave, mensaje] : errores)
        if (clave.startsWith(prefijo))
            return mensaje;
    // An empty string means the line has no complaint, and `_mostrarLineas` then adds no error
    // label.
    return {};
}

} // namespace

// The closing `_mostrarLineas` call uses the search field, the pages, the row layout and the total
// label, so it has to stay after all of them are created.
CompraFormScreen::CompraFormScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container), _guardando(new AccionOcupada(this)), _errores(new ErroresDeCampos(this))
{
    setObjectName(QStringLiteral("compraFormScreen"));

    auto* cuerpo = new QWidget;
    cuerpo->setMaximumWidth(820);
    auto* columna = new QVBoxLayout(cuerpo);
    columna->setContentsMargins(24, 16, 24, 20);
    columna->setSpacing(12);

    auto* cabecera = new QHBoxLayout;
    cabecera->setSpacing(16);
    // The callback reaches the field through `_proveedorField`, which is assigned only when this
    // constructor call returns, so it must not run during it. Choosing a supplier also clears the
    // complaint under the field.
    _proveedorField = new ProveedorSelectorField(
        container, std::nullopt,
        [this](const ProveedorModel& proveedor) {
            _proveedor = proveedor;
            _proveedorField->setProveedor(proveedor);
            _proveedorField->setErrorText({});
        },
        cuerpo);
    cabecera->addWidget(_proveedorField, 3);
    _numeroFactura = new AppTextField({.label = QStringLiteral("Número de factura (opcional)")}, cuerpo);
    _numeroFactura->setObjectName(QStringLiteral("numeroFacturaField"));
    cabecera->addWidget(_numeroFactura, 2, Qt::AlignTop);
    columna->addLayout(cabecera);
    // The keys are the names the server uses in its validation errors; a key that differs from
    // them would leave the complaint without its input.
    _errores->agregar(QStringLiteral("proveedor_id"), _proveedorField->campo());
    _errores->agregar(QStringLiteral("numero_factura"), _numeroFactura);

    _buscador = new ArticuloSearchField(
        container, {.onSelected = [this](const ArticuloModel& a) { sinEsperar(_agregarArticulo(a), this); }}, cuerpo);
    _buscador->setObjectName(QStringLiteral("compraBuscador"));
    columna->addWidget(_buscador);

    _caras = new QStackedWidget(cuerpo);
    auto* vacia = new QLabel(QStringLiteral("Todavía no agregaste artículos"), _caras);
    vacia->setObjectName(QStringLiteral("compraSinLineas"));
    vacia->setAlignment(Qt::AlignCenter);
    vacia->setFont(AppTheme::font(15));
    aplicarTono(vacia, Tono::pizarra);
    _filas = new QWidget;
    _columnaFilas = new QVBoxLayout(_filas);
    _columnaFilas->setContentsMargins(0, 0, 8, 0);
    _columnaFilas->setSpacing(0);
    auto* desplazable = new QScrollArea(_caras);
    desplazable->setObjectName(QStringLiteral("compraLineas"));
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setWidget(_filas);
    // Page 0 is the empty notice and page 1 the rows; `_mostrarLineas` selects them by these
    // indexes.
    _caras->addWidget(vacia);
    _caras->addWidget(desplazable);
    columna->addWidget(_caras, 1);

    columna->addWidget(crearDivisor(cuerpo));
    auto* filaTotal = new QHBoxLayout;
    filaTotal->addWidget(texto(QStringLiteral("Total"), cuerpo, 19, QFont::Bold));
    filaTotal->addStretch();
    _total = texto(QString(), cuerpo, 19, QFont::Bold);
    _total->setObjectName(QStringLiteral("compraTotal"));
    filaTotal->addWidget(_total);
    columna->addLayout(filaTotal);

    _selector = new FormaPagoSelector(
        _formaPago,
        [this](const QString& clave) {
            _formaPago = clave;
            _selector->setValue(clave);
        },
        {QStringLiteral("efectivo"), QStringLiteral("tarjeta"), QStringLiteral("cuenta_corriente")}, false, cuerpo);
    _selector->setObjectName(QStringLiteral("compraFormaPago"));
    columna->addWidget(_selector);
    _actualizaCosto = new QCheckBox(QStringLiteral("Actualizar costo de los artículos"), cuerpo);
    _actualizaCosto->setObjectName(QStringLiteral("actualizaCosto"));
    _actualizaCosto->setChecked(true);
    columna->addWidget(_actualizaCosto);

    _registrar = new PrimaryButton(QStringLiteral("Registrar compra"), [this] { sinEsperar(_guardar(), this); }, false, cuerpo);
    _registrar->setObjectName(QStringLiteral("registrarCompraButton"));
    _registrar->setMinimumHeight(56);
    // The button follows the same busy guard that `_guardar` tests, so its look and the refusal of
    // a second save stay in step.
    connect(_guardando, &AccionOcupada::cambio, _registrar, &PrimaryButton::setBusy);
    columna->addWidget(_registrar);

    auto* marco = new QWidget;
    auto* filaMarco = new QHBoxLayout(marco);
    filaMarco->setContentsMargins(0, 0, 0, 0);
    // The form weighs 1000 against 1 on each side, so it takes nearly all the width until its 820
    // maximum; beyond that the two stretches share the rest and keep it centred.
    filaMarco->addStretch(1);
    filaMarco->addWidget(cuerpo, 1000);
    filaMarco->addStretch(1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new AppScaffold(container, {.title = QStringLiteral("Nueva compra"), .body = marco}));
    setFocusProxy(_proveedorField);
    _mostrarLineas();
}

qint64 CompraFormScreen::total() const
{
    // Summed afresh on each call, so there is no stored total to keep in step. Lines of 3 at 250
    // cents and 2 at 1000 give 2750; no lines give 0.
    qint64 suma = 0;
    for (const CompraItemDraft& l : _lineas)
        suma += l.importe();
    return suma;
}

// To be called after a change to `_lineas`: the rows hold their index, so they have to be rebuilt
// to match the list.
void CompraFormScreen::_cambiarLineas()
{
    // The server's complaints named lines by position: after a change they point nowhere.
    ValidationErrors::Errors restantes;
    // Complaints about the supplier or the invoice number survive, since the change to the lines
    // does not answer them.
    for (const auto& e : _errores->errores())
        if (!e.first.startsWith(QStringLiteral("items")))
            restantes.append(e);
    // Set before the redraw, because `_mostrarLineas` reads the errors back from `_errores`.
    _errores->poner(restantes);
    _mostrarLineas();
}

void CompraFormScreen::_mostrarLineas()
{
    // Has to be read before the rows are deleted; the position is used at the end to give the
    // focus back.
    const int conFoco = FilaTocable::posicionConFoco(_columnaFilas);
    while (QLayoutItem* item = _columnaFilas->takeAt(0)) {
        // `takeAt` hands over only the layout item, so the widget is deleted separately; for the
        // final stretch `widget()` is null and the delete does nothing. The deletion is immediate,
        // so this method must not run inside a signal from one of the rows.
        delete item->widget();
        delete item;
    }
    const ValidationErrors::Errors& errores = _errores->errores();
    for (int i = 0; i < _lineas.size(); ++i) {
        const CompraItemDraft& l = _lineas.at(i);
        // The index captured here is good only until the list changes.
        auto* fila = new FilaTocable([this, i] { sinEsperar(_editarItem(i), this); }, _filas);
        fila->setObjectName(QStringLiteral("lineaDeCompra"));
        fila->setAccessibleName(l.articulo.descripcion);
        auto* capa = new QHBoxLayout(fila);
        capa->setContentsMargins(10, 8, 4, 8);
        auto* textos = new QVBoxLayout;
        textos->setSpacing(2);
        auto* titulo = texto(l.articulo.descripcion, fila, 15, QFont::DemiBold);
        titulo->setWordWrap(true);
        textos->addWidget(titulo);
        auto* sub = texto(QString::number(l.cantidad) + QStringLiteral(" x ") + montoSimple(l.precioUnitario), fila, 13.5,
                          QFont::Normal, AppColors::slate);
        sub->setObjectName(QStringLiteral("subtitulo"));
        textos->addWidget(sub);
        if (const QString error = errorDeLinea(errores, i); !error.isEmpty()) {
            auto* e = texto(error, fila, 13, QFont::Normal, AppColors::red);
            e->setObjectName(QStringLiteral("errorDeLinea"));
            e->setWordWrap(true);
            textos->addWidget(e);
        }
        capa->addLayout(textos, 1);
        auto* monto = texto(montoSimple(l.importe()), fila, 15, QFont::DemiBold);
        monto->setObjectName(QStringLiteral("monto"));
        capa->addWidget(monto);
        auto* quitar = new QToolButton(fila);
        quitar->setObjectName(QStringLiteral("quitarButton"));
        quitar->setIcon(materialIcon(QStringLiteral("close"), 20, QColor::fromRgba(AppColors::slate)));
        quitar->setToolTip(QStringLiteral("Quitar"));
        quitar->setAccessibleName(QStringLiteral("Quitar ") + l.articulo.descripcion);
        quitar->setAutoRaise(true);
        connect(quitar, &QToolButton::clicked, this, [this, i] {
            if (_guardando->ocupado() || i >= _lineas.size())
                return;
            _lineas.removeAt(i);
            // Later: the button that was clicked is deleted with its row.
            QMetaObject::invokeMethod(this, [this] { _cambiarLineas(); }, Qt::QueuedConnection);
        });
        capa->addWidget(quitar);
        _columnaFilas->addWidget(fila);
        // Dividers go only between rows: three lines get two.
        if (i + 1 < _lineas.size())
            _columnaFilas->addWidget(crearDivisor(_filas));
    }
    _columnaFilas->addStretch();
    _caras->setCurrentIndex(_lineas.isEmpty() ? 0 : 1);
    _total->setText(montoSimple(total()));
    // The rows are new widgets, which Qt puts at the end of the tab chain, so the order after the
    // search field is set again on each rebuild.
    FilaTocable::ordenarTab(_buscador->input(), _columnaFilas);
    FilaTocable::enfocar(_columnaFilas, conFoco);
}

// The article is taken by value because the coroutine still needs it after suspending, when the
// caller's reference may be gone.
QCoro::Task<void> CompraFormScreen::_agregarArticulo(ArticuloModel articulo)
{
    for (int i = 0; i < _lineas.size(); ++i)
        if (_lineas.at(i).articulo.id == articulo.id) {
            // An article already listed opens its existing line for editing instead of starting a
            // second one.
            auto edicion = _editarItem(i);
            co_await std::move(edicion);
            co_return;
        }
    QPointer<CompraFormScreen> self(this);
    // The dialog is a child of the window and can be destroyed with it during the wait; the
    // QPointer then turns null and the result counts as a cancel.
    QPointer<CompraItemDialog> dialogo = new CompraItemDialog(articulo, std::nullopt, window());
    co_await mostrarDialogo(dialogo);
    const auto linea = dialogo ? dialogo->resultado() : std::nullopt;
    delete dialogo.data();
    if (!self || !linea)
        co_return;
    // Another dialog may have added the article meanwhile: still one line per article.
    for (CompraItemDraft& l : _lineas)
        if (l.articulo.id == linea->articulo.id) {
            l = *linea;
            _cambiarLineas();
            co_return;
        }
    _lineas.append(*linea);
    _cambiarLineas();
}

QCoro::Task<void> CompraFormScreen::_editarItem(int index)
{
    if (index < 0 || index >= _lineas.size())
        co_return;
    // A copy, since the list may change or reallocate while the dialog is open.
    const CompraItemDraft actual = _lineas.at(index);
    QPointer<CompraFormScreen> self(this);
    QPointer<CompraItemDialog> dialogo = new CompraItemDialog(actual.articulo, actual, window());
    co_await mostrarDialogo(dialogo);
    const auto linea = dialogo ? dialogo->resultado() : std::nullopt;
    delete dialogo.data();
    if (!self || !linea)
        co_return;
    // The line may have moved while the dialog was open: it is found by its article.
    for (CompraItemDraft& l : _lineas)
        if (l.articulo.id == linea->articulo.id) {
            l = *linea;
            break;
        }
    // If the line was removed in the meantime, no article matches and the edit is dropped; the
    // redraw is then harmless.
    _cambiarLineas();
}

QCoro::Task<void> CompraFormScreen::_guardar()
{
    if (_guardando->ocupado())
        co_return;
    if (!_proveedor) {
        SnackBar::show(this, QStringLiteral("Elegí un proveedor"));
        co_return;
    }
    if (_lineas.isEmpty()) {
        SnackBar::show(this, QStringLiteral("Agregá al menos un artículo"));
        co_return;
    }
    QPointer<CompraFormScreen> self(this);
    // Kept in a local because the list is invalidated even when the screen is gone, and
    // `_container` is then out of reach. The container itself must outlive the request.
    ProviderContainer* container = &_container;
    auto repo = _container.read(comprasRepositoryProvider);
    // The form is copied before suspending, so the request carries the values as they were on the
    // click, whatever is edited later.
    const QString proveedorId = _proveedor->id;
    const QString formaPago = _formaPago;
    const bool actualizaCosto = _actualizaCosto->isChecked();
    const QList<CompraItemDraft> lineas = _lineas;
    const QString numeroFactura = _numeroFactura->text().trimmed();
    // Captures values and not `this`, so the request does not depend on the screen. The lambda is
    // a coroutine that reads its captures from the closure, which must therefore live until the
    // request ends; as a local of this frame it does.
    auto peticion = [repo, proveedorId, formaPago, actualizaCosto, lineas, numeroFactura]() -> QCoro::Task<void> {
        auto pedido = repo->crear(proveedorId, formaPago, actualizaCosto, lineas, numeroFactura);
        co_await std::move(pedido);
    };
    auto ejecucion = _errores->guardar(*_guardando, peticion, QStringLiteral("No se pudo guardar: "));
    const bool guardada = co_await std::move(ejecucion);
    if (self && !guardada) {
        // Line complaints are labels made while building the rows, so they appear only after a
        // redraw.
        _mostrarLineas();
        co_return;
    }
    if (!guardada)
        co_return;
    // Done before testing `self`: the purchase is recorded even if the user has left, and the list
    // must show it.
    container->invalidate(comprasListProvider);
    if (!self)
        co_return;
    // Pops only while this screen is on top; otherwise it would close whatever was opened over it.
    if (Navigator* nav = Navigator::of(this); nav && nav->isOnTop(this))
        nav->pop();
}
