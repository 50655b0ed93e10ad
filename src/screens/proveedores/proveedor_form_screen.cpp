/*
 * Creates a supplier or edits an existing one with the same form; whether a supplier was passed in
 * decides the title, the active checkbox and the request sent. Enter in a field and the save
 * button both start _guardar, which checks the name, builds the body from the widgets and runs the
 * request through the field error helper. After a successful save the affected providers are
 * invalidated first, and only then is the page closed, if it still exists and is on top.
 */
#include "screens/proveedores/proveedor_form_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "controllers/proveedores_controller.h"
#include "core/navigation/pagina_propia.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/errores_de_campos.h"
#include "core/widgets/primary_button.h"
#include "providers/proveedores_providers.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kAnchoFormulario = 640;
} // namespace

ProveedorFormScreen::ProveedorFormScreen(ProviderContainer& container, std::optional<ProveedorModel> proveedor, QWidget* parent)
    : QWidget(parent), _container(container), _proveedor(std::move(proveedor)), _guardando(new AccionOcupada(this)),
      _errores(new ErroresDeCampos(this))
{
    setObjectName(QStringLiteral("proveedorFormScreen"));

    auto* card = new QFrame;
    card->setProperty("card", true);
    card->setMaximumWidth(kAnchoFormulario);
    auto* columna = new QVBoxLayout(card);
    columna->setContentsMargins(28, 28, 28, 28);
    columna->setSpacing(14);

    // Takes a pointer to an optional member, so one helper serves all the optional fields and
    // gives nothing when creating. The name is not optional in the model, which is why it is
    // handled separately.
    const auto valor = [this](std::optional<QString> ProveedorModel::*campo) {
        return _proveedor ? (*_proveedor).*campo : std::nullopt;
    };
    _nombreController = _crearCampo(QStringLiteral("nombre"), QStringLiteral("Nombre"), std::nullopt,
                                    _proveedor ? std::optional(_proveedor->nombre) : std::nullopt);
    _cuitController = _crearCampo(QStringLiteral("cuit"), QStringLiteral("CUIT"), std::nullopt, valor(&ProveedorModel::cuit));
    _contactoController =
        _crearCampo(QStringLiteral("contacto"), QStringLiteral("Contacto"), std::nullopt, valor(&ProveedorModel::contacto));
    _direccionController =
        _crearCampo(QStringLiteral("direccion"), QStringLiteral("Dirección"), std::nullopt, valor(&ProveedorModel::direccion));
    _telefonoController = _crearCampo(QStringLiteral("telefono"), QStringLiteral("Teléfono"), TecladoTipo::telefono,
                                      valor(&ProveedorModel::telefono));
    _emailController =
        _crearCampo(QStringLiteral("email"), QStringLiteral("Email"), TecladoTipo::email, valor(&ProveedorModel::email));
    for (AppTextField* c : {_nombreController, _cuitController, _contactoController, _direccionController, _telefonoController,
                            _emailController})
        columna->addWidget(c);

    // Exists only when editing. _guardar tests the pointer for null, so it has to be null while a
    // supplier is being created, and the body then carries no active value.
    if (_esEdicion()) {
        _activo = new QCheckBox(QStringLiteral("Activo"), card);
        _activo->setObjectName(QStringLiteral("proveedor_activo"));
        _activo->setChecked(_proveedor->activo);
        columna->addWidget(_activo);
    }

    columna->addSpacing(10);
    _guardarBoton = new PrimaryButton(QStringLiteral("Guardar"), [this] { sinEsperar(_guardar(), this); }, false, card);
    _guardarBoton->setObjectName(QStringLiteral("proveedorGuardar"));
    // The button follows the busy state of the save, including saves started with Enter in a
    // field.
    connect(_guardando, &AccionOcupada::cambio, _guardarBoton, &PrimaryButton::setBusy);
    columna->addWidget(_guardarBoton);

    // The card keeps a form's width; the page scrolls.
    auto* contenido = new QWidget;
    auto* centro = new QHBoxLayout(contenido);
    centro->setContentsMargins(24, 24, 24, 24);
    auto* acotado = new QVBoxLayout;
    acotado->addWidget(card);
    acotado->addStretch();
    centro->addStretch(1);
    // The card takes nearly all the width, 100 parts of 102, until it reaches its maximum of 640;
    // any further width goes to the two equal side stretches, which centre it.
    centro->addLayout(acotado, 100);
    centro->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("proveedorFormScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(contenido);

    auto* pagina = new PaginaPropia(
        container, {.title = _esEdicion() ? QStringLiteral("Editar proveedor") : QStringLiteral("Nuevo proveedor"), .body = scroll});
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(pagina);
    // Focus given to the screen lands in the name field.
    setFocusProxy(_nombreController);
}

// The key serves twice: "cuit" names the widget "proveedor_cuit" and registers it with _errores. A
// missing value leaves the field empty.
AppTextField* ProveedorFormScreen::_crearCampo(const QString& clave, const QString& label, std::optional<TecladoTipo> teclado,
                                               const std::optional<QString>& valor)
{
    auto* campo = new AppTextField(
        {.label = label, .teclado = teclado, .onSubmitted = [this](const QString&) { sinEsperar(_guardar(), this); }});
    campo->setObjectName(QStringLiteral("proveedor_") + clave);
    campo->setText(valor.value_or(QString()));
    _errores->agregar(clave, campo);
    return campo;
}

QCoro::Task<void> ProveedorFormScreen::_guardar()
{
    // Enter reaches this method without passing through the button, so a busy button alone would
    // not stop a second save.
    if (_guardando->ocupado())
        co_return;
    // A name made only of spaces counts as empty. The check comes before any request, and the
    // focus goes back to the field to be filled in.
    if (_nombreController->text().trimmed().isEmpty()) {
        SnackBar::show(this, QStringLiteral("El nombre es obligatorio"));
        _nombreController->setFocus();
        co_return;
    }
    // Built before the first wait, while the widgets are sure to exist; the request works on this
    // copy.
    const Json body = ProveedoresRepository::cuerpo({.nombre = _nombreController->text(),
                                                     .cuit = _cuitController->text(),
                                                     .contacto = _contactoController->text(),
                                                     .direccion = _direccionController->text(),
                                                     .telefono = _telefonoController->text(),
                                                     .email = _emailController->text(),
                                                     .activo = _activo ? std::optional(_activo->isChecked()) : std::nullopt});

    // From here on the coroutine may outlive the screen, so it uses the container and a copy of
    // the id, and reaches the screen only through self.
    QPointer<ProveedorFormScreen> self(this);
    ProviderContainer& container = _container;
    const std::optional<QString> id = _proveedor ? std::optional(_proveedor->id) : std::nullopt;
    // The captures live in the closure, so it is kept in a local until the await on ejecucion is
    // over. A present id means update, none means create.
    auto peticion = [&container, id, body]() -> QCoro::Task<void> {
        auto repo = container.read(proveedoresRepositoryProvider);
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
    // After a failed save the form stays open with what was typed.
    if (!guardado)
        co_return;
    // Done before the test of self: the data has changed on the server even if the form was closed
    // meanwhile. A new supplier has no detail to refresh, only the list.
    if (id)
        container.invalidate(proveedorDetailProvider(*id));
    container.invalidate(proveedoresListProvider);
    if (!self)
        co_return;
    // pop() removes the top page, so it is called only while that page is this form.
    if (Navigator* nav = Navigator::of(self); nav && nav->isOnTop(self))
        nav->pop();
}
