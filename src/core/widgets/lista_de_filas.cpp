#include "core/widgets/lista_de_filas.h"

#include <QKeyEvent>

ListaDeFilas::ListaDeFilas(QWidget* parent) : QListView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit filaElegida(index.row());
    });
}

void ListaDeFilas::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit filaElegida(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

void ListaDeFilas::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    // Tabbing in lands on a row, so Enter has something to open.
    if (!currentIndex().isValid() && model() && model()->rowCount() > 0)
        setCurrentIndex(model()->index(0, 0));
}

void ListaDeFilas::setAltoAlContenido()
{
    const auto ajustar = [this] {
        const int filas = model() ? model()->rowCount() : 0;
        setMaximumHeight(filas > 0 ? filas * sizeHintForRow(0) + 2 * frameWidth() : QWIDGETSIZE_MAX);
    };
    connect(model(), &QAbstractItemModel::modelReset, this, ajustar);
    connect(model(), &QAbstractItemModel::rowsInserted, this, ajustar);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, ajustar);
    ajustar();
}
