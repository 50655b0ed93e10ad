/*
 * Icons are drawn as text: a name without its style suffix is laid out in the icon font, whose
 * ligatures turn it into one glyph. An icon is built from two pixmaps, each a transparent canvas
 * painted through the same routine that can also draw straight into a caller's painter. Finished
 * icons stay in a static table for the life of the process.
 */
#include "core/theme/material_icon.h"

#include "core/theme/app_theme.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>

QFont materialIconFont(qreal pixelSize)
{
    AppTheme::loadIconFont();
    QFont f(QStringLiteral("Material Icons"));
    // QFont needs a pixel size above zero, so an empty rectangle still asks for 1.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

QString materialIconLigature(const QString& name)
{
    // At most one suffix is removed: "home_outlined" loses 9 characters and becomes "home".
    for (const auto* suffix : {"_outlined", "_rounded", "_sharp"})
        if (name.endsWith(QLatin1String(suffix)))
            return name.chopped(int(qstrlen(suffix)));
    return name;
}

void paintMaterialIcon(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color)
{
    painter.save();
    painter.setFont(materialIconFont(qMin(rect.width(), rect.height())));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, materialIconLigature(name));
    painter.restore();
}

QPixmap materialPixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio)
{
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : qApp->devicePixelRatio();
    // Size 24 at ratio 1.5 allocates 36 by 36 pixels; setting the ratio on the pixmap lets the
    // painting below keep using 0 to 24.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintMaterialIcon(p, QRectF(0, 0, size, size), name, color);
    return pm;
}

QIcon materialIcon(const QString& name, int size, const QColor& color)
{
    // One icon per look, shared by every button that shows it: Qt caches an icon's scaled pixmaps
    // under its own pixmaps' keys, so an icon drawn anew for each screen would leave new entries
    // in the pixmap cache on every visit.
    static QHash<QString, QIcon> iconos;
    // Everything that changes the pixels must be in the key, including alpha and the device pixel
    // ratio, or a wrong icon would be reused.
    const QString clave = name + QLatin1Char('/') + QString::number(size) + QLatin1Char('/') +
                          QString::number(color.rgba(), 16) + QLatin1Char('/') + QString::number(qApp->devicePixelRatio());
    auto it = iconos.constFind(clave);
    if (it != iconos.constEnd())
        return *it;
    QIcon icon;
    icon.addPixmap(materialPixmap(name, size, color), QIcon::Normal);
    QColor disabled = color;
    // The colour's own transparency is kept in proportion: alpha 0.5 becomes 0.19.
    disabled.setAlphaF(color.alphaF() * 0.38f);
    icon.addPixmap(materialPixmap(name, size, disabled), QIcon::Disabled);
    iconos.insert(clave, icon);
    return icon;
}
