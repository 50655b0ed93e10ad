#pragma once

#include "models/cliente_model.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>

#include <chrono>
#include <functional>
#include <optional>

class BusquedaDiferida;
class CampoBusqueda;
class ProviderContainer;
class QLabel;
class ListaDeFilas;
class QStackedWidget;
class QStandardItemModel;

// "Elegir cliente": find a customer by name or tax number, switch to the final consumer, or
// create one on the spot. The choice goes to `onElegido`; "Cancelar" gives nothing.
class ClienteBuscadorDialog : public QDialog {
    Q_OBJECT
public:
    using OnElegido = std::function<void(const std::optional<ClienteModel>&)>;

    ClienteBuscadorDialog(ProviderContainer& container, OnElegido onElegido, QWidget* parent = nullptr);

    const QList<ClienteModel>& resultados() const { return _resultados; }
    bool ocupado() const;
    void setDebounce(std::chrono::milliseconds pausa);

private:
    QCoro::Task<void> _buscar(QString text);
    void _nuevoCliente();
    void _elegir(const std::optional<ClienteModel>& cliente);
    void _mostrarResultados(QList<ClienteModel> resultados);
    void _mostrarError(const QString& texto);

    ProviderContainer& _container;
    OnElegido _onElegido;
    CampoBusqueda* _input;
    QLabel* _error;
    QStackedWidget* _area;
    ListaDeFilas* _lista;
    QStandardItemModel* _modelo;
    BusquedaDiferida* _busqueda;
    QList<ClienteModel> _resultados;
};
