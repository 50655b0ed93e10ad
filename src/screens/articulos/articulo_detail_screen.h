#pragma once

#include "core/state/provider.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

class AccionOcupada;
class ImagenDeRed;
class MovimientosStockModel;
class PaginaPropia;
class QBoxLayout;
class QGridLayout;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class VistaDeDatos;

// "Detalle del artículo": one article with its stock, prices, promotion and codes, and the history
// of its stock movements. A user allowed to change articles may edit it and adjust its stock.
class ArticuloDetailScreen : public QWidget {
    Q_OBJECT
public:
    ArticuloDetailScreen(ProviderContainer& container, QString articuloId, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> _ajustarStock();
    void _editar();
    void _mostrarArticulo();
    void _mostrarMovimientos();
    void _mostrarPermisos();
    // Two columns: the article beside its history, one item per line; else stacked, the article's
    // lines in two columns with the picture at the side.
    void _acomodar(bool dosColumnas);

    ProviderContainer& _container;
    const QString _articuloId;
    PaginaPropia* _pagina;
    AccionOcupada* _ajustando;
    ProviderSubscription _detalle;
    ProviderSubscription _movimientos;

    QToolButton* _editarBoton;
    QPushButton* _ajustarBoton;
    VistaDeDatos* _vista;
    QBoxLayout* _columnas;
    QWidget* _info;
    QGridLayout* _datos;
    std::optional<bool> _dosColumnas;
    ImagenDeRed* _imagen;
    QLabel* _descripcion;
    QLabel* _stock;
    QLabel* _costo;
    QLabel* _venta;
    QLabel* _promocion;
    QLabel* _marca;
    QLabel* _rubro;
    QLabel* _codigo;
    QStackedWidget* _historial;
    QLabel* _historialError;
    QLabel* _historialVacio;
    QListView* _lista;
    MovimientosStockModel* _modelo;
};
