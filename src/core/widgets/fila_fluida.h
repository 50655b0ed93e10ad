#pragma once

#include <QLayout>
#include <QList>

// A row that wraps: items are laid out left to right and go on to a new line when the width
// runs out (chips, tags). Gaps between items and between lines are given.
class FilaFluida : public QLayout {
public:
    FilaFluida(int espacioHorizontal, int espacioVertical, QWidget* parent = nullptr);
    ~FilaFluida() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem* itemAt(int index) const override { return _items.value(index); }
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return acomodar(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items inside `rect` (only measures when `aplicar` is false); gives the height used.
    int acomodar(const QRect& rect, bool aplicar) const;

    QList<QLayoutItem*> _items;
    int _h;
    int _v;
};
