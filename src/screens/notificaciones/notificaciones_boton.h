#pragma once

#include "core/reloj/temporizador.h"
#include "core/state/provider.h"

#include <QToolButton>

#include <chrono>
#include <memory>

// The bell of the dark top bar: a badge with the server's count of notices (red when one of them
// is an alert, orange otherwise, "!" when they could not be read). Reloads them every 180 s,
// counted from its first showing, and each time the application comes back to the foreground; a
// click opens the notifications screen.
class NotificacionesBoton : public QToolButton {
    Q_OBJECT
public:
    explicit NotificacionesBoton(ProviderContainer& container, QWidget* parent = nullptr);
    ~NotificacionesBoton() override;

    static constexpr std::chrono::seconds kPeriodo{180};

    // What the badge shows: "" when hidden, the total up to 99, "99+" beyond, "!" on a failure.
    QString insignia() const { return _insignia; }
    QColor colorDeInsignia() const { return _color; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _mostrar();
    void _recargar();

    ProviderContainer& _container;
    ProviderSubscription _suscripcion;
    std::unique_ptr<Temporizador::Marcha> _marcha;
    QString _insignia;
    QColor _color;
};
