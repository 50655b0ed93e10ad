/*
 * Creates or edits one article, depending on whether the constructor receives one. The inputs hold
 * the text, while the promotion dates and the VAT rate are kept in members that the buttons and
 * the combo merely display. A barcode, typed or scanned with the phone, goes through one lookup
 * that fills empty inputs or switches to the article already owning the code. Saving checks the
 * inputs, builds a JSON body, sends it, invalidates the affected providers and closes the form.
 * The dialogs and requests are awaited in coroutines, so the form may be gone when they resume.
 */
#include "screens/articulos/articulo_form_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/formato/formato.h"
#include "core/navigation/pagina_propia.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/errores_de_campos.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/circular_progress.h"
#include "core/widgets/desplegable.h"
#include "core/widgets/mostrar_dialogo.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/tono.h"
#include "providers/arca_providers.h"
#include "providers/articulos_providers.h"
#include "screens/articulos/widgets/fecha_dialog.h"
#include "screens/articulos/widgets/remote_scan_dialog.h"
#include "screens/ventas/widgets/busqueda_diferida.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kPrecioIlegible = QStringLiteral("No es un importe: escribilo sin puntos, con coma para los centavos (1234,50).");
constexpr int kAnchoFormulario = 760;

// 1250 cents as "12.50": two decimals, a decimal point, no thousands separator.
QString decimalConPunto(qint64 centavos)
{
    // The sign is written separately because integer division would lose it: -50 cents has 0
    // units, yet must read "-0.50". The remainder is padded to two digits, so 1205 gives "12.05"
    // and not "12.5".
    const qint64 abs = centavos < 0 ? -centavos : centavos;
    return QStringLiteral("%1%2.%3").arg(centavos < 0 ? QStringLiteral("-") : QString()).arg(abs / 100).arg(abs % 100, 2, 10, QLatin1Char('0'));
}

// The promotion dates as the server wrote them: the held date-time's own calendar day.
QString fechaCorta(const QDateTime& d)
{
    return d.date().toString(QStringLiteral("dd/MM/yyyy"));
}

QLabel* textoChico(const QString& texto, QWidget* parent)
{
    auto* label = new QLabel(texto, parent);
    label->setFont(AppTheme::font(12));
    label->setWordWrap(true);
    label->setContentsMargins(14, 0, 14, 0);
    aplicarTono(label, Tono::pizarra);
    return label;
}

// The VAT rates offered to a VAT-registered shop, in the order shown, and their labels ("10,5 %").
const QList<double>& alicuotas()
{
    // The position in this list is also the combo's index: the combo is filled in this order, a
    // choice is turned back into a rate by index, and _mostrarIva() looks the index up here.
    // Change the rates only in this place.
    static const QList<double> v{21, 10.5, 27, 5, 2.5, 0};
    return v;
}

QString etiquetaAlicuota(double alicuota)
{
    // The 'g' format drops needless zeros, so 21 gives "21 %" while 10.5 gives "10,5 %".
    return QString::number(alicuota, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" %");
}

// The widgets share the width equally and align at the top, so a help text or error under one does
// not move its neighbour. The row has no parent until the caller adds it to a layout.
QHBoxLayout* fila(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    for (QWidget* w : widgets)
        row->addWidget(w, 1, Qt::AlignTop);
    return row;
}
} // namespace

// The rate is read from the member, not from the parameter, which has already been moved from;
// _articulo must therefore be initialised before _alicuotaIva. A new article starts at 21.
ArticuloFormScreen::ArticuloFormScreen(ProviderContainer& container, std::optional<ArticuloModel> articulo, QWidget* parent)
    : QWidget(parent), _container(container), _articulo(std::move(articulo)), _guardando(new AccionOcupada(this)), _errores(new ErroresDeCampos(this)),
      _alicuotaIva(_articulo ? _articulo->alicuotaIva : 21.0)
{
    setObjectName(QStringLiteral("articuloFormScreen"));
    if (_articulo) {
        // The dates have no input of their own to hold them, so they are copied into members here
        // and painted by _mostrarFechas() at the end.
        _promocionDesde = _articulo->promocionDesde;
        _promocionHasta = _articulo->promocionHasta;
    }

    auto* card = new QFrame;
    card->setProperty("card", true);
    auto* columna = new QVBoxLayout(card);
    columna->setContentsMargins(28, 28, 28, 28);
    columna->setSpacing(14);

    _descripcion = _crearCampo(QStringLiteral("descripcion"), QStringLiteral("Descripción"), false);
    columna->addWidget(_descripcion);

    _buscarBoton = new QToolButton;
    _buscarBoton->setObjectName(QStringLiteral("articuloBuscarCodigo"));
    _buscarBoton->setToolTip(QStringLiteral("Buscar datos por código"));
    _buscarBoton->setAccessibleName(QStringLiteral("Buscar datos por código"));
    _buscarBoton->setIcon(materialIcon(QStringLiteral("search"), 22, QColor::fromRgba(AppColors::indigo)));
    _buscarBoton->setIconSize(QSize(22, 22));
    _buscarBoton->setFixedSize(36, 36);
    _buscarBoton->setCursor(Qt::PointingHandCursor);
    // The spinner is a child of the button and lies over its icon: 18 pixels inside 36 leave 9 on
    // each side.
    _buscarProgreso = new CircularProgress(18, 2.2, QColor::fromRgba(AppColors::indigo), _buscarBoton);
    _buscarProgreso->setGeometry(9, 9, 18, 18);
    _buscarProgreso->hide();
    // Not made with _crearCampo(), because Enter in this field looks the code up instead of
    // saving. That is also why it registers its own error key.
    _codigoBarras = new AppTextField({.label = QStringLiteral("Código de barras"),
                                      .onSubmitted = [this](const QString& t) { sinEsperar(_buscarPorCodigo(t), this); }});
    _codigoBarras->setObjectName(QStringLiteral("articulo_codigo_barras"));
    _errores->agregar(QStringLiteral("codigo_barras"), _codigoBarras);
    connect(_buscarBoton, &QToolButton::clicked, this, [this] { sinEsperar(_buscarPorCodigo(_codigoBarras->text()), this); });
    _celularBoton = new QToolButton;
    _celularBoton->setObjectName(QStringLiteral("articuloEscanearCelular"));
    _celularBoton->setToolTip(QStringLiteral("Escanear con el celular"));
    _celularBoton->setAccessibleName(QStringLiteral("Escanear con el celular"));
    _celularBoton->setIcon(materialIcon(QStringLiteral("phone_android"), 22, Qt::white));
    _celularBoton->setIconSize(QSize(22, 22));
    _celularBoton->setFixedSize(52, 52);
    _celularBoton->setCursor(Qt::PointingHandCursor);
    // The transparent border reserves the two pixels that the focus colour uses, so the button's
    // contents do not shift when it gains focus.
    _celularBoton->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 2px solid transparent; border-radius: 10px; }"
                                                "QToolButton:focus { border-color: %3; }"
                                                "QToolButton:disabled { background: %2; }")
                                     .arg(QColor::fromRgba(AppColors::indigo).name(), QColor::fromRgba(AppColors::border).name(),
                                          QColor::fromRgba(AppColors::orange).name()));
    connect(_celularBoton, &QToolButton::clicked, this, [this] { sinEsperar(_escanearConCelular(), this); });
    // A scan could overwrite inputs while they are being saved, so the button is off for as long
    // as the save runs.
    connect(_guardando, &AccionOcupada::cambio, _celularBoton, [this](bool ocupado) { _celularBoton->setEnabled(!ocupado); });
    auto* filaCodigo = new QHBoxLayout;
    filaCodigo->setSpacing(10);
    filaCodigo->addWidget(_codigoBarras, 1, Qt::AlignTop);
    // Level with the field's outline, which starts below its floating label.
    auto* botones = new QHBoxLayout;
    botones->setSpacing(6);
    botones->addWidget(_celularBoton);
    botones->addWidget(_buscarBoton, 0, Qt::AlignVCenter);
    auto* columnaBoton = new QVBoxLayout;
    columnaBoton->setContentsMargins(0, 7, 0, 0);
    columnaBoton->addLayout(botones);
    columnaBoton->addStretch();
    filaCodigo->addLayout(columnaBoton);
    columna->addLayout(filaCodigo);

    _marca = _crearCampo(QStringLiteral("marca"), QStringLiteral("Marca"), false);
    _rubro = _crearCampo(QStringLiteral("rubro"), QStringLiteral("Rubro"), false);
    columna->addWidget(_marca);
    columna->addWidget(_rubro);
    _imagenUrl = _crearCampo(QStringLiteral("imagen_url"), QStringLiteral("URL de imagen"), false);
    columna->addWidget(_imagenUrl);

    _precioCosto = _crearCampo(QStringLiteral("precio_costo"), QStringLiteral("Precio costo"), true);
    _precioVenta = _crearCampo(QStringLiteral("precio_venta"), QStringLiteral("Precio venta"), true);
    columna->addLayout(fila({_precioCosto, _precioVenta}));

    columna->addSpacing(6);
    auto* promocion = new QLabel(QStringLiteral("Promoción / descuento"), card);
    promocion->setObjectName(QStringLiteral("articuloPromocionTitulo"));
    promocion->setFont(AppTheme::font(16, QFont::Bold));
    columna->addWidget(promocion);
    _precioPromocional = _crearCampo(QStringLiteral("precio_promocional"), QStringLiteral("Precio promocional (opcional)"), true,
                                     QStringLiteral("Debe ser menor al precio de venta"));
    columna->addWidget(_precioPromocional);

    _desdeBoton = new QPushButton(card);
    _desdeBoton->setObjectName(QStringLiteral("articuloVigenciaDesde"));
    _hastaBoton = new QPushButton(card);
    _hastaBoton->setObjectName(QStringLiteral("articuloVigenciaHasta"));
    for (QPushButton* b : {_desdeBoton, _hastaBoton}) {
        b->setIcon(materialIcon(QStringLiteral("event"), 20, QColor::fromRgba(AppColors::indigo)));
        b->setIconSize(QSize(20, 20));
        b->setAutoDefault(false);
    }
    // Both buttons share one method; the flag tells which end of the period is being chosen.
    connect(_desdeBoton, &QPushButton::clicked, this, [this] { sinEsperar(_elegirFecha(true), this); });
    connect(_hastaBoton, &QPushButton::clicked, this, [this] { sinEsperar(_elegirFecha(false), this); });
    columna->addLayout(fila({_desdeBoton, _hastaBoton}));
    _quitarFechas = new QPushButton(QStringLiteral("Quitar fechas"), card);
    _quitarFechas->setObjectName(QStringLiteral("articuloQuitarFechas"));
    _quitarFechas->setProperty("variant", QStringLiteral("text"));
    _quitarFechas->setAutoDefault(false);
    // Choosing a date can only replace one with another valid date, so this button is the way back
    // to a promotion without dates. It clears both ends together.
    connect(_quitarFechas, &QPushButton::clicked, this, [this] {
        _promocionDesde.reset();
        _promocionHasta.reset();
        _mostrarFechas();
    });
    columna->addWidget(_quitarFechas, 0, Qt::AlignRight);

    columna->addSpacing(6);
    // Created in reading order, which is also the Tab order.
    if (!_esEdicion())
        _stockInicial = _crearCampo(QStringLiteral("stock_inicial"), QStringLiteral("Stock inicial (opcional)"), true);
    _stockMinimo = _crearCampo(QStringLiteral("stock_minimo"), QStringLiteral("Stock mínimo (opcional)"), true,
                               QStringLiteral("Avisa cuando quedan esta cantidad o menos"));
    // The initial stock exists only for a new article, and the null pointer is what this line and
    // _guardar() test. When editing, an empty widget fills the other half so that the minimum
    // keeps its usual width.
    columna->addLayout(_stockInicial ? fila({_stockInicial, _stockMinimo}) : fila({_stockMinimo, new QWidget(card)}));

    // Title, combo and note sit in one widget, so _mostrarIva() can show or hide them together.
    _iva = new QWidget(card);
    auto* iva = new QVBoxLayout(_iva);
    iva->setContentsMargins(0, 0, 0, 0);
    iva->setSpacing(4);
    iva->addWidget(textoChico(QStringLiteral("IVA incluido en el precio"), _iva));
    _ivaCombo = new Desplegable(_iva);
    _ivaCombo->setObjectName(QStringLiteral("articuloAlicuotaIva"));
    _ivaCombo->setAccessibleName(QStringLiteral("IVA incluido en el precio"));
    for (double a : alicuotas())
        _ivaCombo->addItem(etiquetaAlicuota(a), a);
    // Only a choice changes the held rate: showing 21 for a rate not offered keeps that rate.
    connect(_ivaCombo, &QComboBox::activated, this, [this](int i) { _alicuotaIva = alicuotas().value(i, 21.0); });
    iva->addWidget(_ivaCombo);
    iva->addWidget(textoChico(QStringLiteral("Para la factura electrónica A y B"), _iva));
    columna->addWidget(_iva);

    columna->addSpacing(10);
    _guardarBoton = new PrimaryButton(QStringLiteral("Guardar"), [this] { sinEsperar(_guardar(), this); }, false, card);
    _guardarBoton->setObjectName(QStringLiteral("articuloGuardar"));
    connect(_guardando, &AccionOcupada::cambio, _guardarBoton, &PrimaryButton::setBusy);
    columna->addWidget(_guardarBoton);

    // Done once all the inputs exist. Inputs whose value is missing are left empty.
    if (_articulo) {
        _descripcion->setText(_articulo->descripcion);
        _codigoBarras->setText(_articulo->codigoBarras.value_or(QString()));
        _marca->setText(_articulo->marca.value_or(QString()));
        _rubro->setText(_articulo->rubro.value_or(QString()));
        _imagenUrl->setText(_articulo->imagenUrl.value_or(QString()));
        // 125000 cents is written as "1250.00". _guardar() reads this text back through
        // _leerPrecio(), so an untouched price must survive the round trip: change the two formats
        // together.
        _precioCosto->setText(decimalConPunto(_articulo->precioCosto));
        _precioVenta->setText(decimalConPunto(_articulo->precioVenta));
        if (_articulo->precioPromocional)
            _precioPromocional->setText(decimalConPunto(*_articulo->precioPromocional));
        if (_articulo->stockMinimo)
            _stockMinimo->setText(QString::number(*_articulo->stockMinimo));
    }

    // The card keeps a form's width; the page scrolls.
    auto* contenido = new QWidget;
    // Stretches of 1, 100 and 1 give the card nearly all the width. Once it reaches its maximum of
    // 760, the sides share the rest and centre it.
    auto* centro = new QHBoxLayout(contenido);
    centro->setContentsMargins(24, 24, 24, 24);
    auto* acotado = new QVBoxLayout;
    acotado->addWidget(card);
    acotado->addStretch();
    card->setMaximumWidth(kAnchoFormulario);
    centro->addStretch(1);
    centro->addLayout(acotado, 100);
    centro->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("articuloFormScroll"));
    // Makes the contents follow the width of the viewport; otherwise they would stay at their own
    // preferred size and the centring would have no effect.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(contenido);

    auto* pagina = new PaginaPropia(
        container, {.title = _esEdicion() ? QStringLiteral("Editar artículo") : QStringLiteral("Nuevo artículo"), .body = scroll});
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(pagina);
    // Giving focus to the screen puts the cursor in the description, the one text that is
    // required.
    setFocusProxy(_descripcion);

    _mostrarFechas();
    // The tax status may arrive or change later, so the VAT block is painted again on each notice.
    // The direct call after it covers the status already held.
    _arca = vigilarArcaEstado(container, this, [this] { _mostrarIva(); });
    _mostrarIva();
}

// The key must equal the name the value has in the body _guardar() builds, because errors are
// registered under it. Enter in a field made here saves the form.
AppTextField* ArticuloFormScreen::_crearCampo(const QString& clave, const QString& label, bool numerico, const QString& ayuda)
{
    auto* campo = new AppTextField({.label = label,
                                    .teclado = numerico ? std::optional(TecladoTipo::numero) : std::nullopt,
                                    .onSubmitted = [this](const QString&) { sinEsperar(_guardar(), this); },
                                    .ayuda = ayuda});
    campo->setObjectName(QStringLiteral("articulo_") + clave);
    _errores->agregar(clave, campo);
    return campo;
}

void ArticuloFormScreen::_mostrarFechas()
{
    _desdeBoton->setText(_promocionDesde ? QStringLiteral("Desde: ") + fechaCorta(*_promocionDesde)
                                         : QStringLiteral("Vigencia desde"));
    _hastaBoton->setText(_promocionHasta ? QStringLiteral("Hasta: ") + fechaCorta(*_promocionHasta)
                                         : QStringLiteral("Vigencia hasta"));
    // One date is enough to offer the button, since either end may be set without the other.
    _quitarFechas->setVisible(_promocionDesde || _promocionHasta);
}

void ArticuloFormScreen::_mostrarIva()
{
    // Still loading, or read failed: the form behaves as for a shop that is not VAT-registered.
    const auto estado = arcaEstadoActual(_container);
    // Hiding the block does not touch the held rate, which is still sent on saving.
    _iva->setVisible(estado && estado->condicionIva == QStringLiteral("responsable_inscripto"));
    // Comparing doubles for equality works here because the offered rates, 10.5 and 2.5 included,
    // are exact in binary.
    const int i = int(alicuotas().indexOf(_alicuotaIva));
    // A rate not in the list gives -1 and shows row 0, which is 21. setCurrentIndex() does not
    // emit activated, so the held rate is not overwritten by what is shown.
    _ivaCombo->setCurrentIndex(i >= 0 ? i : 0);
}

void ArticuloFormScreen::_setBuscando(bool buscando)
{
    _buscando = buscando;
    _buscarBoton->setEnabled(!buscando);
    // The icon is taken away while searching because the spinner is drawn in the same spot.
    _buscarBoton->setIcon(buscando ? QIcon() : materialIcon(QStringLiteral("search"), 22, QColor::fromRgba(AppColors::indigo)));
    _buscarProgreso->setVisible(buscando);
}

// There are three outcomes. An empty input is accepted and leaves no value; a readable one is
// accepted and leaves cents, so "1234,50" gives 123450; an unreadable one returns false and puts
// the message under the input. The caller can thus tell "not given" from "wrong".
bool ArticuloFormScreen::_leerPrecio(AppTextField* campo, std::optional<qint64>& centavos)
{
    centavos.reset();
    if (campo->text().trimmed().isEmpty())
        return true;
    // The message already says to write it without points: a thousands point needs no more.
    centavos = centavosDeTexto(campo->text());
    if (!centavos)
        campo->setErrorText(kPrecioIlegible);
    return centavos.has_value();
}

// Checks come first and return before anything is sent. The request then runs under _guardando,
// and a successful one refreshes the providers and closes the form.
QCoro::Task<void> ArticuloFormScreen::_guardar()
{
    // Enter in most inputs also leads here, so a second call while a save is running must end
    // without sending anything.
    if (_guardando->ocupado())
        co_return;
    // Messages from the previous attempt are cleared first, or an input already corrected would
    // still look wrong.
    _errores->limpiar();
    const QString descripcion = _descripcion->text().trimmed();
    if (descripcion.isEmpty()) {
        SnackBar::show(this, QStringLiteral("La descripción es obligatoria"));
        _descripcion->setFocus();
        co_return;
    }
    // An amount that cannot be read is refused under its input, never sent as $ 0.
    std::optional<qint64> costo, venta, promocional;
    // The single & is deliberate in effect: all three inputs are read and each bad one gets its
    // message. With && the reading would stop at the first.
    const bool legibles = _leerPrecio(_precioCosto, costo) & _leerPrecio(_precioVenta, venta) &
                          _leerPrecio(_precioPromocional, promocional);
    if (!legibles)
        co_return;
    // Both amounts are in cents and an equal price is refused: against a sale price of 100000,
    // 100000 fails and 99999 passes. A sale price left empty counts as 0, so a promotional price
    // of 0 or more is refused too.
    if (promocional && *promocional >= venta.value_or(0)) {
        SnackBar::show(this, QStringLiteral("El precio promocional debe ser menor al precio de venta"));
        co_return;
    }

    const auto recortado = [](AppTextField* c) { return c->text().trimmed(); };
    // Only the calendar day is sent, such as "2026-03-05", so no time zone can move it to another
    // day. A missing date becomes null.
    const auto fecha = [](const std::optional<QDateTime>& d) {
        return d ? json::of(d->date().toString(Qt::ISODate)) : Json();
    };
    Json body = Json::object();
    body["descripcion"] = json::of(descripcion);
    for (const auto& [clave, campo] : {std::pair{"codigo_barras", _codigoBarras}, std::pair{"marca", _marca},
                                       std::pair{"rubro", _rubro}, std::pair{"imagen_url", _imagenUrl}})
        if (const QString t = recortado(campo); !t.isEmpty())
            body[clave] = json::of(t);
    // A 0 here means the input was empty; an unreadable amount has already returned above.
    body["precio_costo"] = costo.value_or(0);
    body["precio_venta"] = venta.value_or(0);
    // The promotional price and its dates are written even when missing, as null, so the request
    // states that there is no promotion instead of leaving the matter out.
    body["precio_promocional"] = promocional ? Json(*promocional) : Json();
    body["promocion_desde"] = fecha(_promocionDesde);
    body["promocion_hasta"] = fecha(_promocionHasta);
    // Sent only for a new article, and only if something was typed.
    if (_stockInicial && !recortado(_stockInicial).isEmpty()) {
        bool entero = false;
        const qint64 inicial = recortado(_stockInicial).toLongLong(&entero);
        body["stock_inicial"] = entero ? inicial : 0;
    }
    // An empty input fails the conversion and goes as null, meaning no minimum, which differs from
    // a minimum of 0.
    bool minimoEntero = false;
    const qint64 minimo = recortado(_stockMinimo).toLongLong(&minimoEntero);
    body["stock_minimo"] = minimoEntero ? Json(minimo) : Json();
    // The held rate goes out even when the VAT block is hidden, so editing an article there does
    // not change its rate.
    body["alicuota_iva"] = _alicuotaIva;

    QPointer<ArticuloFormScreen> self(this);
    // The form may be closed while the request runs. The container and the id are therefore taken
    // as locals now, and the members are not used after the wait.
    ProviderContainer& container = _container;
    const std::optional<QString> id = _articulo ? std::optional(_articulo->id) : std::nullopt;
    // The lambda holds its own copies of the id and the body, and being a named local it outlives
    // the coroutine that reads them. The id decides between updating and creating.
    auto peticion = [&container, id, body]() -> QCoro::Task<void> {
        auto repo = container.read(articulosRepositoryProvider);
        if (id) {
            auto pedido = repo->actualizar(*id, body);
            co_await std::move(pedido);
        } else {
            auto pedido = repo->crear(body);
            co_await std::move(pedido);
        }
    };
    auto ejecucion = _errores->guardar(*_guardando, peticion, QStringLiteral("Error al guardar: "));
    const bool guardado = co_await std::move(ejecucion);
    // After a failure the form stays open with everything that was typed, and no provider is
    // refreshed.
    if (!guardado)
        co_return;
    // Only an existing article has a detail to refresh, while the list changes in both cases. This
    // precedes the check of self because the data has changed even if the form was closed.
    if (id)
        container.invalidate(articuloDetailProvider(*id));
    container.invalidate(articulosListProvider);
    if (!self)
        co_return;
    // If another screen has come to the top during the save, popping would remove that one instead
    // of this form.
    if (Navigator* nav = Navigator::of(self); nav && nav->isOnTop(self))
        nav->pop();
}

// Chooses one end of the promotion period. The date is stored at midnight, but the hour has no
// meaning: both the button and the request use only the day.
QCoro::Task<void> ArticuloFormScreen::_elegirFecha(bool desde)
{
    // This refers to a member, so it is read only before the wait, when the form certainly exists.
    const std::optional<QDateTime>& actual = desde ? _promocionDesde : _promocionHasta;
    const QDate hoy = QDate::currentDate();
    // Opens on the date already held, or on today. On 05/03/2026 the range runs from 05/03/2025 to
    // 04/03/2028.
    QPointer<FechaDialog> dialogo = new FechaDialog(desde ? QStringLiteral("Vigencia desde") : QStringLiteral("Vigencia hasta"),
                                                    actual ? actual->date() : hoy, hoy.addDays(-365), hoy.addDays(730), window());
    QPointer<ArticuloFormScreen> self(this);
    const int resultado = co_await mostrarDialogo(dialogo);
    // Read before the dialog is deleted. If the window has already destroyed it, the invalid date
    // makes the check below stop.
    const QDate elegida = dialogo ? dialogo->fecha() : QDate();
    delete dialogo.data();
    if (!self || resultado != QDialog::Accepted || !elegida.isValid())
        co_return;
    (desde ? _promocionDesde : _promocionHasta) = QDateTime(elegida, QTime(0, 0));
    _mostrarFechas();
}

// Waits for a code from the phone dialog and then follows the same lookup as a typed one. Closing
// the dialog without a code changes nothing.
QCoro::Task<void> ArticuloFormScreen::_escanearConCelular()
{
    QPointer<ArticuloFormScreen> self(this);
    QPointer<RemoteScanDialog> dialogo = new RemoteScanDialog(_container, window());
    auto espera = mostrarDialogo(dialogo);
    co_await std::move(espera);
    // Copied out now, because the dialog is not used again except to be disposed of.
    const std::optional<QString> codigo = dialogo ? dialogo->codigo() : std::nullopt;
    // It may still be handing over the code that closed it.
    if (dialogo)
        dialogo->deleteLater();
    if (!self || !codigo)
        co_return;
    // The code goes into the input before the lookup, so it stays there even if nothing is found
    // for it.
    _codigoBarras->setText(*codigo);
    auto busqueda = _buscarPorCodigo(*codigo);
    co_await std::move(busqueda);
}

// The text is taken by value because a coroutine can outlive its caller's arguments, and a
// reference to a temporary would dangle after the first suspension.
QCoro::Task<void> ArticuloFormScreen::_buscarPorCodigo(QString texto)
{
    const QString codigo = texto.trimmed();
    // A blank code ends quietly, before the busy state is set.
    if (codigo.isEmpty())
        co_return;
    QPointer<ArticuloFormScreen> self(this);
    ProviderContainer& container = _container;
    _setBuscando(true);
    std::optional<ProductoLookupResult> resultado;
    // The failure is kept instead of being reported inside the handler, so success and failure
    // both pass through the same check of self and the same reset of the button.
    std::exception_ptr fallo;
    try {
        auto repo = container.read(articulosRepositoryProvider);
        auto pedido = repo->buscarPorCodigo(codigo);
        resultado = co_await std::move(pedido);
    } catch (...) {
        fallo = std::current_exception();
    }
    // With the form closed there is nothing left to reset or fill, and a failure goes unreported.
    if (!self)
        co_return;
    _setBuscando(false);
    if (fallo) {
        SnackBar::show(this, mensajeDeFalla(QStringLiteral("Error al buscar el código: "), fallo));
        co_return;
    }
    if (!resultado) {
        SnackBar::show(this, QStringLiteral("No se encontró información para este código."));
        co_return;
    }
    // Replacing, not pushing, means that going back does not return to this half-filled form. If
    // another screen is on top, nothing is replaced.
    if (resultado->esArticuloPropio()) {
        // The code is already one of the shop's articles: edit that one instead, dropping what was typed.
        if (Navigator* nav = Navigator::of(this); nav && nav->isOnTop(this))
            nav->replace(new ArticuloFormScreen(container, *resultado->articulo));
        // Nothing touches the form after replace(), since it is no longer the screen in use.
        co_return;
    }
    // Only blank inputs are filled: with a brand typed and no description, the found description
    // is taken and the typed brand stays. Values the lookup did not bring are skipped.
    for (const auto& [campo, valor] : {std::pair{_descripcion, resultado->descripcion}, std::pair{_marca, resultado->marca},
                                       std::pair{_imagenUrl, resultado->imagenUrl}})
        if (campo->text().trimmed().isEmpty() && valor)
            campo->setText(*valor);
    SnackBar::show(this, QStringLiteral("Datos completados automáticamente."));
}
