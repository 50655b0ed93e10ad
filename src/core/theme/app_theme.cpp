/*
 * Turns the AppColors palette into two complete themes, light and dark, each made of named
 * colours, a QPalette and a style sheet filled in from a template. The light theme is meant for
 * the whole application through apply(), and applyTo() then gives a single screen its own theme on
 * top. applyTo() also marks the screen with a dynamic property, and of() climbs the parents to
 * find that mark, so a widget can learn which theme surrounds it. Themes and fonts sit in
 * function-local statics, so each is prepared once, on first use.
 */
#include "core/theme/app_theme.h"

#include "core/theme/enter_activa_botones.h"
#include "core/theme/rueda_con_foco.h"
#include "core/theme/texto_plano.h"

#include <QApplication>
#include <QFontDatabase>
#include <QResource>
#include <QStyleFactory>
#include <QWidget>

namespace {

// Dynamic property that links applyTo(), which writes "dark" or "light" into it, with of(), which
// reads it back. Both must use this same name, or each screen would count as light.
const char* const kThemeProperty = "ordavioTheme";

// Gives the #RRGGBB form that style sheets accept, so indigo becomes #3D4FA8. The alpha byte is
// dropped; translucent colours go through rgba() instead.
QString hex(QRgb c)
{
    return QColor::fromRgba(c).name(QColor::HexRgb).toUpper();
}

// The opacity runs from 0 to 1 but is written as an integer from 0 to 255. Indigo at 0.12 gives
// 30.6, rounded to 31, and so "rgba(61, 79, 168, 31)". The alpha already in c is ignored.
QString rgba(QRgb c, double opacity)
{
    const QColor q = QColor::fromRgba(c);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(q.red()).arg(q.green()).arg(q.blue()).arg(qRound(opacity * 255));
}

// Fills every ${name} of a style sheet template from the palette.
QString fill(QString sheet, const QList<std::pair<QString, QString>>& values)
{
    // The closing brace is part of the searched text, so the key indigo cannot match inside
    // ${indigo06} and the order of the entries does not matter. A placeholder with no entry in the
    // list stays in the sheet as written, so a new name in a template needs a new entry in
    // colours().
    for (const auto& [key, value] : values)
        sheet.replace(QStringLiteral("${") + key + QLatin1Char('}'), value);
    return sheet;
}

// The one table behind both templates, built on the first call and shared afterwards. A two-digit
// ending in a key is the opacity in percent: indigo06 is indigo at 0.06 and navy38 is navy at
// 0.38. The three digits of grey600 are part of the colour's own name, and that entry is opaque.
const QList<std::pair<QString, QString>>& colours()
{
    static const QList<std::pair<QString, QString>> v = {
        {QStringLiteral("indigo"), hex(AppColors::indigo)},
        {QStringLiteral("navy"), hex(AppColors::navy)},
        {QStringLiteral("night"), hex(AppColors::night)},
        {QStringLiteral("lavender"), hex(AppColors::lavender)},
        {QStringLiteral("orange"), hex(AppColors::orange)},
        {QStringLiteral("lightGrey"), hex(AppColors::lightGrey)},
        {QStringLiteral("border"), hex(AppColors::border)},
        {QStringLiteral("slate"), hex(AppColors::slate)},
        {QStringLiteral("indigo06"), rgba(AppColors::indigo, 0.06)},
        {QStringLiteral("indigo09"), rgba(AppColors::indigo, 0.09)},
        {QStringLiteral("indigo12"), rgba(AppColors::indigo, 0.12)},
        {QStringLiteral("indigo60"), rgba(AppColors::indigo, 0.60)},
        {QStringLiteral("navy38"), rgba(AppColors::navy, 0.38)},
        {QStringLiteral("navy12"), rgba(AppColors::navy, 0.12)},
        {QStringLiteral("lavender50"), rgba(AppColors::lavender, 0.50)},
        {QStringLiteral("lavender12"), rgba(AppColors::lavender, 0.12)},
        {QStringLiteral("white10"), rgba(AppColors::white, 0.10)},
        {QStringLiteral("white38"), rgba(AppColors::white, 0.38)},
        {QStringLiteral("green"), hex(AppColors::green)},
        {QStringLiteral("promocionVigente"), hex(AppColors::promocionVigente)},
        {QStringLiteral("grey600"), hex(AppColors::grey600)},
        {QStringLiteral("amber"), hex(AppColors::amber)},
        {QStringLiteral("red"), hex(AppColors::red)},
        {QStringLiteral("green13"), rgba(AppColors::green, 0.13)},
        {QStringLiteral("amber13"), rgba(AppColors::amber, 0.13)},
        {QStringLiteral("amber15"), rgba(AppColors::amber, 0.15)},
        {QStringLiteral("red13"), rgba(AppColors::red, 0.13)},
        {QStringLiteral("slate13"), rgba(AppColors::slate, 0.13)},
        {QStringLiteral("indigo13"), rgba(AppColors::indigo, 0.13)},
        {QStringLiteral("orange13"), rgba(AppColors::orange, 0.13)},
        {QStringLiteral("green08"), rgba(AppColors::green, 0.08)},
        {QStringLiteral("amber08"), rgba(AppColors::amber, 0.08)},
        {QStringLiteral("red08"), rgba(AppColors::red, 0.08)},
        {QStringLiteral("green40"), rgba(AppColors::green, 0.40)},
        {QStringLiteral("amber40"), rgba(AppColors::amber, 0.40)},
        {QStringLiteral("red40"), rgba(AppColors::red, 0.40)},
    };
    return v;
}

// Fonts are never set here: a style sheet font would override QWidget::setFont everywhere.
const char* const kLightSheet = R"(
QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox, QComboBox {
    background: #FFFFFF; color: ${navy}; border: 1px solid ${border}; border-radius: 10px;
    padding: 9px 12px; selection-background-color: ${indigo}; selection-color: #FFFFFF;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus {
    border: 2px solid ${indigo}; padding: 8px 11px;
}
QLineEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled { background: ${lightGrey}; color: ${slate}; }
QComboBox::drop-down { border: none; width: 28px; }
QComboBox QAbstractItemView {
    background: #FFFFFF; color: ${navy}; border: 1px solid ${border}; selection-background-color: ${indigo09};
    selection-color: ${navy}; outline: none;
}
QComboBox QAbstractItemView::item { padding: 4px 8px; }

QPushButton {
    background: #FFFFFF; color: ${indigo}; border: 1px solid ${border}; border-radius: 12px;
    min-height: 46px; min-width: 64px; padding: 0 20px; font-weight: bold;
}
QPushButton:hover { background: ${indigo06}; }
QPushButton:pressed { background: ${indigo12}; }
QPushButton:disabled { color: ${navy38}; border-color: ${navy12}; }
QPushButton[variant="filled"] { background: ${indigo}; color: #FFFFFF; border: none; }
QPushButton[variant="filled"]:hover { background: #4A5CB6; }
QPushButton[variant="filled"]:disabled { background: ${indigo60}; color: #FFFFFF; }
QPushButton[variant="text"] { background: transparent; border: none; min-width: 0; padding: 0 12px; }
QPushButton[variant="text"]:hover { background: ${indigo06}; }
QPushButton[variant="tonal"] { background: ${indigo12}; border: none; }
QPushButton[variant="tonal"]:hover { background: ${indigo13}; }
QPushButton[chip="true"] {
    min-height: 32px; min-width: 0; padding: 0 12px; border-radius: 10px; color: ${navy}; font-weight: normal;
}
QPushButton[chip="true"]:checked { background: ${indigo12}; border-color: ${indigo12}; color: ${indigo}; font-weight: bold; }
QPushButton[segmento="true"] {
    min-height: 40px; min-width: 0; padding: 0 14px; border-radius: 0; color: ${navy}; font-weight: normal;
}
QPushButton[segmento="true"][borde="medio"], QPushButton[segmento="true"][borde="fin"] { border-left: none; }
QPushButton[segmento="true"][borde="inicio"] { border-top-left-radius: 20px; border-bottom-left-radius: 20px; }
QPushButton[segmento="true"][borde="fin"] { border-top-right-radius: 20px; border-bottom-right-radius: 20px; }
QPushButton[segmento="true"][borde="unico"] { border-radius: 20px; }
QPushButton[segmento="true"]:checked { background: ${indigo12}; color: ${indigo}; font-weight: bold; }
QPushButton[segmento="true"]:focus, QPushButton[chip="true"]:focus { border-color: ${indigo}; }
QPushButton:focus { border-color: ${indigo}; background: ${indigo06}; }
QPushButton[variant="filled"] { border: 2px solid transparent; }
QPushButton[variant="filled"]:focus { border-color: ${orange}; background: ${indigo}; }
QPushButton[variant="text"], QPushButton[variant="tonal"] { border: 2px solid transparent; }
QPushButton[variant="text"]:focus, QPushButton[variant="tonal"]:focus { border-color: ${indigo}; }
QPushButton[fab="true"] { border-radius: 28px; min-width: 56px; max-width: 56px; min-height: 56px; max-height: 56px; padding: 0; }
QPushButton[fabAncho="true"] { border-radius: 28px; min-height: 56px; max-height: 56px; padding: 0 24px 0 18px; font-weight: bold; }

QToolButton { background: transparent; border: 2px solid transparent; border-radius: 8px; padding: 4px; }
QToolButton:focus { border-color: ${indigo}; }
QToolButton:hover { background: ${indigo09}; }
QToolButton:pressed { background: ${indigo12}; }

QFrame[card="true"] { background: #FFFFFF; border: 1px solid ${border}; border-radius: 16px; }
QFrame[aviso="ambar"] { background: ${amber15}; border: none; border-radius: 12px; }
QFrame[appBar="true"] { background: #FFFFFF; border: none; border-bottom: 1px solid ${border}; }
QLabel[appBarTitle="true"] { color: ${navy}; font-size: 19px; font-weight: bold; }
QFrame[frameShape="4"], QFrame[frameShape="5"] { background: ${border}; border: none; max-height: 1px; min-height: 1px; }
QDialog { background: #FFFFFF; }

QMenu { background: #FFFFFF; border: 1px solid ${border}; border-radius: 10px; padding: 6px; }
QMenu::item { padding: 8px 20px; border-radius: 6px; color: ${navy}; }
QMenu::item:selected { background: ${indigo09}; }
QToolTip { background: ${navy}; color: #FFFFFF; border: none; padding: 6px 8px; }

QAbstractItemView { background: #FFFFFF; alternate-background-color: ${lightGrey}; selection-background-color: ${indigo12}; selection-color: ${navy}; }
QTableView, QListView, QTreeView { border: 1px solid ${border}; border-radius: 16px; gridline-color: ${border}; }
QHeaderView::section {
    background: ${lightGrey}; color: ${slate}; border: none; border-bottom: 1px solid ${border};
    padding: 8px 10px; font-weight: bold;
}

QScrollArea { background: transparent; border: 2px solid transparent; }
QScrollArea:focus { border-color: ${indigo}; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle { background: #C5CADB; border-radius: 3px; }
QScrollBar::handle:vertical { min-height: 32px; }
QScrollBar::handle:horizontal { min-width: 32px; }
QScrollBar::handle:hover { background: ${slate}; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

QCheckBox, QRadioButton { spacing: 8px; color: ${navy}; }

QFrame#appTitleBar { background: ${indigo}; border: none; }
QLabel#appTitleBarTitle { color: #FFFFFF; font-size: 16px; font-weight: bold; }
QFrame#appTitleBar QToolButton:hover { background: ${white10}; }
QFrame#appTitleBar QToolButton::menu-indicator { image: none; width: 0; }
QFrame#appTitleBar QToolButton:focus, QFrame#homeTopBar QToolButton:focus { border-color: ${orange}; }
QFrame#homeTopBar { background: ${navy}; border: none; }
QFrame#homeTopBar QToolButton:hover { background: ${white10}; }
QFrame#homeTopBar QLabel { color: #FFFFFF; }
QFrame#homeTopBar QLabel[secondary="true"] { color: ${lavender}; }
QScrollArea#appSidebar { background: #FFFFFF; border: none; border-right: 1px solid ${border}; }
QWidget#appSidebarList { background: #FFFFFF; }
QLabel[tono="verde"] { color: ${green}; }
QLabel[tono="ambar"] { color: ${amber}; }
QLabel[tono="rojo"] { color: ${red}; }
QLabel[tono="pizarra"] { color: ${slate}; }
QLabel[tono="indigo"] { color: ${indigo}; }
QLabel[tono="naranja"] { color: ${orange}; }
QLabel[promocion="vigente"] { color: ${promocionVigente}; }
QLabel[promocion="programada"] { color: ${grey600}; }
QLabel[insignia="true"] { border-radius: 8px; padding: 2px 8px; font-weight: bold; }
QLabel[insignia="true"][tono="verde"] { background: ${green13}; }
QLabel[insignia="true"][tono="ambar"] { background: ${amber13}; }
QLabel[insignia="true"][tono="rojo"] { background: ${red13}; }
QLabel[insignia="true"][tono="pizarra"] { background: ${slate13}; }
QLabel[insignia="true"][tono="indigo"] { background: ${indigo13}; }
QLabel[insignia="true"][tono="naranja"] { background: ${orange13}; }
QFrame[estadoTono="verde"] { background: ${green08}; border: 1px solid ${green40}; border-radius: 14px; }
QFrame[estadoTono="ambar"] { background: ${amber08}; border: 1px solid ${amber40}; border-radius: 14px; }
QFrame[estadoTono="rojo"] { background: ${red08}; border: 1px solid ${red40}; border-radius: 14px; }
QLabel[errorDeCarga="true"] { color: ${red}; }
QLabel[pildora="true"] { border-radius: 15px; padding: 6px 14px; }
)";

// Applied on top of the light sheet, to one screen.
const char* const kDarkSheet = R"(
QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox, QComboBox {
    background: transparent; color: #FFFFFF; border: 1px solid ${lavender50}; border-radius: 10px;
    padding: 9px 12px; selection-background-color: ${orange}; selection-color: #FFFFFF;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus {
    border: 2px solid ${orange}; padding: 8px 11px;
}
QComboBox QAbstractItemView {
    background: ${night}; color: #FFFFFF; border: 1px solid ${lavender50}; selection-background-color: ${navy};
    selection-color: #FFFFFF;
}
QPushButton { background: transparent; color: #FFFFFF; border: 1px solid ${lavender50}; }
QPushButton:hover { background: ${white10}; }
QPushButton:disabled { color: ${white38}; border-color: ${lavender12}; }
QPushButton[variant="text"] { border: 2px solid transparent; color: ${lavender}; }
QPushButton:focus, QPushButton[variant="text"]:focus, QToolButton:focus, QScrollArea:focus { border-color: ${orange}; }
QToolButton:hover { background: ${white10}; }
QCheckBox, QRadioButton { color: ${lavender}; }
QFrame[card="true"] { background: ${navy}; border: 1px solid ${lavender12}; }
QFrame[card="true"] QLabel { color: #FFFFFF; }
QFrame[card="true"] QLabel[tono="verde"] { color: ${green}; }
QFrame[card="true"] QLabel[tono="ambar"] { color: ${amber}; }
QFrame[card="true"] QLabel[tono="rojo"] { color: ${red}; }
QFrame[card="true"] QLabel[tono="naranja"] { color: ${orange}; }
QFrame[card="true"] QLabel[tono="pizarra"], QFrame[card="true"] QLabel[tono="indigo"] { color: ${lavender}; }
)";

// Builds the light theme from scratch; light() keeps the result, so this runs once. The colours
// are given in three forms that have to agree: the named members for code that reads the theme,
// the palette for what the widget style draws, and the style sheet for widgets its rules match.
AppTheme buildLight()
{
    AppTheme t;
    t.isDark = false;
    t.primary = QColor::fromRgba(AppColors::indigo);
    t.secondary = QColor::fromRgba(AppColors::indigo);
    t.surface = Qt::white;
    t.background = QColor::fromRgba(AppColors::lightGrey);
    t.onBackground = QColor::fromRgba(AppColors::navy);
    // Here the label changes from slate to bold indigo when it floats, in step with the indigo
    // focus border. Designated initialisers must follow the order in which the struct declares its
    // members, so a new one cannot be put in just anywhere.
    t.field = AppFieldColors{
        .fill = Qt::white,
        .border = QColor::fromRgba(AppColors::border),
        .focusBorder = QColor::fromRgba(AppColors::indigo),
        .focusWidth = 1.6,
        .label = QColor::fromRgba(AppColors::slate),
        .floatingLabel = QColor::fromRgba(AppColors::indigo),
        .floatingLabelBold = true,
        .error = QColor::fromRgba(AppColors::red),
    };

    QPalette p;
    const QColor navy = QColor::fromRgba(AppColors::navy);
    // This form of setColor, with a role and no group, writes the colour for the active, inactive
    // and disabled states together. Window takes the theme's background, and it is the role that
    // applyTo() relies on to fill a screen.
    p.setColor(QPalette::Window, t.background);
    p.setColor(QPalette::WindowText, navy);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, t.background);
    p.setColor(QPalette::Text, navy);
    p.setColor(QPalette::Button, Qt::white);
    p.setColor(QPalette::ButtonText, navy);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, t.primary);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, t.primary);
    p.setColor(QPalette::PlaceholderText, QColor::fromRgba(AppColors::slate));
    p.setColor(QPalette::ToolTipBase, navy);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, t.background);
    p.setColor(QPalette::Mid, QColor::fromRgba(AppColors::border));
    p.setColor(QPalette::Dark, QColor::fromRgba(AppColors::slate));
    p.setColor(QPalette::Shadow, navy);
    // Has to come after the calls above, since they also wrote the disabled group and would
    // overwrite these values. The 0.38 is the same opacity as ${navy38}, which the style sheet
    // uses for disabled buttons, so text drawn from the palette fades by the same amount.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, AppColors::withOpacity(AppColors::navy, 0.38));
    t.palette = p;
    // In the template, a focused field swaps a pixel of padding for a pixel of border: 1 + 9 and 2
    // + 8 both make 10 vertically, and 1 + 12 and 2 + 11 both make 13 across, so the text does not
    // jump when focus arrives. Selectors such as [variant="filled"] read widget properties when
    // the widget is polished; code that changes such a property later has to have the style polish
    // the widget again.
    t.styleSheet = fill(QString::fromUtf8(kLightSheet), colours());
    return t;
}

// Mirrors buildLight() with the same members and the same palette roles, so a role added to one
// should be added to the other. The accent moves: in the light theme primary and secondary are
// both indigo, while here primary is the navy of the surfaces and secondary is the orange that
// marks focus, selection and links.
AppTheme buildDark()
{
    AppTheme t;
    t.isDark = true;
    t.primary = QColor::fromRgba(AppColors::navy);
    t.secondary = QColor::fromRgba(AppColors::orange);
    t.surface = QColor::fromRgba(AppColors::navy);
    t.background = QColor::fromRgba(AppColors::night);
    t.onBackground = Qt::white;
    // Fields are transparent, so the screen's background shows through and only the border
    // outlines them. The label keeps its colour and weight when it floats, unlike in the light
    // theme. The error colour is a paler red written out here, not the red of AppColors.
    t.field = AppFieldColors{
        .fill = Qt::transparent,
        .border = AppColors::withOpacity(AppColors::lavender, 0.5),
        .focusBorder = QColor::fromRgba(AppColors::orange),
        .focusWidth = 1.5,
        .label = QColor::fromRgba(AppColors::lavender),
        .floatingLabel = QColor::fromRgba(AppColors::lavender),
        .floatingLabelBold = false,
        .error = QColor(0xFF, 0x8A, 0x95),
    };

    QPalette p;
    const QColor lavender = QColor::fromRgba(AppColors::lavender);
    p.setColor(QPalette::Window, t.background);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, t.background);
    p.setColor(QPalette::AlternateBase, t.surface);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, t.surface);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::BrightText, Qt::white);
    // Highlight and Link use secondary, where the light theme uses primary. Primary is navy here,
    // the same colour as the surfaces, so a selection drawn with it would not stand out on them.
    p.setColor(QPalette::Highlight, t.secondary);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, t.secondary);
    p.setColor(QPalette::PlaceholderText, lavender);
    p.setColor(QPalette::ToolTipBase, t.surface);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Light, t.surface);
    p.setColor(QPalette::Midlight, t.surface);
    p.setColor(QPalette::Mid, AppColors::withOpacity(AppColors::lavender, 0.5));
    p.setColor(QPalette::Dark, t.background);
    p.setColor(QPalette::Shadow, Qt::black);
    // As in buildLight(), this follows the calls that write all the groups at once. White at 0.38
    // matches ${white38}, the colour of disabled buttons in the dark sheet.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, AppColors::withOpacity(AppColors::white, 0.38));
    t.palette = p;
    // This sheet holds only what differs from the light one. Sizes, radii and other properties it
    // leaves out still come from the application's sheet, which Qt combines with the widget's own,
    // so removing a rule from the light template can also change dark screens.
    t.styleSheet = fill(QString::fromUtf8(kDarkSheet), colours());
    return t;
}

} // namespace

// The theme is built on the first call and a copy is returned each time. The copy is cheap,
// because the palette and the strings inside share their data until one of them is modified.
AppTheme AppTheme::light()
{
    static const AppTheme t = buildLight();
    return t;
}

AppTheme AppTheme::dark()
{
    static const AppTheme t = buildDark();
    return t;
}

// Sets up the whole application, so it needs a live QApplication. It replaces the style, palette,
// font and style sheet, and installs the three application-wide handlers that applyTo() leaves
// alone. A screen that needs another look gets it from applyTo() afterwards.
void AppTheme::apply(QApplication& app) const
{
    loadFonts();
    // Fusion comes with Qt and draws from the palette, so the colours hold on each platform
    // instead of giving way to a native look. The palette is set after the style, so that a change
    // of style cannot replace it with the style's own colours.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(palette);
    // The base font is set here and not in the style sheet, so a widget can still choose another
    // one with setFont().
    app.setFont(font(14));
    app.setStyleSheet(styleSheet);
    instalarEnterEnBotones(app);
    instalarRuedaConFoco(app);
    instalarTextoPlano(app);
}

// Themes one screen and the widgets inside it; the application keeps its own theme. The screen
// must not be null. The font is left as it is, though the font files are loaded in case apply()
// has not run yet.
void AppTheme::applyTo(QWidget* screen) const
{
    loadFonts();
    // The mark goes on before the palette and the sheet, because setting those sends change events
    // while the calls are still running. A handler that asks of() at that moment then already gets
    // the new theme.
    screen->setProperty(kThemeProperty, isDark ? QStringLiteral("dark") : QStringLiteral("light"));
    screen->setPalette(palette);
    // A child widget does not paint its own background by default, so without this the Window
    // colour of the palette would not show and the parent would be seen behind the screen.
    screen->setAutoFillBackground(true);
    screen->setStyleSheet(styleSheet);
}

// Finds the theme around a widget by climbing from the widget itself through its parents; the
// nearest mark wins, so a light panel inside a dark screen counts as light. A dialog with a parent
// is covered too, since parentWidget() also crosses window borders. A null widget, or one with no
// marked ancestor, gets the light theme.
const AppTheme& AppTheme::of(const QWidget* w)
{
    // Kept as statics because the function returns a reference: callers may hold on to it until
    // the program ends, which a reference to the temporary returned by light() would not allow.
    static const AppTheme l = light();
    static const AppTheme d = dark();
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        const QVariant v = p->property(kThemeProperty);
        if (v.isValid())
            return v.toString() == QLatin1String("dark") ? d : l;
    }
    return l;
}

void AppTheme::loadFonts()
{
    // The lambda runs once, when the static is initialised, so the other functions can call
    // loadFonts() freely at almost no cost. The flag only says that loading was attempted; the
    // results of the registrations are not kept.
    static const bool loaded = [] {
        for (const char* f : {":/fonts/PT_Sans-Web-Regular.ttf", ":/fonts/PT_Sans-Web-Bold.ttf"}) {
            const QString path = QString::fromLatin1(f);
            // Reading in place works only for a resource stored uncompressed, where data() is the
            // font file itself; otherwise the path is handed to Qt, which unpacks it. The raw byte
            // array merely points at the resource, so those bytes must stay where they are for as
            // long as the font is in use.
            const QResource r(path);
            // Fonts barely compress, so they are stored as they are: read in place, not copied.
            if (r.compressionAlgorithm() == QResource::NoCompression)
                QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(reinterpret_cast<const char*>(r.data()), r.size()));
            else
                QFontDatabase::addApplicationFont(path);
        }
        return true;
    }();
    (void)loaded;
}

// Code that draws icons has to call this first, because loadFonts() does not register the icon
// font. As a static it registers the file once, however often it is called.
void AppTheme::loadIconFont()
{
    // Apart from the text fonts: the first window (the splash) draws no icon.
    static const bool loaded = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf")) >= 0;
    (void)loaded;
}

// Makes sure the text fonts are registered before asking for the family by name; otherwise Qt
// would quietly fall back to another family. The size is in pixels rather than points, so the
// screen's reported dots per inch do not change it.
QFont AppTheme::font(qreal pixelSize, QFont::Weight weight)
{
    loadFonts();
    QFont f(QStringLiteral("PT Sans"));
    // Qt takes only whole pixel sizes above zero. A size of 14.5 becomes 15, and one of 0.3 rounds
    // to 0 and is raised to 1.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(weight);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}
