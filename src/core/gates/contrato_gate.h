#pragma once

#include "core/state/provider.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <optional>

class ContratoCheckbox;
class PrimaryButton;
class QPushButton;

// The screen that asks the administrator to accept a new version of the contract of use.
class ContratoScreen : public QWidget {
    Q_OBJECT
public:
    ContratoScreen(ProviderContainer& container, QString version, QWidget* parent = nullptr);

    const QString& version() const { return _version; }
    bool tildado() const { return _tildado; }
    bool errorVisible() const { return _errorVisible; }
    bool enviando() const { return _enviando; }
    ContratoCheckbox* checkbox() const { return _checkbox; }
    PrimaryButton* aceptarButton() const { return _aceptarButton; }
    QPushButton* cerrarSesionButton() const { return _cerrarSesion; }

    // Sends the acceptance when the box is ticked; shows what failed. Never throws.
    QCoro::Task<void> _aceptar();

private:
    void setEnviando(bool enviando);

    QPointer<ProviderContainer> _container;
    QString _version;
    bool _tildado = false;
    bool _errorVisible = false;
    bool _enviando = false;
    ContratoCheckbox* _checkbox;
    PrimaryButton* _aceptarButton;
    QPushButton* _cerrarSesion;
};

// The contract gate's tick and how many ticks make one refresh (tests pass their own).
struct OpcionesContrato {
    std::chrono::milliseconds tick = std::chrono::seconds(60);
    int ticksPorConsulta = 30;
};

// While the signed-in user is the administrator with a contract version to accept, lays the
// contract screen over the application. Refreshes the user every 30 minutes and on return to
// the foreground, so a version published meanwhile is noticed.
class ContratoGate : public QWidget {
    Q_OBJECT
public:
    using Opciones = OpcionesContrato;

    ContratoGate(ProviderContainer& container, QWidget* contenido, Opciones opciones = {}, QWidget* parent = nullptr);
    ~ContratoGate() override;

    // The pending version the screen shows, or none.
    std::optional<QString> pendiente() const;
    ContratoScreen* pantalla() const { return _pantalla; }
    int ticks() const { return _ticks; }
    QTimer* timer() { return &_timer; }

    // Refreshes the signed-in user without waiting; nothing while signed out.
    void _consultar();

private:
    void reconstruir();
    void alTick();

    QPointer<ProviderContainer> _container;
    QWidget* _contenido;
    Opciones _opciones;
    QTimer _timer;
    int _ticks = 0;
    ProviderSubscription _sesion;
    QPointer<ContratoScreen> _pantalla;
};
