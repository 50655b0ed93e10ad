#pragma once

#include "core/state/provider.h"

#include <QWidget>

class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class VistaDeDatos;

// The "Presupuestos" section: the server's first page of quotes in the server's order; a tap opens
// the quote, "Nuevo presupuesto" (for users who may sell) the form. "Actualizar" (F5) reads the page again.
class PresupuestosListScreen : public QWidget {
    Q_OBJECT
public:
    explicit PresupuestosListScreen(ProviderContainer& container, QWidget* parent = nullptr);

signals:
    void presupuestoElegido(const QString& id);

private:
    void _mostrar();
    void _seguirSesion();
    void _nuevoPresupuesto();

    ProviderContainer& _container;
    ProviderSubscription _lista;
    ProviderSubscription _sesion;
    QPushButton* _nuevo;
    VistaDeDatos* _vista;
    QStackedWidget* _caras;
    QVBoxLayout* _filas;
};
