#pragma once

#include "models/cliente_model.h"

#include <QStyledItemDelegate>

// The row of one customer: his name, then his VAT condition, zone and discount; badges for an
// inactive customer and for one created here that the server does not know yet. Paints the rows
// of a ModeloDeFilas<ClienteModel>.
class ClienteListItem : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QString subtitulo(const ClienteModel& c);
    // The badges at the right, in order: text and colour.
    static QList<QPair<QString, QRgb>> insignias(const ClienteModel& c);

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
