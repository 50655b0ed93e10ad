/*
 * Paints the sidebar's tiles and fills the column that holds them. The column is emptied and built
 * anew from the session's user, first on construction and then whenever the session reports a
 * change, so a tile pointer is good only until the next rebuild. A click on a tile that is not
 * current asks the Navigator to leave the present route, and then replaces that route with the
 * screen made by the tile's builder.
 */
#include "core/navigation/app_sidebar.h"

#include "app/navigator.h"
#include "core/navigation/sesion_actual.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "screens/home/home_screen.h"

#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr int kSidebarWidth = 236;
constexpr QRgb kInicioColor = AppColors::indigo;
}

SidebarTile::SidebarTile(const QString& icon, const QString& label, QRgb color, bool current, QWidget* parent)
    : QAbstractButton(parent), _icon(icon), _color(color), _current(current)
{
    setText(label);
    setAccessibleName(label);
    setFixedHeight(44);
    // Has Qt repaint the tile as the pointer enters and leaves; paintEvent() reads underMouse()
    // and could otherwise show a stale tint.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(current ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // Tab skips the current tile, but a mouse click on it still emits clicked, so the handlers in
    // rebuild() check isCurrent() themselves.
    setFocusPolicy(current ? Qt::NoFocus : Qt::TabFocus);
}

void SidebarTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(r, 10, 10);
    if (_current)
        p.fillPath(shape, AppColors::withOpacity(AppColors::indigo, 0.09));
    else if (underMouse() || isDown())
        p.fillPath(shape, AppColors::withOpacity(AppColors::navy, isDown() ? 0.08 : 0.04));
    if (hasFocus())
        p.strokePath(shape, QPen(AppColors::withOpacity(AppColors::indigo, 0.5), 1.5));
    if (_current) {
        QPainterPath bar;
        // Centred on the height: in a tile 44 high the bar runs from y 12 to 32.
        bar.addRoundedRect(QRectF(0, (r.height() - 20) / 2, 3, 20), 1.5, 1.5);
        p.fillPath(bar, QColor::fromRgba(_color));
    }
    const QColor iconColor = _current ? QColor::fromRgba(_color) : QColor::fromRgba(AppColors::slate);
    paintMaterialIcon(p, QRectF(14, (r.height() - 21) / 2, 21, 21), _icon, iconColor);

    const QFont f = AppTheme::font(14, _current ? QFont::Bold : QFont::Medium);
    p.setFont(f);
    p.setPen(QColor::fromRgba(AppColors::navy));
    // Left inset, icon and gap take 49 and the right inset 10, so a tile 212 wide leaves 153 for
    // the label before it is elided.
    const QRectF textRect(14 + 21 + 14, 0, r.width() - 14 - 21 - 14 - 10, r.height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(f).elidedText(text(), Qt::ElideRight, textRect.width()));
}

AppSidebar::AppSidebar(ProviderContainer& container, SesionActual* sesion, std::optional<AppSection> section,
                       QWidget* parent)
    : QScrollArea(parent), _container(container), _section(section), _sesion(sesion),
      _list(new QWidget), _column(new QVBoxLayout(_list))
{
    setObjectName(QStringLiteral("appSidebar"));
    setFixedWidth(kSidebarWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // Its tiles take the focus; the list itself would be a stop with nothing to show for it.
    setFocusPolicy(Qt::NoFocus);
    // The right border is drawn by the style sheet; keep the list clear of it.
    setViewportMargins(0, 0, 1, 0);
    _list->setObjectName(QStringLiteral("appSidebarList"));
    _column->setContentsMargins(12, 12, 12, 12);
    _column->setSpacing(2);
    setWidget(_list);
    connect(_sesion, &SesionActual::changed, this, &AppSidebar::rebuild);
    // The session read its user in its own constructor, before this connection existed, so the
    // first fill cannot wait for the signal.
    rebuild();
}

QList<SidebarTile*> AppSidebar::tiles() const
{
    return _list->findChildren<SidebarTile*>(Qt::FindDirectChildrenOnly);
}

void AppSidebar::rebuild()
{
    while (QLayoutItem* item = _column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // Detached at once because deleteLater() acts only when control is back in the event
            // loop; until then tiles() would still find the old tile.
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }

    auto* inicio = new SidebarTile(QStringLiteral("home_outlined"), QStringLiteral("Inicio"), kInicioColor,
                                   !_section.has_value(), _list);
    inicio->setObjectName(QStringLiteral("sidebarTile_inicio"));
    connect(inicio, &QAbstractButton::clicked, this, [this, inicio] {
        if (!inicio->isCurrent())
            open([](ProviderContainer& c) -> QWidget* { return new HomeScreen(c); });
    });
    _column->addWidget(inicio);

    auto* divider = new QFrame(_list);
    divider->setFrameShape(QFrame::HLine);
    _column->addSpacing(6);
    _column->addWidget(divider);
    _column->addSpacing(6);

    for (const AppSectionEntry& entry : buildAppSections(_sesion->user())) {
        if (!entry.visible)
            continue;
        // With no section set, this comparison is false for every entry, and only "Inicio" is
        // marked current.
        auto* tile = new SidebarTile(entry.icon, entry.label, entry.color, _section == entry.section, _list);
        tile->setObjectName(QStringLiteral("sidebarTile_") + appSectionKey(entry.section));
        // The builder is copied because the entry belongs to a list that is gone once the loop
        // ends.
        connect(tile, &QAbstractButton::clicked, this, [this, tile, builder = entry.builder] {
            if (!tile->isCurrent())
                open(builder);
        });
        _column->addWidget(tile);
    }
    _column->addStretch(1);
}

void AppSidebar::open(const std::function<QWidget*(ProviderContainer&)>& builder)
{
    Navigator* nav = Navigator::of(this);
    if (!nav)
        return;
    // The section's screen is built only once the current one lets go.
    nav->dejarLaRuta([nav = QPointer<Navigator>(nav), builder, c = QPointer<ProviderContainer>(&_container)] {
        // Tested when the callback runs, as either object may be gone by then; the sidebar itself
        // is not captured, so it need not outlive the wait.
        if (nav && c)
            nav->replace(builder(*c));
    });
}
