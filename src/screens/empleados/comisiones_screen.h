#pragma once

#include "core/state/provider.h"
#include "models/comision_empleado_model.h"
#include "screens/reportes/widgets/fila_con_monto.h"

#include <QWidget>

class CuerpoDeReporte;
class GraficoDeBarras;
class ListaDeFilas;
class SelectorDeMes;
class VistaDeDatos;
template <class T>
class ModeloDeFilas;

// "Comisiones", for an administrator: what each employee sold in one month and the commission the
// server computed from it, as rows and as bars. The month lives in its provider for the whole run,
// apart from the reports' month. The administrator role is asked when the screen opens and again
// before the month changes.
class ComisionesScreen : public QWidget {
    Q_OBJECT
public:
    explicit ComisionesScreen(ProviderContainer& container, QWidget* parent = nullptr);

    static const QString kSoloAdministrador;

    // Name, "10% · 3 ventas · $1500.00 vendidos" (or "Sin comisión configurada") and "$150.00".
    static FilaConMonto::Textos textos(const ComisionEmpleadoModel& linea);

private:
    bool _esAdministrador() const;
    void _mostrar();
    void _moverMes(bool adelante);

    ProviderContainer& _container;
    ProviderSubscription _sesion;
    ProviderSubscription _mes;
    ProviderSubscription _reporte;
    SelectorDeMes* _selector;
    VistaDeDatos* _vista;
    CuerpoDeReporte* _cuerpo;
    ListaDeFilas* _lista;
    ModeloDeFilas<ComisionEmpleadoModel>* _modelo;
    GraficoDeBarras* _grafico;
    // The rows on screen, so a reading that brings the same ones keeps the list's scroll and focus.
    QList<ComisionEmpleadoModel> _mostradas;
};
