#pragma once

#include "core/state/provider.h"
#include "models/articulo_model.h"

#include <QCoroTask>
#include <QWidget>

class AccionOcupada;
class CampoBusqueda;
class ListaDeFilas;
class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class VistaDeDatos;
struct ActualizacionMasiva;
template <class T>
class ModeloDeFilas;

// "Artículos": the catalogue, searched as the user types (also offline, from the local copy).
// A row opens the article; users allowed to change articles also get "+" for a new one and a menu
// with the bulk price update, the CSV export and the CSV import.
class ArticulosListScreen : public QWidget {
    Q_OBJECT
public:
    explicit ArticulosListScreen(ProviderContainer& container, QWidget* parent = nullptr);

private:
    void _mostrar();
    void _seguirSesion();
    void _abrir(int fila);
    void _actualizarPreciosMasivo();
    QCoro::Task<void> _aplicarPrecios(ActualizacionMasiva cambio);
    QCoro::Task<void> _exportar();
    QCoro::Task<void> _importar();

    ProviderContainer& _container;
    ProviderSubscription _lista;
    ProviderSubscription _sesion;
    CampoBusqueda* _buscar;
    VistaDeDatos* _vista;
    QStackedWidget* _caras;
    QLabel* _vacio;
    ListaDeFilas* _filas;
    ModeloDeFilas<ArticuloModel>* _modelo;
    QToolButton* _menu;
    QPushButton* _nuevo;
    QAction* _precios;
    // The bulk price update runs one at a time: its menu entry is off while one runs.
    AccionOcupada* _actualizando;
};
