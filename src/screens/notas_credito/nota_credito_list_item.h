#pragma once

#include "models/nota_credito_model.h"

#include <QStyledItemDelegate>

// One credit note of the list: "NC #3 — venta #12", the date and the reason, and at the right the
// amount returned ("-$150.00"). Paints the rows of a ModeloDeFilas<NotaCreditoModel>; no tap action.
class NotaCreditoListItem : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QString titulo(const NotaCreditoModel& nota);
    static QString subtitulo(const NotaCreditoModel& nota);
    static QString monto(const NotaCreditoModel& nota);

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
