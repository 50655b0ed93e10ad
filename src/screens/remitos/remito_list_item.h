#pragma once

#include "models/remito_model.h"

#include <QStyledItemDelegate>

// One delivery note of the list: "Remito #12" and its date, and at the right the total in bold
// over the state in its colour. Paints the rows of a ModeloDeFilas<RemitoModel>; the list opens
// the note on a click.
class RemitoListItem : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QString titulo(const RemitoModel& remito);
    // "05/03/2026" in local time; "-" without a date.
    static QString fecha(const RemitoModel& remito);

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
