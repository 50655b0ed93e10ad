#pragma once

#include "core/state/provider.h"
#include "models/cliente_cuenta_corriente_model.h"
#include "models/venta_model.h"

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

// One customer: his data, what he bought, his current account with its movements and his sales.
// Users allowed to change customers edit him; users allowed to move the register take payments.
class ClienteDetailScreen : public QWidget {
    Q_OBJECT
public:
    ClienteDetailScreen(ProviderContainer& container, QString clienteId, QWidget* parent = nullptr);

    // The colour of a balance against its limit (cents; none = no limit).
    static QRgb colorDeSaldo(qint64 saldo, std::optional<qint64> limite);

private:
    void _mostrarPermisos();
    void _mostrarCliente();
    void _mostrarEstadisticas();
    void _mostrarCuenta();
    void _mostrarVentas();
    void _editar();
    QCoro::Task<void> _registrarPago();

    ProviderContainer& _container;
    const QString _clienteId;
    AccionOcupada* _pagando;
    PaginaPropia* _pagina;
    QToolButton* _editarBoton;
    QPushButton* _pagoBoton;
    VistaDeDatos* _vista;
    QLabel* _nombre;
    QLabel* _inactivo;
    QLabel* _datos;
    QStackedWidget* _estadisticas;
    QLabel* _estadisticasError;
    QList<QLabel*> _periodos;
    CuentaCorrienteVista* _cuenta;
    QLabel* _limite;
    QStackedWidget* _ventas;
    QLabel* _ventasError;
    QLabel* _sinVentas;
    ListaDeFilas* _ventasLista;
    ModeloDeFilas<VentaModel>* _ventasModelo;
    ProviderSubscription _subDetalle, _subVentas, _subEstadisticas, _subCuenta;
};
