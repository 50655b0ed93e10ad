#pragma once

#include "core/navigation/app_scaffold.h"
#include "core/navigation/app_section.h"

#include <QVBoxLayout>
#include <QWidget>

// The frame of a section around an empty body, for tests of the frame itself: the scaffold with
// the section's title and mark in the sidebar, and nothing that reads the server.
class PantallaDeSeccion : public QWidget {
    Q_OBJECT
public:
    PantallaDeSeccion(ProviderContainer& container, AppSection section, QWidget* parent = nullptr)
        : QWidget(parent), _section(section)
    {
        _scaffold = new AppScaffold(container, {.title = appSectionEntry(section).label, .body = new QWidget, .section = section});
        auto* root = new QVBoxLayout(this);
        root->setContentsMargins(0, 0, 0, 0);
        root->addWidget(_scaffold);
    }

    AppSection section() const { return _section; }
    AppScaffold* scaffold() const { return _scaffold; }

private:
    AppSection _section;
    AppScaffold* _scaffold;
};
