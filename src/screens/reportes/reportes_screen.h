#pragma once

#include "core/state/provider.h"
#include "models/reporte_fila_model.h"
#include "screens/reportes/widgets/fila_con_monto.h"

#include <QWidget>

class CuerpoDeReporte;
class GraficoDeBarras;
class ListaDeFilas;
class QButtonGroup;
class SelectorDeMes;
class VistaDeDatos;
template <class T>
class ModeloDeFilas;

// "Reportes": one month's sales grouped by rubro, brand, zone or seller, as rows and as bars of
// sold and profit. The grouping and the month live in their providers for the whole run. Needs
// "ver_reportes", asked when the screen opens and again before each change.
class ReportesScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReportesScreen(ProviderContainer& container, QWidget* parent = nullptr);

    static const QString kSinPermiso;

    // Title, "3 ventas · Ganancia: $12.50" and "$1500.00".
    static FilaConMonto::Textos textos(const ReporteFilaModel& fila);

private:
    bool _puedeVer() const;
    void _mostrar();
    void _elegirTipo(TipoReporte tipo);
    void _moverMes(bool adelante);

    ProviderContainer& _container;
    ProviderSubscription _sesion;
    ProviderSubscription _tipo;
    ProviderSubscription _mes;
    ProviderSubscription _datos;
    QWidget* _controles;
    QButtonGroup* _segmentos;
    SelectorDeMes* _selector;
    VistaDeDatos* _vista;
    CuerpoDeReporte* _cuerpo;
    ListaDeFilas* _lista;
    ModeloDeFilas<ReporteFilaModel>* _modelo;
    GraficoDeBarras* _grafico;
    // The rows on screen, so a reading that brings the same ones keeps the list's scroll and focus.
    QList<ReporteFilaModel> _mostradas;
};
