/*
 * Builds a text field from a QLineEdit inside a custom-painted frame, with an error label and a
 * help label below it. The frame keeps no state: at each paint it reads the edit's text and focus
 * and the field's error, so whatever changes one of these must also ask the frame to repaint. Text
 * changes do so through a signal, focus changes through the event filter, and errors through
 * setErrorText(). Colours are taken from the theme again whenever the field is shown, reparented
 * or given a new palette.
 */
#include "core/widgets/app_text_field.h"

#include "core/theme/app_theme.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

// Hidden text shows "•" (the Fusion default is a larger disc).
class BulletStyle : public QProxyStyle {
public:
    // Fusion is created explicitly as the base, so the edit is drawn alike on each platform; the
    // proxy owns that base style.
    BulletStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Only the password character is replaced; other hints go on to Fusion.
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

constexpr int kFieldHeight = 52;
constexpr int kMaxErrorLines = 3;
constexpr qreal kFloatSize = 12;
constexpr qreal kRestSize = 15;
}

// Paints the outline and the label; the line edit sits inside without a frame of its own.
class AppTextField::Frame : public QWidget {
public:
    explicit Frame(AppTextField* owner) : QWidget(owner), _owner(owner) {}

protected:
    // Paints in order the fill, the outline with a gap for a floating label, and the label. The
    // label floats when the edit has focus or text, and otherwise rests inside the box like a
    // placeholder.
    void paintEvent(QPaintEvent*) override
    {
        const AppFieldColors& c = AppTheme::of(this).field;
        QLineEdit* edit = _owner->_edit;
        const bool focused = edit->hasFocus();
        const bool hasError = !_owner->_errorText.isEmpty();
        const bool floating = focused || !edit->text().isEmpty();

        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The box starts 7 pixels down (12 / 2 + 1), so its top edge runs roughly through the
        // middle of a floating label, which is drawn from y = 0.
        const qreal topPad = kFloatSize / 2 + 1;
        const QRectF box = QRectF(rect()).adjusted(1, topPad, -1, -1);
        QPainterPath outline;
        outline.addRoundedRect(box, 10, 10);
        if (c.fill.alpha() > 0)
            p.fillPath(outline, c.fill);

        QFont labelFont = AppTheme::font(floating ? kFloatSize : kRestSize,
                                         floating && c.floatingLabelBold ? QFont::Bold : QFont::Normal);
        const QFontMetricsF fm(labelFont);
        // The 32 pixels keep a long label off the corners: in a box 300 wide the text gets at most
        // 268, and its floating rectangle, 8 wider and starting at 12, ends at 288.
        const QString label = fm.elidedText(_owner->_label, Qt::ElideRight, box.width() - 32);
        QRectF labelRect;
        if (floating)
            labelRect = QRectF(box.left() + 12, 0, fm.horizontalAdvance(label) + 8, fm.height());
        else
            labelRect = QRectF(box.left() + 13, box.top(), box.width() - 26, box.height());

        QColor border = focused ? c.focusBorder : c.border;
        // An error overrides the focus colour but not the focus width, so a focused field in error
        // still stands out.
        if (hasError)
            border = c.error;
        const qreal width = focused ? c.focusWidth : 1.0;
        p.save();
        if (floating && !label.isEmpty()) {
            // The label's rectangle is cut out of the clip, which leaves a gap in the outline.
            // Nothing is painted behind the text, so this works over any background.
            QRegion clip(rect());
            clip -= QRegion(labelRect.toAlignedRect());
            p.setClipRegion(clip);
        }
        p.setPen(QPen(border, width));
        p.setBrush(Qt::NoBrush);
        // Keeps the outer edge in place when the pen gets thicker: width 1 moves the rectangle by
        // 0, width 2 moves it 0.5 inwards, and both strokes reach 0.5 outside the box.
        const qreal inset = width / 2;
        p.drawRoundedRect(box.adjusted(inset - 0.5, inset - 0.5, 0.5 - inset, 0.5 - inset), 10, 10);
        p.restore();

        QColor labelColor = c.label;
        if (floating && focused)
            labelColor = c.floatingLabel;
        if (hasError)
            labelColor = c.error;
        p.setFont(labelFont);
        p.setPen(labelColor);
        if (floating)
            p.drawText(labelRect, Qt::AlignCenter, label);
        else
            p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, label);
    }

private:
    AppTextField* _owner;
};

// Members are initialised in the order the class declares them, so `_frame` exists before `_edit`
// takes it as parent. The labels, the prefix and the edit must all be built before the update
// calls at the end, which use them.
AppTextField::AppTextField(Options options, QWidget* parent)
    : QWidget(parent), _frame(new Frame(this)), _edit(new QLineEdit(_frame)), _error(new QLabel(this)),
      _ayuda(new QLabel(options.ayuda, this)),
      _label(options.label), _errorText(options.errorText)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(_frame);
    column->addWidget(_error);
    column->addWidget(_ayuda);
    // 52 for the box plus the 7 pixels above it that paintEvent leaves for the floating label, 59
    // in all.
    _frame->setFixedHeight(kFieldHeight + int(kFloatSize / 2) + 1);

    auto* row = new QHBoxLayout(_frame);
    row->setContentsMargins(14, int(kFloatSize / 2) + 2, 6, 1);
    row->setSpacing(4);
    if (!options.prefijo.isEmpty()) {
        _prefijo = new QLabel(options.prefijo, _frame);
        _prefijo->setObjectName(QStringLiteral("appTextFieldPrefijo"));
        _prefijo->setFont(AppTheme::font(15));
        row->addWidget(_prefijo);
        row->setSpacing(0);
        // textChanged is also emitted when the program sets the text, so a value loaded by the
        // screen brings up the prefix too.
        connect(_edit, &QLineEdit::textChanged, this, &AppTextField::updatePrefix);
    }
    row->addWidget(_edit, 1);

    _edit->setObjectName(QStringLiteral("appTextFieldInput"));
    _edit->setFrame(false);
    _edit->setFont(AppTheme::font(15));
    _edit->setAccessibleName(options.label);
    _edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    auto* bullets = new BulletStyle;
    // setStyle() does not take ownership, so the edit is made the parent and the style dies with
    // it.
    bullets->setParent(_edit);
    _edit->setStyle(bullets);
    _edit->installEventFilter(this);
    // The first or last character makes the label float or rest, which only a repaint of the frame
    // shows.
    connect(_edit, &QLineEdit::textChanged, _frame, qOverload<>(&QWidget::update));
    if (options.onSubmitted)
        connect(_edit, &QLineEdit::returnPressed, this,
                [this, cb = options.onSubmitted] { cb(_edit->text()); });

    Qt::InputMethodHints hints = Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    switch (options.teclado.value_or(TecladoTipo::texto)) {
    case TecladoTipo::texto: break;
    case TecladoTipo::email: hints |= Qt::ImhEmailCharactersOnly; break;
    case TecladoTipo::numero: hints |= Qt::ImhFormattedNumbersOnly; break;
    case TecladoTipo::telefono: hints |= Qt::ImhDialableCharactersOnly; break;
    case TecladoTipo::url: hints |= Qt::ImhUrlCharactersOnly; break;
    }
    _edit->setInputMethodHints(hints);
    _edit->setProperty("autofillHints", options.autofillHints);

    if (options.suffix) {
        _suffix = options.suffix;
        _suffix->setParent(_frame);
        // An icon inside a field repeats what the field does (Enter searches, the text shows): not a Tab stop.
        _suffix->setFocusPolicy(Qt::NoFocus);
        row->addWidget(_suffix);
    }

    _error->setObjectName(QStringLiteral("appTextFieldError"));
    _error->setWordWrap(true);
    _error->setFont(AppTheme::font(12));
    _error->setContentsMargins(14, 0, 14, 0);
    _ayuda->setObjectName(QStringLiteral("appTextFieldAyuda"));
    _ayuda->setWordWrap(true);
    _ayuda->setFont(AppTheme::font(12));
    _ayuda->setContentsMargins(14, 0, 14, 0);
    // Must come after the input hints are set above: setOculto() adds its flags to the current
    // hints, and setting the hints later would wipe them out.
    setOculto(options.oculto);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Focus given to the field as a whole lands in the edit.
    setFocusProxy(_edit);
    applyColors();
    updateError();
    updatePrefix();
}

// Uses the same test as `floating` in the frame's paintEvent; the two must change together or the
// prefix and the resting label would overlap.
void AppTextField::updatePrefix()
{
    // Hidden while the label rests inside the field, where both would overlap.
    if (_prefijo)
        _prefijo->setVisible(_edit->hasFocus() || !_edit->text().isEmpty());
}

// Switches just the two flags for hidden text, so the hints chosen for the keyboard type survive
// each toggle.
void AppTextField::setOculto(bool oculto)
{
    _edit->setEchoMode(oculto ? QLineEdit::Password : QLineEdit::Normal);
    Qt::InputMethodHints hints = _edit->inputMethodHints();
    hints.setFlag(Qt::ImhSensitiveData, oculto);
    hints.setFlag(Qt::ImhHiddenText, oculto);
    _edit->setInputMethodHints(hints);
}

void AppTextField::setErrorText(const QString& text)
{
    _errorText = text;
    updateError();
    // The outline and label colours also depend on the error, and the labels' own updates do not
    // repaint the frame.
    _frame->update();
}

QString AppTextField::shownErrorText() const
{
    return _error->text();
}

// Shows either the error or the help line, never both, and cuts the error to kMaxErrorLines. It
// lays the text out itself to find where the lines break, so it has to run again when the width
// changes. `_errorText` keeps the full message, from which each new cut is made.
void AppTextField::updateError()
{
    _ayuda->setVisible(!_ayuda->text().isEmpty() && _errorText.isEmpty());
    _error->setVisible(!_errorText.isEmpty());
    if (_errorText.isEmpty()) {
        _error->clear();
        return;
    }
    // 28 is the label's left and right margins, 14 each. The floor of 40 keeps the line width
    // positive while the field is still very narrow: a width of 300 gives 272, a width of 50 gives
    // 40 instead of 22.
    const int width = qMax(40, this->width() - 28);
    QTextLayout layout(_errorText, _error->font());
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    QList<QTextLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.append(line);
    }
    layout.endLayout();
    if (lines.size() <= kMaxErrorLines) {
        _error->setText(_errorText);
        return;
    }
    // With five lines, the first two stay as they are and everything from the start of the third
    // is joined into one line and elided. simplified() turns line breaks into spaces, so the tail
    // really is a single line.
    const QTextLine last = lines[kMaxErrorLines - 1];
    const QString head = _errorText.left(last.textStart());
    const QString tail = _errorText.mid(last.textStart()).simplified();
    const QString cut = _error->fontMetrics().elidedText(tail, Qt::ElideRight, width);
    _error->setText(head + cut);
}

void AppTextField::applyColors()
{
    // The typed text follows the theme the field sits in: white on dark screens, navy on light ones.
    const bool oscuro = AppTheme::of(this).isDark;
    const QString hoja = QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; color: %1;"
                                        " selection-background-color: %2; selection-color: white; }")
                             .arg(oscuro ? QStringLiteral("#FFFFFF") : QColor::fromRgba(AppColors::navy).name(),
                                  QColor::fromRgba(oscuro ? AppColors::orange : AppColors::indigo).name());
    // This runs on every show and palette change, so an unchanged sheet is not set again, which
    // would restyle the edit for nothing.
    if (_edit->styleSheet() != hoja)
        _edit->setStyleSheet(hoja);
    QPalette pal = _error->palette();
    pal.setColor(QPalette::WindowText, AppTheme::of(this).field.error);
    _error->setPalette(pal);
    // The same palette copy is reused with the label colour, for the help line and the prefix.
    pal.setColor(QPalette::WindowText, AppTheme::of(this).field.label);
    _ayuda->setPalette(pal);
    if (_prefijo)
        _prefijo->setPalette(pal);
}

// Only observes the edit: the event goes on to the base class and then to the edit. Qt moves the
// focus before sending these events, so hasFocus() in updatePrefix() already gives the new state.
bool AppTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        updatePrefix();
        _frame->update();
    }
    return QWidget::eventFilter(watched, event);
}

// The error's line breaks and its cut depend on the width, so both are worked out again.
void AppTextField::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    updateError();
}

void AppTextField::showEvent(QShowEvent* e)
{
    // A form is often built before it is placed on its screen, whose theme only shows here.
    applyColors();
    QWidget::showEvent(e);
}

// A new parent or palette can mean another theme, so the colours are read again.
void AppTextField::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::PaletteChange)
        applyColors();
}
