/*
 * Shows the chosen supplier in a read-only box and opens a search dialog to pick another. A click
 * or key on the box reaches the dialog through the event filter, and the choice travels back
 * through a callback. The field does not change its own text on a choice: whoever owns it must
 * call setProveedor. In the dialog, keystrokes go through the delayed search object, which asks
 * for a query or for clearing; answers fill a result list and an item model that must stay in
 * step, since a chosen row is looked up by position.
 */
#include "screens/compras/widgets/proveedor_selector_field.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/lista_de_filas.h"
#include "providers/proveedores_providers.h"
#include "screens/ventas/widgets/busqueda_diferida.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

ProveedorSelectorField::ProveedorSelectorField(ProviderContainer& container, std::optional<ProveedorModel> proveedor,
                                               OnChanged onChanged, QWidget* parent)
    : QWidget(parent), _container(container), _proveedor(std::move(proveedor)), _onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("proveedorSelectorField"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    auto* boton = new QToolButton;
    boton->setObjectName(QStringLiteral("proveedorSelectorButton"));
    boton->setAutoRaise(true);
    boton->setCursor(Qt::PointingHandCursor);
    boton->setIconSize(QSize(20, 20));
    boton->setIcon(materialIcon(QStringLiteral("search"), 20, QColor::fromRgba(AppColors::slate)));
    boton->setToolTip(QStringLiteral("Elegir proveedor"));
    connect(boton, &QToolButton::clicked, this, &ProveedorSelectorField::_elegir);
    _campo = new AppTextField({.label = QStringLiteral("Proveedor"), .suffix = boton}, this);
    // Typing is blocked, so the text changes only through setProveedor; focus still works, which
    // the keyboard shortcut needs.
    _campo->lineEdit()->setReadOnly(true);
    _campo->lineEdit()->setCursor(Qt::PointingHandCursor);
    // The filter sits on both the inner line edit and the field around it, because a mouse release
    // goes to whichever of the two is under the pointer.
    _campo->lineEdit()->installEventFilter(this);
    _campo->installEventFilter(this);
    _campo->setCursor(Qt::PointingHandCursor);
    columna->addWidget(_campo);
    // Focus given to this widget lands on the line edit, where the filter sees Enter and Space.
    setFocusProxy(_campo->lineEdit());
    setProveedor(_proveedor);
}

void ProveedorSelectorField::setProveedor(std::optional<ProveedorModel> proveedor)
{
    _proveedor = std::move(proveedor);
    _campo->setText(_proveedor ? _proveedor->nombre : QStringLiteral("Elegí un proveedor"));
    // A name longer than the box then shows from its beginning instead of its end.
    _campo->lineEdit()->setCursorPosition(0);
}

QString ProveedorSelectorField::textoMostrado() const
{
    return _campo->text();
}

void ProveedorSelectorField::setErrorText(const QString& texto)
{
    _campo->setErrorText(texto);
}

bool ProveedorSelectorField::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, as only a mouse event may be read as one. Acting on
    // release and for the left button alone leaves right clicks to the normal handling.
    const bool clic = event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    // Keyboard first: Enter or Space on the focused box opens the search too.
    const bool tecla = event->type() == QEvent::KeyPress &&
                       QList<int>{Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}.contains(static_cast<QKeyEvent*>(event)->key());
    if (clic || tecla) {
        _elegir();
        // Consuming the event keeps Enter from travelling on to the surrounding form, where it
        // could press a default button.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ProveedorSelectorField::_elegir()
{
    // The dialog may outlive this field: a late choice then reaches nobody.
    const QPointer<ProveedorSelectorField> self(this);
    auto alElegir = [self](const ProveedorModel& proveedor) {
        if (self && self->_onChanged)
            self->_onChanged(proveedor);
    };
    // The parent is the window, not this field, so the dialog survives if the field is rebuilt. It
    // deletes itself on closing, and open() returns at once, so the choice can only arrive by
    // callback.
    auto* dialogo = new ProveedorBuscadorDialog(_container, alElegir, window());
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->open();
}

ProveedorBuscadorDialog::ProveedorBuscadorDialog(ProviderContainer& container, ProveedorSelectorField::OnChanged onElegido,
                                                 QWidget* parent)
    : QDialog(parent), _container(container), _onElegido(std::move(onElegido))
{
    setObjectName(QStringLiteral("proveedorBuscadorDialog"));
    setWindowTitle(QStringLiteral("Elegir proveedor"));
    setFixedWidth(400);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(12);

    auto* titulo = new QLabel(QStringLiteral("Elegir proveedor"), this);
    titulo->setFont(AppTheme::font(20, QFont::DemiBold));
    columna->addWidget(titulo);

    _input = new CampoBusqueda(QStringLiteral("Buscar por nombre..."), 15, this);
    _input->setObjectName(QStringLiteral("proveedorBuscarInput"));
    columna->addWidget(_input);

    _modelo = new QStandardItemModel(this);
    const ResultadosDeBusqueda resultados = crearResultadosDeBusqueda(_modelo, QStringLiteral("proveedor"), this);
    _area = resultados.area;
    _lista = resultados.lista;
    columna->addWidget(_area);

    auto* acciones = new QHBoxLayout;
    acciones->addStretch();
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cancelarButton"));
    cancelar->setProperty("variant", QStringLiteral("text"));
    // Push buttons in a QDialog are auto-default, so without this Enter in the search box could
    // press "Cancelar".
    cancelar->setAutoDefault(false);
    acciones->addWidget(cancelar);
    columna->addLayout(acciones);

    _busqueda = new BusquedaDiferida(this);
    connect(_input, &QLineEdit::textChanged, _busqueda, &BusquedaDiferida::textoCambiado);
    connect(_busqueda, &BusquedaDiferida::limpiar, this, [this] { _mostrarResultados({}); });
    connect(_busqueda, &BusquedaDiferida::buscar, this, [this](const QString& text) { _buscar(text); });
    connect(_busqueda, &BusquedaDiferida::ocupadoCambiado, _input, &CampoBusqueda::setOcupado);
    // One choice per click or Enter, whatever the style makes of a single click.
    connect(_lista, &ListaDeFilas::filaElegida, this, [this](int fila) {
        if (fila < 0 || fila >= _resultados.size())
            return;
        // A copy, so the supplier handed to the callback stays valid even if the results are
        // replaced meanwhile.
        const ProveedorModel elegido = _resultados.at(fila);
        if (_onElegido)
            _onElegido(elegido);
        accept();
    });
    enlazarConLaLista(_input, _lista);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Closing stops a pending search: nothing is sent for a dialog that is gone.
    connect(this, &QDialog::finished, _busqueda, &BusquedaDiferida::cancelar);
    _input->setFocus();
}

bool ProveedorBuscadorDialog::ocupado() const
{
    return _busqueda->ocupado();
}

void ProveedorBuscadorDialog::setDebounce(std::chrono::milliseconds pausa)
{
    _busqueda->setPausa(pausa);
}

// The text is taken by value because the coroutine still needs it after the caller's string may be
// gone.
QCoro::Task<void> ProveedorBuscadorDialog::_buscar(QString text)
{
    QPointer<ProveedorBuscadorDialog> self(this);
    // Each request takes a ticket, handed back on completion. With "ab" sent and then "abc", a
    // late answer to "ab" carries the older ticket and is ignored. The ticket is handed back
    // before the other tests, so a failed request is ended too.
    const int ticket = _busqueda->empezar();
    std::optional<PaginatedResponse<ProveedorModel>> pagina;
    try {
        auto repo = _container.read(proveedoresRepositoryProvider);
        auto pedido = repo->listar(text);
        pagina = co_await std::move(pedido);
    } catch (...) {
        // The results already shown stay.
    }
    // The dialog may have been deleted during the wait, so no member can be touched before this
    // test.
    if (!self)
        co_return;
    // An answer for an earlier text is dropped.
    if (!_busqueda->terminar(ticket) || !pagina || !isVisible())
        co_return;
    _mostrarResultados(pagina->data);
}

void ProveedorBuscadorDialog::_mostrarResultados(QList<ProveedorModel> resultados)
{
    // Row i of the model must be entry i here, as a click is resolved by index; both are therefore
    // replaced together.
    _resultados = std::move(resultados);
    _modelo->clear();
    for (const auto& p : std::as_const(_resultados)) {
        auto* item = new QStandardItem(p.cuit ? p.nombre + QLatin1Char('\n') + *p.cuit : p.nombre);
        item->setData(p.id, Qt::UserRole);
        _modelo->appendRow(item);
    }
    // Page 0 is for no results, whether the text was cleared or nothing matched; page 1 holds the
    // list.
    _area->setCurrentIndex(_resultados.isEmpty() ? 0 : 1);
}
