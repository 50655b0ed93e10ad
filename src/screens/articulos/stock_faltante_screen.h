#pragma once

#include "core/state/provider.h"
#include "models/faltantes_model.h"

#include <QColor>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QToolButton;
class VistaDeDatos;
class ListaDeFilas;
template <class T>
class ModeloDeFilas;

// "Stock faltante": the articles at or below their minimum, read from the server on each
// opening; a row opens the article, the report can be saved as a spreadsheet.
class StockFaltanteScreen : public QWidget {
    Q_OBJECT
public:
    explicit StockFaltanteScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // What a row shows: amber while some stock is left, red without; its second line; and what
    // stands at its right end ("Reponer" over the quantity, or "En el mínimo").
    static QRgb colorDe(const FaltanteModel& f);
    static QString subtituloDe(const FaltanteModel& f);

private:
    void _mostrar();
    void _exportar(const FaltantesModel& informe);
    void _abrir(int fila);

    ProviderContainer& _container;
    ProviderSubscription _suscripcion;
    VistaDeDatos* _vista;
    QStackedWidget* _caras;
    QWidget* _fallo;
    QWidget* _vacio;
    QWidget* _informe;
    QLabel* _sinStock;
    QLabel* _enElMinimo;
    ListaDeFilas* _lista;
    ModeloDeFilas<FaltanteModel>* _modelo;
    QToolButton* _guardar;
    // The report last shown: the one the download button saves.
    std::optional<FaltantesModel> _mostrado;
    bool _enfocado = false;
};
