/*
 * Searches articles while the user types and hands the picked one to the owner's callback. Typing
 * goes through a BusquedaDiferida, whose delayed signal starts a search; Enter skips the delay,
 * searches at once and picks a match itself, and choosing a row picks that row. Both kinds of
 * search share one coroutine, which takes a ticket before asking the repository and shows the
 * answer only if that ticket is still current. A pick copies the article, calls the owner and then
 * empties the box and the list.
 */
#include "screens/ventas/widgets/articulo_search_field.h"

#include "app/snack_bar.h"
#include "core/state/async_value.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/lista_de_filas.h"
#include "providers/articulos_providers.h"
#include "screens/ventas/widgets/busqueda_diferida.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {
constexpr int kAltoMaximo = 240;
constexpr int kAltoFila = 64;
// The model answers these two roles and the delegate asks for them while painting; other roles go
// to the base model.
constexpr int kLineaPrecio = Qt::UserRole + 1;
constexpr int kPromocion = Qt::UserRole + 2;
const QString kNoPudimosBuscar = QStringLiteral("No pudimos buscar artículos: ");

// Turns cents into a price with two decimals and no thousands separator: 1250 gives "$12.50" and
// 1234567 gives "$12345.67".
QString precio(qint64 centavos)
{
    return QLatin1Char('$') + QString::number(double(centavos) / 100.0, 'f', 2);
}

// The price line and the promotion flag of each match are worked out for the rows painted only.
class ModeloDeResultados : public ModeloDeFilas<ArticuloModel> {
public:
    explicit ModeloDeResultados(QObject* parent)
        : ModeloDeFilas<ArticuloModel>([](const ArticuloModel& a) { return a.descripcion; }, parent)
    {
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if ((role == kLineaPrecio || role == kPromocion) && index.isValid() && index.row() < rowCount()) {
            const ArticuloModel& a = at(index.row());
            return role == kLineaPrecio ? QVariant(ArticuloSearchField::lineaPrecio(a)) : QVariant(a.promocionVigente);
        }
        return ModeloDeFilas<ArticuloModel>::data(index, role);
    }
};

// One result: description, price line (green and bold with a promotion), an add icon.
class FilaArticuloDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // _mostrarResultados works out the height of the box from this same constant, so rows of
    // another height would be cut or leave a gap.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, kAltoFila}; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        pintarFondoDeFila(*p, option, index);
        p->save();
        const QRect r = option.rect;
        const int margen = 16;
        const QRect icono(r.right() - margen - 24, r.center().y() - 12, 24, 24);
        paintMaterialIcon(*p, icono, QStringLiteral("add_circle_outline"), QColor::fromRgba(AppColors::indigo));
        // In a row 400 wide the icon starts at 359 and the text runs 327 from 16, ending 16 short
        // of the icon. The 44 px left of the row's 64 are split in two: description above, price
        // line below.
        const QRect texto(r.left() + margen, r.top() + 10, icono.left() - r.left() - 2 * margen, r.height() - 20);
        p->setFont(AppTheme::font(16, QFont::DemiBold));
        p->setPen(QColor::fromRgba(AppColors::navy));
        const QFontMetrics fm(p->font());
        p->drawText(texto.adjusted(0, 0, 0, -texto.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                    fm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, texto.width()));
        const bool promo = index.data(kPromocion).toBool();
        p->setFont(AppTheme::font(13.5, promo ? QFont::Bold : QFont::Normal));
        p->setPen(QColor::fromRgba(promo ? AppColors::green : AppColors::slate));
        p->drawText(texto.adjusted(0, texto.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(p->font()).elidedText(index.data(kLineaPrecio).toString(), Qt::ElideRight, texto.width()));
        p->restore();
    }
};
} // namespace

ArticuloSearchField::ArticuloSearchField(ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent), _container(container), _options(std::move(options))
{
    setObjectName(QStringLiteral("articuloSearchField"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(4);

    _input = new CampoBusqueda(QStringLiteral("Buscar artículo por descripción o código..."), 18, this);
    _input->setObjectName(QStringLiteral("articuloSearchInput"));
    columna->addWidget(_input);

    _modelo = new ModeloDeResultados(this);
    // Down in the input reaches the matches (Up on the first one goes back); Enter on one picks it.
    _lista = new ListaDeFilas(this);
    _lista->setObjectName(QStringLiteral("articuloSearchResults"));
    _lista->setModel(_modelo);
    _lista->setItemDelegate(new FilaArticuloDelegate(_lista));
    _lista->setFrameShape(QFrame::StyledPanel);
    _lista->setMaximumHeight(kAltoMaximo);
    _lista->setStyleSheet(QStringLiteral("QListView#articuloSearchResults { background: white; border: 1px solid %1;"
                                         " border-radius: 8px; }")
                              .arg(QColor::fromRgba(0xFFD0D3DC).name()));
    // Compact lets the list stretch up to its maximum height; otherwise _mostrarResultados fixes
    // the height to the matches and the stretch below keeps the input at the top.
    _lista->setSizePolicy(QSizePolicy::Expanding, _options.compacto ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    _lista->hide();
    columna->addWidget(_lista, _options.compacto ? 1 : 0);
    if (!_options.compacto)
        columna->addStretch();

    _busqueda = new BusquedaDiferida(this);
    connect(_input, &QLineEdit::textChanged, _busqueda, &BusquedaDiferida::textoCambiado);
    connect(_busqueda, &BusquedaDiferida::limpiar, this, [this] { _mostrarResultados({}); });
    connect(_busqueda, &BusquedaDiferida::buscar, this, [this](const QString& text) { sinEsperar(_buscarSolo(text), this, kNoPudimosBuscar); });
    connect(_busqueda, &BusquedaDiferida::ocupadoCambiado, _input, &CampoBusqueda::setOcupado);
    // Takes the text in the box at this moment, not the one the timer last stored.
    connect(_input, &QLineEdit::returnPressed, this,
            [this] { sinEsperar(_agregarPrimero(_input->text()), this, kNoPudimosBuscar); });
    connect(_lista, &ListaDeFilas::filaElegida, this, [this](int fila) {
        if (fila >= 0 && fila < _modelo->rowCount())
            _seleccionar(_modelo->at(fila));
    });
    enlazarConLaLista(_input, _lista);
}

QString ArticuloSearchField::lineaPrecio(const ArticuloModel& a)
{
    QString linea = precio(a.precioVenta);
    if (a.promocionVigente)
        linea += QStringLiteral(" → ") + precio(a.precioVigente);
    // Tests whether a stock is present, not its value, so a known stock of 0 is still printed.
    if (a.stockActual)
        linea += QStringLiteral(" · stock: ") + QString::number(*a.stockActual);
    return linea;
}

// Refers to the model's own list: a caller that lets a search or a pick happen in between needs a
// copy.
const QList<ArticuloModel>& ArticuloSearchField::resultados() const
{
    return _modelo->filas();
}

QLineEdit* ArticuloSearchField::input() const
{
    return _input;
}

bool ArticuloSearchField::ocupado() const
{
    return _busqueda->ocupado();
}

void ArticuloSearchField::setDebounce(std::chrono::milliseconds pausa)
{
    _busqueda->setPausa(pausa);
}

// The text comes by value because the coroutine goes on after the caller's string may be gone.
QCoro::Task<bool> ArticuloSearchField::_buscar(QString text)
{
    QPointer<ArticuloSearchField> self(this);
    const int ticket = _busqueda->empezar();
    std::exception_ptr fallo;
    std::optional<PaginatedResponse<ArticuloModel>> pagina;
    try {
        auto repo = _container.read(articulosRepositoryProvider);
        auto pedido = repo->listar(text);
        pagina = co_await std::move(pedido);
    } catch (...) {
        // Kept instead of handled here so that success and failure both pass through `terminar`,
        // which has to match each `empezar` or the field would stay busy.
        fallo = std::current_exception();
    }
    // The field may have been destroyed during the wait, and _busqueda, its child, with it; no
    // member can be touched from here on.
    if (!self)
        co_return false;
    if (!_busqueda->terminar(ticket)) {
        // Superseded: its matches belong to a text no longer in the input.
        if (pagina)
            soltarAparte(std::move(pagina->data));
        co_return false;
    }
    // Thrown only for the current search: the failure of a superseded one has already been dropped
    // above. Past this point `pagina` holds a value.
    if (fallo)
        std::rethrow_exception(fallo);
    _mostrarResultados(std::move(pagina->data));
    co_return true;
}

// Drops the result of _buscar, which has already shown the matches; a typed search picks nothing.
QCoro::Task<void> ArticuloSearchField::_buscarSolo(QString text)
{
    auto busqueda = _buscar(std::move(text));
    co_await std::move(busqueda);
}

QCoro::Task<void> ArticuloSearchField::_agregarPrimero(QString text)
{
    const QString codigo = text.trimmed();
    if (codigo.isEmpty())
        co_return;
    // Without this the pending pause could run out during the search below, start another one with
    // a newer ticket, and make this answer count as stale, so Enter would pick nothing.
    _busqueda->cancelar();
    QPointer<ArticuloSearchField> self(this);
    auto busqueda = _buscar(text);
    const bool vigente = co_await std::move(busqueda);
    if (!self || !vigente || resultados().isEmpty())
        co_return; // nothing found: the typed code stays for the user to correct
    // A code typed or scanned exactly wins over a longer code that merely contains it.
    for (const auto& a : resultados())
        if (a.codigoBarras == codigo || a.codigoInterno == codigo) {
            // Leaves the loop at once, since the call empties the list being walked.
            _seleccionar(a);
            co_return;
        }
    // No code is equal to the text, so the first match in the repository's order is taken.
    _seleccionar(resultados().first());
}

void ArticuloSearchField::_seleccionar(const ArticuloModel& articulo)
{
    const ArticuloModel elegido = articulo; // the list is cleared below
    // The owner's callback may destroy the field, for example by closing the form around it.
    QPointer<ArticuloSearchField> self(this);
    if (_options.onSelected)
        _options.onSelected(elegido);
    if (!self)
        return;
    // Clearing a non-empty box also runs `textoCambiado`, which moves the version, so a search
    // still in flight is dropped when it answers. The call below covers a box that was already
    // empty, where no change is signalled.
    _input->clear();
    _mostrarResultados({});
    if (_options.retenerFoco)
        _input->setFocus(Qt::OtherFocusReason);
    else if (QWidget* foco = QApplication::focusWidget())
        foco->clearFocus();
}

void ArticuloSearchField::_mostrarResultados(QList<ArticuloModel> resultados)
{
    // Counted before the list is moved into the model.
    const auto filas = int(resultados.size());
    _modelo->poner(std::move(resultados));
    // One match gives 66 px and three give 194; four would need 258 and stop at 240, where the
    // list scrolls.
    if (!_options.compacto)
        _lista->setFixedHeight(std::min<int>(kAltoMaximo, filas * kAltoFila + 2));
    _lista->setVisible(filas > 0);
}
