/*
 * Paints the cart as a list of rows with buttons and turns clicks and keys into calls to the
 * owner. `setLineas` hands the lines to the model and switches between the list and the empty
 * message. A click reaches the delegate and a key reaches the list, and both end in
 * `CartList::pulsar`, which looks up the line and calls back with its article id. Nothing changes
 * on screen until the owner answers with new lines through `setLineas`.
 */
#include "screens/ventas/widgets/cart_list.h"

#include "core/formato/formato.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/lista_de_filas.h"
#include "core/widgets/tono.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <cmath>

// The cart's lines. A change of quantities or an added line touches only what changed, so the
// view keeps its current row and scroll position while the cashier scans.
class ModeloDelCarrito : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Keeps the rows when the old lines are still the start of the new list, compared by article
    // id. From A, B to A, B, C it refreshes two rows and inserts one; from A, B to B, or to B, A,
    // it resets the model, and the view loses its current row.
    void poner(QList<CartItem> lineas)
    {
        // The size is compared first, so the loop never reads past the end of a shorter new list.
        const bool mismasLineas = lineas.size() >= _lineas.size() && [&] {
            for (qsizetype i = 0; i < _lineas.size(); ++i)
                if (lineas[i].articulo.id != _lineas[i].articulo.id)
                    return false;
            return true;
        }();
        if (!mismasLineas) {
            beginResetModel();
            _lineas = std::move(lineas);
            endResetModel();
            return;
        }
        const int antes = int(_lineas.size());
        const int despues = int(lineas.size());
        for (int i = 0; i < antes; ++i)
            _lineas[i] = lineas[i];
        // An empty cart has no row to refresh, and index(-1) would not be a valid one.
        if (antes > 0)
            emit dataChanged(index(0), index(antes - 1));
        if (despues > antes) {
            // Both ends are inclusive: going from 2 lines to 4 announces rows 2 to 3. The
            // announcement has to come before the lines are appended.
            beginInsertRows({}, antes, despues - 1);
            for (int i = antes; i < despues; ++i)
                _lineas.append(lineas[i]);
            endInsertRows();
        }
    }
    // The reference holds only until the next `poner`, and the row must exist.
    const CartItem& at(int fila) const { return _lineas.at(fila); }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_lineas.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= _lineas.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
            const CartItem& l = _lineas.at(index.row());
            // Gives, for example, "2 × Pan, $12.50". Description and amount go in a single arg()
            // call, so a "%3" inside a description is left as it is.
            return QStringLiteral("%1 × %2, %3").arg(l.cantidad).arg(l.articulo.descripcion, CartList::monto(l.subtotalPesos()));
        }
        return {};
    }

private:
    QList<CartItem> _lineas;
};

namespace {

constexpr int kBoton = 32;

// The price is in cents and `monto` expects pesos, hence the division: 1250 becomes 12.5.
QString unitario(const CartItem& l)
{
    return CartList::monto(double(l.articulo.precioVigente) / 100.0) + QStringLiteral(" c/u");
}

class FilaDelCarrito : public QStyledItemDelegate {
public:
    // The delegate reads whole cart lines from this model by row number instead of asking for
    // roles, so it only works in a view that shows this same model.
    FilaDelCarrito(const ModeloDelCarrito* modelo, bool compacto, std::function<void(CartList::Boton, int)> pulsar,
                   QObject* parent)
        : QStyledItemDelegate(parent), _modelo(modelo), _compacto(compacto), _pulsar(std::move(pulsar))
    {
    }

    // The compact 84 px hold a text line from 8 to 34 and the buttons from 40 to 72.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {320, _compacto ? 84 : 60}; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const CartItem& l = _modelo->at(index.row());
        const QRect r = option.rect;
        pintarFondoDeFila(*p, option, index);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QColor navy = QColor::fromRgba(AppColors::navy);
        const QColor slate = QColor::fromRgba(AppColors::slate);
        const auto icono = [&](CartList::Boton b, const QString& nombre, const QColor& color) {
            // Insets the 32 px button by 5 on each side, so the icon is 22 px while the whole
            // square takes the click.
            paintMaterialIcon(*p, QRectF(CartList::rectDe(b, r, _compacto)).adjusted(5, 5, -5, -5), nombre, color);
        };
        icono(CartList::Boton::restar, QStringLiteral("remove_circle_outline"), QColor::fromRgba(AppColors::indigo));
        icono(CartList::Boton::sumar, QStringLiteral("add_circle_outline"), QColor::fromRgba(AppColors::indigo));
        icono(CartList::Boton::quitar, QStringLiteral("delete_outline"), QColor::fromRgba(AppColors::red));

        const QRect restar = CartList::rectDe(CartList::Boton::restar, r, _compacto);
        const QRect sumar = CartList::rectDe(CartList::Boton::sumar, r, _compacto);
        const QRect quitar = CartList::rectDe(CartList::Boton::quitar, r, _compacto);
        p->setPen(navy);
        p->setFont(AppTheme::font(15, QFont::Bold));
        // The quantity is centred in the 36 px gap that `rectDe` leaves between minus and plus.
        p->drawText(QRect(restar.right(), restar.top(), sumar.left() - restar.right(), restar.height()), Qt::AlignCenter,
                    QString::number(l.cantidad));

        const QString importe = CartList::monto(l.subtotalPesos());
        if (!_compacto) {
            p->setFont(AppTheme::font(15, QFont::Bold));
            // The amount is measured first, with its font already set, because the description
            // gets what is left. In a row 600 wide with an amount of 50, the amount starts at 495
            // and the description runs from 123 to 481.
            const int anchoImporte = p->fontMetrics().horizontalAdvance(importe);
            const QRect importeRect(quitar.left() - 12 - anchoImporte, r.top(), anchoImporte, r.height());
            p->drawText(importeRect, Qt::AlignVCenter | Qt::AlignRight, importe);
            const QRect texto(sumar.right() + 14, r.top() + 9, importeRect.left() - sumar.right() - 28, 22);
            p->setFont(AppTheme::font(14, QFont::Bold));
            p->drawText(texto, Qt::AlignLeft | Qt::AlignVCenter,
                        p->fontMetrics().elidedText(l.articulo.descripcion, Qt::ElideRight, texto.width()));
            p->setPen(slate);
            p->setFont(AppTheme::font(12));
            p->drawText(texto.translated(0, 21), Qt::AlignLeft | Qt::AlignVCenter, unitario(l));
        } else {
            const QRect arriba(r.left() + 16, r.top() + 8, r.width() - 32, 26);
            p->setFont(AppTheme::font(12));
            const QString precio = unitario(l);
            // The unit price keeps its full width; the description is cut 12 px before it.
            const int anchoPrecio = p->fontMetrics().horizontalAdvance(precio);
            p->setPen(slate);
            p->drawText(arriba, Qt::AlignRight | Qt::AlignVCenter, precio);
            p->setPen(navy);
            p->setFont(AppTheme::font(14, QFont::Bold));
            const QRect descripcion = arriba.adjusted(0, 0, -anchoPrecio - 12, 0);
            p->drawText(descripcion, Qt::AlignLeft | Qt::AlignVCenter,
                        p->fontMetrics().elidedText(l.articulo.descripcion, Qt::ElideRight, descripcion.width()));
            // The amount shrinks to the room left between the quantity and the delete button.
            const QRect importeRect(sumar.right() + 12, sumar.top(), quitar.left() - sumar.right() - 24, sumar.height());
            QFont f = AppTheme::font(15, QFont::Bold);
            // Goes down half a point at a time, from 15 to no less than 8; at 8 the amount is
            // drawn whatever its width.
            while (f.pointSizeF() > 8 && QFontMetrics(f).horizontalAdvance(importe) > importeRect.width())
                f.setPointSizeF(f.pointSizeF() - 0.5);
            p->setFont(f);
            p->drawText(importeRect, Qt::AlignRight | Qt::AlignVCenter, importe);
        }
        p->restore();
    }

    // Acts on the release, judged by where the pointer is at that moment. A release outside the
    // three buttons returns false and stays with the view.
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        const QPoint punto = static_cast<QMouseEvent*>(event)->position().toPoint();
        for (auto b : {CartList::Boton::restar, CartList::Boton::sumar, CartList::Boton::quitar})
            if (CartList::rectDe(b, option.rect, _compacto).contains(punto)) {
                // The owner may replace the lines during this call, so the index is not used after
                // it.
                _pulsar(b, index.row());
                return true;
            }
        return false;
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        static const QList<std::pair<CartList::Boton, const char*>> textos = {
            {CartList::Boton::restar, "Restar"}, {CartList::Boton::sumar, "Sumar"}, {CartList::Boton::quitar, "Quitar"}};
        for (const auto& [b, texto] : textos)
            if (CartList::rectDe(b, option.rect, _compacto).contains(event->pos())) {
                QToolTip::showText(event->globalPos(), QString::fromUtf8(texto), view);
                return true;
            }
        // Away from the buttons the default tooltip handling applies.
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

private:
    const ModeloDelCarrito* _modelo;
    bool _compacto;
    std::function<void(CartList::Boton, int)> _pulsar;
};

// The list with the cart's keys on its current row.
class ListaDelCarrito : public ListaDeFilas {
public:
    ListaDelCarrito(std::function<void(CartList::Boton, int)> pulsar, QWidget* parent)
        : ListaDeFilas(parent), _pulsar(std::move(pulsar))
    {
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Without a current row the cart keys have nothing to act on and go to the base list like
        // any other key.
        const int fila = currentIndex().isValid() ? currentIndex().row() : -1;
        if (fila >= 0) {
            if (event->key() == Qt::Key_Plus) {
                _pulsar(CartList::Boton::sumar, fila);
                return;
            }
            if (event->key() == Qt::Key_Minus) {
                _pulsar(CartList::Boton::restar, fila);
                return;
            }
            if (event->key() == Qt::Key_Delete) {
                _pulsar(CartList::Boton::quitar, fila);
                return;
            }
        }
        ListaDeFilas::keyPressEvent(event);
    }

private:
    std::function<void(CartList::Boton, int)> _pulsar;
};

} // namespace

CartList::CartList(QList<CartItem> lineas, AlCambiarCantidad onCantidad, AlQuitar onQuitar, bool compacto, QWidget* parent)
    : QWidget(parent), _onCantidad(std::move(onCantidad)), _onQuitar(std::move(onQuitar)), _compacto(compacto)
{
    setObjectName(QStringLiteral("cartList"));
    _modelo = new ModeloDelCarrito(this);
    // The same function serves the keys of the list and the clicks of the delegate, so both follow
    // one path.
    const auto pulsar = [this](Boton b, int fila) { this->pulsar(b, fila); };
    _lista = new ListaDelCarrito(pulsar, this);
    _lista->setObjectName(QStringLiteral("cartListFilas"));
    _lista->setModel(_modelo);
    _lista->setItemDelegate(new FilaDelCarrito(_modelo, compacto, pulsar, _lista));
    if (compacto) {
        _lista->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _lista->setAltoAlContenido();
    }
    // A new line comes into view as it is added.
    connect(_modelo, &QAbstractItemModel::rowsInserted, _lista, [this](const QModelIndex&, int, int ultima) {
        // If several lines arrive together, the last one becomes current. A model reset inserts no
        // rows, so it does not move the selection here.
        _lista->setCurrentIndex(_modelo->index(ultima));
        _lista->scrollTo(_modelo->index(ultima));
    });

    _vacio = new QLabel(QStringLiteral("Buscá un artículo para empezar la venta."), this);
    _vacio->setObjectName(QStringLiteral("cartListVacio"));
    _vacio->setAlignment(Qt::AlignCenter);
    _vacio->setWordWrap(true);
    aplicarTono(_vacio, Tono::pizarra);

    _caras = new QStackedLayout(this);
    _caras->addWidget(_vacio);
    _caras->addWidget(_lista);
    // Comes last because it needs the model and both faces of the stack. Filling an empty model
    // counts as an insertion, so an initial cart opens with its last line current.
    setLineas(std::move(lineas));
}

void CartList::setLineas(QList<CartItem> lineas)
{
    // Read before the list is moved away.
    const bool vacio = lineas.isEmpty();
    _modelo->poner(std::move(lineas));
    _caras->setCurrentWidget(vacio ? static_cast<QWidget*>(_vacio) : _lista);
}

QString CartList::monto(double pesos)
{
    // Rounds instead of truncating: 19.99 * 100 comes out just under 1999 in a double and would
    // lose a cent.
    return montoSimple(std::llround(pesos * 100.0));
}

// In a wide row of 600 by 60 at the origin, minus starts at x 10, plus at 78 and delete at 557,
// all at y 14. Compact rows put them 40 px below the top, under the text line.
QRect CartList::rectDe(Boton boton, const QRect& fila, bool compacto)
{
    const int y = compacto ? fila.top() + 40 : fila.top() + (fila.height() - kBoton) / 2;
    switch (boton) {
    case Boton::restar: return {fila.left() + 10, y, kBoton, kBoton};
    case Boton::sumar: return {fila.left() + 10 + kBoton + 36, y, kBoton, kBoton};
    case Boton::quitar: return {fila.right() - 10 - kBoton, y, kBoton, kBoton};
    }
    return {};
}

void CartList::pulsar(Boton boton, int fila)
{
    if (fila < 0 || fila >= _modelo->rowCount())
        return;
    const CartItem& l = _modelo->at(fila);
    // Copied because the callback will usually bring new lines through `setLineas`, which
    // overwrites or frees the line `l` refers to.
    const QString id = l.articulo.id;
    if (boton == Boton::quitar) {
        if (_onQuitar)
            _onQuitar(id);
    } else if (_onCantidad) {
        // Sends the resulting quantity, not the step: from 3, plus sends 4 and minus sends 2.
        // Minus on 1 sends 0, and what that means is up to the owner.
        _onCantidad(id, l.cantidad + (boton == Boton::sumar ? 1 : -1));
    }
}
