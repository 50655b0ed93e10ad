#pragma once

#include "core/state/provider.h"
#include "models/proveedor_model.h"

#include <QWidget>

class CampoBusqueda;
class ListaDeFilas;
class QPushButton;
class QStackedWidget;
class VistaDeDatos;
template <class T>
class ModeloDeFilas;

// "Proveedores": the shop's suppliers, searched by the server on every keystroke. A row opens the
// supplier; users allowed to change suppliers get "+".
class ProveedoresListScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProveedoresListScreen(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void _mostrar();
    void _seguirSesion();

    ProviderContainer& _container;
    ProviderSubscription _lista;
    ProviderSubscription _sesion;
    CampoBusqueda* _buscar;
    VistaDeDatos* _vista;
    QStackedWidget* _caras;
    ListaDeFilas* _filas;
    ModeloDeFilas<ProveedorModel>* _modelo;
    QPushButton* _nuevo;
};
