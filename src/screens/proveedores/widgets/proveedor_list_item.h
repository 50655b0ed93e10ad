#pragma once

#include "models/proveedor_model.h"

#include <QStyledItemDelegate>

// The row of one supplier: his name, then CUIT · phone; an "Inactivo" pill for an inactive one.
// Paints the rows of a ModeloDeFilas<ProveedorModel>.
class ProveedorListItem : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QString subtitulo(const ProveedorModel& p);

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
