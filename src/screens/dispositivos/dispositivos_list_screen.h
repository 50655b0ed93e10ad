#pragma once

#include "core/state/provider.h"
#include "models/dispositivo_model.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class VistaDeDatos;

// "Dispositivos", for an administrator: the shop's devices, whether each is active, whether it has
// a register open and when it was last seen. A device is deactivated or reactivated from its row,
// and the register another device left open is closed from here. The administrator role is asked
// when the screen opens and again when an action runs.
class DispositivosListScreen : public QWidget {
    Q_OBJECT
public:
    explicit DispositivosListScreen(ProviderContainer& container, QWidget* parent = nullptr);

    static const QString kSoloAdministrador;

    // "Caja de Mostrador 2 cerrada: faltan $12.50."
    static QString mensajeDeCierre(const QString& nombre, std::optional<qint64> diferencia);
    // The confirmation's text, with the opening time when it is known.
    static QString textoDeConfirmacion(const QString& nombre, const std::optional<QDateTime>& abiertaAt);
    static QString subtitulo(const DispositivoModel& d);

private:
    void _mostrar();
    bool _esAdministrador() const;
    QWidget* _fila(const DispositivoModel& d);
    QCoro::Task<void> _cambiarEstado(DispositivoModel d);
    QCoro::Task<void> _cerrarCaja(DispositivoModel d);

    ProviderContainer& _container;
    ProviderSubscription _sesion;
    ProviderSubscription _lista;
    VistaDeDatos* _vista;
    QStackedWidget* _caras;
    QLabel* _aviso;
    QWidget* _filas;
    QVBoxLayout* _columnaFilas;
    QToolButton* _actualizar;
    // The list on screen, so a reload that brings the same one keeps the rows (and their focus).
    std::optional<QList<DispositivoModel>> _mostrados;
};
