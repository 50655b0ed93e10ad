#pragma once

#include "core/state/provider.h"
#include "models/empleado_model.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class VistaDeDatos;

// "Empleados", for an administrator: the shop's accounts with their role, state and commission.
// From each row (not one's own) the role, the state and the commission change; the floating
// button opens the form of a new account. The administrator role is asked when the screen opens
// and again when an action runs.
class EmpleadosListScreen : public QWidget {
    Q_OBJECT
public:
    explicit EmpleadosListScreen(ProviderContainer& container, QWidget* parent = nullptr);

    static const QString kSoloAdministrador;

    // "ana@x.com · Empleado · 5% comisión · Suspendido"
    static QString subtitulo(const EmpleadoModel& e);
    // The row menu's items as (value, text), in order.
    static QList<QPair<QString, QString>> acciones(const EmpleadoModel& e);

private:
    void _mostrar();
    bool _esAdministrador() const;
    QWidget* _fila(const EmpleadoModel& e, bool propia);
    void _elegir(const EmpleadoModel& e, const QString& accion);
    QCoro::Task<void> _cambiarRole(EmpleadoModel e, QString role);
    QCoro::Task<void> _cambiarEstado(EmpleadoModel e, QString status);
    QCoro::Task<void> _editarComision(EmpleadoModel e);
    // Runs one change of a row and reads the list again; a failure shows `prefijo` and the error's text.
    QCoro::Task<void> _cambiar(std::function<QCoro::Task<EmpleadoModel>()> cambio, QString prefijo);

    ProviderContainer& _container;
    ProviderSubscription _sesion;
    ProviderSubscription _lista;
    VistaDeDatos* _vista;
    QStackedWidget* _caras;
    QLabel* _aviso;
    QWidget* _filas;
    QVBoxLayout* _columnaFilas;
    QToolButton* _actualizar;
    QToolButton* _comisiones;
    QPushButton* _nuevo;
    // The list on screen with the signed-in id, so a reload that brings the same keeps the rows.
    std::optional<std::pair<QList<EmpleadoModel>, QString>> _mostrados;
};
