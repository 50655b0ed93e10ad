#pragma once

#include "models/articulo_model.h"

#include <QColor>
#include <QStyledItemDelegate>

// One article of the list: its description, its brand and price (bold green while a promotion is
// in force), and a stock badge coloured by how much is left. Paints the rows of a list whose model
// is a ModeloDeFilas<ArticuloModel>; choosing a row is the list's own signal.
class ArticuloListItem : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // "Marca · $9.00 → $7.50": the brand when there is one, then the price.
    static QString subtitulo(const ArticuloModel& articulo);
    // "Stock: 3 / mín. 5", "Stock: -" when the stock is unknown.
    static QString textoStock(const ArticuloModel& articulo);
    // Grey unknown, red none left, amber at or near the minimum (below 5 without one), else green.
    static QRgb stockColor(const ArticuloModel& articulo);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
