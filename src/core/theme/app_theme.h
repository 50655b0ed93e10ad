#pragma once

#include "core/theme/app_colors.h"

#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;
class QWidget;

// Colours of the outlined text fields; AppTextField paints with them.
struct AppFieldColors {
    QColor fill;          // transparent when the field is not filled
    QColor border;
    QColor focusBorder;
    qreal focusWidth = 1.6;
    QColor label;
    QColor floatingLabel;
    bool floatingLabelBold = false;
    QColor error;
};

// One complete look: a palette and a style sheet for the Fusion style, generated from the
// colours and sizes below. `light` is the root theme; `dark` is applied to single screens.
struct AppTheme {
    bool isDark = false;
    QColor primary;
    QColor secondary;
    QColor surface;
    QColor background;
    QColor onBackground;
    AppFieldColors field;
    QPalette palette;
    QString styleSheet;

    static AppTheme light();
    static AppTheme dark();

    // Root use: Fusion, palette, style sheet and the application font.
    void apply(QApplication& app) const;
    // Local use: the palette and style sheet on one screen and its children.
    void applyTo(QWidget* screen) const;
    // The theme in force for a widget: dark inside a screen given the dark theme, else light.
    static const AppTheme& of(const QWidget* w);

    // Register the shipped fonts once: "PT Sans", and "Material Icons" when an icon is first drawn.
    static void loadFonts();
    static void loadIconFont();
    // "PT Sans" at a pixel size.
    static QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal);
};
