/*
 * Finds a customer as the user types and hands the choice to a callback. Each text change goes to
 * BusquedaDiferida, which signals either to clear the list or to run _buscar; the answer fills
 * _resultados and the item model together, so a row number serves as an index into both. A picked
 * row, the final consumer button and a newly created customer end in _elegir, which calls the
 * callback and then accepts the dialog. Tickets from BusquedaDiferida tell the answer for the
 * current text from a late one.
 */
#include "screens/ventas/widgets/cliente_buscador_dialog.h"

#include "core/state/async_value.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/lista_de_filas.h"
#include "providers/clientes_providers.h"
#include "screens/ventas/widgets/busqueda_diferida.h"
#include "screens/ventas/widgets/nuevo_cliente_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {
QPushButton* accion(const QString& texto, const char* nombre, QWidget* parent)
{
    auto* b = new QPushButton(texto, parent);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setProperty("variant", QStringLiteral("text"));
    // Enter in the search box has no action of its own.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}
} // namespace

ClienteBuscadorDialog::ClienteBuscadorDialog(ProviderContainer& container, OnElegido onElegido, QWidget* parent)
    : QDialog(parent), _container(container), _onElegido(std::move(onElegido))
{
    setObjectName(QStringLiteral("clienteBuscadorDialog"));
    setWindowTitle(QStringLiteral("Elegir cliente"));
    setFixedWidth(400);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 16);
    columna->setSpacing(12);

    auto* titulo = new QLabel(QStringLiteral("Elegir cliente"), this);
    titulo->setFont(AppTheme::font(20, QFont::DemiBold));
    columna->addWidget(titulo);

    _input = new CampoBusqueda(QStringLiteral("Buscar por nombre o DNI/CUIT..."), 15, this);
    _input->setObjectName(QStringLiteral("clienteBuscarInput"));
    columna->addWidget(_input);

    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("clienteBuscarError"));
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::red).name()));
    _error->hide();
    columna->addWidget(_error);

    _modelo = new QStandardItemModel(this);
    const ResultadosDeBusqueda resultados = crearResultadosDeBusqueda(_modelo, QStringLiteral("cliente"), this);
    _area = resultados.area;
    _lista = resultados.lista;
    columna->addWidget(_area);

    auto* acciones = new QHBoxLayout;
    auto* nuevo = accion(QStringLiteral("+ Nuevo cliente"), "nuevoClienteButton", this);
    auto* final = accion(QStringLiteral("Consumidor final"), "consumidorFinalButton", this);
    auto* cancelar = accion(QStringLiteral("Cancelar"), "cancelarButton", this);
    acciones->addWidget(nuevo);
    acciones->addStretch();
    acciones->addWidget(final);
    acciones->addWidget(cancelar);
    columna->addLayout(acciones);

    _busqueda = new BusquedaDiferida(this);
    connect(_input, &QLineEdit::textChanged, _busqueda, &BusquedaDiferida::textoCambiado);
    // An empty list takes the same path as a search without matches: no rows, and _area on index
    // 0.
    connect(_busqueda, &BusquedaDiferida::limpiar, this, [this] { _mostrarResultados({}); });
    connect(_busqueda, &BusquedaDiferida::buscar, this, [this](const QString& text) { _buscar(text); });
    connect(_busqueda, &BusquedaDiferida::ocupadoCambiado, _input, &CampoBusqueda::setOcupado);
    connect(_lista, &ListaDeFilas::filaElegida, this, [this](int fila) {
        // Rows are appended in the order of _resultados, one per customer, so the row is the
        // index. A row outside the list is ignored.
        if (fila >= 0 && fila < _resultados.size())
            _elegir(_resultados.at(fila));
    });
    enlazarConLaLista(_input, _lista);
    connect(nuevo, &QPushButton::clicked, this, [this] { _nuevoCliente(); });
    // An empty optional stands for the final consumer. It still reaches the callback, unlike a
    // cancel, which closes without calling it.
    connect(final, &QPushButton::clicked, this, [this] { _elegir(std::nullopt); });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Closing stops a pending search: nothing is sent for a dialog that is gone.
    connect(this, &QDialog::finished, _busqueda, &BusquedaDiferida::cancelar);
    _input->setFocus();
}

bool ClienteBuscadorDialog::ocupado() const
{
    return _busqueda->ocupado();
}

void ClienteBuscadorDialog::setDebounce(std::chrono::milliseconds pausa)
{
    _busqueda->setPausa(pausa);
}

QCoro::Task<void> ClienteBuscadorDialog::_buscar(QString text)
{
    // The dialog can be destroyed while the request is under way, so no member may be read after
    // the wait until this pointer has been checked.
    QPointer<ClienteBuscadorDialog> self(this);
    // Taken before the request: if the text changes and a second search starts, this ticket is the
    // older one and its answer is dropped below.
    const int ticket = _busqueda->empezar();
    std::exception_ptr fallo;
    std::optional<PaginatedResponse<ClienteModel>> pagina;
    try {
        auto repo = _container.read(clientesRepositoryProvider);
        auto pedido = repo->listar(text);
        pagina = co_await std::move(pedido);
    } catch (...) {
        // Kept rather than shown at once, so that a failure passes the same two checks as a
        // result: an outdated search must not put its error over newer rows.
        fallo = std::current_exception();
    }
    // The pointer is tested first because isVisible() already reads the dialog.
    if (!self || !isVisible())
        co_return;
    if (!_busqueda->terminar(ticket))
        co_return; // an answer for an earlier text
    if (fallo) {
        // The results already shown stay; the reason is shown above them.
        _mostrarError(QStringLiteral("No pudimos buscar clientes: ") + errorText(fallo));
        co_return;
    }
    _mostrarError({});
    // The page is present here: it stays empty only when the request threw, and that case has
    // returned above.
    _mostrarResultados(pagina->data);
}

void ClienteBuscadorDialog::_mostrarError(const QString& texto)
{
    _error->setText(texto);
    _error->setVisible(!texto.isEmpty());
}

// Replaces the list and the rows in one go. Both must change together, or a click would pick the
// customer of another row.
void ClienteBuscadorDialog::_mostrarResultados(QList<ClienteModel> resultados)
{
    _resultados = std::move(resultados);
    _modelo->clear();
    for (const auto& c : std::as_const(_resultados)) {
        // With a tax number the row has two lines: the name "Ana" and the number "123" give "Ana",
        // a line break and "123". Without one it is the name alone.
        auto* item = new QStandardItem(c.dniCuit ? c.nombre + QLatin1Char('\n') + *c.dniCuit : c.nombre);
        item->setData(c.id, Qt::UserRole);
        _modelo->appendRow(item);
    }
    _area->setCurrentIndex(_resultados.isEmpty() ? 0 : 1);
}

// Common end of the three ways to choose. The callback runs first, on a local copy, while the
// dialog is still open; accept() then emits finished, which also cancels a pending search.
void ClienteBuscadorDialog::_elegir(const std::optional<ClienteModel>& cliente)
{
    const auto elegido = cliente;
    if (_onElegido)
        _onElegido(elegido);
    accept();
}

// Opens the creation dialog on top without blocking. Its result is read in the finished handler,
// while the object still exists, because WA_DeleteOnClose leaves the deletion to the event loop.
void ClienteBuscadorDialog::_nuevoCliente()
{
    auto* nuevo = new NuevoClienteDialog(_container, this);
    nuevo->setAttribute(Qt::WA_DeleteOnClose);
    connect(nuevo, &QDialog::finished, this, [this, nuevo] {
        // Closed with nothing: this dialog stays as it was.
        if (const auto creado = nuevo->creado(); creado && isVisible())
            _elegir(*creado);
    });
    nuevo->open();
}
