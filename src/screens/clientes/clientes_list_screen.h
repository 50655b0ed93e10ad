#pragma once

#include "core/state/provider.h"
#include "models/cliente_model.h"

#include <QWidget>

class CampoBusqueda;
class ListaDeFilas;
class QLabel;
class QPushButton;
class QStackedWidget;
class VistaDeDatos;
template <class T>
class ModeloDeFilas;

// "Clientes": the shop's customers, searched by the server as the user types (the local copy when
// it does not answer). A row opens the customer; users allowed to change customers get "+".
class ClientesListScreen : public QWidget {
    Q_OBJECT
public:
    explicit ClientesListScreen(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void _mostrar();
    void _seguirSesion();
    void _abrir(int fila);

    ProviderContainer& _container;
    ProviderSubscription _lista;
    ProviderSubscription _sesion;
    ProviderSubscription _sync;
    CampoBusqueda* _buscar;
    VistaDeDatos* _vista;
    QStackedWidget* _caras;
    ListaDeFilas* _filas;
    ModeloDeFilas<ClienteModel>* _modelo;
    QPushButton* _nuevo;
};
