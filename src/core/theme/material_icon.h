#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

// Material Icons glyphs drawn by ligature name ("point_of_sale", "arrow_back"). The shipped font
// holds the filled set only, so "_outlined" names fall back to their filled glyph.
QFont materialIconFont(qreal pixelSize);
QString materialIconLigature(const QString& name);
void paintMaterialIcon(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);
QPixmap materialPixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 0);
QIcon materialIcon(const QString& name, int size, const QColor& color);
