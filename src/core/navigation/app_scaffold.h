#pragma once

#include "core/navigation/app_section.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class AppSidebar;
class HomeTopBar;
class ProviderContainer;
class SesionActual;

// Every member has a default, so designated initializers may leave any out.
struct AppScaffoldConfig {
    QString title = {};
    QWidget* body = nullptr;
    // The section the screen belongs to; none marks "Inicio" in the sidebar.
    std::optional<AppSection> section = {};
    // Placed at the right end of the title bar.
    QList<QWidget*> actions = {};
    QWidget* floatingActionButton = nullptr;
    // Only the point-of-sale screen: narrow windows drop the top bar while an on-screen keyboard is open.
    bool hideTopBarOnKeyboard = false;
};

// The frame of the section screens and most form screens: the home top bar, a title bar with
// "Volver", the sidebar on windows wider than 900 and the content at most 1400 wide.
class AppScaffold : public QWidget {
    Q_OBJECT
public:
    AppScaffold(ProviderContainer& container, AppScaffoldConfig config, QWidget* parent = nullptr);

    bool isWide() const;
    std::optional<AppSection> section() const { return _section; }
    QWidget* body() const { return _body; }
    AppSidebar* sidebar() const { return _sidebar; }

    static constexpr int kMaxContentWidth = 1400;

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void updateLayout();
    bool keyboardOpen() const;

    std::optional<AppSection> _section;
    bool _hideTopBarOnKeyboard;
    SesionActual* _sesion;
    HomeTopBar* _topBar;
    AppSidebar* _sidebar;
    QWidget* _titleBar;
    QWidget* _content;
    QPointer<QWidget> _body;
};
