#pragma once

#include "models/venta_model.h"

#include <QStyledItemDelegate>

// The row of one sale: a receipt icon (a red cancel icon when cancelled), "Venta #12 · $1500.00",
// and the date, the payment method and the marks of a Point charge or a cancellation. Paints the
// rows of a ModeloDeFilas<VentaModel>.
class VentaHistorialItem : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QString titulo(const VentaModel& venta);
    static QString subtitulo(const VentaModel& venta);

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
