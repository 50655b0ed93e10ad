/*
 * Creates or edits a customer with one form, and the presence of _cliente decides which. The
 * constructor builds the fields and fills them from the customer; _guardar() checks them, builds
 * the JSON body, sends it and closes the page. Enter in a field and the "Guardar" button both lead
 * to _guardar(), and _guardando keeps a second save from starting while one is running. Fields are
 * registered in _errores under the same keys the body uses. After a successful save the providers
 * are invalidated first, so other screens are refreshed even if this one has gone.
 */
#include "screens/clientes/cliente_form_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "core/formato/formato.h"
#include "core/navigation/pagina_propia.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/errores_de_campos.h"
#include "core/widgets/desplegable.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/tono.h"
#include "providers/clientes_providers.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QUuid>
#include <QVBoxLayout>

namespace {
constexpr int kAnchoFormulario = 640;
const QString kDescuentoInvalido = QStringLiteral("Ingresá un porcentaje entero de 0 a 100.");

// 2550 cents as "25.50".
QString decimalConPunto(qint64 centavos)
{
    // The sign is taken off first because / and % would both give negative parts: -250 becomes 250
    // and then "-2.50". The cents are padded to two digits, so 5 gives "0.05".
    const qint64 abs = centavos < 0 ? -centavos : centavos;
    return QStringLiteral("%1%2.%3").arg(centavos < 0 ? QStringLiteral("-") : QString()).arg(abs / 100).arg(abs % 100, 2, 10, QLatin1Char('0'));
}
} // namespace

// Blank means no discount and gives 0, while nothing at all is returned for a text that must be
// refused. "15" gives 15 and "100" is accepted; "101", "12,5" and "-5" are not.
std::optional<qint64> ClienteFormScreen::leerDescuento(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return 0;
    // At most three digits get through, so the conversion below can neither fail nor overflow.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,3}$"));
    if (!digitos.match(t).hasMatch())
        return std::nullopt;
    const qint64 n = t.toLongLong();
    return n <= 100 ? std::optional(n) : std::nullopt;
}

// The id of a new customer is made once per form and not per save, so trying again after a failure
// sends the same id. Its initialiser reads _cliente, which therefore has to be initialised before
// it.
ClienteFormScreen::ClienteFormScreen(ProviderContainer& container, std::optional<ClienteModel> cliente, QWidget* parent)
    : QWidget(parent), _container(container), _cliente(std::move(cliente)),
      _idNuevo(_cliente ? QString() : QUuid::createUuid().toString(QUuid::WithoutBraces)), _guardando(new AccionOcupada(this)),
      _errores(new ErroresDeCampos(this))
{
    setObjectName(QStringLiteral("clienteFormScreen"));

    auto* card = new QFrame;
    card->setProperty("card", true);
    auto* columna = new QVBoxLayout(card);
    columna->setContentsMargins(28, 28, 28, 28);
    columna->setSpacing(14);

    _nombre = _crearCampo(QStringLiteral("nombre"), QStringLiteral("Nombre"), std::nullopt);
    columna->addWidget(_nombre);
    _dniCuit = _crearCampo(QStringLiteral("dni_cuit"), QStringLiteral("DNI/CUIT"), std::nullopt);
    columna->addWidget(_dniCuit);

    auto* condicion = new QLabel(QStringLiteral("Condición IVA"), card);
    condicion->setFont(AppTheme::font(12));
    aplicarTono(condicion, Tono::pizarra);
    columna->addWidget(condicion);
    _condicionIva = new Desplegable(card);
    _condicionIva->setObjectName(QStringLiteral("cliente_condicion_iva"));
    _condicionIva->setAccessibleName(QStringLiteral("Condición IVA"));
    for (const auto& [clave, etiqueta] : etiquetasCondicionIva)
        _condicionIva->addItem(etiqueta, clave);
    // A key the table does not know stays the customer's until another is chosen.
    if (_cliente && _condicionIva->findData(_cliente->condicionIva) < 0)
        _condicionIva->addItem(_cliente->condicionIva, _cliente->condicionIva);
    // A new customer starts as "consumidor_final". findData() gives -1 for a missing key, and the
    // max turns that into the first entry instead of an empty choice.
    _condicionIva->setCurrentIndex(std::max(0, _condicionIva->findData(_cliente ? _cliente->condicionIva : QStringLiteral("consumidor_final"))));
    columna->addWidget(_condicionIva);

    _direccion = _crearCampo(QStringLiteral("direccion"), QStringLiteral("Dirección"), std::nullopt);
    _telefono = _crearCampo(QStringLiteral("telefono"), QStringLiteral("Teléfono"), TecladoTipo::telefono);
    _email = _crearCampo(QStringLiteral("email"), QStringLiteral("Email"), TecladoTipo::email);
    _zona = _crearCampo(QStringLiteral("zona"), QStringLiteral("Zona"), std::nullopt);
    _descuento = _crearCampo(QStringLiteral("porcentaje_descuento"), QStringLiteral("Descuento (%)"), TecladoTipo::numero);
    _limite = _crearCampo(QStringLiteral("limite_cuenta_corriente"), QStringLiteral("Límite de cuenta corriente"),
                          TecladoTipo::numero, QStringLiteral("Vacío = sin límite"), QStringLiteral("$ "));
    for (AppTextField* c : {_direccion, _telefono, _email, _zona, _descuento, _limite})
        columna->addWidget(c);

    // The "Activo" box exists only when editing; _guardar() looks at _activo to decide whether the
    // body carries that key.
    if (_cliente) {
        _activo = new QCheckBox(QStringLiteral("Activo"), card);
        _activo->setObjectName(QStringLiteral("cliente_activo"));
        _activo->setChecked(_cliente->activo);
        columna->addWidget(_activo);
        _nombre->setText(_cliente->nombre);
        _dniCuit->setText(_cliente->dniCuit.value_or(QString()));
        _direccion->setText(_cliente->direccion.value_or(QString()));
        _telefono->setText(_cliente->telefono.value_or(QString()));
        _email->setText(_cliente->email.value_or(QString()));
        _zona->setText(_cliente->zona.value_or(QString()));
        // A discount of 0 leaves the field blank, which leerDescuento() reads back as 0.
        if (_cliente->porcentajeDescuento >= 1)
            _descuento->setText(QString::number(_cliente->porcentajeDescuento));
        // No limit leaves the field blank, but a limit of 0 is written as "0.00", so the two stay
        // distinct when the form is saved again. 95000 cents appear as "950.00".
        if (_cliente->limiteCuentaCorriente)
            _limite->setText(decimalConPunto(*_cliente->limiteCuentaCorriente));
    }

    columna->addSpacing(10);
    _guardarBoton = new PrimaryButton(QStringLiteral("Guardar"), [this] { sinEsperar(_guardar(), this); }, false, card);
    _guardarBoton->setObjectName(QStringLiteral("clienteGuardar"));
    connect(_guardando, &AccionOcupada::cambio, _guardarBoton, &PrimaryButton::setBusy);
    columna->addWidget(_guardarBoton);

    // The card keeps a form's width; the page scrolls.
    auto* contenido = new QWidget;
    auto* centro = new QHBoxLayout(contenido);
    centro->setContentsMargins(24, 24, 24, 24);
    auto* acotado = new QVBoxLayout;
    acotado->addWidget(card);
    acotado->addStretch();
    card->setMaximumWidth(kAnchoFormulario);
    // The stretches of 1, 100 and 1 give the card nearly all the width of a narrow window. Once it
    // reaches its maximum, the spare width goes to both sides and keeps it centred.
    centro->addStretch(1);
    centro->addLayout(acotado, 100);
    centro->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("clienteFormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(contenido);

    auto* pagina = new PaginaPropia(
        container, {.title = _cliente ? QStringLiteral("Editar cliente") : QStringLiteral("Nuevo cliente"), .body = scroll});
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(pagina);
    // Giving the focus to the screen puts the cursor in the name.
    setFocusProxy(_nombre);
}

// Needs _errores to exist already, which is why that is created in the constructor's initialiser
// list. The field has no parent here and gets one when it is added to the card's layout.
AppTextField* ClienteFormScreen::_crearCampo(const QString& clave, const QString& label, std::optional<TecladoTipo> teclado,
                                             const QString& ayuda, const QString& prefijo)
{
    auto* campo = new AppTextField({.label = label,
                                    .teclado = teclado,
                                    .onSubmitted = [this](const QString&) { sinEsperar(_guardar(), this); },
                                    .ayuda = ayuda,
                                    .prefijo = prefijo});
    campo->setObjectName(QStringLiteral("cliente_") + clave);
    _errores->agregar(clave, campo);
    return campo;
}

// The checks run in the order name, limit, discount, and the first that fails stops the save with
// the typed text untouched. Marks from an earlier attempt are cleared before them.
QCoro::Task<void> ClienteFormScreen::_guardar()
{
    if (_guardando->ocupado())
        co_return;
    _errores->limpiar();
    const QString nombre = _nombre->text().trimmed();
    if (nombre.isEmpty()) {
        SnackBar::show(this, QStringLiteral("El nombre es obligatorio"));
        _nombre->setFocus();
        co_return;
    }
    const QString limiteTexto = _limite->text().trimmed();
    // An empty limit and an unreadable one both end as no value, so the next test looks at the
    // text as well: "" is saved as no limit, "abc" is refused.
    const std::optional<qint64> limite = limiteTexto.isEmpty() ? std::nullopt : centavosDeTexto(limiteTexto);
    if (!limiteTexto.isEmpty() && !limite) {
        SnackBar::show(this, avisoDeMonto(limiteTexto, QStringLiteral("El límite de cuenta corriente no es un monto válido.")));
        co_return;
    }
    // A discount that is not a whole percent is refused, never sent as 0 or out of range.
    const std::optional<qint64> descuento = leerDescuento(_descuento->text());
    if (!descuento) {
        _descuento->setErrorText(kDescuentoInvalido);
        _descuento->setFocus();
        co_return;
    }

    Json body = Json::object();
    body["nombre"] = json::of(nombre);
    if (const QString t = _dniCuit->text().trimmed(); !t.isEmpty())
        body["dni_cuit"] = json::of(t);
    body["condicion_iva"] = json::of(_condicionIva->currentData().toString());
    for (const auto& [clave, campo] : {std::pair{"direccion", _direccion}, std::pair{"telefono", _telefono},
                                       std::pair{"email", _email}, std::pair{"zona", _zona}})
        if (const QString t = campo->text().trimmed(); !t.isEmpty())
            body[clave] = json::of(t);
    body["porcentaje_descuento"] = *descuento;
    // Sent on each save, in cents or as an empty Json value when the field is blank, so taking a
    // limit away is sent too.
    body["limite_cuenta_corriente"] = limite ? Json(*limite) : Json();
    if (_activo)
        body["activo"] = _activo->isChecked();

    // The form may be destroyed while the request runs, so what is used after the wait is copied
    // to locals and the form is reached through self.
    QPointer<ClienteFormScreen> self(this);
    ProviderContainer& container = _container;
    const std::optional<QString> id = _cliente ? std::optional(_cliente->id) : std::nullopt;
    // Holds copies of the id and the body, so the request doesn't depend on the fields once it
    // starts. An existing id updates; without one the customer is created under idNuevo.
    auto peticion = [&container, id, idNuevo = _idNuevo, body]() -> QCoro::Task<void> {
        auto repo = container.read(clientesRepositoryProvider);
        if (id) {
            auto pedido = repo->actualizar(*id, body);
            co_await std::move(pedido);
        } else {
            auto pedido = repo->crear(body, idNuevo);
            co_await std::move(pedido);
        }
    };
    auto ejecucion = _errores->guardar(*_guardando, peticion, QStringLiteral("Error al guardar: "));
    const bool guardado = co_await std::move(ejecucion);
    // A failed save invalidates nothing and leaves the form open with what was typed.
    if (!guardado)
        co_return;
    // Uses the local container, because the form may be gone by now. Only an edited customer has a
    // detail to refresh; the list changes in both cases.
    if (id)
        container.invalidate(clienteDetailProvider(*id));
    container.invalidate(clientesListProvider);
    if (!self)
        co_return;
    // Closes the page only if it is still on top; otherwise pop() would remove another page opened
    // over it in the meantime.
    if (Navigator* nav = Navigator::of(self); nav && nav->isOnTop(self))
        nav->pop();
}
