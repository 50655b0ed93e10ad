#pragma once

#include "models/compra_model.h"

#include <QStyledItemDelegate>

// One purchase: the supplier (or "Compra"), then date · payment method · invoice; at the right
// the total in bold over "Anulada" in red for a cancelled one. Paints the rows of a
// ModeloDeFilas<CompraModel>; the list opens the purchase on a click.
class CompraListItem : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QString titulo(const CompraModel& compra);
    static QString subtitulo(const CompraModel& compra);
    // "05/03/2026" in local time; "-" without a date.
    static QString formatFecha(const CompraModel& compra);

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
