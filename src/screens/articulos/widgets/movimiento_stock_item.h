#pragma once

#include "models/movimiento_stock_model.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QStyledItemDelegate>

// How one stock movement reads in the history: "+5 · compra", its date, user and note, and a
// green downward arrow for an entry or a red upward one for anything else.
struct MovimientoStockItem {
    explicit MovimientoStockItem(const MovimientoStockModel& movimiento);

    QString titulo;
    QString subtitulo;
    QString icono; // Material Icons name
    QColor color;

    // "05/03/2026 09:07", in local time.
    static QString _fecha(const QDateTime& momento);
};

// The movements of one article, in the order received, for a list view.
class MovimientosStockModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setMovimientos(QList<MovimientoStockModel> movimientos);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    MovimientoStockItem item(int row) const { return MovimientoStockItem(_movimientos.at(row)); }

private:
    QList<MovimientoStockModel> _movimientos;
};

// Paints a MovimientoStockItem row: the arrow on a faint round tint, title over subtitle, a rule below.
class MovimientoStockDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
