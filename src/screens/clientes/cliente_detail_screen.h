#pragma once

#include "core/state/provider.h"
#include "models/cliente_cuenta_corriente_model.h"
#include "models/cliente_model.h"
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
    // From a row of the list: a customer still waiting to be sent shows his local copy and asks
    // the server nothing; any other is read from the server by his id.
    ClienteDetailScreen(ProviderContainer& container, const ClienteModel& cliente, QWidget* parent = nullptr);

    // The colour of a balance against its limit (cents; none = no limit).
    static QRgb colorDeSaldo(qint64 saldo, std::optional<qint64> limite);

private:
    ClienteDetailScreen(ProviderContainer& container, QString clienteId, std::optional<ClienteModel> local, QWidget* parent);
    void _mostrarPermisos();
    void _mostrarCliente();
    void _mostrarDatos(const ClienteModel& c);
    void _mostrarEstadisticas();
    void _mostrarCuenta();
    void _mostrarVentas();
    void _editar();
    QCoro::Task<void> _registrarPago();

    ProviderContainer& _container;
    const QString _clienteId;
    const std::optional<ClienteModel> _local;
    AccionOcupada* _pagando;
    PaginaPropia* _pagina;
    QToolButton* _editarBoton;
    QPushButton* _pagoBoton;
    VistaDeDatos* _vista;
    QLabel* _nombre;
    QLabel* _inactivo;
    QLabel* _datos;
    QLabel* _sinSincronizar;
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
