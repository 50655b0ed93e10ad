/*
 * Collects the lines of a new delivery note and sends them to the repository in one request. The
 * rows on screen are only a drawing of _lineas: the search field adds to it, a tap on a row edits
 * it, the row's button removes from it, and _mostrarLineas() then rebuilds the rows and the total.
 * _guardar() asks for confirmation and saves a copy of the lines under _ocupada. The dialogs are
 * awaited, so when a coroutine resumes the screen may be gone or the lines changed, and this is
 * checked before the result is applied.
 */
#include "screens/remitos/remito_form_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "controllers/remitos_controller.h"
#include "core/formato/formato.h"
#include "core/navigation/app_scaffold.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/accion_ocupada.h"
#include "core/widgets/fila_tocable.h"
#include "core/widgets/mostrar_dialogo.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/tono.h"
#include "core/widgets/vista_de_datos.h"
#include "providers/remitos_providers.h"
#include "screens/ventas/widgets/articulo_search_field.h"
#include "screens/ventas/widgets/cliente_selector_field.h"
#include "screens/ventas/widgets/item_cantidad_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Doesn't wrap by itself; the row titles turn wrapping on because article descriptions can be
// long.
QLabel* texto(const QString& t, QWidget* parent, double tamano, QFont::Weight peso = QFont::Normal, QRgb color = AppColors::navy)
{
    auto* l = new QLabel(t, parent);
    l->setFont(AppTheme::font(tamano, peso));
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(color).name()));
    return l;
}

} // namespace

RemitoFormScreen::RemitoFormScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), _container(container)
{
    setObjectName(QStringLiteral("remitoFormScreen"));
    _ocupada = new AccionOcupada(this);

    auto* cuerpo = new QWidget;
    cuerpo->setMaximumWidth(760);
    auto* columna = new QVBoxLayout(cuerpo);
    columna->setContentsMargins(24, 16, 24, 24);
    columna->setSpacing(12);

    // The screen keeps the choice in _cliente, which _guardar() reads, and writes it back to the
    // field. An empty optional means a note without customer. The lambda uses _clienteField, so it
    // must not run before this assignment is complete.
    _clienteField = new ClienteSelectorField(
        container, std::nullopt,
        [this](const std::optional<ClienteModel>& cliente) {
            _cliente = cliente;
            _clienteField->setCliente(cliente);
        },
        cuerpo);
    columna->addWidget(_clienteField);
    _buscador = new ArticuloSearchField(
        container, {.onSelected = [this](const ArticuloModel& a) { sinEsperar(_agregarArticulo(a), this); }}, cuerpo);
    _buscador->setObjectName(QStringLiteral("remitoBuscador"));
    columna->addWidget(_buscador);

    // The order of the pages matters: _mostrarLineas() picks index 0 for the empty message and 1
    // for the rows.
    _caras = new QStackedWidget(cuerpo);
    auto* vacia = new QLabel(QStringLiteral("Todavía no agregaste artículos"), _caras);
    vacia->setObjectName(QStringLiteral("remitoSinLineas"));
    vacia->setAlignment(Qt::AlignCenter);
    vacia->setFont(AppTheme::font(15));
    aplicarTono(vacia, Tono::pizarra);
    _filas = new QWidget;
    _columnaFilas = new QVBoxLayout(_filas);
    _columnaFilas->setContentsMargins(0, 0, 8, 0);
    _columnaFilas->setSpacing(0);
    auto* desplazable = new QScrollArea(_caras);
    desplazable->setObjectName(QStringLiteral("remitoLineas"));
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setWidget(_filas);
    _caras->addWidget(vacia);
    _caras->addWidget(desplazable);
    columna->addWidget(_caras, 1);

    columna->addWidget(crearDivisor(cuerpo));
    auto* filaTotal = new QHBoxLayout;
    filaTotal->addWidget(texto(QStringLiteral("Total"), cuerpo, 19, QFont::Bold));
    filaTotal->addStretch();
    _total = texto(QString(), cuerpo, 19, QFont::Bold);
    _total->setObjectName(QStringLiteral("remitoTotal"));
    filaTotal->addWidget(_total);
    columna->addLayout(filaTotal);

    _generar = new PrimaryButton(QStringLiteral("Generar remito"), [this] { sinEsperar(_guardar(), this); }, false, cuerpo);
    _generar->setObjectName(QStringLiteral("generarRemitoButton"));
    columna->addWidget(_generar);
    // The button follows _ocupada through this signal, so _guardar() doesn't have to set or clear
    // the busy look on any of its exits.
    connect(_ocupada, &AccionOcupada::cambio, _generar, &PrimaryButton::setBusy);

    auto* marco = new QWidget;
    auto* filaMarco = new QHBoxLayout(marco);
    filaMarco->setContentsMargins(0, 0, 0, 0);
    filaMarco->addStretch(1);
    // Fills the width up to the body's maximum of 760; in a wider window the side stretches share
    // what is left, 120 each at 1000.
    filaMarco->addWidget(cuerpo, 1000);
    filaMarco->addStretch(1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(new AppScaffold(container, {.title = QStringLiteral("Nuevo remito"), .body = marco}));
    // Comes last because it uses the search field, the stack and the total label. It shows the
    // empty message and a total of zero.
    _mostrarLineas();
}

// Adds up whole cents, so no rounding builds up: lines of 1500 and 250 give 1750, and an empty
// list gives 0. It is computed anew on each call, so there is no stored total to keep in step.
qint64 RemitoFormScreen::total() const
{
    qint64 suma = 0;
    for (const ItemCantidadDraft& l : _lineas)
        suma += l.importe();
    return suma;
}

// Rebuilds all the rows. Their lambdas capture the position i, which fits only the list as it was
// drawn, so a change to _lineas must be followed by this call.
void RemitoFormScreen::_mostrarLineas()
{
    // Read before the rows are deleted, as the focus is lost with them; the last line gives it
    // back by position.
    const int conFoco = FilaTocable::posicionConFoco(_columnaFilas);
    // A layout item doesn't own its widget, so both are deleted. For the final stretch widget() is
    // null and only the item goes.
    while (QLayoutItem* item = _columnaFilas->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < _lineas.size(); ++i) {
        const ItemCantidadDraft& l = _lineas.at(i);
        auto* fila = new FilaTocable([this, i] { sinEsperar(_editarItem(i), this); }, _filas);
        fila->setObjectName(QStringLiteral("lineaDeRemito"));
        fila->setAccessibleName(l.articulo().descripcion);
        auto* capa = new QHBoxLayout(fila);
        capa->setContentsMargins(10, 8, 4, 8);
        auto* textos = new QVBoxLayout;
        textos->setSpacing(2);
        auto* titulo = texto(l.articulo().descripcion, fila, 15, QFont::DemiBold);
        titulo->setWordWrap(true);
        textos->addWidget(titulo);
        auto* sub = texto(QString::number(l.cantidad()) + QStringLiteral(" x ") + montoSimple(l.articulo().precioVigente), fila,
                          13.5, QFont::Normal, AppColors::slate);
        sub->setObjectName(QStringLiteral("subtitulo"));
        textos->addWidget(sub);
        capa->addLayout(textos, 1);
        auto* monto = texto(montoSimple(l.importe()), fila, 15, QFont::DemiBold);
        monto->setObjectName(QStringLiteral("monto"));
        capa->addWidget(monto);
        auto* quitar = new QToolButton(fila);
        quitar->setObjectName(QStringLiteral("quitarButton"));
        quitar->setIcon(materialIcon(QStringLiteral("close"), 20, QColor::fromRgba(AppColors::slate)));
        quitar->setToolTip(QStringLiteral("Quitar"));
        quitar->setAccessibleName(QStringLiteral("Quitar ") + l.articulo().descripcion);
        quitar->setAutoRaise(true);
        // Ignored while a save is running. The redraw is queued, so an old row can outlive its
        // line for a moment: with two lines, removing the second leaves a size of 1, and another
        // click on that row, with i = 1, stops at the range check.
        connect(quitar, &QToolButton::clicked, this, [this, i] {
            if (_ocupada->ocupado() || i >= _lineas.size())
                return;
            _lineas.removeAt(i);
            // Later: the button that was clicked is deleted with its row.
            QMetaObject::invokeMethod(this, [this] { _mostrarLineas(); }, Qt::QueuedConnection);
        });
        capa->addWidget(quitar);
        _columnaFilas->addWidget(fila);
        // A divider goes between two rows, not after the last.
        if (i + 1 < _lineas.size())
            _columnaFilas->addWidget(crearDivisor(_filas));
    }
    // Keeps a few rows together at the top instead of spreading them over the height.
    _columnaFilas->addStretch();
    _caras->setCurrentIndex(_lineas.isEmpty() ? 0 : 1);
    _total->setText(montoSimple(total()));
    // The rows are new widgets, so the tab order from the search input through them has to be set
    // again.
    FilaTocable::ordenarTab(_buscador->input(), _columnaFilas);
    FilaTocable::enfocar(_columnaFilas, conFoco);
}

// Keeps one line per article: an article already listed opens its line for editing, and only a new
// one is appended. The article is taken by value because a reference could dangle once the caller
// goes on at the first co_await.
QCoro::Task<void> RemitoFormScreen::_agregarArticulo(ArticuloModel articulo)
{
    for (int i = 0; i < _lineas.size(); ++i)
        if (_lineas.at(i).articulo().id == articulo.id) {
            auto edicion = _editarItem(i);
            co_await std::move(edicion);
            co_return;
        }
    QPointer<RemitoFormScreen> self(this);
    // The window is the dialog's parent and may delete it during the wait. The QPointer then turns
    // null, which reads as no result, and deleting null does nothing.
    QPointer<ItemCantidadDialog> dialogo = new ItemCantidadDialog(articulo, std::nullopt, window());
    co_await mostrarDialogo(dialogo);
    const auto linea = dialogo ? dialogo->resultado() : std::nullopt;
    delete dialogo.data();
    if (!self || !linea)
        co_return;
    // Another dialog may have added the article meanwhile: still one line per article.
    for (ItemCantidadDraft& l : _lineas)
        if (l.articulo().id == linea->articulo().id) {
            // The result replaces the line and quantities are not added: a line of 2 and a dialog
            // result of 3 leave 3.
            l = *linea;
            _mostrarLineas();
            co_return;
        }
    _lineas.append(*linea);
    _mostrarLineas();
}

// The index counts only until the dialog opens. The check covers a row whose line has just been
// removed and whose redraw is still queued.
QCoro::Task<void> RemitoFormScreen::_editarItem(int index)
{
    if (index < 0 || index >= _lineas.size())
        co_return;
    // A copy, since a reference into _lineas could dangle if the list changes during the wait.
    const ItemCantidadDraft actual = _lineas.at(index);
    QPointer<RemitoFormScreen> self(this);
    QPointer<ItemCantidadDialog> dialogo = new ItemCantidadDialog(actual.articulo(), actual, window());
    co_await mostrarDialogo(dialogo);
    const auto linea = dialogo ? dialogo->resultado() : std::nullopt;
    delete dialogo.data();
    if (!self || !linea)
        co_return;
    // The line may have moved while the dialog was open: it is found by its article.
    for (ItemCantidadDraft& l : _lineas)
        if (l.articulo().id == linea->articulo().id) {
            l = *linea;
            break;
        }
    // If the line was removed while the dialog was open, nothing matched above and the edit is
    // dropped.
    _mostrarLineas();
}

// Checks, asks, saves and closes. The busy state is tested again after the question, because
// another save may have started while it was open.
QCoro::Task<void> RemitoFormScreen::_guardar()
{
    if (_ocupada->ocupado())
        co_return;
    // Tested before the question, so nobody is asked to confirm an empty note.
    if (_lineas.isEmpty()) {
        SnackBar::show(this, QStringLiteral("Agregá al menos un artículo"));
        co_return;
    }
    QPointer<RemitoFormScreen> self(this);
    QPointer<QMessageBox> pregunta =
        new QMessageBox(QMessageBox::Question, QStringLiteral("Confirmar remito"), kConfirmacion, QMessageBox::NoButton, window());
    pregunta->setObjectName(QStringLiteral("confirmarRemitoDialog"));
    QPushButton* no = pregunta->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    no->setObjectName(QStringLiteral("cancelarButton"));
    // The goods leave the stock unpaid: Enter cancels, confirming is chosen on purpose.
    pregunta->setDefaultButton(no);
    QAbstractButton* si = pregunta->addButton(QStringLiteral("Confirmar"), QMessageBox::AcceptRole);
    si->setObjectName(QStringLiteral("confirmarButton"));
    co_await mostrarDialogo(pregunta);
    // The pointer is tested first: if the dialog was destroyed, its button went with it. Any way
    // of closing other than the confirm button counts as a no.
    const bool confirmado = pregunta && pregunta->clickedButton() == si;
    delete pregunta.data();
    if (!self || !confirmado || _ocupada->ocupado())
        co_return;

    auto repo = _container.read(remitosRepositoryProvider);
    ProviderContainer* container = &_container;
    const std::optional<QString> clienteId = _cliente ? std::optional<QString>(_cliente->id) : std::nullopt;
    // A snapshot: the request sends the lines as they are now, whatever happens to the list or the
    // screen while it runs.
    const QList<ItemCantidadDraft> lineas = _lineas;
    // Tells success from failure after the wait. It is set only when crear() has finished, so an
    // exception leaves it false; the shared pointer keeps it alive for both the action and this
    // coroutine.
    auto creado = std::make_shared<bool>(false);
    auto accion = [repo, clienteId, lineas, creado]() -> QCoro::Task<void> {
        auto pedido = repo->crear(clienteId, lineas);
        co_await std::move(pedido);
        *creado = true;
    };
    auto ejecucion = _ocupada->ejecutar(accion, QStringLiteral("No se pudo guardar: "));
    co_await std::move(ejecucion);
    // After a failure the form stays open with its lines, so the user can try again.
    if (!*creado)
        co_return;
    // Comes before the check of self, since the note exists even if the form has been closed.
    container->invalidate(remitosListProvider);
    if (!self)
        co_return;
    // Pops only while this form is on top; otherwise it would close whichever page lies over it.
    if (Navigator* nav = Navigator::of(this); nav && nav->isOnTop(this))
        nav->pop();
}
