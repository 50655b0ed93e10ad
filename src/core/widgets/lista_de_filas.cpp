#include "core/widgets/lista_de_filas.h"

#include "core/theme/app_colors.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionViewItem>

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

void pintarFondoDeFila(QPainter& p, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QRect r = option.rect;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
        p.fillRect(r, AppColors::withOpacity(AppColors::indigo, 0.06));
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Selected)) {
        p.setPen(QPen(QColor::fromRgba(AppColors::indigo), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(r).adjusted(3, 3, -3, -3), 10, 10);
    }
    if (index.row() + 1 < index.model()->rowCount()) {
        p.setPen(QColor::fromRgba(AppColors::border));
        p.drawLine(r.left() + 16, r.bottom(), r.right() - 16, r.bottom());
    }
    p.restore();
}
