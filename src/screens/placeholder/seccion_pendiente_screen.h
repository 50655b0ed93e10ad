#pragma once

#include "core/navigation/app_section.h"

#include <QWidget>

class AppScaffold;
class ProviderContainer;

// The frame of a section whose screen is not part of this version yet: the scaffold, titled with
// the section's name, and a card saying so.
class SeccionPendienteScreen : public QWidget {
    Q_OBJECT
public:
    SeccionPendienteScreen(ProviderContainer& container, AppSection section, QWidget* parent = nullptr);

    AppSection section() const { return _section; }
    AppScaffold* scaffold() const { return _scaffold; }

private:
    AppSection _section;
    AppScaffold* _scaffold;
};
