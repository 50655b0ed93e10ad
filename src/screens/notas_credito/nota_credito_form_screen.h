#pragma once

#include "core/state/provider.h"
#include "models/nota_credito_model.h"
#include "models/venta_model.h"

#include <QHash>
#include <QWidget>

class AccionOcupada;
class AppTextField;
class QLabel;
class CircularProgress;
class QPushButton;
class QVBoxLayout;

// "Nota de crédito — venta #N": how much of each line of the sale comes back, and why. The units
// still available are known only once the sale's earlier notes have loaded; until then (or when
// they fail) the form stays disabled and says why, instead of offering the full quantities again.
class NotaCreditoFormScreen : public QWidget {
    Q_OBJECT
public:
    NotaCreditoFormScreen(ProviderContainer& container, VentaModel venta, QWidget* parent = nullptr);

    // Units of each sale line already returned by these notes.
    static QHash<QString, qint64> devueltas(const QList<NotaCreditoModel>& notas);

    static inline const QString kSinPermiso = QStringLiteral("No tenés permiso para hacer devoluciones.");

private:
    void _mostrar();
    void _cambiar(const QString& lineaId, qint64 delta);
    QCoro::Task<void> _guardar();

    ProviderContainer& _container;
    VentaModel _venta;
    QList<VentaItemModel> _lineas;
    QHash<QString, qint64> _cantidadesADevolver;
    QHash<QString, qint64> _disponibles; // none while the earlier notes are not known
    struct Fila {
        QLabel* vendidos = nullptr;
        QLabel* cantidad = nullptr;
        QPushButton* menos = nullptr;
        QPushButton* mas = nullptr;
    };
    QHash<QString, Fila> _filasDeLinea;
    AccionOcupada* _ocupada;
    ProviderSubscription _notas;
    QLabel* _estadoNotas;
    QPushButton* _reintentar;
    QVBoxLayout* _filas;
    QWidget* _contenidoFilas;
    AppTextField* _motivo;
    QPushButton* _generar;
    CircularProgress* _generarProgreso;
};
