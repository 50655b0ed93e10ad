#pragma once

#include "app/navigator.h"
#include "controllers/venta_controller.h"
#include "core/state/provider.h"
#include "models/cliente_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class ArticuloSearchField;
class BotonCobrar;
class CartList;
class ClienteSelectorField;
class FormaPagoSelector;
class QCheckBox;
class QLabel;
class QScrollArea;
class QToolButton;
class TotalAjustado;

// The cart total after a customer's discount: the discount is total × percent / 100 rounded to
// the nearest cent (halves away from zero); the result never leaves 0 .. total.
qint64 totalConDescuento(qint64 total, qint64 porcentaje);

// "Nueva Venta", the counter: find articles (typed, scanned into the search field, or sent by a
// paired phone), adjust the cart, pick a customer, the payment method and the invoice, and charge
// with "Cobrar" or F12. The cart and its charge under way (the sale's id, a Point charge, the
// method and the customer) live in the cart's provider and outlive the screen; the invoice switch
// lives with the screen.
class PosScreen : public QWidget, public SalidaConfirmable {
    Q_OBJECT
public:
    // At most this wide the screen uses its compact layout.
    static constexpr int kAnchoCompacto = 900;

    explicit PosScreen(ProviderContainer& container, QWidget* parent = nullptr);

    bool compacto() const { return _compacto; }
    const QString& formaPago() const { return intento().formaPago; }
    const std::optional<ClienteModel>& cliente() const { return intento().cliente; }
    bool mercadoPagoConectado() const { return _mercadoPagoConectado; }
    const IntentoDeVenta& intento() const;
    qint64 totalACobrar() const;

    // What the customer field's change stores (none: the final consumer).
    void elegirCliente(std::optional<ClienteModel> cliente);

    // Leaving while a card charge waits for its sale: asked first.
    bool confirmarSalida(std::function<void()> salir) override;

    // The charge action of "Cobrar" and F12.
    QCoro::Task<void> cobrar();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _tomarElTeclado();
    void _enfocarBusqueda(Qt::FocusReason motivo);
    IntentoDeVenta& _intento();
    bool _enVuelo() const;
    void _construir(bool compacto);
    QWidget* _panelDePago(QWidget* parent);
    void _mostrar();
    void _alCambiarCarrito();
    void _alCambiarVenta();
    void _verDesenlace();
    void _mostrarResultado(const VentaModel& venta, bool facturaPedida);
    QCoro::Task<void> _consultarMercadoPago();
    QCoro::Task<void> _imprimirTicket();
    // The Point charge dialog for the amount: its result, or nothing when closed without one.
    QCoro::Task<std::optional<QString>> _cobrarConPoint(qint64 total);
    void _emparejarCelular();
    void _alCambiarDeFormaPago(const QString& clave);
    bool _arcaActivo() const;
    bool _puedeCobrar() const;
    bool _emparejamientoPermitido() const;

    ProviderContainer& _container;
    ProviderSubscription _carrito;
    ProviderSubscription _venta;
    ProviderSubscription _sesion;
    ProviderSubscription _arca;

    bool _mercadoPagoConectado = false;
    bool _factura = true;
    bool _compacto = false;
    qsizetype _lineasAntes = 0;

    QWidget* _holder;
    QToolButton* _emparejar;
    // Rebuilt with the layout.
    QWidget* _contenido = nullptr;
    ArticuloSearchField* _buscador = nullptr;
    CartList* _lista = nullptr;
    TotalAjustado* _total = nullptr;
    ClienteSelectorField* _selectorCliente = nullptr;
    QWidget* _filaFactura = nullptr;
    QCheckBox* _interruptor = nullptr;
    QLabel* _subtituloFactura = nullptr;
    FormaPagoSelector* _formas = nullptr;
    BotonCobrar* _cobrar = nullptr;
    QLabel* _bloqueo = nullptr;
    QScrollArea* _desplazable = nullptr;
    QWidget* _barraInferior = nullptr;
};
