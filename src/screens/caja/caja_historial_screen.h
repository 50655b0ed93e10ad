#pragma once

#include "core/state/provider.h"
#include "models/caja_model.h"

#include <QWidget>

class ListaDeFilas;
class QLabel;
class QStackedWidget;
class VistaDeDatos;
template <class T>
class ModeloDeFilas;

// "Historial de caja": the shop's registers as the server lists them, open and closed, with the
// difference each closing found. Read once per run; "Actualizar" reads it again.
class CajaHistorialScreen : public QWidget {
    Q_OBJECT
public:
    explicit CajaHistorialScreen(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void _mostrar();

    ProviderContainer& _container;
    ProviderSubscription _historial;
    VistaDeDatos* _vista;
    QStackedWidget* _caras;
    QLabel* _aviso;
    ListaDeFilas* _lista;
    ModeloDeFilas<CajaModel>* _modelo;
};
