/*
 * Lays out the home page: a top bar, a sidebar when the window is wide, the day's summary and a
 * grid of shortcuts to the sections the user may open. `rebuild` makes the cards from the
 * session's user, `relayout` places them in columns, and `applyWidth` switches between the wide
 * and narrow arrangements. Session changes lead to `rebuild`, window changes to `applyWidth` and
 * changes of the grid's own width to `relayout`. `_wide` and `_columns` remember the arrangement
 * in force, so that resizing does no work until one of them has to change.
 */
#include "screens/home/home_screen.h"

#include "app/navigator.h"
#include "app/snack_bar.h"
#include "controllers/caja_controller.h"
#include "core/breakpoints/breakpoints.h"
#include "core/navigation/app_section.h"
#include "core/navigation/app_sidebar.h"
#include "core/navigation/sesion_actual.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "providers/caja_providers.h"
#include "providers/notificaciones_providers.h"
#include "providers/ventas_providers.h"
#include "screens/home/home_top_bar.h"
#include "screens/home/widgets/resumen_del_dia.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kGap = 12;
constexpr int kMaxWidth = 1200;

// A shortcut of the grid: a white card with the section's icon on a tint of its colour and, beside
// it, its label on one line.
class AccesoSeccion : public QAbstractButton {
public:
    // The sum is the top margin, the badge and the bottom margin. `paintEvent` draws the badge at
    // y 10 with a side of 34, so both places must change together.
    static constexpr int kAlto = 10 + 34 + 10;

    AccesoSeccion(const AppSectionEntry& entry, QWidget* parent)
        : QAbstractButton(parent), _icon(entry.icon), _color(entry.color)
    {
        setText(entry.label);
        setAccessibleName(entry.label);
        setObjectName(QStringLiteral("homeSection_") + appSectionKey(entry.section));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumWidth(0);
        setFixedHeight(kAlto);
        // With an ignored width a long label does not widen its column: the stretches share the
        // space equally and the text is elided to fit.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // `QAbstractButton` is pressed with the space bar; Return and Enter are added here, and
        // the other keys keep their usual handling.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            click();
        else
            QAbstractButton::keyPressEvent(e);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-unit inset centres a one-unit outline inside the widget, so it is neither
        // blurred nor cut at the edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath card;
        card.addRoundedRect(r, 12, 12);
        p.fillPath(card, Qt::white);
        // Keyboard focus gets the same stronger border as the mouse, so moving with Tab shows
        // where one is.
        const bool hover = underMouse() || hasFocus();
        p.strokePath(card, QPen(hover ? AppColors::withOpacity(_color, 0.6) : QColor::fromRgba(AppColors::border), hover ? 1.5 : 1));

        const QRectF badge(12, 10, 34, 34);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::withOpacity(_color, 0.13));
        p.drawRoundedRect(badge, 9, 9);
        paintMaterialIcon(p, badge.adjusted(7.5, 7.5, -7.5, -7.5), _icon, QColor::fromRgba(_color));

        const QFont f = AppTheme::font(15, QFont::Bold);
        p.setFont(f);
        p.setPen(QColor::fromRgba(AppColors::navy));
        // The badge ends at 46, so the text starts at 58. On a card 300 wide `r` measures 299 and
        // the text gets 299 - 46 - 24 = 229, ending at 287 and leaving about 12 free on the right.
        const QRectF textRect(badge.right() + 12, 0, r.width() - badge.right() - 24, r.height());
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(f).elidedText(text(), Qt::ElideRight, textRect.width()));
    }

private:
    QString _icon;
    QRgb _color;
};

// Holds the grid and tells the screen when its own width changes (the columns follow it).
class Anfitrion : public QWidget {
public:
    Anfitrion(std::function<void()> alCambiar, QWidget* parent) : QWidget(parent), _alCambiar(std::move(alCambiar)) {}

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        _alCambiar();
    }

private:
    std::function<void()> _alCambiar;
};

} // namespace

HomeScreen::HomeScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container), _sesion(new SesionActual(container, this))
{
    setObjectName(QStringLiteral("homeScreen"));
    _topBar = new HomeTopBar(container, _sesion->user(), [this] { _sesion->cerrarSesion(); }, this);
    _sidebar = new AppSidebar(container, _sesion, std::nullopt, this);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("homeScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _outer = new QWidget;
    auto* centre = new QHBoxLayout(_outer);
    centre->setContentsMargins(28, 28, 28, 28);
    auto* page = new QWidget(_outer);
    page->setObjectName(QStringLiteral("homePage"));
    page->setMaximumWidth(kMaxWidth);
    centre->addWidget(page);
    _scroll->setWidget(_outer);

    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _resumen = new ResumenDelDia(container, page);
    column->addWidget(_resumen);
    column->addSpacing(28);
    auto* accesos = new QLabel(QStringLiteral("Accesos"), page);
    accesos->setObjectName(QStringLiteral("homeAccesos"));
    accesos->setFont(AppTheme::font(17, QFont::Bold));
    accesos->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::navy).name()));
    column->addWidget(accesos);
    column->addSpacing(12);
    // `relayout` uses both `_gridHost` and `_grid`, so the two must be assigned before the host
    // receives its first resize.
    _gridHost = new Anfitrion([this] { relayout(); }, page);
    _grid = new QGridLayout(_gridHost);
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setSpacing(kGap);
    column->addWidget(_gridHost);
    column->addStretch(1);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(_sidebar);
    row->addWidget(_scroll, 1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(_topBar);
    root->addLayout(row, 1);

    QToolButton* refresh = _resumen->botonActualizar();
    connect(refresh, &QToolButton::clicked, this, [this] { sinEsperar(actualizar(), this); });
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, refresh, [refresh] {
        if (refresh->isEnabled())
            refresh->click();
    });

    // The visible sections depend on the user, so a change of session remakes the cards as well as
    // updating the top bar.
    connect(_sesion, &SesionActual::changed, this, [this] {
        _topBar->setUser(_sesion->user());
        rebuild();
    });
    // Set before `rebuild`, which passes it to the summary and needs it to choose the columns.
    // `applyWidth` then adds what `rebuild` leaves out: the sidebar and the margins.
    _wide = esVentanaAncha(this);
    rebuild();
    applyWidth();
}

// Refreshes the sales statistics, the notifications and the cash register. Only the last is
// awaited, so the button's busy state follows that one and may end before the other two have
// arrived.
QCoro::Task<void> HomeScreen::actualizar()
{
    // A call made while another is waiting returns at once, so repeated presses do not pile up
    // requests.
    if (_refreshing)
        co_return;
    QPointer<HomeScreen> self(this);
    _refreshing = true;
    _resumen->setActualizando(true);
    _container.invalidate(ventasEstadisticasProvider);
    _container.invalidate(notificacionesProvider);
    auto caja = _container.read(cajaControllerProvider);
    co_await caja->refresh();
    // The screen may have been closed during the wait, and the two lines that follow use its
    // members.
    if (!self)
        co_return;
    _refreshing = false;
    _resumen->setActualizando(false);
}

void HomeScreen::rebuild()
{
    for (QWidget* card : std::as_const(_cards)) {
        _grid->removeWidget(card);
        // Deletion is left to the event loop because a card may still be handling an event when
        // the session changes.
        card->deleteLater();
    }
    _cards.clear();
    QList<AppSectionEntry> visibles;
    for (const AppSectionEntry& entry : buildAppSections(_sesion->user()))
        if (entry.visible)
            visibles.append(entry);
    for (const AppSectionEntry& entry : seccionesDeAcceso(visibles)) {
        auto* card = new AccesoSeccion(entry, _gridHost);
        // The section's screen is built on each click, not with the card, and only if there is a
        // navigator to receive it.
        connect(card, &QAbstractButton::clicked, this, [this, builder = entry.builder] {
            if (Navigator* nav = Navigator::of(this))
                nav->push(builder(_container));
        });
        _cards.append(card);
    }
    _resumen->mostrar(_sesion->user(), _wide);
    // No layout has 0 columns, so this defeats the early return in `relayout`; without it new
    // cards would stay unplaced whenever the column count had not changed.
    _columns = 0;
    relayout();
}

void HomeScreen::applyWidth()
{
    _wide = esVentanaAncha(this);
    _sidebar->setVisible(_wide);
    const int margin = _wide ? 28 : 16;
    _outer->layout()->setContentsMargins(margin, margin, margin, margin);
    _resumen->mostrar(_sesion->user(), _wide);
    // Called explicitly because `_wide` also decides the columns, and the grid's own width may not
    // change along with it.
    relayout();
}

// 4 columns when wide; else 3 when the grid has more than 520, else 2.
void HomeScreen::relayout()
{
    const int available = _gridHost->width();
    const int columns = _wide ? 4 : available > 520 ? 3 : 2;
    // This runs on each resize of the grid, and moving the cards is worthwhile only when the count
    // differs.
    if (columns == _columns)
        return;
    _columns = columns;
    for (QWidget* card : std::as_const(_cards))
        _grid->removeWidget(card);
    // Cards fill the grid row by row: with 4 columns the card at index 5 goes to row 1, column 1;
    // with 2 columns it goes to row 2, column 1.
    for (int i = 0; i < _cards.size(); ++i)
        _grid->addWidget(_cards[i], i / columns, i % columns);
    // `QGridLayout` keeps the stretch of columns that are no longer used, so all four are set each
    // time. Otherwise, going from 4 columns to 2 would leave half of the width to empty ones.
    for (int c = 0; c < 4; ++c)
        _grid->setColumnStretch(c, c < columns ? 1 : 0);
}

void HomeScreen::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (esVentanaAncha(this) != _wide)
        applyWidth();
}

// The constructor may run before the screen is placed in its window, so the width it measured can
// be out of date; it is compared again when the screen is shown.
void HomeScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (esVentanaAncha(this) != _wide)
        applyWidth();
}
