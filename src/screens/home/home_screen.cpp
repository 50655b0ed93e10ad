#include "screens/home/home_screen.h"

#include "app/navigator.h"
#include "core/navigation/app_scaffold.h"
#include "core/navigation/app_section.h"
#include "core/navigation/sesion_actual.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "screens/home/home_top_bar.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kCardMinWidth = 190;
constexpr int kGap = 16;

// A section of the home grid: its icon on a tint of its colour, and its label.
class SectionCard : public QAbstractButton {
public:
    SectionCard(const AppSectionEntry& entry, QWidget* parent)
        : QAbstractButton(parent), _icon(entry.icon), _color(entry.color)
    {
        setText(entry.label);
        setAccessibleName(entry.label);
        setObjectName(QStringLiteral("homeSection_") + appSectionKey(entry.section));
        setCursor(Qt::PointingHandCursor);
        setMinimumWidth(kCardMinWidth);
        setFixedHeight(128);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath card;
        card.addRoundedRect(r, 16, 16);
        p.fillPath(card, Qt::white);
        const bool hover = underMouse() || hasFocus();
        p.strokePath(card, QPen(hover ? AppColors::withOpacity(_color, 0.6) : QColor::fromRgba(AppColors::border), 1));

        const QRectF badge(20, 20, 48, 48);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::withOpacity(_color, 0.13));
        p.drawRoundedRect(badge, 14, 14);
        paintMaterialIcon(p, badge.adjusted(11, 11, -11, -11), _icon, QColor::fromRgba(_color));

        const QFont f = AppTheme::font(16, QFont::Bold);
        p.setFont(f);
        p.setPen(QColor::fromRgba(AppColors::navy));
        const QRectF textRect(20, 80, r.width() - 40, 28);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(f).elidedText(text(), Qt::ElideRight, textRect.width()));
        paintMaterialIcon(p, QRectF(r.width() - 36, 30, 20, 20), QStringLiteral("chevron_right"),
                          hover ? QColor::fromRgba(_color) : QColor::fromRgba(AppColors::border));
    }

private:
    QString _icon;
    QRgb _color;
};

} // namespace

HomeScreen::HomeScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container), _sesion(new SesionActual(container, this))
{
    setObjectName(QStringLiteral("homeScreen"));
    _topBar = new HomeTopBar(container, _sesion->user(), [this] { _sesion->cerrarSesion(); }, this);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* outer = new QWidget;
    auto* centre = new QHBoxLayout(outer);
    centre->setContentsMargins(32, 28, 32, 32);
    _page = new QWidget(outer);
    _page->setMaximumWidth(AppScaffold::kMaxContentWidth);
    centre->addWidget(_page);
    scroll->setWidget(outer);

    auto* column = new QVBoxLayout(_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* titulo = new QLabel(QStringLiteral("Inicio"), _page);
    titulo->setFont(AppTheme::font(26, QFont::Bold));
    auto* subtitulo = new QLabel(QStringLiteral("Elegí una sección para empezar."), _page);
    subtitulo->setFont(AppTheme::font(15));
    QPalette sp = subtitulo->palette();
    sp.setColor(QPalette::WindowText, QColor::fromRgba(AppColors::slate));
    subtitulo->setPalette(sp);
    column->addWidget(titulo);
    column->addWidget(subtitulo);
    column->addSpacing(20);
    _grid = new QGridLayout;
    _grid->setSpacing(kGap);
    column->addLayout(_grid);
    column->addStretch(1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(_topBar);
    root->addWidget(scroll, 1);

    connect(_sesion, &SesionActual::changed, this, [this] {
        _topBar->setUser(_sesion->user());
        rebuild();
    });
    rebuild();
}

void HomeScreen::rebuild()
{
    for (QWidget* card : std::as_const(_cards)) {
        _grid->removeWidget(card);
        card->deleteLater();
    }
    _cards.clear();
    for (const AppSectionEntry& entry : buildAppSections(_sesion->user())) {
        if (!entry.visible)
            continue;
        auto* card = new SectionCard(entry, _page);
        connect(card, &QAbstractButton::clicked, this, [this, builder = entry.builder] {
            if (Navigator* nav = Navigator::of(this))
                nav->push(builder(_container));
        });
        _cards.append(card);
    }
    _columns = 0;
    relayout();
}

void HomeScreen::relayout()
{
    const int available = qMin(AppScaffold::kMaxContentWidth, width() - 64);
    const int columns = qBound(1, (available + kGap) / (kCardMinWidth + kGap), 5);
    if (columns == _columns)
        return;
    _columns = columns;
    for (QWidget* card : std::as_const(_cards))
        _grid->removeWidget(card);
    for (int i = 0; i < _cards.size(); ++i)
        _grid->addWidget(_cards[i], i / columns, i % columns);
    for (int c = 0; c < 5; ++c)
        _grid->setColumnStretch(c, c < columns ? 1 : 0);
}

void HomeScreen::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    relayout();
}
