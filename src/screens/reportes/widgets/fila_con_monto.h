#pragma once

#include <QStyledItemDelegate>

#include <functional>

// The row of a report: a title, a grey line under it and a bold amount at the end, over the
// shared row background (hover, focus ring, rule between rows).
class FilaConMonto : public QStyledItemDelegate {
public:
    struct Textos {
        QString titulo;
        QString subtitulo;
        QString monto;
    };
    using Lector = std::function<Textos(const QModelIndex&)>;

    FilaConMonto(Lector lector, QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Lector _lector;
};
