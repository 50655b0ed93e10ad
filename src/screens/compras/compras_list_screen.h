#pragma once

#include "core/state/provider.h"
#include "models/compra_model.h"

#include <QWidget>

class ListaDeFilas;
class QPushButton;
class QStackedWidget;
class VistaDeDatos;
template <class T>
class ModeloDeFilas;

// The "Compras" section: the first page of the shop's purchases, in the server's order. A click
// opens one; users who may record purchases start a new one.
class ComprasListScreen : public QWidget {
    Q_OBJECT
public:
    explicit ComprasListScreen(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void _mostrar();
    void _seguirSesion();

    ProviderContainer& _container;
    ProviderSubscription _compras;
    ProviderSubscription _sesion;
    VistaDeDatos* _vista;
    QStackedWidget* _caras;
    ModeloDeFilas<CompraModel>* _modelo;
    ListaDeFilas* _lista;
    QPushButton* _nueva;
};
