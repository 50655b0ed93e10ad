#pragma once

#include "core/state/provider.h"
#include "models/compra_model.h"

#include <QCoroTask>
#include <QRgb>
#include <QWidget>

class AccionOcupada;
class CuentaCorrienteVista;
class ListaDeFilas;
class PaginaPropia;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class VistaDeDatos;
template <class T>
class ModeloDeFilas;

// One supplier: his data, his current account with its movements and his purchases. Users allowed
// to change suppliers edit him and register payments to him.
class ProveedorDetailScreen : public QWidget {
    Q_OBJECT
public:
    ProveedorDetailScreen(ProviderContainer& container, QString proveedorId, QWidget* parent = nullptr);

    // Green when nothing is owed, amber when the shop owes him.
    static QRgb colorDeSaldo(qint64 saldo);

private:
    void _mostrarPermisos();
    void _mostrarProveedor();
    void _mostrarCuenta();
    void _mostrarCompras();
    void _editar();
    QCoro::Task<void> _registrarPago();

    ProviderContainer& _container;
    const QString _proveedorId;
    AccionOcupada* _pagando;
    PaginaPropia* _pagina;
    QToolButton* _editarBoton;
    QPushButton* _pagoBoton;
    VistaDeDatos* _vista;
    QLabel* _nombre;
    QLabel* _inactivo;
    QLabel* _datos;
    CuentaCorrienteVista* _cuenta;
    QStackedWidget* _compras;
    QLabel* _comprasError;
    ListaDeFilas* _comprasLista;
    ModeloDeFilas<CompraModel>* _comprasModelo;
    ProviderSubscription _subDetalle, _subCuenta, _subCompras;
};
