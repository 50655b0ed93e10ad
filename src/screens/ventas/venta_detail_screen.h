#pragma once

#include "core/state/provider.h"
#include "models/venta_model.h"

#include <QDateTime>
#include <QWidget>
#include <optional>

class AccionOcupada;
class FacturaArcaSeccion;
class QToolButton;
class QVBoxLayout;
class VistaDeDatos;

// "Detalle de venta": one sale read by its id, with its invoice, lines, totals and credit notes.
// Users allowed to take returns cancel it (with a reason) or open a credit note from here; the
// permission is asked again when the action runs.
class VentaDetailScreen : public QWidget {
    Q_OBJECT
public:
    VentaDetailScreen(ProviderContainer& container, QString ventaId, QWidget* parent = nullptr);

    const QString& ventaId() const { return _ventaId; }

    // "03/02/2026 09:05" in local time; empty without a date.
    static QString fecha(const std::optional<QDateTime>& momento);

private:
    void _mostrar();
    void _mostrarNotas();
    bool _puedeActuar() const;
    QCoro::Task<void> _anular();
    void _abrirNotaCredito();

    ProviderContainer& _container;
    QString _ventaId;
    std::optional<VentaModel> _venta;
    AccionOcupada* _ocupada;
    VistaDeDatos* _vista;
    QWidget* _contenido;
    QVBoxLayout* _columna;
    QWidget* _cabecera = nullptr;
    FacturaArcaSeccion* _factura = nullptr;
    QWidget* _detalle = nullptr;
    QWidget* _notas = nullptr;
    QToolButton* _notaCreditoBoton;
    QToolButton* _anularBoton;
    ProviderSubscription _ventaSub;
    ProviderSubscription _notasSub;
    ProviderSubscription _sesionSub;
};
