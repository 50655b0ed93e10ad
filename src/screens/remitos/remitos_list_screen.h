#pragma once

#include "core/state/provider.h"
#include "models/remito_model.h"

#include <QWidget>

class ListaDeFilas;
class QPushButton;
class QStackedWidget;
class VistaDeDatos;
template <class T>
class ModeloDeFilas;

// The "Remitos" section: the first page of the shop's delivery notes, in the server's order. A
// click opens a note; users who may sell issue a new one.
class RemitosListScreen : public QWidget {
    Q_OBJECT
public:
    explicit RemitosListScreen(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void _mostrar();
    void _seguirSesion();

    ProviderContainer& _container;
    ProviderSubscription _remitos;
    ProviderSubscription _sesion;
    VistaDeDatos* _vista;
    QStackedWidget* _caras;
    ModeloDeFilas<RemitoModel>* _modelo;
    ListaDeFilas* _lista;
    QPushButton* _nuevo;
};
