#pragma once

#include "core/state/provider.h"
#include "models/nota_credito_model.h"

#include <QWidget>

class ListaDeFilas;
class QLabel;
class QStackedWidget;
class VistaDeDatos;
template <class T>
class ModeloDeFilas;

// The "Notas de crédito" section: the first page of the shop's credit notes. Read once per run;
// "Actualizar" reads it again (a new note does not).
class NotasCreditoListScreen : public QWidget {
    Q_OBJECT
public:
    explicit NotasCreditoListScreen(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void _mostrar();

    ProviderContainer& _container;
    ProviderSubscription _notas;
    VistaDeDatos* _vista;
    QStackedWidget* _caras;
    ModeloDeFilas<NotaCreditoModel>* _modelo;
    ListaDeFilas* _lista;
};
