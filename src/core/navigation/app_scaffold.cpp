#include "core/navigation/app_scaffold.h"

#include "app/navigator.h"
#include "core/breakpoints/breakpoints.h"
#include "core/navigation/app_sidebar.h"
#include "core/navigation/sesion_actual.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icon.h"
#include "screens/home/home_top_bar.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Holds one child centred horizontally, at most `maxWidth` wide, filling the height.
class BoundedWidth : public QWidget {
public:
    BoundedWidth(int maxWidth, QWidget* parent) : QWidget(parent), _maxWidth(maxWidth) {}
    void setChild(QWidget* child)
    {
        _child = child;
        if (child) {
            child->setParent(this);
            child->show();
        }
        place();
    }
    // A button floating at the bottom-right corner, above the child.
    void setFloating(QWidget* fab)
    {
        _fab = fab;
        if (fab) {
            fab->setParent(this);
            fab->show();
        }
        place();
    }
    QSize sizeHint() const override { return _child ? _child->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return _child ? QSize(0, _child->minimumSizeHint().height()) : QSize(); }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    void place()
    {
        if (_child) {
            const int w = qMin(width(), _maxWidth);
            _child->setGeometry((width() - w) / 2, 0, w, height());
        }
        if (_fab) {
            const QSize s = _fab->sizeHint().expandedTo(_fab->minimumSize());
            _fab->setGeometry(width() - s.width() - 24, height() - s.height() - 24, s.width(), s.height());
            _fab->raise();
        }
    }
    int _maxWidth;
    QPointer<QWidget> _child;
    QPointer<QWidget> _fab;
};

} // namespace

AppScaffold::AppScaffold(ProviderContainer& container, AppScaffoldConfig config, QWidget* parent)
    : QWidget(parent), _section(config.section), _hideTopBarOnKeyboard(config.hideTopBarOnKeyboard),
      _sesion(new SesionActual(container, this)), _body(config.body), _fab(config.floatingActionButton)
{
    setObjectName(QStringLiteral("appScaffold"));

    _topBar = new HomeTopBar(container, _sesion->user(), [this] { _sesion->cerrarSesion(); }, this);
    connect(_sesion, &SesionActual::changed, this, [this] { _topBar->setUser(_sesion->user()); });

    _sidebar = new AppSidebar(container, _sesion, _section, this);

    _titleBar = new QFrame(this);
    _titleBar->setObjectName(QStringLiteral("appTitleBar"));
    _titleBar->setFixedHeight(52);
    auto* titleRow = new QHBoxLayout(_titleBar);
    titleRow->setContentsMargins(6, 0, 8, 0);
    titleRow->setSpacing(6);
    _volver = new QToolButton(_titleBar);
    _volver->setObjectName(QStringLiteral("volverButton"));
    _volver->setToolTip(QStringLiteral("Volver"));
    _volver->setAccessibleName(QStringLiteral("Volver"));
    _volver->setIcon(materialIcon(QStringLiteral("arrow_back"), 24, Qt::white));
    _volver->setIconSize(QSize(24, 24));
    _volver->setFixedSize(40, 40);
    _volver->setCursor(Qt::PointingHandCursor);
    connect(_volver, &QToolButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->pop();
    });
    titleRow->addWidget(_volver);
    _title = new QLabel(config.title, _titleBar);
    _title->setObjectName(QStringLiteral("appTitleBarTitle"));
    _title->setFont(AppTheme::font(16, QFont::Bold));
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleRow->addWidget(_title, 1);
    for (QWidget* action : config.actions)
        if (action)
            titleRow->addWidget(action);

    auto* content = new BoundedWidth(kMaxContentWidth, this);
    content->setObjectName(QStringLiteral("appScaffoldContent"));
    content->setChild(_body);
    content->setFloating(_fab);
    _content = content;

    auto* main = new QVBoxLayout;
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(_titleBar);
    main->addWidget(_content, 1);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(_sidebar);
    row->addLayout(main, 1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(_topBar);
    root->addLayout(row, 1);

    if (QInputMethod* im = QGuiApplication::inputMethod()) {
        connect(im, &QInputMethod::visibleChanged, this, &AppScaffold::updateLayout);
        connect(im, &QInputMethod::keyboardRectangleChanged, this, &AppScaffold::updateLayout);
    }
    updateLayout();
}

bool AppScaffold::isWide() const
{
    return esVentanaAncha(this);
}

bool AppScaffold::keyboardOpen() const
{
    const QInputMethod* im = QGuiApplication::inputMethod();
    return im && im->isVisible() && im->keyboardRectangle().height() > 0;
}

void AppScaffold::updateLayout()
{
    const bool wide = isWide();
    _sidebar->setVisible(wide);
    _topBar->setVisible(wide || !_hideTopBarOnKeyboard || !keyboardOpen());
}

void AppScaffold::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    updateLayout();
}

void AppScaffold::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    updateLayout();
}
