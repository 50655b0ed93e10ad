#pragma once

#include "core/state/provider.h"
#include "models/compra_model.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class AccionOcupada;
class QToolButton;
class QVBoxLayout;
class VistaDeDatos;

// "Detalle de compra": one purchase read by its id. Users who take returns cancel a standing one
// with a reason.
class CompraDetailScreen : public QWidget {
    Q_OBJECT
public:
    CompraDetailScreen(ProviderContainer& container, QString compraId, QWidget* parent = nullptr);

    const QString& compraId() const { return _compraId; }
    // "05/03/2026 14:07" in local time; empty without a date.
    static QString fechaYHora(const CompraModel& compra);

private:
    void _mostrar();
    QCoro::Task<void> _anular();

    ProviderContainer& _container;
    QString _compraId;
    AccionOcupada* _ocupada;
    VistaDeDatos* _vista;
    QWidget* _contenido;
    QVBoxLayout* _columna;
    QWidget* _detalle = nullptr;
    QToolButton* _anularBoton;
    ProviderSubscription _compraSub;
    ProviderSubscription _sesionSub;
};
