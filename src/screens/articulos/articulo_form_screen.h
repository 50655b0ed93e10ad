#pragma once

#include "core/state/provider.h"
#include "models/articulo_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QWidget>
#include <optional>

class AccionOcupada;
class ErroresDeCampos;
class AppTextField;
class CircularProgress;
class PrimaryButton;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

// Creates an article ("Nuevo artículo"), or edits the one given ("Editar artículo"). A lookup of
// the barcode either finds one of the shop's own articles (the form then edits that one) or fills
// the empty inputs from the server's suggestion. Saving needs the server.
class ArticuloFormScreen : public QWidget {
    Q_OBJECT
public:
    ArticuloFormScreen(ProviderContainer& container, std::optional<ArticuloModel> articulo = std::nullopt,
                       QWidget* parent = nullptr);

private:
    bool _esEdicion() const { return _articulo.has_value(); }
    QCoro::Task<void> _guardar();
    QCoro::Task<void> _elegirFecha(bool desde);
    QCoro::Task<void> _buscarPorCodigo(QString texto);
    QCoro::Task<void> _escanearConCelular();
    AppTextField* _crearCampo(const QString& clave, const QString& label, bool numerico, const QString& ayuda = {});
    // Cents of a price input: none for a blank text; a field error and false when it cannot be read.
    bool _leerPrecio(AppTextField* campo, std::optional<qint64>& centavos);
    void _setBuscando(bool buscando);
    void _mostrarFechas();
    void _mostrarIva();

    ProviderContainer& _container;
    const std::optional<ArticuloModel> _articulo;
    AccionOcupada* _guardando;
    ProviderSubscription _arca;

    ErroresDeCampos* _errores;
    AppTextField* _descripcion;
    AppTextField* _codigoBarras;
    AppTextField* _marca;
    AppTextField* _rubro;
    AppTextField* _imagenUrl;
    AppTextField* _precioCosto;
    AppTextField* _precioVenta;
    AppTextField* _precioPromocional;
    AppTextField* _stockInicial = nullptr;
    AppTextField* _stockMinimo;
    QToolButton* _buscarBoton;
    QToolButton* _celularBoton;
    CircularProgress* _buscarProgreso;
    QPushButton* _desdeBoton;
    QPushButton* _hastaBoton;
    QPushButton* _quitarFechas;
    QWidget* _iva;
    QComboBox* _ivaCombo;
    PrimaryButton* _guardarBoton;

    std::optional<QDateTime> _promocionDesde;
    std::optional<QDateTime> _promocionHasta;
    double _alicuotaIva;
    bool _buscando = false;
};
