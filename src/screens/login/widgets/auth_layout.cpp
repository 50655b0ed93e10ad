/*
 * Frames a form in a layout that adapts to the window. Wide windows show the brand panel beside
 * the form column; narrow ones hide it and show the product mark above the form, if asked for, and
 * the company title below. The parts are built once in the constructor, and updateLayout then only
 * shows or hides them, on each resize and show. The optional back button lies outside the layouts
 * and pops the current route.
 */
#include "screens/login/widgets/auth_layout.h"

#include "app/navigator.h"
#include "core/breakpoints/breakpoints.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "core/widgets/company_title.h"
#include "core/widgets/ordavio_brand.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kFormMaxWidth = 400;

// The brand panel of wide windows: the product mark on a diagonal gradient.
class PanelDeMarca : public QWidget {
public:
    explicit PanelDeMarca(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("authPanelDeMarca"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(40, 40, 40, 40);
        column->setSpacing(0);
        column->addStretch(1);
        column->addWidget(new OrdavioBrand(112, this));
        // The two equal stretches centre the mark in the height left above the slogan, which stays
        // at the bottom with the company title.
        column->addStretch(1);
        auto* lema = new QLabel(QStringLiteral("Ventas, stock y clientes de tu negocio, en un solo lugar."), this);
        lema->setObjectName(QStringLiteral("authLema"));
        lema->setAlignment(Qt::AlignCenter);
        lema->setWordWrap(true);
        lema->setFont(AppTheme::font(15));
        lema->setStyleSheet(QStringLiteral("color: #C9CFEE; background: transparent;"));
        column->addWidget(lema);
        column->addSpacing(32);
        column->addWidget(new CompanyTitle(22, 12, true, this), 0, Qt::AlignHCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, QColor::fromRgba(AppColors::navy));
        g.setColorAt(1, QColor::fromRgba(AppColors::night));
        p.fillRect(rect(), g);
    }
};

} // namespace

// Moves the child into the scrolled page, which owns it from then on. mostrarMarca governs only
// the mark in the form column; the panel of wide windows appears regardless.
AuthLayout::AuthLayout(QWidget* child, bool mostrarVolver, bool mostrarMarca, QWidget* parent)
    : QWidget(parent), _mostrarMarca(mostrarMarca)
{
    setObjectName(QStringLiteral("authLayout"));
    AppTheme::dark().applyTo(this);

    _panel = new PanelDeMarca(this);

    // The form column: at most 400 wide, centred, scrolling when the window is short.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("authFormulario"));
    auto* column = new QVBoxLayout(page);
    // The back button reaches from 10 down to 54, so a top margin of 64 leaves 10 free below it.
    column->setContentsMargins(24, mostrarVolver ? 64 : 32, 24, 32);
    column->setSpacing(0);
    column->addStretch(1);
    _marca = new OrdavioBrand(64, page);
    column->addWidget(_marca);
    // A widget and not plain layout spacing, so that updateLayout can hide the gap along with the
    // mark; _empresaSpace does the same for the company title.
    _marcaSpace = new QWidget(page);
    _marcaSpace->setFixedHeight(32);
    column->addWidget(_marcaSpace);
    child->setParent(page);
    child->setMaximumWidth(kFormMaxWidth);
    child->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Centred: the form takes the width up to its maximum, the blanks share the rest.
    auto* centre = new QHBoxLayout;
    centre->setSpacing(0);
    centre->addStretch(1);
    // With 600 available, the stretch alone would give the form about 599; its maximum cuts that
    // to 400 and each blank takes 100. With 300 the form keeps nearly all of it.
    centre->addWidget(child, 1000);
    centre->addStretch(1);
    column->addLayout(centre);
    _empresaSpace = new QWidget(page);
    _empresaSpace->setFixedHeight(32);
    column->addWidget(_empresaSpace);
    _empresa = new CompanyTitle(18, 10, true, page);
    column->addWidget(_empresa, 0, Qt::AlignHCenter);
    column->addStretch(1);

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("authScroll"));
    // Lets the page grow to the viewport, which gives the stretches above and below the form some
    // height to share.
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    // setWidget turns on the page's autoFillBackground, so the call that turns it off has to come
    // after this one.
    _scroll->setWidget(page);
    // The page shows the layout's own dark background (the scroll area would fill it with the
    // application's light one).
    page->setAutoFillBackground(false);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // A width of 900 is split into 500 for the panel and 400 for the form. A hidden panel takes no
    // space, and the form column gets the full width.
    row->addWidget(_panel, 5);
    row->addWidget(_scroll, 4);

    // The whole screen that holds it.
    if (parent && !parent->layout()) {
        // The login screens create an AuthLayout and add it to no layout, so they rely on this to
        // be filled by it. A parent that already has a layout must place the widget itself.
        auto* fill = new QVBoxLayout(parent);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(this);
    }

    if (mostrarVolver) {
        // The transparent top bar: only the back button, floating above the page.
        _volver = new QToolButton(this);
        _volver->setObjectName(QStringLiteral("authVolver"));
        _volver->setToolTip(QStringLiteral("Volver"));
        _volver->setAccessibleName(QStringLiteral("Volver"));
        _volver->setIcon(materialIcon(QStringLiteral("arrow_back"), 24, Qt::white));
        _volver->setIconSize(QSize(24, 24));
        _volver->setFixedSize(44, 44);
        _volver->setCursor(Qt::PointingHandCursor);
        // Placed by hand and not by the row layout, so it stays still while the form scrolls
        // beneath it.
        _volver->move(10, 10);
        connect(_volver, &QToolButton::clicked, this, [this] {
            if (Navigator* nav = Navigator::of(this))
                nav->pop();
        });
    }
    updateLayout();
}

bool AuthLayout::esAncho() const
{
    return esEscritorio(this);
}

// Works only from the present width and the constructor's flag, so it can be called repeatedly and
// in either direction.
void AuthLayout::updateLayout()
{
    const bool ancho = esAncho();
    _panel->setVisible(ancho);
    _marca->setVisible(!ancho && _mostrarMarca);
    _marcaSpace->setVisible(!ancho && _mostrarMarca);
    _empresa->setVisible(!ancho);
    _empresaSpace->setVisible(!ancho);
    // Keeps the button above the panel and the scroll area, which cover the same corner and would
    // otherwise hide it or take its clicks.
    if (_volver)
        _volver->raise();
}

// Paints the dark background that shows through the viewport and the page, which do not fill their
// own.
void AuthLayout::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(AppColors::night));
}

void AuthLayout::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    updateLayout();
}

// The choice made in the constructor came before the widget had its final size, so it is made
// again when the widget appears.
void AuthLayout::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    updateLayout();
}
