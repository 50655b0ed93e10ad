#pragma once

#include "core/state/provider.h"
#include "models/remito_model.h"

#include <QWidget>
#include <optional>

class AccionOcupada;
class QPushButton;
class QVBoxLayout;
class VistaDeDatos;

// "Detalle de remito": one delivery note read by its id. While it is open, users who may sell
// convert it into a sale (the page then becomes the sale's) and users who take returns cancel it
// with a reason; one action at a time.
class RemitoDetailScreen : public QWidget {
    Q_OBJECT
public:
    RemitoDetailScreen(ProviderContainer& container, QString remitoId, QWidget* parent = nullptr);

    const QString& remitoId() const { return _remitoId; }

    static inline const QString kSinClienteParaCuenta =
        QStringLiteral("Este remito no tiene cliente asociado, no se puede facturar a cuenta corriente.");

private:
    void _mostrar();
    QCoro::Task<void> _convertirAVenta();
    QCoro::Task<void> _anular();
    bool _permite(const QString& permiso) const;

    ProviderContainer& _container;
    QString _remitoId;
    std::optional<RemitoModel> _remito;
    AccionOcupada* _ocupada;
    VistaDeDatos* _vista;
    QWidget* _contenido;
    QVBoxLayout* _columna;
    QWidget* _detalle = nullptr;
    QPushButton* _convertir;
    QPushButton* _anularBoton;
    ProviderSubscription _remitoSub;
    ProviderSubscription _sesionSub;
};
