#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QListView>
#include <QStyledItemDelegate>
#include <QThreadPool>

#include <functional>

class QPainter;
class QStackedWidget;
class QStyleOptionViewItem;

// The list of a data screen: rows painted by a delegate, scrolled by pixel, no editing, no frame.
// A click, or Enter on the current row, chooses it; arrows move between rows.
class ListaDeFilas : public QListView {
    Q_OBJECT
public:
    explicit ListaDeFilas(QWidget* parent = nullptr);

    // The list is never taller than its rows (a long list still scrolls inside the height it gets).
    // Call after setting the model.
    void setAltoAlContenido();

signals:
    void filaElegida(int fila);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

// Down in a search box reaches the rows of its list while it shows any; Up on the first row goes
// back to the box. The box keeps its own Enter.
void enlazarConLaLista(QWidget* caja, ListaDeFilas* lista);

// Lets go of a list of records. A long one is freed on a pool thread: freeing a whole catalogue,
// record by record, would hold the UI up for tens of milliseconds.
template <class T>
void soltarAparte(QList<T>&& lista)
{
    if (lista.size() >= 5000)
        QThreadPool::globalInstance()->start([viejas = std::move(lista)]() mutable { viejas = {}; });
}

// The rows behind a ListaDeFilas: the records themselves, which its delegate paints, and the text
// of each for accessibility and keyboard search.
template <class T>
class ModeloDeFilas : public QAbstractListModel {
public:
    using Texto = std::function<QString(const T&)>;

    ModeloDeFilas(Texto texto, QObject* parent) : QAbstractListModel(parent), _texto(std::move(texto)) {}

    void poner(QList<T> filas)
    {
        beginResetModel();
        std::swap(_filas, filas);
        endResetModel();
        soltarAparte(std::move(filas));
    }
    const T& at(int fila) const { return _filas.at(fila); }
    const QList<T>& filas() const { return _filas; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_filas.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= _filas.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return _texto(_filas.at(index.row()));
        return {};
    }

private:
    Texto _texto;
    QList<T> _filas;
};

// What every painted row shares, drawn before its content: the tint under the mouse and on the
// chosen row, the focus ring of the keyboard's row, and the rule under every row but the last.
void pintarFondoDeFila(QPainter& p, const QStyleOptionViewItem& option, const QModelIndex& index);

// A row of a picker: the first line of its text as the title and the second, when there is one
// (e.g. a tax number), in grey under it.
class FilaDeDosLineasDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The results of a picker dialog: "Buscá para ver resultados" (page 0) until a search finds rows,
// then `modelo` drawn by FilaDeDosLineasDelegate (page 1). Named "<prefijo>BuscarVacio" and
// "<prefijo>BuscarResultados".
struct ResultadosDeBusqueda {
    QStackedWidget* area;
    ListaDeFilas* lista;
};
ResultadosDeBusqueda crearResultadosDeBusqueda(QAbstractItemModel* modelo, const QString& prefijo, QWidget* parent);
