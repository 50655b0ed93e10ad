#pragma once

#include "core/state/provider.h"
#include "models/caja_model.h"

#include <QCoroTask>
#include <QWidget>

class AccionOcupada;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class VistaDeDatos;
struct UserModel;

// "Caja": this device's cash register as CajaController holds it. An open register shows its
// running totals with "Registrar movimiento" and "Cerrar caja"; none shows "Abrir caja". The three
// operations share one busy flag, and work without connection too (then the register is marked as
// waiting to synchronise). A failed reading shows its error with a retry, never an empty register.
class CajaScreen : public QWidget {
    Q_OBJECT
public:
    explicit CajaScreen(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void _mostrar();
    void _mostrarAbierta(const CajaModel& caja, const UserModel* user);
    void _abrirDispositivos();
    QCoro::Task<void> _abrirCaja();
    QCoro::Task<void> _registrarMovimiento();
    QCoro::Task<void> _cerrarCaja(std::optional<CajaResumenModel> resumen);
    void _mostrarResultadoCierre(const CajaModel& cerrada);
    const UserModel* _usuario() const;

    ProviderContainer& _container;
    ProviderSubscription _caja;
    ProviderSubscription _sesion;
    AccionOcupada* _ocupada;
    VistaDeDatos* _vista;
    QStackedWidget* _caras;
    QWidget* _fallo;
    QWidget* _cerrada;
    QWidget* _abierta;
    QPushButton* _abrir;
    QWidget* _aviso;
    QLabel* _tituloResumen;
    QWidget* _resumen;
    QVBoxLayout* _filasResumen;
    QWidget* _acciones;
    QPushButton* _movimiento;
    QPushButton* _cerrar;
    QToolButton* _dispositivos;
    // The register the close button acts on: the one on screen.
    std::optional<CajaModel> _mostrada;
};
