/*
 * Collects a name and phone and creates a customer through the repository without blocking the
 * window. _guardar is a coroutine: it marks the dialog busy, awaits the request, then either shows
 * the error and allows a retry or stores the customer and accepts. While _guardando is set, the
 * buttons are disabled and reject() is refused, so the dialog waits for the answer.
 */
#include "screens/ventas/widgets/nuevo_cliente_dialog.h"

#include "app/snack_bar.h"
#include "core/state/async_value.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/circular_progress.h"
#include "providers/clientes_providers.h"
#include "screens/ventas/widgets/busqueda_diferida.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

NuevoClienteDialog::NuevoClienteDialog(ProviderContainer& container, QWidget* parent)
    : QDialog(parent), _container(container), _id(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    setObjectName(QStringLiteral("nuevoClienteDialog"));
    setWindowTitle(QStringLiteral("Nuevo cliente"));
    setFixedWidth(380);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(14);

    auto* titulo = new QLabel(QStringLiteral("Nuevo cliente"), this);
    titulo->setFont(AppTheme::font(20, QFont::DemiBold));
    columna->addWidget(titulo);

    _nombre = new AppTextField({.label = QStringLiteral("Nombre")}, this);
    _nombre->setObjectName(QStringLiteral("nuevoClienteNombre"));
    columna->addWidget(_nombre);
    _telefono = new AppTextField({.label = QStringLiteral("Teléfono (opcional)"), .teclado = TecladoTipo::telefono}, this);
    _telefono->setObjectName(QStringLiteral("nuevoClienteTelefono"));
    columna->addWidget(_telefono);

    auto* acciones = new QHBoxLayout;
    acciones->addStretch();
    _cancelarBoton = new QPushButton(QStringLiteral("Cancelar"), this);
    _cancelarBoton->setObjectName(QStringLiteral("cancelarButton"));
    _cancelarBoton->setProperty("variant", QStringLiteral("text"));
    _guardarBoton = new QPushButton(QStringLiteral("Guardar"), this);
    _guardarBoton->setObjectName(QStringLiteral("guardarButton"));
    _guardarBoton->setProperty("variant", QStringLiteral("filled"));
    _guardarBoton->setMinimumWidth(110);
    for (auto* b : {_cancelarBoton, _guardarBoton}) {
        // Enter in the inputs has no action of its own.
        b->setAutoDefault(false);
        b->setDefault(false);
        acciones->addWidget(b);
    }
    columna->addLayout(acciones);

    // A child of the button and in no layout, so _setGuardando places it by hand.
    _progreso = new CircularProgress(18, 2.2, Qt::white, _guardarBoton);
    _progreso->hide();

    connect(_cancelarBoton, &QPushButton::clicked, this, &QDialog::reject);
    // The coroutine runs on after its returned task is dropped, which is why _guardar must check
    // that the dialog still exists.
    connect(_guardarBoton, &QPushButton::clicked, this, [this] { _guardar(); });
    _nombre->lineEdit()->setFocus();
}

void NuevoClienteDialog::_setGuardando(bool guardando)
{
    _guardando = guardando;
    _guardarBoton->setEnabled(!guardando);
    _cancelarBoton->setEnabled(!guardando);
    // The caption is emptied so that the spinner does not overlap it.
    _guardarBoton->setText(guardando ? QString() : QStringLiteral("Guardar"));
    const QSize s = _progreso->sizeHint();
    // Centred from the button's current size: a button 110 wide and a spinner 18 wide give x = 46.
    _progreso->setGeometry((_guardarBoton->width() - s.width()) / 2, (_guardarBoton->height() - s.height()) / 2,
                           s.width(), s.height());
    _progreso->setVisible(guardando);
}

void NuevoClienteDialog::reject()
{
    // QDialog also routes the window's close button through reject(), so that is refused too while
    // saving.
    if (!_guardando)
        QDialog::reject();
}

QCoro::Task<void> NuevoClienteDialog::_guardar()
{
    const QString nombre = _nombre->text().trimmed();
    // A name made only of spaces trims to empty and ends here, with no request and no message.
    if (nombre.isEmpty() || _guardando)
        co_return;
    QPointer<NuevoClienteDialog> self(this);
    // Set before the first suspension, so a second call during the request finds _guardando true
    // and returns.
    _setGuardando(true);
    Json body = Json::object();
    body["nombre"] = json::of(nombre);
    body["condicion_iva"] = "consumidor_final";
    // A blank phone leaves the key out of the body instead of sending an empty string.
    if (const QString telefono = _telefono->text().trimmed(); !telefono.isEmpty())
        body["telefono"] = json::of(telefono);
    std::exception_ptr fallo;
    std::optional<ClienteModel> creado;
    try {
        auto repo = _container.read(clientesRepositoryProvider);
        // The body is rebuilt from the fields on each attempt, while _id stays the same.
        auto pedido = repo->crear(std::move(body), _id);
        creado = co_await std::move(pedido);
    } catch (...) {
        // Kept for later, because the dialog must be known to be alive before a message is shown
        // on it.
        fallo = std::current_exception();
    }
    // self has to be tested first: after the await the dialog may be destroyed, and isVisible()
    // would then use a dead object.
    if (!self || !isVisible())
        co_return;
    _setGuardando(false);
    if (fallo) {
        SnackBar::show(this, QStringLiteral("No pudimos crear el cliente: ") + errorText(fallo));
        co_return;
    }
    // Stored before accept(), so handlers of the accepted signal can already read creado().
    _creado = std::move(creado);
    accept();
}
