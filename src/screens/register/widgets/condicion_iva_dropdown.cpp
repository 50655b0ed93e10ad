/*
 * A combo box for the VAT condition that paints itself, with an error label under it. The outer
 * widget owns the state: it fills the combo from condicionesIva, keeps the error text and passes
 * the user's choices to the callback. The inner Combo reads that error text while painting, so a
 * change of it must also repaint the combo. Index -1 stands for no choice throughout.
 */
#include "screens/register/widgets/condicion_iva_dropdown.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
const QString kLabel = QStringLiteral("Condición frente al IVA");
constexpr qreal kFloat = 12;
}

// Drawn like the text fields of the dark forms: an outline with the label cut into it.
class CondicionIvaDropdown::Combo : public QComboBox {
public:
    Combo(CondicionIvaDropdown* owner) : QComboBox(owner), _owner(owner) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppFieldColors& c = AppTheme::of(this).field;
        // The open list counts as focus, so the outline stays highlighted while the user is
        // choosing.
        const bool focused = hasFocus() || view()->isVisible();
        const bool hasError = !_owner->_errorText.isEmpty();
        const bool chosen = currentIndex() >= 0;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The outline starts 7 below the top (12 / 2 + 1), leaving room for the small label to sit
        // across its upper edge. In the fixed height of 59 the box runs from 7 to 58.
        const QRectF box = QRectF(rect()).adjusted(1, kFloat / 2 + 1, -1, -1);

        const QFont labelFont = AppTheme::font(chosen ? kFloat : 15);
        const QFontMetricsF fm(labelFont);
        // With a choice the label is small and sits on the border; without one it fills the box at
        // size 15, like a placeholder.
        const QRectF labelRect = chosen ? QRectF(box.left() + 12, 0, fm.horizontalAdvance(kLabel) + 8, fm.height())
                                        : QRectF(box.left() + 14, box.top(), box.width() - 60, box.height());
        QColor border = hasError ? c.error : (focused ? c.focusBorder : c.border);
        const qreal width = focused ? c.focusWidth : 1.0;
        p.save();
        if (chosen) {
            QRegion clip(rect());
            // The label's area is cut out of the clip, so the outline breaks there instead of
            // running through the text.
            clip -= QRegion(labelRect.toAlignedRect());
            p.setClipRegion(clip);
        }
        p.setPen(QPen(border, width));
        p.drawRoundedRect(box.adjusted(width / 2, width / 2, -width / 2, -width / 2), 10, 10);
        p.restore();

        p.setFont(labelFont);
        p.setPen(hasError ? c.error : (focused && chosen ? c.floatingLabel : c.label));
        p.drawText(labelRect, chosen ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter),
                   chosen ? kLabel : fm.elidedText(kLabel, Qt::ElideRight, labelRect.width()));
        if (chosen) {
            p.setFont(AppTheme::font(15));
            p.setPen(Qt::white);
            p.drawText(box.adjusted(14, 0, -48, 0), Qt::AlignLeft | Qt::AlignVCenter, currentText());
        }
        paintMaterialIcon(p, QRectF(box.right() - 40, box.center().y() - 12, 24, 24), QStringLiteral("arrow_drop_down"),
                          c.label);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QComboBox::focusInEvent(e);
        update();
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QComboBox::focusOutEvent(e);
        update();
    }

private:
    CondicionIvaDropdown* _owner;
};

CondicionIvaDropdown::CondicionIvaDropdown(std::optional<CondicionIva> value,
                                           std::function<void(CondicionIva)> onChanged, QString errorText,
                                           QWidget* parent)
    : QWidget(parent), _combo(new Combo(this)), _error(new QLabel(this)), _onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("condicionIvaDropdown"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(_combo);
    column->addWidget(_error);

    _combo->setObjectName(QStringLiteral("condicionIvaCombo"));
    _combo->setAccessibleName(kLabel);
    _combo->setFixedHeight(52 + int(kFloat / 2) + 1);
    _combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _combo->setCursor(Qt::PointingHandCursor);
    // Each item carries its enum number as data, so reading and finding a value doesn't depend on
    // the row order.
    for (CondicionIva c : condicionesIva())
        _combo->addItem(etiquetaCondicionIva(c), int(c));
    // activated is sent for a user's choice only, even when the same entry is picked again;
    // setValue therefore doesn't call _onChanged.
    connect(_combo, &QComboBox::activated, this, [this](int index) {
        const auto c = CondicionIva(_combo->itemData(index).toInt());
        if (_onChanged)
            _onChanged(c);
    });

    _error->setObjectName(QStringLiteral("condicionIvaError"));
    _error->setWordWrap(true);
    _error->setFont(AppTheme::font(12));
    _error->setContentsMargins(14, 0, 14, 0);
    // Must follow the loop: adding the first item to an empty combo box selects it, and this call
    // brings the index back to -1 when no value was given.
    setValue(value);
    setErrorText(errorText);
}

QComboBox* CondicionIvaDropdown::comboBox() const
{
    return _combo;
}

std::optional<CondicionIva> CondicionIvaDropdown::value() const
{
    const int i = _combo->currentIndex();
    if (i < 0)
        return std::nullopt;
    return CondicionIva(_combo->itemData(i).toInt());
}

void CondicionIvaDropdown::setValue(std::optional<CondicionIva> value)
{
    // findData also returns -1 for a number it doesn't find, so an unknown value shows as no
    // choice.
    _combo->setCurrentIndex(value ? _combo->findData(int(*value)) : -1);
    _combo->update();
}

// An empty text hides the label, so it takes no room in the column. The colour is read from the
// theme on each call, and the final update lets the combo redraw its border.
void CondicionIvaDropdown::setErrorText(const QString& text)
{
    _errorText = text;
    _error->setText(text);
    _error->setVisible(!text.isEmpty());
    QPalette pal = _error->palette();
    pal.setColor(QPalette::WindowText, AppTheme::of(this).field.error);
    _error->setPalette(pal);
    _combo->update();
}
