#pragma once

#include "models/proveedor_model.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class AppTextField;
class BusquedaDiferida;
class CampoBusqueda;
class ListaDeFilas;
class ProviderContainer;
class QStackedWidget;
class QStandardItemModel;

// The supplier picker of the purchase form: shows the supplier the form holds ("Elegí un
// proveedor" before one is chosen); a click opens the search, whose choice goes to `onChanged`.
class ProveedorSelectorField : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const ProveedorModel&)>;

    ProveedorSelectorField(ProviderContainer& container, std::optional<ProveedorModel> proveedor, OnChanged onChanged,
                           QWidget* parent = nullptr);

    void setProveedor(std::optional<ProveedorModel> proveedor);
    QString textoMostrado() const;
    // A server error for the supplier, under the box.
    void setErrorText(const QString& texto);
    AppTextField* campo() const { return _campo; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _elegir();

    ProviderContainer& _container;
    std::optional<ProveedorModel> _proveedor;
    OnChanged _onChanged;
    AppTextField* _campo;
};

// "Elegir proveedor": suppliers by name, searched a pause after the last keystroke; a row picks
// one and closes, "Cancelar" changes nothing.
class ProveedorBuscadorDialog : public QDialog {
    Q_OBJECT
public:
    ProveedorBuscadorDialog(ProviderContainer& container, ProveedorSelectorField::OnChanged onElegido,
                            QWidget* parent = nullptr);

    const QList<ProveedorModel>& resultados() const { return _resultados; }
    bool ocupado() const;
    void setDebounce(std::chrono::milliseconds pausa);

private:
    QCoro::Task<void> _buscar(QString text);
    void _mostrarResultados(QList<ProveedorModel> resultados);

    ProviderContainer& _container;
    ProveedorSelectorField::OnChanged _onElegido;
    CampoBusqueda* _input;
    QStackedWidget* _area;
    ListaDeFilas* _lista;
    QStandardItemModel* _modelo;
    BusquedaDiferida* _busqueda;
    QList<ProveedorModel> _resultados;
};
