#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class ProviderContainer;
class SesionActual;

// Every member has a default, so designated initializers may leave any out.
struct PaginaPropiaConfig {
    QString title = {};
    QWidget* body = nullptr;
    // Placed at the right end of the title bar.
    QList<QWidget*> actions = {};
    QWidget* floatingActionButton = nullptr;
};

// The frame of a detail or form page pushed over a section: only the title bar with "Volver" and
// the content (no top bar, no sidebar). Like every main screen it gives way to the login screen
// when the session ends.
class PaginaPropia : public QWidget {
    Q_OBJECT
public:
    PaginaPropia(ProviderContainer& container, PaginaPropiaConfig config, QWidget* parent = nullptr);

    SesionActual* sesion() const { return _sesion; }

    static constexpr int kMaxContentWidth = 1400;

private:
    SesionActual* _sesion;
};
