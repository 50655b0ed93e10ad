#pragma once

#include "core/state/provider.h"
#include "models/compra_item_draft.h"
#include "models/proveedor_model.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class AccionOcupada;
class AppTextField;
class ArticuloSearchField;
class ErroresDeCampos;
class FormaPagoSelector;
class PrimaryButton;
class ProveedorSelectorField;
class QCheckBox;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

// "Nueva compra": the supplier, his invoice number, the articles bought with quantity and unit
// cost, how it was paid and whether the articles' cost follows it. Closes itself once recorded;
// a refused save keeps everything and shows the server's reasons under the inputs.
class CompraFormScreen : public QWidget {
    Q_OBJECT
public:
    explicit CompraFormScreen(ProviderContainer& container, QWidget* parent = nullptr);

    const QList<CompraItemDraft>& lineas() const { return _lineas; }
    // Quantity × unit cost over the lines, in cents.
    qint64 total() const;

private:
    QCoro::Task<void> _agregarArticulo(ArticuloModel articulo);
    QCoro::Task<void> _editarItem(int index);
    QCoro::Task<void> _guardar();
    void _mostrarLineas();
    void _cambiarLineas();

    ProviderContainer& _container;
    std::optional<ProveedorModel> _proveedor;
    QList<CompraItemDraft> _lineas;
    QString _formaPago = QStringLiteral("efectivo");
    AccionOcupada* _guardando;
    ErroresDeCampos* _errores;
    ProveedorSelectorField* _proveedorField;
    AppTextField* _numeroFactura;
    ArticuloSearchField* _buscador;
    QStackedWidget* _caras;
    QWidget* _filas;
    QVBoxLayout* _columnaFilas;
    QLabel* _total;
    FormaPagoSelector* _selector;
    QCheckBox* _actualizaCosto;
    PrimaryButton* _registrar;
};
