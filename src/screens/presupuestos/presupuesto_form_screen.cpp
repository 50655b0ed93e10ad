/*
 * Builds the editor for a new or existing quote, whose working copy is _lineas, _cliente and _dias
 * plus the text in the discount and observations fields. The constructor creates the widgets once
 * and _acomodar moves them between a wide and a narrow layout. Line dialogs and the remove buttons
 * change _lineas and then call for _mostrarLineas, which rebuilds the rows and ends in
 * _mostrarTotales; typing a discount needs only the latter. Saving asks about lines that will be
 * lost, sends the data, invalidates the providers and leaves the page. The screen can be destroyed
 * while a coroutine is suspended, so those that use members afterwards check a QPointer first.
 */
#include "screens/presupuestos/presupuesto_form_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/formato/formato.h"
#include "core/navigation/app_scaffold.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/theme/texto_plano.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/desplegable.h"
#include "core/widgets/errores_de_campos.h"
#include "core/widgets/fila_tocable.h"
#include "core/widgets/mostrar_dialogo.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/tono.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/presupuestos_providers.h"
#include "screens/presupuestos/widgets/linea_presupuesto_dialog.h"
#include "screens/ventas/widgets/articulo_search_field.h"
#include "screens/ventas/widgets/cliente_selector_field.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kAnchoDosPaneles = 900;
constexpr int kAnchoPanel = 380;

QLabel* texto(const QString& t, QWidget* parent, double tamano, QFont::Weight peso = QFont::Normal, QRgb color = AppColors::navy)
{
    auto* l = new QLabel(t, parent);
    l->setFont(AppTheme::font(tamano, peso));
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(color).name()));
    return l;
}

// Amounts stay in integer cents throughout the form and are divided here only to be displayed:
// 150050 is passed on as 1500.5 pesos.
QString enPesos(qint64 centavos)
{
    return pesos(double(centavos) / 100.0);
}

// A label at the left and an amount at the right.
QWidget* filaDeTotal(QLabel* etiqueta, QLabel* monto, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* capa = new QHBoxLayout(w);
    capa->setContentsMargins(0, 2, 0, 2);
    capa->addWidget(etiqueta, 1);
    capa->addWidget(monto);
    return w;
}

// The notice at the top of the form and the question asked on saving share this sentence, so both
// state the same consequence.
QString descartadasTexto(int n)
{
    return n == 1 ? QStringLiteral("1 artículo de este presupuesto ya no está en el catálogo y no se puede editar. "
                                   "Si guardás, sale del presupuesto.")
                  : QStringLiteral("%1 artículos de este presupuesto ya no están en el catálogo y no se pueden editar. "
                                   "Si guardás, salen del presupuesto.")
                        .arg(n);
}

} // namespace

// Without a quote the form starts a new one; with one it edits that quote, and _guardar later
// picks between creating and updating by the same test. Starting values are worked out before any
// widget exists, because several widgets receive them as they are built.
PresupuestoFormScreen::PresupuestoFormScreen(ProviderContainer& container, std::optional<PresupuestoModel> presupuesto,
                                             QWidget* parent)
    : QWidget(parent), _container(container), _presupuesto(std::move(presupuesto))
{
    setObjectName(QStringLiteral("presupuestoFormScreen"));
    _ocupada = new AccionOcupada(this);
    _errores = new ErroresDeCampos(this);
    QString descuentoInicial;
    QString observaciones;
    if (_presupuesto) {
        const PresupuestoModel& p = *_presupuesto;
        _lineas = presupuesto_form::lineasIniciales(p);
        // Items without an article never enter _lineas, so a save leaves them out. Their
        // descriptions are kept to name them in the notice and in the question before saving.
        for (const PresupuestoItemModel& i : p.items.value_or(QList<PresupuestoItemModel>{}))
            if (!i.articuloId)
                _descartadas << i.articuloDescripcion;
        if (p.clienteId) {
            // The customer is assembled from the quote's own fields instead of being fetched.
            // Saving reads back only the id, so the fixed condicionIva and the fallback name are
            // not sent.
            ClienteModel cliente;
            cliente.id = *p.clienteId;
            cliente.nombre = p.clienteNombre.value_or(QStringLiteral("Cliente"));
            cliente.condicionIva = QStringLiteral("consumidor_final");
            cliente.telefono = p.clienteTelefono;
            _cliente = cliente;
        }
        _dias = presupuesto_form::diasIniciales(p);
        descuentoInicial = presupuesto_form::descuentoInicial(p);
        observaciones = p.observaciones.value_or(QString());
    }

    _cuerpo = new QWidget;
    // The notice is created only when items were left out, which is why _acomodar tests _aviso
    // before placing it.
    if (!_descartadas.isEmpty()) {
        _aviso = new QFrame(_cuerpo);
        _aviso->setObjectName(QStringLiteral("avisoDescartadas"));
        _aviso->setProperty("aviso", QStringLiteral("ambar"));
        auto* capa = new QHBoxLayout(_aviso);
        capa->setContentsMargins(14, 10, 14, 10);
        capa->setSpacing(10);
        auto* icono = new QLabel(_aviso);
        icono->setPixmap(materialIcon(QStringLiteral("warning"), 22, QColor::fromRgba(AppColors::amber)).pixmap(22, 22));
        capa->addWidget(icono, 0, Qt::AlignTop);
        auto* frase = texto(descartadasTexto(int(_descartadas.size())) + QStringLiteral("\n") + _descartadas.join(QStringLiteral(", ")),
                            _aviso, 14);
        frase->setObjectName(QStringLiteral("avisoDescartadasTexto"));
        frase->setWordWrap(true);
        capa->addWidget(frase, 1);
    }

    _clienteField = new ClienteSelectorField(
        container, _cliente, [this](const std::optional<ClienteModel>& c) { _elegirCliente(c); }, _cuerpo);
    _clienteField->setObjectName(QStringLiteral("presupuestoCliente"));
    // The callback cannot await, so it starts the coroutine through sinEsperar; _agregarArticulo
    // receives its own copy of the article and does not depend on this reference staying valid.
    _buscador = new ArticuloSearchField(
        container, {.onSelected = [this](const ArticuloModel& a) { sinEsperar(_agregarArticulo(a), this); }}, _cuerpo);
    _buscador->setObjectName(QStringLiteral("presupuestoBuscador"));

    _caras = new QStackedWidget(_cuerpo);
    auto* vacia = new QLabel(QStringLiteral("Todavía no agregaste artículos"), _caras);
    vacia->setObjectName(QStringLiteral("presupuestoSinLineas"));
    vacia->setAlignment(Qt::AlignCenter);
    vacia->setFont(AppTheme::font(15));
    aplicarTono(vacia, Tono::pizarra);
    _filas = new QWidget;
    _columnaFilas = new QVBoxLayout(_filas);
    _columnaFilas->setContentsMargins(0, 0, 8, 0);
    _columnaFilas->setSpacing(0);
    auto* desplazable = new QScrollArea(_caras);
    desplazable->setObjectName(QStringLiteral("presupuestoLineas"));
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setWidget(_filas);
    // The order of these two calls matters: _mostrarLineas selects page 0 for the empty message
    // and page 1 for the list by number.
    _caras->addWidget(vacia);
    _caras->addWidget(desplazable);
    _caras->setMinimumHeight(120);

    // Validity, discount and observations.
    _ajustes = new QWidget(_cuerpo);
    auto* columnaAjustes = new QVBoxLayout(_ajustes);
    columnaAjustes->setContentsMargins(0, 0, 0, 0);
    columnaAjustes->setSpacing(10);
    auto* filaAjustes = new QHBoxLayout;
    filaAjustes->setSpacing(12);
    auto* validezCaja = new QVBoxLayout;
    validezCaja->setSpacing(4);
    auto* validezEtiqueta = texto(QStringLiteral("Validez"), _ajustes, 13, QFont::Normal, AppColors::slate);
    validezCaja->addWidget(validezEtiqueta);
    _validez = new Desplegable(_ajustes);
    _validez->setObjectName(QStringLiteral("validezCombo"));
    _validez->setMinimumHeight(44);
    validezEtiqueta->setBuddy(_validez);
    // Each entry carries its number of days as item data, so the handler below does not depend on
    // the order of the choices.
    for (int d : presupuesto_form::kDias)
        _validez->addItem(presupuesto_form::etiquetaDias(d), d);
    // The index is set before the signal is connected because the handler writes to _plegable,
    // which is created further down. findData gives -1 for an unknown value, and max turns that
    // into the first choice.
    _validez->setCurrentIndex(std::max(0, _validez->findData(_dias)));
    connect(_validez, &QComboBox::currentIndexChanged, this, [this](int i) {
        // An index of -1 means nothing is selected; the days then fall back to 15. The folded
        // header is rewritten as well, since in the narrow layout it is where the validity shows
        // while the settings are hidden.
        const QVariant d = i >= 0 ? _validez->itemData(i) : QVariant();
        _dias = d.isValid() ? d.toInt() : 15;
        _plegable->setText(tituloAjustes());
    });
    validezCaja->addWidget(_validez);
    filaAjustes->addLayout(validezCaja, 1);
    // The percent sign is a button only in form: it takes no focus, so Tab skips it, and mouse
    // events pass through it.
    auto* porciento = new QToolButton;
    porciento->setText(QStringLiteral("%"));
    porciento->setFocusPolicy(Qt::NoFocus);
    porciento->setAutoRaise(true);
    porciento->setAttribute(Qt::WA_TransparentForMouseEvents);
    _descuento = new AppTextField({.label = QStringLiteral("Descuento"),
                                   .teclado = TecladoTipo::numero,
                                   .onSubmitted = [this](const QString&) { sinEsperar(_guardar(), this); },
                                   .suffix = porciento},
                                  _ajustes);
    _descuento->setObjectName(QStringLiteral("descuentoField"));
    // The validator limits which characters can be typed, not how they combine: "1,,5" is accepted
    // here and porcentaje then reads it as 0.
    _descuento->lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), this));
    // Filled before textChanged is connected, because _mostrarTotales needs labels that do not
    // exist yet.
    _descuento->setText(descuentoInicial);
    _errores->agregar(QStringLiteral("descuento_porcentaje"), _descuento);
    // textChanged also fires for setText, so the discount that _elegirCliente fills in updates the
    // totals just as typing does.
    connect(_descuento->lineEdit(), &QLineEdit::textChanged, this, [this] { _mostrarTotales(); });
    filaAjustes->addWidget(_descuento, 1, Qt::AlignBottom);
    columnaAjustes->addLayout(filaAjustes);
    auto* obsEtiqueta = texto(QStringLiteral("Observaciones (opcional)"), _ajustes, 13, QFont::Normal, AppColors::slate);
    columnaAjustes->addWidget(obsEtiqueta);
    _observaciones = new QPlainTextEdit(_ajustes);
    _observaciones->setObjectName(QStringLiteral("observacionesField"));
    _observaciones->setPlaceholderText(QStringLiteral("Forma de pago, plazo de entrega, garantía..."));
    _observaciones->setTabChangesFocus(true);
    _observaciones->setPlainText(observaciones);
    {
        // The box is kept between two and four lines of its font plus 20 pixels: a line spacing of
        // 18 gives a height from 56 to 92.
        const int linea = QFontMetrics(_observaciones->font()).lineSpacing();
        _observaciones->setMinimumHeight(linea * 2 + 20);
        _observaciones->setMaximumHeight(linea * 4 + 20);
    }
    obsEtiqueta->setBuddy(_observaciones);
    columnaAjustes->addWidget(_observaciones);

    _plegable = new QToolButton(_cuerpo);
    _plegable->setObjectName(QStringLiteral("ajustesPlegable"));
    _plegable->setCheckable(true);
    _plegable->setChecked(false);
    _plegable->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _plegable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _plegable->setFont(AppTheme::font(15, QFont::DemiBold));
    _plegable->setAutoRaise(true);
    _plegable->setCursor(Qt::PointingHandCursor);
    _plegable->setText(tituloAjustes());
    const auto flecha = [this](bool abierto) {
        _plegable->setIcon(materialIcon(abierto ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 22,
                                        QColor::fromRgba(AppColors::indigo)));
    };
    // Called by hand for the first icon, since toggled is emitted only when the checked state
    // changes.
    flecha(false);
    connect(_plegable, &QToolButton::toggled, this, [this, flecha](bool abierto) {
        flecha(abierto);
        // Folding affects the narrow layout only; in the wide one the settings stay visible
        // whatever the button's state. Before the first layout _ancho is empty and counts as wide.
        _ajustes->setVisible(abierto || _ancho.value_or(true));
    });

    _divisor = crearDivisor(_cuerpo);

    // Totals and the save button.
    _totales = new QWidget(_cuerpo);
    auto* columnaTotales = new QVBoxLayout(_totales);
    columnaTotales->setContentsMargins(0, 0, 0, 0);
    columnaTotales->setSpacing(4);
    _subtotal = texto(QString(), _totales, 15);
    _subtotal->setObjectName(QStringLiteral("subtotalMonto"));
    _filaSubtotal = filaDeTotal(texto(QStringLiteral("Subtotal"), _totales, 15, QFont::Normal, AppColors::slate), _subtotal, _totales);
    columnaTotales->addWidget(_filaSubtotal);
    _etiquetaDescuento = texto(QString(), _totales, 15, QFont::Normal, AppColors::slate);
    _etiquetaDescuento->setObjectName(QStringLiteral("descuentoEtiqueta"));
    _descuentoMonto = texto(QString(), _totales, 15);
    _descuentoMonto->setObjectName(QStringLiteral("descuentoMonto"));
    _filaDescuento = filaDeTotal(_etiquetaDescuento, _descuentoMonto, _totales);
    columnaTotales->addWidget(_filaDescuento);
    _total = texto(QString(), _totales, 22, QFont::Bold);
    _total->setObjectName(QStringLiteral("totalMonto"));
    columnaTotales->addWidget(filaDeTotal(texto(QStringLiteral("Total"), _totales, 22, QFont::Bold), _total, _totales));
    columnaTotales->addSpacing(8);
    _guardarBoton = new PrimaryButton(_presupuesto ? QStringLiteral("Guardar cambios") : QStringLiteral("Guardar presupuesto"),
                                      [this] { sinEsperar(_guardar(), this); }, false, _totales);
    _guardarBoton->setObjectName(QStringLiteral("guardarPresupuestoButton"));
    // The button follows the busy state of _ocupada, the same object that makes _guardar return
    // early while an action is running.
    connect(_ocupada, &AccionOcupada::cambio, _guardarBoton, &PrimaryButton::setBusy);
    columnaTotales->addWidget(_guardarBoton);

    _panel = new QScrollArea(_cuerpo);
    _panel->setObjectName(QStringLiteral("presupuestoPanel"));
    _panel->setWidgetResizable(true);
    _panel->setFrameShape(QFrame::NoFrame);
    _panel->setFixedWidth(kAnchoPanel);
    _panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* contenidoPanel = new QWidget;
    contenidoPanel->setObjectName(QStringLiteral("presupuestoPanelContenido"));
    // The panel's content gets an empty layout once, and _acomodar fills and empties it
    // afterwards. It has to be there before the first call, which uses it without a null check.
    new QVBoxLayout(contenidoPanel);
    _panel->setWidget(contenidoPanel);

    const QString titulo = _presupuesto ? QStringLiteral("Presupuesto #%1").arg(_presupuesto->numero)
                                        : QStringLiteral("Nuevo presupuesto");
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new AppScaffold(container, {.title = titulo, .body = _cuerpo}));
    setTabOrder(_clienteField, _buscador);
    // Both calls come last because they use widgets created all through the constructor. _acomodar
    // gives the body its first layout without waiting for a resize event, and _mostrarLineas fills
    // in the totals even when there are no lines.
    _acomodar();
    _mostrarLineas();
}

QString PresupuestoFormScreen::tituloAjustes() const
{
    return QStringLiteral("Validez, descuento y observaciones (%1)").arg(presupuesto_form::etiquetaDias(_dias));
}

qint64 PresupuestoFormScreen::subtotal() const
{
    return presupuesto_form::subtotal(_lineas);
}

qint64 PresupuestoFormScreen::montoDescuento() const
{
    // The percentage is read from the field each time and not stored, so the amount always matches
    // the current text. With lines worth 150000 cents and "12,5" typed, it is 18750.
    return presupuesto_form::montoDescuento(subtotal(), presupuesto_form::porcentaje(_descuento->text()));
}

// Runs for every resize, but _acomodar returns at once unless the width has crossed the threshold.
void PresupuestoFormScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _acomodar();
}

// Two panes from 900 wide (articles at the left, everything else in a column of 380 at the right);
// narrower, one column with the settings folded away.
void PresupuestoFormScreen::_acomodar()
{
    const bool ancho = width() >= kAnchoDosPaneles;
    // An empty optional never equals a bool, so the first call always builds a layout; later calls
    // go on only when the mode changes.
    if (_ancho == ancho)
        return;
    _ancho = ancho;
    // A widget cannot take a new layout while it still has one, so the old one is deleted first.
    // Deleting a layout does not delete the widgets it arranged, which are reused below. On the
    // first call the pointer is null and the delete does nothing.
    delete _cuerpo->layout();
    QLayout* panel = _panel->widget()->layout();
    // takeAt hands over the layout item, which must be deleted here; the widget it refers to
    // survives and moves to its next place.
    while (QLayoutItem* item = panel->takeAt(0))
        delete item;

    if (ancho) {
        auto* fila = new QHBoxLayout(_cuerpo);
        fila->setContentsMargins(24, 16, 24, 16);
        fila->setSpacing(24);
        auto* izquierda = new QVBoxLayout;
        izquierda->setSpacing(12);
        if (_aviso)
            izquierda->addWidget(_aviso);
        izquierda->addWidget(_buscador);
        izquierda->addWidget(_caras, 1);
        fila->addLayout(izquierda, 3);
        panel->setContentsMargins(0, 0, 8, 0);
        panel->setSpacing(14);
        // Adding a widget to the panel's layout makes it a child of the panel's content. The
        // narrow branch brings the same widgets back under _cuerpo in the same way.
        panel->addWidget(_clienteField);
        panel->addWidget(_ajustes);
        panel->addWidget(_divisor);
        panel->addWidget(_totales);
        // The cast relies on the constructor having installed a QVBoxLayout; QLayout itself has no
        // addStretch. The stretch takes the spare height, so the controls stay together at the
        // top.
        static_cast<QVBoxLayout*>(panel)->addStretch();
        fila->addWidget(_panel);
        _panel->show();
        _plegable->hide();
        _ajustes->show();
    } else {
        auto* columna = new QVBoxLayout(_cuerpo);
        columna->setContentsMargins(16, 12, 16, 16);
        columna->setSpacing(10);
        if (_aviso)
            columna->addWidget(_aviso);
        columna->addWidget(_clienteField);
        columna->addWidget(_buscador);
        columna->addWidget(_caras, 1);
        columna->addWidget(_divisor);
        columna->addWidget(_plegable);
        columna->addWidget(_ajustes);
        columna->addWidget(_totales);
        // The emptied panel is still a child of _cuerpo but belongs to no layout now, so it would
        // keep its old position over the column if it were not hidden.
        _panel->hide();
        _plegable->show();
        // The button keeps its checked state while hidden, so settings opened in the narrow layout
        // are open again after a spell in the wide one.
        _ajustes->setVisible(_plegable->isChecked());
    }
}

// Called with nothing when the customer is cleared; a discount already in the field then stays as
// it is. Filling the field needs no explicit refresh, because its textChanged signal recomputes
// the totals.
void PresupuestoFormScreen::_elegirCliente(const std::optional<ClienteModel>& cliente)
{
    _cliente = cliente;
    _clienteField->setCliente(cliente);
    // A customer's own discount fills an empty field; a typed one stays.
    if (cliente && cliente->porcentajeDescuento > 0 && _descuento->text().isEmpty())
        _descuento->setText(QString::number(cliente->porcentajeDescuento));
}

// Rebuilds all the rows from _lineas instead of patching the one that changed, so row indices,
// dividers and tab order cannot drift from the list. Whatever changes _lineas must call this
// afterwards.
void PresupuestoFormScreen::_mostrarLineas()
{
    // The focused position is noted before the rows go and restored at the end; otherwise each
    // rebuild would drop the keyboard user out of the list.
    const int conFoco = FilaTocable::posicionConFoco(_columnaFilas);
    while (QLayoutItem* item = _columnaFilas->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater puts destruction off until control returns to the event loop, so a row
            // is not destroyed while its own event is being handled. Hiding it at once keeps the
            // old row from showing beside the new ones.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (int i = 0; i < _lineas.size(); ++i) {
        const presupuesto_form::Linea& l = _lineas.at(i);
        // The captured index fits _lineas because each change to the list is followed by a
        // rebuild. After a removal that rebuild is queued, which is one reason _editar checks the
        // range.
        auto* fila = new FilaTocable([this, i] { sinEsperar(_editar(i), this); }, _filas);
        fila->setObjectName(QStringLiteral("lineaDePresupuesto"));
        fila->setAccessibleName(l.descripcion);
        auto* capa = new QHBoxLayout(fila);
        capa->setContentsMargins(10, 8, 4, 8);
        auto* textos = new QVBoxLayout;
        textos->setSpacing(2);
        auto* titulo = texto(l.descripcion, fila, 15, QFont::DemiBold);
        titulo->setObjectName(QStringLiteral("titulo"));
        titulo->setWordWrap(true);
        textos->addWidget(titulo);
        // This is the only text in the row that carries markup. Its other parts are a quantity and
        // a formatted amount, so the article's description never mixes with the HTML.
        QString sub = QString::number(l.cantidad) + QStringLiteral(" x ") + enPesos(l.precioUnitario);
        if (l.precioEspecial())
            sub += QStringLiteral("<span style=\"color:%1; font-weight:600;\">  · precio especial</span>")
                       .arg(QColor::fromRgba(AppColors::orange).name());
        auto* subtitulo = texto(sub, fila, 13.5, QFont::Normal, AppColors::slate);
        subtitulo->setObjectName(QStringLiteral("subtitulo"));
        conMarcado(subtitulo);
        textos->addWidget(subtitulo);
        capa->addLayout(textos, 1);
        auto* monto = texto(enPesos(l.precioUnitario * l.cantidad), fila, 15, QFont::DemiBold);
        monto->setObjectName(QStringLiteral("monto"));
        capa->addWidget(monto);
        auto* quitar = new QToolButton(fila);
        quitar->setObjectName(QStringLiteral("quitarButton"));
        quitar->setIcon(materialIcon(QStringLiteral("close"), 20, QColor::fromRgba(AppColors::slate)));
        quitar->setToolTip(QStringLiteral("Quitar"));
        quitar->setAccessibleName(QStringLiteral("Quitar ") + l.descripcion);
        quitar->setAutoRaise(true);
        // The article id is captured instead of the index, and the line is looked up again at the
        // moment of the click.
        const QString articuloId = l.articuloId;
        connect(quitar, &QToolButton::clicked, this, [this, articuloId] {
            // Removing is ignored while an action runs, so the lines on screen do not change
            // during a save.
            if (_ocupada->ocupado())
                return;
            for (int j = 0; j < _lineas.size(); ++j)
                if (_lineas.at(j).articuloId == articuloId) {
                    _lineas.removeAt(j);
                    break;
                }
            // Later: the button that was clicked is deleted with its row.
            QMetaObject::invokeMethod(this, [this] { _mostrarLineas(); }, Qt::QueuedConnection);
        });
        capa->addWidget(quitar);
        _columnaFilas->addWidget(fila);
        // Dividers go between rows only: three lines get two of them.
        if (i + 1 < _lineas.size())
            _columnaFilas->addWidget(crearDivisor(_filas));
    }
    _columnaFilas->addStretch();
    _caras->setCurrentIndex(_lineas.isEmpty() ? 0 : 1);
    _mostrarTotales();
    // Newly created widgets join the end of Qt's focus chain, so the path from the search field
    // through the rows has to be set again after each rebuild.
    FilaTocable::ordenarTab(_buscador->input(), _columnaFilas);
    FilaTocable::enfocar(_columnaFilas, conFoco);
}

// The subtotal and discount rows appear together and only when the discount comes to at least one
// cent; otherwise the total alone is shown. A percentage small enough to round to zero cents
// therefore hides both.
void PresupuestoFormScreen::_mostrarTotales()
{
    const qint64 descuento = montoDescuento();
    _filaSubtotal->setVisible(descuento > 0);
    _filaDescuento->setVisible(descuento > 0);
    _subtotal->setText(enPesos(subtotal()));
    _etiquetaDescuento->setText(QStringLiteral("Descuento ") + _descuento->text() + QStringLiteral("%"));
    _descuentoMonto->setText(QStringLiteral("- ") + enPesos(descuento));
    _total->setText(enPesos(total()));
}

// Choosing an article that is already in the quote opens its existing line for editing instead of
// adding a second one. The article is taken by value because the coroutine can outlive the
// caller's object.
QCoro::Task<void> PresupuestoFormScreen::_agregarArticulo(ArticuloModel articulo)
{
    for (int i = 0; i < _lineas.size(); ++i)
        if (_lineas.at(i).articuloId == articulo.id) {
            auto edicion = _editar(i);
            co_await std::move(edicion);
            co_return;
        }
    // List price and unit price start equal, so the line is not a special price until the dialog
    // changes it. It stays out of _lineas until the dialog returns a result, so cancelling leaves
    // the quote untouched.
    presupuesto_form::Linea nueva{articulo.id, articulo.descripcion, articulo.precioVigente, articulo.precioVigente, 1};
    auto dialogo = _dialogoLinea(nueva, true);
    co_await std::move(dialogo);
}

QCoro::Task<void> PresupuestoFormScreen::_editar(int index)
{
    if (index < 0 || index >= _lineas.size())
        co_return;
    auto dialogo = _dialogoLinea(_lineas.at(index), false);
    co_await std::move(dialogo);
}

// Works on its own copy of the line, so nothing in _lineas changes while the dialog is open.
// `nueva` decides what happens if the article is not in the list when the dialog closes.
QCoro::Task<void> PresupuestoFormScreen::_dialogoLinea(presupuesto_form::Linea linea, bool nueva)
{
    QPointer<PresupuestoFormScreen> self(this);
    // The dialog's parent is the window, which may destroy it during the wait. The QPointer then
    // reads null, the result counts as empty, and the delete below has no effect.
    QPointer<LineaPresupuestoDialog> dialogo = new LineaPresupuestoDialog(linea, nueva, window());
    co_await mostrarDialogo(dialogo);
    const auto resultado = dialogo ? dialogo->resultado() : std::nullopt;
    delete dialogo.data();
    if (!self || !resultado)
        co_return;
    linea.cantidad = resultado->cantidad;
    linea.precioUnitario = resultado->precioUnitario;
    // Lines are found by their article: another dialog may have added or removed one meanwhile.
    bool puesta = false;
    for (presupuesto_form::Linea& l : _lineas)
        if (l.articuloId == linea.articuloId) {
            // Only quantity and unit price are copied back. precioLista keeps its starting value,
            // so precioEspecial still compares with the price the line began with.
            l.cantidad = linea.cantidad;
            l.precioUnitario = linea.precioUnitario;
            puesta = true;
        }
    // An edited line that was removed in the meantime is not brought back; only a new one may be
    // appended.
    if (!puesta && nueva)
        _lineas.append(linea);
    _mostrarLineas();
}

// Answers true at once when no items were left out, so the question appears only for quotes that
// would lose some on saving.
QCoro::Task<bool> PresupuestoFormScreen::_confirmarDescarte()
{
    if (_descartadas.isEmpty())
        co_return true;
    QPointer<QMessageBox> pregunta = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Guardar cambios"),
        descartadasTexto(int(_descartadas.size())) + QStringLiteral("\n\n") + _descartadas.join(QStringLiteral("\n")) +
            QStringLiteral("\n\n¿Guardar igual?"),
        QMessageBox::NoButton, window());
    pregunta->setObjectName(QStringLiteral("confirmarDescarteDialog"));
    pregunta->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("cancelarButton"));
    QAbstractButton* si = pregunta->addButton(QStringLiteral("Guardar igual"), QMessageBox::AcceptRole);
    si->setObjectName(QStringLiteral("guardarIgualButton"));
    auto respuesta = _ocupada->preguntar(pregunta);
    co_await std::move(respuesta);
    // Only the accept button counts as consent: cancelling, closing the box or losing it along
    // with its window all give false. The null test comes first because `si` belongs to the box.
    const bool confirmado = pregunta && pregunta->clickedButton() == si;
    delete pregunta.data();
    co_return confirmado;
}

// Reached from the save button and from submitting the discount field, so it checks the busy state
// itself instead of relying on the button.
QCoro::Task<void> PresupuestoFormScreen::_guardar()
{
    if (_ocupada->ocupado())
        co_return;
    if (_lineas.isEmpty()) {
        SnackBar::show(this, kSinLineas);
        co_return;
    }
    QPointer<PresupuestoFormScreen> self(this);
    auto descarte = _confirmarDescarte();
    if (!co_await std::move(descarte) || !self)
        co_return;

    const bool nuevo = !_presupuesto;
    // The form's markers become empty optionals here: 0 days is sent as no validity and no
    // customer as no id. The discount travels as a percentage, not as the amount shown on screen.
    DatosPresupuesto datos{.clienteId = _cliente ? std::optional<QString>(_cliente->id) : std::nullopt,
                           .diasValidez = _dias == 0 ? std::nullopt : std::optional<int>(_dias),
                           .lineas = presupuesto_form::lineasAEnviar(_lineas, nuevo),
                           .observaciones = _observaciones->toPlainText(),
                           .descuentoPorcentaje = presupuesto_form::porcentaje(_descuento->text())};
    // The repository, the container and the id are copied into locals before the request, because
    // members cannot be read once the screen has been destroyed.
    auto repo = _container.read(presupuestosRepositoryProvider);
    ProviderContainer* container = &_container;
    const std::optional<QString> id = nuevo ? std::nullopt : std::optional<QString>(_presupuesto->id);
    // The result is shared between this coroutine and the action that fills it in, so its storage
    // lasts until both have finished. The action captures values only, never `this`.
    auto resultado = std::make_shared<std::optional<PresupuestoModel>>();
    auto accion = [repo, id, datos, resultado]() -> QCoro::Task<void> {
        if (id) {
            auto pedido = repo->actualizar(*id, datos);
            *resultado = co_await std::move(pedido);
        } else {
            auto pedido = repo->crear(datos);
            *resultado = co_await std::move(pedido);
        }
    };
    auto guardar = _errores->guardar(*_ocupada, accion, QStringLiteral("No se pudo guardar: "));
    // After a failure, or without a returned quote, the form stays open with everything typed
    // still in place, and nothing is invalidated.
    if (!co_await std::move(guardar) || !*resultado)
        co_return;
    // Invalidation comes before the check on the screen: the quote has been saved, so the list and
    // its detail must be refreshed even if the form was closed during the request.
    container->invalidate(presupuestosListProvider);
    container->invalidate(presupuestoDetailProvider((*resultado)->id));
    if (!self)
        co_return;
    // Popping removes the top page, so it is done only if that is this form; otherwise another
    // page would be closed. In that case guardado is not emitted either.
    if (Navigator* nav = Navigator::of(this); nav && nav->isOnTop(this)) {
        nav->pop();
        emit guardado(**resultado);
    }
}
