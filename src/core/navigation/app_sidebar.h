#pragma once

#include "core/navigation/app_section.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <optional>

class ProviderContainer;
class SesionActual;
class QVBoxLayout;

// One entry of the sidebar: icon, label, and the marks of the current entry.
class SidebarTile : public QAbstractButton {
    Q_OBJECT
public:
    SidebarTile(const QString& icon, const QString& label, QRgb color, bool current, QWidget* parent = nullptr);

    bool isCurrent() const { return _current; }
    QString label() const { return text(); }
    QSize sizeHint() const override { return {212, 44}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _icon;
    QRgb _color;
    bool _current;
};

// The column of sections at the left of wide windows: "Inicio", then each visible section.
// A tile that is not current replaces the current route with its screen. It follows the
// session of the screen that holds it.
class AppSidebar : public QScrollArea {
    Q_OBJECT
public:
    AppSidebar(ProviderContainer& container, SesionActual* sesion, std::optional<AppSection> section,
               QWidget* parent = nullptr);

    std::optional<AppSection> section() const { return _section; }
    QList<SidebarTile*> tiles() const;

private:
    void rebuild();
    void open(const std::function<QWidget*(ProviderContainer&)>& builder);

    ProviderContainer& _container;
    std::optional<AppSection> _section;
    SesionActual* _sesion;
    QWidget* _list;
    QVBoxLayout* _column;
};
