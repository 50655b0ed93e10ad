/*
 * Builds the small parts a sign-in form is put together from: a divider, a button that runs a
 * given action, and functions that return styled labels or a text button. The labels and the
 * divider carry their own font and colours for a dark background, so a form only has to place them
 * in a layout. The one thing kept between calls is the button's callback, whose presence also
 * decides whether the button is enabled.
 */
#include "screens/login/widgets/login_widgets.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
QWidget* linea(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    // Asks Qt to paint the style sheet's background on this otherwise empty widget; that
    // background is the whole line.
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: #C9CFEE;"));
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}
} // namespace

LoginDivider::LoginDivider(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loginDivider"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Both lines have stretch 1 and the "o" has none, so the letter keeps its own width and stays
    // centred.
    row->addWidget(linea(this), 1);
    auto* o = new QLabel(QStringLiteral("o"), this);
    o->setFont(AppTheme::font(14));
    o->setStyleSheet(QStringLiteral("color: #C9CFEE; background: transparent;"));
    row->addWidget(o);
    row->addWidget(linea(this), 1);
}

LoginGoogleButton::LoginGoogleButton(std::function<void()> onPressed, QWidget* parent)
    : QPushButton(QStringLiteral("Continuar con Google"), parent)
{
    setObjectName(QStringLiteral("loginGoogle"));
    setIcon(materialIcon(QStringLiteral("g_mobiledata"), 28, Qt::white));
    setIconSize(QSize(28, 28));
    setFixedHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFont(AppTheme::font(15, QFont::Bold));
    setStyleSheet(QStringLiteral(
        "QPushButton#loginGoogle { background: transparent; color: #FFFFFF; border: 1px solid rgba(201, 207, 238, 128);"
        " border-radius: 10px; min-height: 48px; max-height: 48px; padding: 0 16px; }"
        "QPushButton#loginGoogle:hover { background: rgba(255, 255, 255, 20); }"
        "QPushButton#loginGoogle:pressed { background: rgba(255, 255, 255, 36); }"
        "QPushButton#loginGoogle:disabled { color: rgba(255, 255, 255, 97); border-color: rgba(201, 207, 238, 48); }"));
    // Connected once; the lambda reads the member at each click, so setOnPressed can swap the
    // action without connecting again.
    connect(this, &QPushButton::clicked, this, [this] {
        if (_onPressed)
            _onPressed();
    });
    // Goes through the setter so that the enabled state fits the action from the start.
    setOnPressed(std::move(onPressed));
}

void LoginGoogleButton::setOnPressed(std::function<void()> onPressed)
{
    _onPressed = std::move(onPressed);
    // Tests the member, not the parameter, which has just been moved from. An empty function
    // disables the button.
    setEnabled(bool(_onPressed));
}

QLabel* tituloDeFormulario(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(AppTheme::font(24, QFont::Bold));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
    return label;
}

QLabel* textoSecundario(const QString& text, qreal size, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(AppTheme::font(size));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #C9CFEE; background: transparent;"));
    return label;
}

QPushButton* botonDeTexto(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // A dynamic property for style sheets to select on, set before the button is first shown
    // because Qt does not re-apply such selectors by itself when a property changes.
    button->setProperty("variant", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppTheme::font(14, QFont::Bold));
    button->setStyleSheet(QStringLiteral("QPushButton { min-height: 36px; padding: 0 8px; }"));
    return button;
}
