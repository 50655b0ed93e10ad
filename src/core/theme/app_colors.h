#pragma once

#include <QColor>

// The application's palette, one name per colour.
namespace AppColors {
inline constexpr QRgb indigo = 0xFF3D4FA8;    // primary: buttons, title bars, focus
inline constexpr QRgb navy = 0xFF232C63;      // top bar, snack bars, dark text on light
inline constexpr QRgb night = 0xFF141A33;     // background of the dark screens
inline constexpr QRgb lavender = 0xFFC9CFEE;  // secondary text on dark
inline constexpr QRgb orange = 0xFFFF700F;    // accent on dark: focus, progress
inline constexpr QRgb lightGrey = 0xFFF3F4F8; // background of the light screens
inline constexpr QRgb border = 0xFFDDE0EC;
inline constexpr QRgb slate = 0xFF5B6386;     // labels and inactive icons
inline constexpr QRgb white = 0xFFFFFFFF;

// Status colours shared by every area.
inline constexpr QRgb green = 0xFF1E9E6F;
inline constexpr QRgb amber = 0xFFE8A23C;
inline constexpr QRgb red = 0xFFE0505F;

// Greys for what has no status: an unknown stock, small secondary captions.
inline constexpr QRgb grey = 0xFF9E9E9E;
inline constexpr QRgb grey600 = 0xFF757575;
// A promotion in force: the standard green, lighter than the status green.
inline constexpr QRgb promocionVigente = 0xFF4CAF50;

inline QColor withOpacity(QRgb rgb, double opacity)
{
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(float(opacity));
    return c;
}
}
