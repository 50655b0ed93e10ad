/*
 * Puts a hand-drawn tick box beside a sentence whose link opens the contract, with an error label
 * below. Ticks made by the user reach the owner through _onChanged, while setValue changes the box
 * silently. The link goes to _abrir, which hands the contract's address to the UrlOpener. The
 * error text is set from outside; this widget doesn't judge whether a tick is required.
 */
#include "screens/register/widgets/contrato_checkbox.h"

#include "core/app_settings.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/theme/texto_plano.h"
#include "services/url_opener.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

// A box drawn for the dark forms: lavender outline, orange fill with a white tick when ticked.
class ContratoCheckbox::Box : public QCheckBox {
public:
    explicit Box(QWidget* parent) : QCheckBox(parent)
    {
        setFixedSize(28, 28);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The whole 28 by 28 square takes clicks, though the drawn box is only 18 wide.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(5, 5, 18, 18);
        QPainterPath path;
        path.addRoundedRect(r, 4, 4);
        if (hasFocus())
            p.fillRect(rect(), AppColors::withOpacity(AppColors::white, 0.08));
        if (checkState() == Qt::Checked) {
            p.fillPath(path, QColor::fromRgba(AppColors::orange));
            paintMaterialIcon(p, r.adjusted(1, 1, -1, -1), QStringLiteral("check"), Qt::white);
        } else {
            p.strokePath(path, QPen(QColor::fromRgba(AppColors::lavender), 2));
            // The undetermined state gets a centred dash: 18 - 8 = 10 wide and 2 high.
            if (checkState() == Qt::PartiallyChecked)
                p.fillRect(QRectF(r.left() + 4, r.center().y() - 1, r.width() - 8, 2), QColor::fromRgba(AppColors::lavender));
        }
    }
};

namespace {
// The sentence with its link. A label with keyboard links takes two Tab stops (the label, then its
// link); here Tab lands on the link at once, so Enter opens it and the next Tab moves on.
class TextoConEnlace : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        // Only Tab and Shift+Tab move on to the link, each in its own direction; focus gained by a
        // click stays where it is.
        QLabel::focusInEvent(e);
        if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason)
            QLabel::focusNextPrevChild(e->reason() == Qt::TabFocusReason);
    }
};
} // namespace

ContratoCheckbox::ContratoCheckbox(bool value, std::function<void(bool)> onChanged, QString errorText,
                                   std::shared_ptr<UrlOpener> opener, QWidget* parent)
    : QWidget(parent), _box(new Box(this)), _texto(new TextoConEnlace(this)), _error(new QLabel(this)),
      _onChanged(std::move(onChanged)), _opener(std::move(opener))
{
    setObjectName(QStringLiteral("contratoCheckbox"));
    _box->setObjectName(QStringLiteral("contratoBox"));
    _box->setAccessibleName(QStringLiteral("Leí y acepto el contrato de uso."));
    // Set before the connection is made, so the starting value isn't reported. An owner's callback
    // may use its pointer to this widget, which isn't assigned until the constructor returns.
    _box->setChecked(value);
    connect(_box, &QCheckBox::stateChanged, this, [this](int state) {
        // An undetermined state counts as not ticked.
        if (_onChanged)
            _onChanged(state == Qt::Checked);
    });

    _texto->setObjectName(QStringLiteral("contratoTexto"));
    _texto->setFont(AppTheme::font(14));
    _texto->setWordWrap(true);
    conMarcado(_texto);
    _texto->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    _texto->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
    _texto->setText(QStringLiteral(
        "Leí y acepto el <a href=\"contrato\" style=\"color: #C9CFEE; text-decoration: underline;\">contrato de uso</a>."));
    // The link's href is only a marker that makes the label emit linkActivated; the real address
    // is taken in _abrir.
    connect(_texto, &QLabel::linkActivated, this, [this] { _abrir(); });

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(_box, 0, Qt::AlignVCenter);
    row->addWidget(_texto, 1, Qt::AlignVCenter);

    _error->setObjectName(QStringLiteral("contratoError"));
    _error->setWordWrap(true);
    _error->setFont(AppTheme::font(12));
    // 34 is the box's 28 plus the row's spacing of 6, so the error lines up with the sentence.
    // Change them together.
    _error->setContentsMargins(34, 0, 0, 0);
    _error->setStyleSheet(QStringLiteral("color: #E0505F; background: transparent;"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addLayout(row);
    column->addWidget(_error);
    setErrorText(errorText);
}

// The blocker holds back stateChanged until the method ends, so a value set by code doesn't come
// back through _onChanged. The box still repaints, as that needs no signal.
void ContratoCheckbox::setValue(bool value)
{
    const QSignalBlocker block(_box);
    _box->setChecked(value);
}

// Hidden when empty, so the column keeps no blank line under the sentence.
void ContratoCheckbox::setErrorText(const QString& text)
{
    _errorText = text;
    _error->setText(text);
    _error->setVisible(!text.isEmpty());
}

// Without an opener the link does nothing.
void ContratoCheckbox::_abrir()
{
    if (_opener)
        _opener->openUrl(QUrl(QString::fromLatin1(AppSettings::contratoUrl)));
}
