/*
 * Assembles the frame around a screen's body and adapts it to the window and the on-screen
 * keyboard. One session object serves the top bar and the sidebar, and its change signal updates
 * the user on the bar. Resizing, showing and keyboard changes all lead to updateLayout(), the one
 * place that decides which bars are visible.
 */
#include "core/navigation/app_scaffold.h"

#include "core/breakpoints/breakpoints.h"
#include "core/navigation/app_sidebar.h"
#include "core/navigation/barra_de_titulo.h"
#include "core/navigation/sesion_actual.h"
#include "screens/home/home_top_bar.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QVBoxLayout>

AppScaffold::AppScaffold(ProviderContainer& container, AppScaffoldConfig config, QWidget* parent)
    : QWidget(parent), _section(config.section), _hideTopBarOnKeyboard(config.hideTopBarOnKeyboard),
      _sesion(new SesionActual(container, this)), _body(config.body)
{
    setObjectName(QStringLiteral("appScaffold"));

    _topBar = new HomeTopBar(container, _sesion->user(), [this] { _sesion->cerrarSesion(); }, this);
    connect(_sesion, &SesionActual::changed, this, [this] { _topBar->setUser(_sesion->user()); });

    _sidebar = new AppSidebar(container, _sesion, _section, this);

    _titleBar = new BarraDeTitulo(config.title, config.actions, this);
    _content = new ContenidoAcotado(kMaxContentWidth, _body, config.floatingActionButton, this);
    _content->setObjectName(QStringLiteral("appScaffoldContent"));

    auto* main = new QVBoxLayout;
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(_titleBar);
    main->addWidget(_content, 1);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The sidebar shares a row with the title bar and the content, so hiding it gives both of them
    // its width.
    row->addWidget(_sidebar);
    row->addLayout(main, 1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(_topBar);
    root->addLayout(row, 1);

    // keyboardOpen() depends on both the visibility and the rectangle, which can change at
    // different moments, so both signals are followed.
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
    // An input method can be reported as visible while covering no part of the screen; only a
    // rectangle with height counts as a keyboard.
    return im && im->isVisible() && im->keyboardRectangle().height() > 0;
}

void AppScaffold::updateLayout()
{
    const bool wide = isWide();
    _sidebar->setVisible(wide);
    // Hidden only when the window is narrow, the screen asked for it and the keyboard is open; if
    // any of the three fails, the bar stays.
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
