#pragma once

#include "models/caja_model.h"

#include <QStyledItemDelegate>

// One register of the history: "Abierta" or "Cerrada — <when>", the counter, the user and the
// opening float, and at the right the difference found at closing in its colour (a green dot
// while still open). Paints the rows of a ModeloDeFilas<CajaModel>.
class CajaHistorialItem : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QString titulo(const CajaModel& caja);
    static QString subtitulo(const CajaModel& caja);
    // The difference of a closed register ("$-12.50") and its colour; an open one has none.
    static std::optional<std::pair<QString, QRgb>> diferencia(const CajaModel& caja);
    // "05/03/2026 09:05" in local time, or "-".
    static QString formatFecha(const std::optional<QDateTime>& fecha);

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
