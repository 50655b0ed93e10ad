#pragma once

#include "core/state/provider.h"

#include <QWidget>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class VistaDeDatos;

// The "Presupuestos" section: the server's first page of quotes in the server's order, each row
// reporting its tap. "Actualizar" (F5) reads the page again.
class PresupuestosListScreen : public QWidget {
    Q_OBJECT
public:
    explicit PresupuestosListScreen(ProviderContainer& container, QWidget* parent = nullptr);

signals:
    void presupuestoElegido(const QString& id);

private:
    void _mostrar();

    ProviderContainer& _container;
    ProviderSubscription _lista;
    VistaDeDatos* _vista;
    QStackedWidget* _caras;
    QVBoxLayout* _filas;
};
