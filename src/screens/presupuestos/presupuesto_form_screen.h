#pragma once

#include "core/state/provider.h"
#include "models/articulo_model.h"
#include "models/cliente_model.h"
#include "models/presupuesto_model.h"
#include "screens/presupuestos/presupuesto_form_calculo.h"

#include <QList>
#include <QWidget>
#include <optional>

class AccionOcupada;
class AppTextField;
class ArticuloSearchField;
class ClienteSelectorField;
class Desplegable;
class ErroresDeCampos;
class PrimaryButton;
class QBoxLayout;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// "Nuevo presupuesto", or the edit of an open, unanswered quote: an optional customer, articles
// with a quantity and a price each (the list price or one typed for this quote), the validity, a
// discount percent and observations. The totals follow every change; the server prices and stores
// the quote. Lines that carry no article cannot be edited: the form says so on opening and asks
// before a save leaves them out.
class PresupuestoFormScreen : public QWidget {
    Q_OBJECT
public:
    PresupuestoFormScreen(ProviderContainer& container, std::optional<PresupuestoModel> presupuesto = std::nullopt,
                          QWidget* parent = nullptr);

    const QList<presupuesto_form::Linea>& lineas() const { return _lineas; }
    qint64 subtotal() const;
    qint64 montoDescuento() const;
    qint64 total() const { return subtotal() - montoDescuento(); }
    int dias() const { return _dias; }

    // "Validez, descuento y observaciones (15 días)"
    QString tituloAjustes() const;

    static inline const QString kSinLineas = QStringLiteral("Agregá al menos un artículo");

signals:
    // The saved quote, once the form has left the screen.
    void guardado(const PresupuestoModel& presupuesto);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> _agregarArticulo(ArticuloModel articulo);
    QCoro::Task<void> _editar(int index);
    QCoro::Task<void> _dialogoLinea(presupuesto_form::Linea linea, bool nueva);
    QCoro::Task<void> _guardar();
    QCoro::Task<bool> _confirmarDescarte();
    void _elegirCliente(const std::optional<ClienteModel>& cliente);
    void _mostrarLineas();
    void _mostrarTotales();
    void _acomodar();

    ProviderContainer& _container;
    const std::optional<PresupuestoModel> _presupuesto;
    QList<presupuesto_form::Linea> _lineas;
    QStringList _descartadas; // descriptions of the edited quote's lines without an article
    std::optional<ClienteModel> _cliente;
    int _dias = 15;
    std::optional<bool> _ancho;

    AccionOcupada* _ocupada;
    ErroresDeCampos* _errores;
    QWidget* _cuerpo;
    QFrame* _aviso = nullptr;
    ClienteSelectorField* _clienteField;
    ArticuloSearchField* _buscador;
    QStackedWidget* _caras;
    QWidget* _filas;
    QVBoxLayout* _columnaFilas;
    QWidget* _ajustes;
    Desplegable* _validez;
    AppTextField* _descuento;
    QPlainTextEdit* _observaciones;
    QToolButton* _plegable;
    QFrame* _divisor;
    QWidget* _totales;
    QWidget* _filaSubtotal;
    QWidget* _filaDescuento;
    QLabel* _subtotal;
    QLabel* _etiquetaDescuento;
    QLabel* _descuentoMonto;
    QLabel* _total;
    PrimaryButton* _guardarBoton;
    QScrollArea* _panel;
};
